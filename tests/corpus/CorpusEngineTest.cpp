// The document engine over real files: each opens or fails with a clear error;
// the page count agrees with qpdf's own; reversing every page and saving gives
// a file qpdf finds no worse than the original, with the pages in reverse and
// their geometry intact.

#include "host/HostError.h"
#include "pdf/EngineTestSupport.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using engine_test::Engine;
using engine_test::QpdfCheck;
using engine_test::RunCommand;
using engine_test::ShellQuoted;

// Opens each corpus file in the engine, reverses its pages, saves the result under a new name and
// compares it with the original. Geometry records the boxes and rotation of every page, once
// before the moves and once from the reopened file, and the second list must be the first one
// backwards. A file that the engine refuses passes if the error is clear, and the test ends there.
struct PageGeometry {
  host::ASFixedRect media, crop;
  int rotate;
  friend bool operator==(const PageGeometry&, const PageGeometry&) = default;
};

std::vector<PageGeometry> Geometry(Engine& engine, host::PDDoc doc) {
  std::vector<PageGeometry> pages;
  for (int i = 0; i < engine.model.GetNumPages(doc); ++i) {
    host::PDPage page = engine.model.AcquirePage(doc, i);
    pages.push_back({engine.model.GetMediaBox(page), engine.model.GetCropBox(page), engine.model.GetRotate(page)});
    // Each acquired page is released before the next one is taken.
    engine.model.ReleasePage(page);
  }
  return pages;
}

class CorpusEngine : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusEngine, OpensReversesAndSaves) {
  const std::string& file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);

  Engine engine;
  host::PDDoc doc = nullptr;
  try {
    doc = engine.model.OpenDoc(file, std::nullopt);
  } catch (const host::HostError& e) {
    // A refusal must name the file and carry the bad password or bad PDF code; any other code
    // fails the test.
    EXPECT_NE(e.Message().find(file), std::string::npos) << e.Message();
    EXPECT_TRUE(e.Code() == host::kErrBadPassword || e.Code() == host::kErrBadPdf) << e.Code() << ": " << e.Message();
    return;
  }

  const engine_test::CommandResult npages = RunCommand("qpdf --show-npages " + ShellQuoted(file), false);
  // qpdf exits with 3 when it only had warnings, so its page count is still usable.
  ASSERT_TRUE(npages.exitCode == 0 || npages.exitCode == 3) << npages.output;
  const int count = std::atoi(npages.output.c_str());
  ASSERT_EQ(engine.model.GetNumPages(doc), count);

  const std::vector<PageGeometry> before = Geometry(engine, doc);
  const int first = 0, last = count - 1;
  for (int k = 1; k <= last - first; ++k) {
    // Takes the last page each time and puts it after index k - 2, where -1 means the front. Pages
    // ABCD become DABC, DCAB, then DCBA after three moves; with one page or none the loop does not
    // run.
    engine.model.MovePage(doc, first + k - 2, last);
  }
  const std::filesystem::path out =
      testing_support::TestOutputDir("CorpusEngine." + testing_support::CorpusTestName(file)) / "reversed.pdf";
  engine.model.SaveDoc(doc, out.string());

  const int original = QpdfCheck(file).exitCode;
  const engine_test::CommandResult saved = QpdfCheck(out);
  if (original == 0 || original == 3) {
    EXPECT_TRUE(saved.exitCode == 0 || saved.exitCode == 3) << "original " << original << "\n" << saved.output;
  } else {
    // An original with errors may still have them after saving, so 2 is accepted too, but no other
    // exit code is.
    EXPECT_TRUE(saved.exitCode == 0 || saved.exitCode == 2 || saved.exitCode == 3) << saved.output;
  }

  host::PDDoc reopened = engine.model.OpenDoc(out.string(), std::nullopt);
  ASSERT_EQ(engine.model.GetNumPages(reopened), count);
  std::vector<PageGeometry> expected(before.rbegin(), before.rend());
  EXPECT_TRUE(Geometry(engine, reopened) == expected) << "boxes or rotation changed";
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusEngine, ::testing::ValuesIn(testing_support::CorpusFiles()),
                         [](const auto& param) { return testing_support::CorpusTestName(param.param); });

}  // namespace
