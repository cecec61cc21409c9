#pragma once

#include "host/TextServices.h"

namespace pdf {

// Text translation on qpdf's string decoding: PDFDocEncoding, UTF-16BE and
// UTF-8 (with byte-order mark) all become UTF-8.
class PdfText final : public host::TextServices {
public:
  std::string PdfTextToHostText(std::string_view pdfText) const override;
  std::u16string PdfTextToUtf16(std::string_view pdfText) const override;
};

}  // namespace pdf
