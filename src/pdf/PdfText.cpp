#include "pdf/PdfText.h"

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QUtil.hh>

namespace pdf {

std::string PdfText::PdfTextToHostText(std::string_view pdfText) const {
  return QPDFObjectHandle::newString(std::string(pdfText)).getUTF8Value();
}

std::u16string PdfText::PdfTextToUtf16(std::string_view pdfText) const {
  // qpdf writes UTF-16BE with a byte-order mark; drop the mark and pair the bytes.
  const std::string utf16 = QUtil::utf8_to_utf16(PdfTextToHostText(pdfText));
  std::u16string out;
  out.reserve(utf16.size() / 2);
  for (std::size_t i = 2; i + 1 < utf16.size(); i += 2) {
    out.push_back(
        static_cast<char16_t>((static_cast<unsigned char>(utf16[i]) << 8) | static_cast<unsigned char>(utf16[i + 1])));
  }
  return out;
}

}  // namespace pdf
