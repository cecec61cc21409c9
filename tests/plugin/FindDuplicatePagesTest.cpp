// Duplicate page detection: which pairs are listed with which differences,
// the fast search against the full comparison on generated texts, page text
// extraction and word counts on real documents.

#include "analysis/FindDuplicatePages.h"
#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/FixtureBuilder.h"
#include "shell/HostBinding.h"
#include "support/DuplicateOracle.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"
#include "support/TextPages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Entries = std::vector<DuplicatePageEntryX>;

// The two iterators select the range constructor, which widens char by char without decoding
// UTF-8. The length in therefore equals the length out, and the limits in the case table depend on
// exact lengths.
std::u32string U(const std::string& ascii) {
  return {ascii.begin(), ascii.end()};
}

// `count` letters of a fixed pseudo-random text.
std::string Letters(std::size_t count, unsigned seed = 7) {
  // The C++ standard fixes the output sequence of mt19937, and plain `% 26` replaces a
  // distribution whose algorithm is left to the library. The same count and seed thus give the
  // same text on any platform, and a longer text starts with the shorter one of the same seed.
  std::mt19937 random(seed);
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += static_cast<char>('a' + random() % 26);
  }
  return text;
}

// Replaces characters at positions 0, 3, 6 and so on, wrapping at the end of the text. `Letters`
// yields lower case only, so a 'Z' differs from what it replaces; a 'Z' already there becomes 'Y'.
// With 10 substitutions in 100 characters the last position is 27, so the positions stay distinct
// and the difference is exactly 10. The text must not be empty, because its size is the divisor.
std::string WithSubstitutions(std::string text, int count) {
  for (int i = 0; i < count; ++i) {
    auto& c = text[static_cast<std::size_t>(i) * 3 % text.size()];
    c = c == 'Z' ? 'Y' : 'Z';
  }
  return text;
}

// Turns a list into text such as "(1,4,0)(2,5,1)": page, duplicate, difference. The order of the
// list is kept, so comparing two such strings checks the order of the pairs as well as their
// contents, and a failure prints both lists readably.
std::string Describe(const Entries& list) {
  std::string out;
  for (const DuplicatePageEntryX& e : list) {
    out += "(" + std::to_string(e.page) + "," + std::to_string(e.duplicate) + "," + std::to_string(e.difference) + ")";
  }
  return out;
}

TEST(FindDuplicateTexts, ListsThePairsUnderTheLimitInLoopOrder) {
  const std::string forty = Letters(40);
  const std::string thirty = Letters(30, 3);
  const std::string hundred = Letters(100, 5);
  const std::string twoHundred = Letters(200, 9);
  struct Case {
    const char* what;
    std::vector<std::string> texts;
    Entries expected;
  };
  // Page indexes are zero-based, so "pages 2 and 5" are entries 1 and 4. The limits shown follow a
  // tenth of the length, capped by the maximum of 10 passed below, and a pair is listed only when
  // its difference is below the limit. At 30 characters the limit is 3, so 2 passes and 3 does
  // not; at 9 characters it is 0, so even a difference of 0 fails; at 200 it is still 10.
  const Case cases[] = {
      {"pages 2 and 5 identical", {"x", forty, Letters(50, 1), "", forty, "y"}, {{1, 4, 0}}},
      {"30 and 31 characters, one inserted", {thirty, thirty.substr(0, 12) + "Q" + thirty.substr(12)}, {{0, 1, 1}}},
      {"30 characters: 2 differences listed", {thirty, WithSubstitutions(thirty, 2)}, {{0, 1, 2}}},
      {"30 characters: 3 differences not", {thirty, WithSubstitutions(thirty, 3)}, {}},
      {"9 identical characters never", {"abcdefghi", "abcdefghi"}, {}},
      {"10 identical characters", {"abcdefghij", "abcdefghij"}, {{0, 1, 0}}},
      {"three identical pages", {forty, forty, forty}, {{0, 1, 0}, {0, 2, 0}, {1, 2, 0}}},
      {"100 characters: 9 differences listed", {hundred, WithSubstitutions(hundred, 9)}, {{0, 1, 9}}},
      {"100 characters: 10 differences not", {hundred, WithSubstitutions(hundred, 10)}, {}},
      {"200 characters: the limit stays 10", {twoHundred, WithSubstitutions(twoHundred, 10)}, {}},
      {"empty pages and a page with text", {"", "", forty, ""}, {}},
      {"order: by page, then duplicate",
       {thirty, forty, WithSubstitutions(thirty, 1), forty, thirty},
       {{0, 2, 1}, {0, 4, 0}, {1, 3, 0}, {2, 4, 1}}},
  };
  for (const Case& c : cases) {
    std::vector<std::u32string> texts;
    for (const std::string& text : c.texts) {
      texts.push_back(U(text));
    }
    EXPECT_EQ(Describe(FindDuplicateTexts(texts, 10)), Describe(c.expected)) << c.what;
    // The same table is run through the full comparison, so the reference that the generated test
    // relies on is itself checked against expectations written by hand.
    EXPECT_EQ(Describe(testing_support::FindDuplicateTextsByFullComparison(texts, 10)), Describe(c.expected))
        << c.what << " (full comparison)";
  }
  // A smaller maximum lowers every limit.
  const std::vector<std::u32string> texts = {U(hundred), U(WithSubstitutions(hundred, 3))};
  // The texts differ in 3 places and the length alone would allow up to 9. A maximum of 3 excludes
  // the pair because the limit is exclusive, and a maximum of 4 lets it in.
  EXPECT_EQ(Describe(FindDuplicateTexts(texts, 3)), "");
  EXPECT_EQ(Describe(FindDuplicateTexts(texts, 4)), "(0,1,3)");
  EXPECT_EQ(Describe(FindDuplicateTexts(texts, 0)), "");
}

// Texts made to lie around the limits: families of variants of a few base
// texts, a small alphabet so that unrelated texts share many characters, and
// lengths around 10, 20 and 100 where the limit steps.
TEST(FindDuplicateTexts, AgreesWithTheFullComparisonOnGeneratedTexts) {
  // A fixed seed makes a failing round repeatable with the same standard library. The distribution
  // and the shuffle are not specified exactly, so another library may generate other texts.
  std::mt19937 random(20261215);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const std::u32string alphabet = U("abcd ");
  const std::u32string extra = U("éabZ");
  std::size_t listed = 0;
  std::size_t nearListed = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<std::u32string> texts;
    const int bases = pick(1, 4);
    for (int b = 0; b < bases; ++b) {
      const int
          length = std::array<int, 6>{pick(0, 12),   pick(8, 22),   pick(18, 35),
                                      pick(90, 110), pick(95, 140), pick(30, 70)}[static_cast<std::size_t>(pick(0, 5))];
      std::u32string base;
      for (int i = 0; i < length; ++i) {
        base += alphabet[static_cast<std::size_t>(pick(0, 4))];
      }
      // Each variant starts again from the base, not from the previous variant. Two variants can
      // thus be up to 24 edits apart, which puts pairs on both sides of the limit.
      const int variants = pick(1, 6);
      for (int v = 0; v < variants; ++v) {
        std::u32string text = base;
        const int edits = pick(0, 12);
        for (int k = 0; k < edits; ++k) {
          // An empty text has no last index, since size() - 1 would give -1 as the upper bound.
          // Index 0 is used instead; it is valid for the insertion, and the other two edits skip
          // an empty text.
          const std::size_t at =
              text.empty() ? 0 : static_cast<std::size_t>(pick(0, static_cast<int>(text.size()) - 1));
          const char32_t c = extra[static_cast<std::size_t>(pick(0, 3))];
          switch (pick(0, 2)) {
            case 0:
              text.insert(at, 1, c);
              break;
            case 1:
              if (!text.empty()) {
                text.erase(at, 1);
              }
              break;
            default:
              if (!text.empty()) {
                text[at] = c;
              }
              break;
          }
        }
        texts.push_back(text);
      }
    }
    // Mixes the families so that variants of one base don't sit side by side and the shorter or
    // longer text of a pair can come first.
    std::shuffle(texts.begin(), texts.end(), random);
    // About one round in five tries a maximum from 0 to 12, which includes 0, where nothing can be
    // listed; the others use 10.
    const int maxDifference = pick(0, 4) == 0 ? pick(0, 12) : 10;
    const Entries expected = testing_support::FindDuplicateTextsByFullComparison(texts, maxDifference);
    // A fatal check: after the first disagreement the loop stops, and the round and the maximum
    // identify the set of texts.
    ASSERT_EQ(Describe(FindDuplicateTexts(texts, maxDifference)), Describe(expected))
        << "round " << round << ", maximum " << maxDifference;
    // Both totals count the reference's pairs. Without the minimums checked after the loop, the
    // test could pass on rounds in which both searches return empty lists.
    listed += expected.size();
    nearListed += static_cast<std::size_t>(
        std::count_if(expected.begin(), expected.end(), [](const auto& e) { return e.difference > 0; }));
  }
  // The generated sets reach both kinds of pair in numbers.
  EXPECT_GT(listed, 500U);
  EXPECT_GT(nearListed, 300U);
}

TEST(ComparableText, TrimsWhiteSpaceAtBothEndsAndCountsCharactersNotBytes) {
  struct Case {
    std::string in;
    std::u32string out;
  };
  // The accented case has 14 bytes but 8 characters, and differences are counted in characters.
  // Line breaks inside the text survive while those at the ends go. A 0xC3 without its
  // continuation byte comes out as the character of the same value instead of being dropped or
  // ending the text.
  const Case cases[] = {
      {" \t\r\n\v\fHello world\r\n \n", U("Hello world")},
      {"two\nlines \n", U("two\nlines")},
      {"   ", U("")},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", U"caf\u00E9 \u20AC \U0001F600"},
      {"bad \xC3 byte", U("bad ") + std::u32string(1, 0xC3) + U(" byte")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComparableText(c.in), c.out) << c.in;
  }
}

class PageText : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests below can use the
    // plugin session without checking it again.
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("page-text-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  testing_support::PluginSession session_;
  fs::path dir_;
};

// Pages 1 and 4 carry the same text, and page 5 is page 2 with one letter added at the end, which
// gives the differences 0 and 1. "Short" has fewer than ten characters and could not be listed
// even with an identical twin.
TEST_F(PageText, FindsIdenticalAndNearDuplicatePagesOfADocument) {
  const std::string body = "The quick brown fox jumps\nover the lazy dog again";
  const std::string other = "Nothing on this page is like\nany other page of the file";
  testing_support::WriteTextPages(dir_ / "six.pdf",
                                  {"Cover page text that is unique", body, other, "Short", body, other + "s"});
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenFile((dir_ / "six.pdf").string()));
  OperationSettings settings;
  std::vector<DuplicatePageEntryX> list;
  ASSERT_TRUE(FindDuplicatePages(settings, doc, 10, list));
  EXPECT_EQ(Describe(list), "(1,4,0)(2,5,1)");

  int words = 0;
  EXPECT_TRUE(CountWords(settings, doc, words));
  // The words per page, in page order. The added "s" on the last page lengthens the final word
  // instead of making a new one, so that page still counts 12. The line break inside a text
  // separates words like a space.
  EXPECT_EQ(words, 6 + 10 + 12 + 1 + 10 + 12);

  // Pages without text: nothing to compare, and the engine says so.
  testing_support::WriteTextPages(dir_ / "blank.pdf", {"", ""});
  CAcrobatDoc blank;
  ASSERT_TRUE(blank.OpenFile((dir_ / "blank.pdf").string()));
  // The stale entry is put in on purpose: the check after the call shows that the list is cleared
  // even when the function returns false.
  list = {{0, 1, 0}};
  EXPECT_FALSE(FindDuplicatePages(settings, blank, 10, list));
  EXPECT_TRUE(list.empty());
  CAcrobatDoc none;
  EXPECT_FALSE(FindDuplicatePages(settings, none, 10, list));
  EXPECT_FALSE(CountWords(settings, none, words));
}

TEST_F(PageText, ExtractsWordsOfARegionAndAnnotationTexts) {
  fixtures::Document source;
  // Page 0: two lines; a note, a free text and a link without text.
  fixtures::Page page = source.AddPage(fixtures::kLetter);
  page.Font("F1", "Helvetica")
      .Content("BT /F1 20 Tf 72 700 Td (Left) Tj 50 0 Td (Right) Tj ET BT /F1 20 Tf 72 600 Td (Below) Tj ET");
  // The tab in the subject is expected back as a space, and the subject comes before the contents,
  // each on a line of its own.
  page.Annotate(fixtures::Document::Parse(
      "<< /Subtype /Text /Rect [400 400 420 420] /Subj (Note\tsubject) /Contents (Note body) >>"));
  page.Annotate(fixtures::Document::Parse("<< /Subtype /FreeText /Rect [72 72 200 100] /Contents (Free text) >>"));
  // The hex string is UTF-16BE with a byte order mark, 0048 0069, and must be decoded to "Hi".
  page.Annotate(fixtures::Document::Parse("<< /Subtype /Square /Rect [72 300 100 330] /Contents <FEFF00480069> >>"));
  // Page 1: nothing at all.
  source.AddPage(fixtures::kLetter);
  source.Write(dir_ / "annotated.pdf");

  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenFile((dir_ / "annotated.pdf").string()));
  const host::PDWordFinder finder = plugin::PDModel().CreateWordFinder(doc.Document());
  CAcrobatPage first;
  ASSERT_TRUE(doc.AcquirePage(first, 0));
  std::string text;

  // The empty region is ignored because the flag after it is false. The last flag adds the
  // annotation texts. The next call reuses the same string and expects no leftovers, so the output
  // is replaced, not appended to.
  EXPECT_TRUE(first.ExtractText(finder, {}, false, text, false));
  EXPECT_EQ(text, "Left Right\nBelow\n");
  EXPECT_TRUE(first.ExtractText(finder, {}, false, text, true));
  EXPECT_EQ(text, "Left Right\nBelow\n\r\nNote subject\r\nNote body\r\nHi");

  // Regions in view space (top-left origin, y down): a word is taken when
  // half of its box or more lies inside.
  struct RegionCase {
    const char* what;
    host::ASFixedRect region;
    std::string expected;
  };
  const auto rect = [](int left, int top, int right, int bottom) {
    return host::ASFixedRect{host::IntToFixed(left), host::IntToFixed(top), host::IntToFixed(right),
                             host::IntToFixed(bottom)};
  };
  // The page is 792 points high, so the baseline at y 700 lies 92 below the top and the one at 600
  // lies 192 below. The note at 400 to 420 becomes 372 to 392, inside the last region. The
  // separator follows page text even when no annotation text comes after it, as in the second
  // case; with neither kind of text the result is empty.
  const RegionCase regions[] = {
      {"the left part of the page", rect(0, 0, 116, 792), "Left Below\n\r\nHi"},
      {"the top line only", rect(0, 0, 612, 120), "Left Right\n\r\n"},
      {"a corner of Left", rect(100, 0, 116, 82), ""},
      {"around Right and the note", rect(118, 60, 612, 400), "Right\n\r\nNote subject\r\nNote body"},
  };
  for (const RegionCase& c : regions) {
    EXPECT_TRUE(first.ExtractText(finder, c.region, true, text, true)) << c.what;
    EXPECT_EQ(text, c.expected) << c.what;
  }

  // Annotation text alone: the free text only when not skipped.
  EXPECT_TRUE(first.GetAnnotationText(text, {}, false, false));
  EXPECT_EQ(text, "Note subject\r\nNote body\r\nFree text\r\nHi");

  CAcrobatPage empty;
  ASSERT_TRUE(doc.AcquirePage(empty, 1));
  // A page without text counts as success with an empty string, whereas asking for annotation text
  // alone returns false when there is none. A null finder makes the extraction fail.
  EXPECT_TRUE(empty.ExtractText(finder, {}, false, text, true));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(empty.GetAnnotationText(text, {}, false, true));
  EXPECT_FALSE(empty.ExtractText(nullptr, {}, false, text, true));
  plugin::PDModel().ReleaseWordFinder(finder);
}

}  // namespace
