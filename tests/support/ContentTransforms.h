#pragma once

#include "host/ASTypes.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// The three movements every content transform is checked with, each built from
// a page's crop box.
enum class Movement { kHalfSizeAboutCentre, kTurn30AboutCentre, kShift100Down50 };
std::string MovementName(Movement movement);
host::FixedMatrix MovementMatrix(Movement movement, const host::ASFixedRect& crop);

struct TransformResult {
  bool opened = false;
  std::vector<host::FixedMatrix> matrices;  // the matrix applied to each page (identity where none was)
  std::vector<int> undecodablePages;        // pages left alone because their content cannot be read
  std::vector<int> failedPages;             // pages whose content was read but not transformed
};

// Opens `in` through the plug-in's document model (a plug-in must be loaded),
// moves the content of the pages listed in `pages` (all when empty) with
// TransformContent and commits it, removes every annotation and saves to `out`.
TransformResult TransformPages(const std::filesystem::path& in, const std::filesystem::path& out, Movement movement,
                               const std::vector<int>& pages = {});

}  // namespace testing_support
