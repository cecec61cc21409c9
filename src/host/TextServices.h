#pragma once

#include <string>
#include <string_view>

namespace host {

// The host's translation of PDF text strings (PDFDocEncoding, or UTF-16BE /
// UTF-8 with their byte-order marks) into text the user interface shows.
// Host text is UTF-8 on this platform. Both calls may raise HostError.
class TextServices {
public:
  virtual ~TextServices() = default;

  virtual std::string PdfTextToHostText(std::string_view pdfText) const = 0;
  virtual std::u16string PdfTextToUtf16(std::string_view pdfText) const = 0;
};

}  // namespace host
