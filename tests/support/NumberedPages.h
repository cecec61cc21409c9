#pragma once

// Pages told apart by their widths, for tests of commands that reorder, copy or
// add pages: page p (one-based) is 100 + p points wide and 400 high, with a
// small filled square at its lower left.

#include <filesystem>
#include <vector>

class CAcrobatDoc;

namespace testing_support {

void WriteNumberedPages(const std::filesystem::path& file, int count);

// The one-based numbers of the pages in their order now, read from an open
// document or from a written file.
std::vector<int> NumberedPageOrder(CAcrobatDoc& doc);
std::vector<int> NumberedPageOrder(const std::filesystem::path& file);

}  // namespace testing_support
