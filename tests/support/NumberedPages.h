#pragma once

// Pages told apart by their widths, for tests of commands that reorder, copy or
// add pages: page p (one-based) is 100 + p points wide and 400 high, with a
// small filled square at its lower left.

#include <filesystem>
#include <string>
#include <vector>

class CAcrobatDoc;

namespace testing_support {

void WriteNumberedPages(const std::filesystem::path& file, int count);

// The one-based numbers of the pages in their order now, read from an open
// document or from a written file.
std::vector<int> NumberedPageOrder(CAcrobatDoc& doc);
std::vector<int> NumberedPageOrder(const std::filesystem::path& file);

// Pages told apart by what they say: page p (one-based) is `width` x
// `height` points and shows "P" and p in two digits ("P07") in 40-point
// Courier, centred, so that every label is equally wide.
void WriteLabelledPages(const std::filesystem::path& file, int count, double width, double height);

// A word poppler finds on a page: its text and box in points from the
// displayed page's top-left corner.
struct PlacedWord {
  std::string text;
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  double CentreX() const { return left + width / 2; }
};
// The words of every page of a file.
std::vector<std::vector<PlacedWord>> PageWords(const std::filesystem::path& file);

}  // namespace testing_support
