/*
 * Checks how digests, PDF strings and form field values become plain text. The string and field
 * conversions go through a host text service and fill an output argument, with false meaning empty
 * or untranslatable input. One test swaps in a host that throws, to show that the exception stops
 * at the conversion.
 */
#include "settings/TextConversion.h"

#include "host/HostError.h"
#include "pdf/PdfText.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(TextConversion, DigestToHex) {
  std::array<std::uint8_t, 16> digest{};
  for (std::size_t i = 0; i < digest.size(); ++i) {
    // The last byte is 15 * 17 + 10 = 265, which wraps to 9. Together with the first, 0A, it shows
    // that a leading zero is kept.
    digest[i] = static_cast<std::uint8_t>(i * 17 + 10);
  }
  EXPECT_EQ(DigestToHex(digest, true), "0A1B2C3D4E5F708192A3B4C5D6E7F809");
  EXPECT_EQ(DigestToHex(digest, false), "0a1b2c3d4e5f708192a3b4c5d6e7f809");
}

TEST(TextConversion, PdfStringsThroughTheHost) {
  const pdf::PdfText host;
  std::string text;
  ASSERT_TRUE(PdfStringToHostText(host, "Caf\xE9 \x84", text));  // PDFDocEncoding: e-acute, em dash
  EXPECT_EQ(text, "Caf\xC3\xA9 \xE2\x80\x94");
  // The s suffix keeps the length of the literal, without which the string would end at its first
  // zero byte.
  ASSERT_TRUE(PdfStringToHostText(host, "\xFE\xFF\x00G\x04\x10"s, text));  // UTF-16BE
  EXPECT_EQ(text, "G\xD0\x90");

  std::u16string wide;
  ASSERT_TRUE(PdfStringToUtf16(host, "\xFE\xFF\x00G\x04\x10"s, wide));
  EXPECT_EQ(wide, u"G\u0410");
  EXPECT_FALSE(PdfStringToHostText(host, "", text));
  EXPECT_FALSE(PdfStringToUtf16(host, "", wide));
}

// A host whose translation fails: the conversions report false, nothing escapes.
class FailingHost : public host::TextServices {
public:
  std::string PdfTextToHostText(std::string_view) const override { throw host::HostError(host::kErrGeneral, "no"); }
  std::u16string PdfTextToUtf16(std::string_view) const override { throw host::HostError(host::kErrGeneral, "no"); }
};

TEST(TextConversion, HostFailureIsFalse) {
  const FailingHost host;
  std::string text = "old";
  std::u16string wide = u"old";
  EXPECT_FALSE(PdfStringToHostText(host, "abc", text));
  // The old text must not survive a failed conversion.
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(PdfStringToUtf16(host, "abc", wide));
  EXPECT_FALSE(FieldValueToHostText(host, "abc"s, text));
}

TEST(TextConversion, FieldValuesAreMeasuredToTheirFirstZero) {
  const pdf::PdfText host;
  std::string text;
  EXPECT_FALSE(FieldValueToHostText(host, std::nullopt, text));
  EXPECT_FALSE(FieldValueToHostText(host, ""s, text));

  ASSERT_TRUE(FieldValueToHostText(host, "Yes\0ignored"s, text));
  EXPECT_EQ(text, "Yes");
  // In UTF-16 the end is a whole zero unit. The zero high bytes of N and o don't end the value.
  ASSERT_TRUE(FieldValueToHostText(host, "\xFE\xFF\x00N\x00o\x00\x00\x00X"s, text));
  EXPECT_EQ(text, "No");

  EXPECT_TRUE(FieldValueToHostText(host, std::string(4028, 'a'), text));
  EXPECT_FALSE(FieldValueToHostText(host, std::string(4029, 'a'), text)) << "unterminated within 4028 bytes";

  std::string wide = "\xFE\xFF"s;
  // The mark and 2013 letters are 2014 units, or 4028 bytes, the same limit as for single bytes.
  for (int i = 0; i < 2013; ++i) {
    // Split in two literals because "\x00a" would be read as one hex escape.
    wide +=
        "\x00"
        "a"s;
  }
  EXPECT_TRUE(FieldValueToHostText(host, wide, text)) << "2014 units with the mark";
  wide +=
      "\x00"
      "a"s;
  EXPECT_FALSE(FieldValueToHostText(host, wide, text)) << "2015 units";
}

}  // namespace
