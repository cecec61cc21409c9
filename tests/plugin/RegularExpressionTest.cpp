/*
 * Exercises a PCRE2 wrapper that is compiled first and then matched against any number of
 * subjects. A leading exclamation mark inverts the result, and matching ignores case unless other
 * options are passed. A failed compile leaves an error text and no pattern.
 */
#include "docmodel/RegularExpression.h"

#include <gtest/gtest.h>
#include <pcre2.h>

namespace {

TEST(RegularExpression, NegatedPatternInvertsACaseInsensitiveMatch) {
  CRegularExpression re;
  ASSERT_TRUE(re.Compile("!abc"));
  EXPECT_TRUE(re.IsNegated());
  EXPECT_EQ(re.Pattern(), "!abc");
  EXPECT_TRUE(re.Match("xyz"));
  EXPECT_FALSE(re.Match("xABCx"));
}

// With no compiled pattern the negation must not apply, or a failed compile would match every
// subject.
TEST(RegularExpression, NothingCompiledMatchesNothingEvenWhenNegated) {
  CRegularExpression re;
  EXPECT_FALSE(re.Match("anything"));
  ASSERT_FALSE(re.Compile("!(unclosed"));
  EXPECT_FALSE(re.Match("anything"));
}

TEST(RegularExpression, SyntaxErrorKeepsThePcreMessageAndDropsTheOldPattern) {
  CRegularExpression re;
  ASSERT_TRUE(re.Compile("a+"));
  EXPECT_FALSE(re.Compile("a(b"));
  EXPECT_NE(re.ErrorText().find("missing closing parenthesis"), std::string::npos) << re.ErrorText();
  EXPECT_FALSE(re.Match("aaa"));
  EXPECT_TRUE(re.Pattern().empty());

  ASSERT_TRUE(re.Compile("b"));
  EXPECT_TRUE(re.ErrorText().empty());
}

TEST(RegularExpression, OptionsAndMultiLineMode) {
  CRegularExpression re;
  ASSERT_TRUE(re.Compile("^abc$", 0));
  EXPECT_FALSE(re.Match("ABC")) << "without PCRE2_CASELESS case matters";
  EXPECT_TRUE(re.Match("first line\nabc\nlast")) << "^ and $ match at line breaks";
}

TEST(RegularExpression, MatchOffsetPointsAtTheMatch) {
  CRegularExpression re;
  ASSERT_TRUE(re.Compile("D:\\d{2}", 0));
  ASSERT_TRUE(re.Match("xx D:12"));
  EXPECT_EQ(re.MatchOffset(), 3u);
}

TEST(RegularExpression, SubjectMayHoldZeroBytes) {
  CRegularExpression re;
  // The explicit length 3 carries the view past the zero byte; built from the bare literal it
  // would end after the first letter.
  ASSERT_TRUE(re.Compile("b", 0));
  EXPECT_TRUE(re.Match(std::string_view("a\0b", 3)));
}

}  // namespace
