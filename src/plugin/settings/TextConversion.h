#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {
class TextServices;
}

// 32 hexadecimal digits, high nibble first.
std::string DigestToHex(const std::array<std::uint8_t, 16>& digest, bool upperCase);

// A PDF text string as host text (UTF-8). False when the host fails or the text is empty.
bool PdfStringToHostText(const host::TextServices& host, std::string_view pdfString, std::string& text);
// A PDF text string as UTF-16. False when the host fails or the text is empty.
bool PdfStringToUtf16(const host::TextServices& host, std::string_view pdfString, std::u16string& text);

// A form field value as host text. The value is measured up to its first zero:
// in 16-bit units (at most 2014) when it starts with the UTF-16 mark FE FF, in
// bytes (at most 4028) otherwise. False when the value is missing, longer than
// its limit, or translates to nothing.
bool FieldValueToHostText(const host::TextServices& host, const std::optional<std::string>& value, std::string& text);
