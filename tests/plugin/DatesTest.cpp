/*
 * Checks how PDF date strings are recognised and turned into text, how short dates follow a
 * pattern, and what the current-time record holds. The fixture sets the C locale before each test,
 * since the expected texts depend on it. The conversion cases run through one parameterised test
 * that shares this fixture.
 */
#include "settings/Dates.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

// The tests run in the "C" locale: short dates are MM/dd/yyyy, times %H:%M:%S.
class Dates : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr); }
};

// The marker may stand anywhere but is case-sensitive, and fourteen digits must follow; what comes
// after them doesn't matter.
TEST_F(Dates, RecognisesFourteenDigitsAfterTheMarker) {
  EXPECT_TRUE(IsPdfDate("D:20230125143005+01'00'"));
  EXPECT_TRUE(IsPdfDate("created D:20230125143005"));
  EXPECT_TRUE(IsPdfDate("D:20230125143005Z"));
  EXPECT_FALSE(IsPdfDate("D:2023"));
  EXPECT_FALSE(IsPdfDate("D:2023012514300"));  // thirteen digits
  EXPECT_FALSE(IsPdfDate("d:20230125143005"));
  EXPECT_FALSE(IsPdfDate("20230125143005"));
  EXPECT_FALSE(IsPdfDate(""));
}

struct DateCase {
  const char* pdfDate;
  const char* text;
};

class PdfDateToTextCase : public Dates, public ::testing::WithParamInterface<DateCase> {};

TEST_P(PdfDateToTextCase, Converts) {
  // Filled beforehand to show that the result replaces old text and isn't added to it.
  std::string text = "left over";
  ASSERT_TRUE(PdfDateToText(GetParam().pdfDate, text));
  EXPECT_EQ(text, GetParam().text);
}

// Parts out of range fall back, hour 24 to 00 for example, but a day the month lacks, 30 February,
// keeps its date and gets an invalid time. The cases from 1899 and the year 100 expect no leading
// zeros.
INSTANTIATE_TEST_SUITE_P(
    Dates, PdfDateToTextCase,
    ::testing::Values(DateCase{"D:20230125143005+01'00'", "01/25/2023 14:30:05"},  // time zone not read
                      DateCase{"D:18991231000000", "12/31/1899 0:0:0"}, DateCase{"D:01000101000000", "1/1/100 0:0:0"},
                      DateCase{"D:20231325000000", "01/25/2023 00:00:00"},  // month 13 reads as 1
                      DateCase{"D:20230100000000", "01/01/2023 00:00:00"},  // day 0 reads as 1
                      DateCase{"D:20230101246060", "01/01/2023 00:00:00"},  // hour 24, minute 60, second 60
                      DateCase{"D:20230230120000", "02/30/2023 Invalid DateTime"},
                      DateCase{"D:20240229120000", "02/29/2024 12:00:00"},      // leap day exists
                      DateCase{"(D:19991231235959)", "12/31/1999 23:59:59"}));  // read where the date is

TEST_F(Dates, NotADateEmptiesTheOutput) {
  std::string text = "left over";
  EXPECT_FALSE(PdfDateToText("D:2023", text));
  EXPECT_TRUE(text.empty());
}

TEST_F(Dates, ShortDatePatterns) {
  // A given pattern sets order and separators only: M still gives 01 and yy the full year. The
  // year 987 gets a leading zero only with the empty pattern, which uses the locale's.
  EXPECT_EQ(FormatShortDate(2023, 1, 5, "M/d/yyyy"), "01/05/2023");
  EXPECT_EQ(FormatShortDate(2023, 1, 5, "dd.MM.yy"), "05.01.2023");
  EXPECT_EQ(FormatShortDate(987, 12, 31, "yyyy-MM-dd"), "987-12-31");
  EXPECT_EQ(FormatShortDate(2023, 1, 5, ""), "01/05/2023");
  EXPECT_EQ(FormatShortDate(987, 1, 5, ""), "01/05/0987");
  EXPECT_EQ(LocaleShortDatePattern(), "MM/dd/yyyy");
  EXPECT_EQ(FormatShortDate(2023, 1, 25), "01/25/2023");
}

TEST_F(Dates, CurrentTimeRecordRepeatsTheDay) {
  const CurrentTimeRecord now = CurrentTime();
  EXPECT_GE(now[0], 2024);
  EXPECT_GE(now[1], 1);
  EXPECT_LE(now[1], 12);
  // The day is stored twice, at 2 and 7; entries 6 and 8 stay zero.
  EXPECT_EQ(now[2], now[7]);
  EXPECT_EQ(now[6], 0);
  EXPECT_EQ(now[8], 0);
}

}  // namespace
