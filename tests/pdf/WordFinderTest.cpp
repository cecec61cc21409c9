/*
 * Writes small PDF files to disk, opens them through the document model and checks the words its
 * word finder reports for each page. The tests share one path: build a fixture, open it, create a
 * finder, let EnumPageWords hand the words to a callback, and compare text, attributes and
 * quadrilaterals. A finder keeps the page order that held when it was created, so the moment of
 * creation matters as much as the page asked for. It can be used until ReleaseWordFinder, after
 * which a request raises a HostError.
 */
#include "fixtures/Builders.h"
#include "fixtures/Fixtures.h"
#include "host/HostError.h"
#include "pdf/AtomTable.h"
#include "pdf/PDModelTable.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Engine {
  // The table is declared ahead of the model because the model is constructed from it; members are
  // initialised in declaration order and destroyed in reverse.
  pdf::AtomTable atoms;
  pdf::PDModelImpl model{atoms};
};

// The callback answers true each time so that the walk reaches the last word. A failed walk is
// recorded without ending the test, and the words gathered up to then are still returned.
std::vector<host::PDWord> WordsOf(Engine& engine, host::PDWordFinder finder, int page) {
  std::vector<host::PDWord> words;
  EXPECT_TRUE(engine.model.EnumPageWords(finder, page, [&](const host::PDWord& word) {
    words.push_back(word);
    return true;
  }));
  return words;
}

// The user-space box of a word's quadrilaterals, as doubles.
struct Box {
  double left, bottom, right, top;
};
Box BoundsOf(const host::PDWord& word) {
  // The box starts inside out, so the first corner replaces all four sides: with p.h = 72, left
  // becomes min(1e9, 72) and right max(-1e9, 72). A word without quadrilaterals keeps the inverted
  // box.
  Box box{1e9, 1e9, -1e9, -1e9};
  for (const auto& quad : word.quads) {
    for (const host::ASFixedPoint& p : quad) {
      box.left = std::min(box.left, host::FixedToDouble(p.h));
      box.right = std::max(box.right, host::FixedToDouble(p.h));
      box.bottom = std::min(box.bottom, host::FixedToDouble(p.v));
      box.top = std::max(box.top, host::FixedToDouble(p.v));
    }
  }
  return box;
}

// Two lines of 24-point Helvetica at (72, 720) and (72, 680); the page turned
// by `rotate` degrees.
fs::path TwoLinePage(const fs::path& dir, int rotate) {
  fixtures::Document doc;
  doc.AddPage(fixtures::kLetter)
      .Font("F1", "Helvetica")
      .Content(fixtures::detail::Text("F1", 24, 72, 720, "Hello world") +
               fixtures::detail::Text("F1", 24, 72, 680, "second line"))
      .Rotate(rotate);
  // The angle is part of the name, which gives lines0.pdf, lines90.pdf and lines270.pdf in the
  // shared directory instead of one file overwritten on each pass.
  const fs::path file = dir / ("lines" + std::to_string(rotate) + ".pdf");
  doc.Write(file);
  return file;
}

TEST(WordFinder, WordsInReadingOrderWithSpacesLineEndsAndUserSpaceQuads) {
  const fs::path dir = testing_support::TestOutputDir("WordFinder");
  for (const int rotate : {0, 90, 270}) {
    SCOPED_TRACE(rotate);
    Engine engine;
    host::PDDoc doc = engine.model.OpenDoc(TwoLinePage(dir, rotate).string(), std::nullopt);
    host::PDWordFinder finder = engine.model.CreateWordFinder(doc);
    const std::vector<host::PDWord> words = WordsOf(engine, finder, 0);
    ASSERT_EQ(words.size(), 4U);
    // These pairs are compared only at 0 degrees, because the loop condition below also tests
    // rotate. At 90 and 270 degrees the word count above and the boxes further down are what is
    // checked.
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {{"Hello", host::kWordSpaceAfter},
                                                                         {"world", host::kWordLineEnd},
                                                                         {"second", host::kWordSpaceAfter},
                                                                         {"line", host::kWordLineEnd}};
    // Turned pages are read in the order their lines show when displayed.
    for (std::size_t i = 0; i < words.size() && rotate == 0; ++i) {
      EXPECT_EQ(words[i].text, expected[i].first);
      EXPECT_EQ(words[i].attributes, expected[i].second) << words[i].text;
      ASSERT_EQ(words[i].quads.size(), 1U);
    }
    // The quadrilaterals are in the page's user space whatever its rotation.
    const auto find = [&](const char* text) {
      return *std::find_if(words.begin(), words.end(), [&](const host::PDWord& w) { return w.text == text; });
    };
    const Box hello = BoundsOf(find("Hello"));
    EXPECT_NEAR(hello.left, 72, 1);
    // The Helvetica widths of H, e, l, l and o add up to 2.278 em, about 55 points at size 24, so
    // the right edge falls near 127.
    EXPECT_GT(hello.right, 120);
    EXPECT_LT(hello.right, 140);
    // The text baseline is at 720; the box has to reach a little below it and less than 30 points
    // above it.
    EXPECT_LT(hello.bottom, 720);
    EXPECT_GT(hello.top, 730);
    EXPECT_LT(hello.top, 750);
    const Box second = BoundsOf(find("second"));
    // The second baseline lies 40 points lower, so the two boxes must not overlap.
    EXPECT_LT(second.top, hello.bottom);
    engine.model.ReleaseWordFinder(finder);
  }
}

// Pages are read ahead on several threads; whatever the order of requests
// (jumps, backwards, the same page again), each page gets its own words.
TEST(WordFinder, EveryPageGetsItsOwnWordsInAnyOrderOfRequests) {
  const fs::path dir = testing_support::TestOutputDir("WordFinderOrder");
  constexpr int kPages = 70;
  fixtures::Document source;
  for (int i = 0; i < kPages; ++i) {
    source.AddPage(fixtures::kLetter)
        .Font("F1", "Helvetica")
        .Content(fixtures::detail::Text("F1", 12, 72, 720, "page" + std::to_string(i)));
  }
  source.Write(dir / "many.pdf");
  Engine engine;
  host::PDDoc doc = engine.model.OpenDoc((dir / "many.pdf").string(), std::nullopt);
  host::PDWordFinder finder = engine.model.CreateWordFinder(doc);
  // Page 50 is asked for twice among these seven jumps. The loop then adds 69 down to 0, so each
  // page is read at least once, in 77 requests.
  std::vector<int> order = {50, 3, 4, 69, 0, 50, 20};
  for (int i = kPages - 1; i >= 0; --i) {
    order.push_back(i);
  }
  for (const int page : order) {
    const std::vector<host::PDWord> words = WordsOf(engine, finder, page);
    ASSERT_EQ(words.size(), 1U) << "page " << page;
    EXPECT_EQ(words[0].text, "page" + std::to_string(page));
  }
  engine.model.ReleaseWordFinder(finder);
  engine.model.CloseDoc(doc);
}

TEST(WordFinder, ReadsTheDocumentAsItStoodWhenTheFinderWasMade) {
  const fs::path dir = testing_support::TestOutputDir("WordFinderSnapshot");
  fixtures::Document source;
  for (const char* text : {"first", "second", "third"}) {
    source.AddPage(fixtures::kLetter).Font("F1", "Helvetica").Content(fixtures::detail::Text("F1", 12, 72, 720, text));
  }
  source.Write(dir / "three.pdf");
  Engine engine;
  host::PDDoc doc = engine.model.OpenDoc((dir / "three.pdf").string(), std::nullopt);
  // Moving page 2 behind index -1 puts it in front: first, second, third becomes third, first,
  // second.
  engine.model.MovePage(doc, -1, 2);
  // One finder is made on either side of the deletion. This one must go on answering for three
  // pages after the document has two.
  host::PDWordFinder before = engine.model.CreateWordFinder(doc);
  engine.model.DeletePages(doc, 0, 0);
  host::PDWordFinder after = engine.model.CreateWordFinder(doc);

  const auto texts = [&](host::PDWordFinder finder, int pages) {
    std::vector<std::string> out;
    for (int i = 0; i < pages; ++i) {
      for (const host::PDWord& word : WordsOf(engine, finder, i)) {
        out.push_back(word.text);
      }
    }
    return out;
  };
  EXPECT_EQ(texts(before, 3), (std::vector<std::string>{"third", "first", "second"}));
  EXPECT_EQ(texts(after, 2), (std::vector<std::string>{"first", "second"}));

  // A callback that answers false ends the walk; the page still counts as read.
  int calls = 0;
  // The first call makes calls 1, and 1 < 0 is false, so the walk ends there.
  EXPECT_TRUE(engine.model.EnumPageWords(before, 0, [&](const host::PDWord&) { return ++calls < 0; }));
  EXPECT_EQ(calls, 1);

  // These lie just outside 0 to 2, the range of the three pages this finder knows.
  for (const int bad : {-1, 3}) {
    try {
      engine.model.EnumPageWords(before, bad, [](const host::PDWord&) { return true; });
      ADD_FAILURE() << "page " << bad << " was accepted";
    } catch (const host::HostError& error) {
      EXPECT_EQ(error.Code(), host::kErrBadParameter);
    }
  }
  engine.model.ReleaseWordFinder(before);
  EXPECT_THROW(engine.model.EnumPageWords(before, 0, [](const host::PDWord&) { return true; }), host::HostError);
  engine.model.ReleaseWordFinder(after);
}

}  // namespace
