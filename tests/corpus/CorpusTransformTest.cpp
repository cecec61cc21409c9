/*
 * Applies three movements to sampled pages of a corpus file and compares how the pages render with
 * a reference. TransformPages writes moved.pdf and hands back the matrices it applied;
 * WriteTransformReference then draws the untouched input under those same matrices into
 * reference.pdf, so the transform has to come first. Files that are locked, or that the engine
 * cannot open, are skipped rather than failed.
 */
#include "support/ContentTransforms.h"
#include "support/PluginSession.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"
#include "support/TransformOracle.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

using testing_support::Movement;

class CorpusTransform : public ::testing::TestWithParam<std::string> {};

// Scaling, turning and shifting the content of real pages through the document
// model draws what the original content drawn under "q M cm ... Q" draws.
TEST_P(CorpusTransform, RendersLikeTheWrappedContent) {
  const std::string& file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);
  testing_support::PluginSession session;
  ASSERT_NE(session.plugin, nullptr) << session.whyNot;

  testing_support::PdfRenderer original(file);
  if (original.Locked()) {
    GTEST_SKIP() << file << " needs a password";
  }
  // Chosen once, so that the transform and the comparison below visit the same pages. The indexes
  // are zero-based; one is added only where a page is named for the comparison's output.
  const std::vector<int> pages = testing_support::SpreadPages(original.PageCount());
  const std::string stem = testing_support::CorpusTestName(file);
  for (Movement movement : {Movement::kHalfSizeAboutCentre, Movement::kTurn30AboutCentre, Movement::kShift100Down50}) {
    const std::string name = stem + "-" + testing_support::MovementName(movement);
    const auto dir = testing_support::TestOutputDir("corpus-transform-" + name);
    const testing_support::TransformResult result = TransformPages(file, dir / "moved.pdf", movement, pages);
    // The skip leaves the whole test, so the remaining movements are not tried either.
    if (!result.opened) {
      GTEST_SKIP() << file << " does not open in the engine (its own test says why)";
    }
    EXPECT_TRUE(result.failedPages.empty()) << name << ": content not transformed on page(s) "
                                            << ::testing::PrintToString(result.failedPages) << " (zero-based)";
    // These pages are reported but stay in the comparison below, which is what checks that a
    // refused page was left as it was.
    if (!result.undecodablePages.empty()) {
      std::cout << name << ": content cannot be read on page(s) " << ::testing::PrintToString(result.undecodablePages)
                << " (zero-based); the transform refused them and they must render as before\n";
    }
    testing_support::WriteTransformReference(file, dir / "reference.pdf", result.matrices);
    for (const int page : pages) {
      if (!original.CanLoadPage(page)) {
        continue;
      }
      EXPECT_TRUE(testing_support::PagesRenderAlike(dir / "reference.pdf", page, dir / "moved.pdf", page,
                                                    {50.0, 64, 0.001}, name + "-page" + std::to_string(page + 1)));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTransform, ::testing::ValuesIn(testing_support::CorpusFiles()),
                         [](const auto& param) { return testing_support::CorpusTestName(param.param); });

}  // namespace
