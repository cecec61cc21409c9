// Page structure commands on every corpus file, from the command line: after
// the pages are moved, inserted, duplicated, divided or repeated, outlines,
// named destinations, links and form fields still lead to the same pages, the
// file is no worse for qpdf --check, the page count is what the command
// promised, and copies and halves draw what the page they came from drew.

#include "pdf/EngineTestSupport.h"
#include "support/CliRun.h"
#include "support/PageTargets.h"
#include "support/PluginSession.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The first two pages of `out` against the first page of `in`: the same page
// (a copy behind it), or its two halves in reading order.
void FirstPageDrawnAgain(const fs::path& in, const fs::path& out, bool halves, const std::string& name) {
  const fs::path dir = out.parent_path();
  const testing_support::PdfRenderer original(
      testing_support::FirstPagesWithoutAnnotations(in, dir / (name + "-in.pdf")));
  const testing_support::PdfRenderer result(
      testing_support::FirstPagesWithoutAnnotations(out, dir / (name + "-out.pdf")));
  if (!original.CanLoadPage(0) || result.PageCount() < 2) {
    return;
  }
  testing_support::RenderCompareOptions options;
  options.dpi = 72;
  const testing_support::Image whole = original.Render(0, options.dpi);
  const testing_support::Image first = result.Render(0, options.dpi);
  const testing_support::Image second = result.Render(1, options.dpi);
  if (!halves) {
    EXPECT_TRUE(testing_support::ImagesAlike(whole, second, options, name + "-copy"));
    return;
  }
  // A square page may be cut either way.
  if (std::abs(whole.width - whole.height) <= 2) {
    return;
  }
  const bool sideBySide = whole.width > whole.height;
  ASSERT_TRUE(first.width <= whole.width && first.height <= whole.height && second.width <= whole.width &&
              second.height <= whole.height);
  // A half's raster is rounded to whole pixels: its outermost pixels may
  // cover a little more or less of the page than the original's.
  const auto inner = [](const testing_support::Image& image) {
    return testing_support::Crop(image, 1, 1, image.width - 2, image.height - 2);
  };
  EXPECT_TRUE(testing_support::ImagesAlike(inner(testing_support::Crop(whole, 0, 0, first.width, first.height)),
                                           inner(first), options, name + "-first-half"));
  const testing_support::Image rest =
      sideBySide ? testing_support::Crop(whole, whole.width - second.width, 0, second.width, second.height)
                 : testing_support::Crop(whole, 0, whole.height - second.height, second.width, second.height);
  EXPECT_TRUE(testing_support::ImagesAlike(inner(rest), inner(second), options, name + "-second-half"));
}

struct StructureCase {
  const char* name;
  std::vector<std::string> arguments;
  int smallestDocument;  // pages the command needs
  int pagesAdded;
  // Where page `old` of `pages` goes.
  std::function<int(int old, int pages)> newIndex;
  // The old page an added page copies (its links lead where the old page's
  // do), -1 for a page that copies none; null when no page is a copy.
  std::function<int(int added)> copyOf = nullptr;
  // How the second page is drawn: not judged, like the first page, or like
  // the first page's second half (the first page showing its first half).
  enum class Drawing { kNotJudged, kCopy, kHalves } drawing = Drawing::kNotJudged;
};

const std::vector<StructureCase>& Cases() {
  static const std::vector<StructureCase> cases = {
      {"move-pages",
       {"StartPage=0", "LastPage=0", "InsertAfter=-2"},
       2,
       0,
       [](int old, int pages) { return old == 0 ? pages - 1 : old - 1; }},
      {"insert-blank-pages",
       {"NumCopies=2", "InsertAfter=0", "Text.Text=Intentionally left blank"},
       1,
       2,
       [](int old, int) { return old == 0 ? 0 : old + 2; }},
      // The first page keeps its upper half; its lower half follows it.
      {"divide-pages",
       {"PageSelection=2", "StartPage=0", "EndPage=0"},
       1,
       1,
       [](int old, int) { return old == 0 ? 0 : old + 1; },
       nullptr,
       StructureCase::Drawing::kHalves},
      {"duplicate-pages",
       {"NumCopies=1", "DuplicateMode=0", "PageSelection=2", "StartPage=0", "LastPage=0"},
       1,
       1,
       [](int old, int) { return old == 0 ? 0 : old + 1; },
       [](int added) { return added == 1 ? 0 : -1; },
       StructureCase::Drawing::kCopy},
      // The copies are drawings of the first page: its links stay with it.
      {"repeat-content",
       {"RepeatPlacement=0", "StartPage=0", "NumCopies=2", "NumRows=1", "NumCols=2"},
       1,
       2,
       [](int old, int) { return old == 0 ? 0 : old + 2; }},
  };
  return cases;
}

class CorpusStructure : public ::testing::TestWithParam<std::string> {
protected:
  testing_support::PluginSession session_;
};

TEST_P(CorpusStructure, TargetsFollowTheirPages) {
  const std::string& file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);
  ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
  testing_support::PageTargets before;
  try {
    before = testing_support::ReadPageTargets(file);
  } catch (const std::exception& e) {
    GTEST_SKIP() << file << " does not open without a password: " << e.what();
  }
  const int check = engine_test::QpdfCheck(file).exitCode;
  const auto dir = testing_support::TestOutputDir("corpus-structure-" + testing_support::CorpusTestName(file));
  for (const StructureCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    if (before.pageCount < c.smallestDocument) {
      continue;
    }
    const fs::path out = dir / (std::string(c.name) + ".pdf");
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(file);
    std::ostringstream err;
    const int status = testing_support::RunCli(session_, c.name, arguments, out, err);
    if (status == 2) {
      GTEST_SKIP() << file << " does not open in the engine: " << err.str();
    }
    if (status == 1) {
      // Refused (a damaged file, a permission): nothing written.
      std::cout << file << ": " << c.name << " refused: " << err.str();
      EXPECT_FALSE(fs::exists(out));
      continue;
    }
    ASSERT_EQ(status, 0) << err.str();
    const testing_support::PageTargets after = testing_support::ReadPageTargets(out);
    EXPECT_EQ(after.pageCount, before.pageCount + c.pagesAdded);
    const int pages = before.pageCount;
    testing_support::PageTargets compared = after;
    for (int page = 0; c.copyOf && page < after.pageCount; ++page) {
      const int source = c.copyOf(page);
      if (source < 0) {
        continue;
      }
      std::vector<int> expected;
      for (const int target : before.links[source]) {
        expected.push_back(target < 0 ? target : c.newIndex(target, pages));
      }
      EXPECT_EQ(after.links[page], expected) << "links of the copy on page " << page;
      compared.links[page].clear();
      compared.widgets[page].clear();
    }
    EXPECT_EQ(testing_support::PageTargetsDifference(before, compared, [&](int old) { return c.newIndex(old, pages); }),
              "");
    if (c.drawing != StructureCase::Drawing::kNotJudged) {
      FirstPageDrawnAgain(file, out, c.drawing == StructureCase::Drawing::kHalves,
                          testing_support::CorpusTestName(file) + "-" + c.name);
    }
    const engine_test::CommandResult saved = engine_test::QpdfCheck(out);
    if (check == 0 || check == 3) {
      EXPECT_TRUE(saved.exitCode == 0 || saved.exitCode == 3) << "input " << check << "\n" << saved.output;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusStructure, ::testing::ValuesIn(testing_support::CorpusFiles()),
                         [](const auto& param) { return testing_support::CorpusTestName(param.param); });

}  // namespace
