#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pdf {

// A rectangle in PDF user space, normalised: left <= right, bottom <= top.
struct Box {
  double left = 0, bottom = 0, right = 0, top = 0;
};

struct PageSummary {
  Box media, crop, bleed, trim, art;  // inherited and defaulted as a viewer resolves them
  int rotate = 0;                     // 0, 90, 180 or 270
};

struct DocumentSummary {
  std::string path;
  std::string pdfVersion;
  std::uintmax_t fileSize = 0;
  bool encrypted = false;
  std::vector<PageSummary> pages;
};

// Reads what `leaforax info` reports. Throws host::HostError with a message fit
// for the user when the file cannot be opened or read.
DocumentSummary SummarizeDocument(const std::string& path, const std::optional<std::string>& password);

}  // namespace pdf
