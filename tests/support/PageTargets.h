#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// What in a document points at its pages, as zero-based page indices (-1 for
// a target that is no page of the document): outline items in tree order,
// named destinations in name order, each page's link targets, and each page's
// form field widgets by field name.
struct PageTargets {
  int pageCount = 0;
  std::vector<int> outlines;
  std::vector<std::pair<std::string, int>> namedDestinations;
  std::vector<std::vector<int>> links;            // by page
  std::vector<std::vector<std::string>> widgets;  // by page
};

PageTargets ReadPageTargets(const std::filesystem::path& file);

// Whether `after` is `before` with every page moved by `newIndex` (old index
// to new index, -1 for a page that is gone): outlines and named destinations
// lead to the moved pages, and each page keeps its links (to the moved
// targets) and its widgets. `added` pages (new indices) must have none.
// Empty when it is, otherwise what differs.
std::string PageTargetsDifference(const PageTargets& before, const PageTargets& after,
                                  const std::function<int(int)>& newIndex);

}  // namespace testing_support
