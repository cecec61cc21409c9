/*
 * Writes digests as hexadecimal and turns PDF strings into host text or UTF-16. The host's text
 * services do the translating under host::Guarded with an empty string as fallback, so a host
 * error and an empty translation both come out as false. Form field values are first cut at their
 * terminator and checked for length, then take the same path as other PDF strings.
 */
#include "settings/TextConversion.h"

#include "host/HostError.h"
#include "host/TextServices.h"

namespace {

constexpr std::size_t kMaxUtf16Units = 2014;
constexpr std::size_t kMaxBytes = 4028;

// Length of `value` up to its terminating zero (a zero byte, or a zero 16-bit
// unit after the mark), or nullopt when no terminator comes within `limit`.
std::optional<std::size_t> MeasuredLength(std::string_view value) {
  const bool utf16 =
      value.size() >= 2 && static_cast<unsigned char>(value[0]) == 0xFE && static_cast<unsigned char>(value[1]) == 0xFF;
  if (!utf16) {
    const std::size_t zero = value.find('\0');
    const std::size_t length = zero == std::string_view::npos ? value.size() : zero;
    return length <= kMaxBytes ? std::optional(length) : std::nullopt;
  }
  std::size_t units = 0;
  // The count starts at the mark, so FE FF 00 41 00 00 gives 2 units and a length of 4 bytes.
  // Stepping by whole units keeps the zero high byte of 00 41 from ending the text; an odd last
  // byte is left out.
  for (std::size_t i = 0; i + 1 < value.size(); i += 2, ++units) {
    if (value[i] == '\0' && value[i + 1] == '\0') {
      break;
    }
  }
  return units <= kMaxUtf16Units ? std::optional(units * 2) : std::nullopt;
}

}  // namespace

std::string DigestToHex(const std::array<std::uint8_t, 16>& digest, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string hex;
  hex.reserve(32);
  for (std::uint8_t byte : digest) {
    hex += digits[byte >> 4];
    hex += digits[byte & 0x0F];
  }
  return hex;
}

bool PdfStringToHostText(const host::TextServices& host, std::string_view pdfString, std::string& text) {
  text = host::Guarded([&] { return host.PdfTextToHostText(pdfString); }, std::string());
  return !text.empty();
}

bool PdfStringToUtf16(const host::TextServices& host, std::string_view pdfString, std::u16string& text) {
  text = host::Guarded([&] { return host.PdfTextToUtf16(pdfString); }, std::u16string());
  return !text.empty();
}

bool FieldValueToHostText(const host::TextServices& host, const std::optional<std::string>& value, std::string& text) {
  text.clear();
  if (!value) {
    return false;
  }
  const std::optional<std::size_t> length = MeasuredLength(*value);
  if (!length) {
    return false;
  }
  return PdfStringToHostText(host, std::string_view(*value).substr(0, *length), text);
}
