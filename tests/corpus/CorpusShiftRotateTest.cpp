// Turning and shifting through the command line on the whole corpus: each
// sampled page must draw what its original content drawn under the same matrix
// draws (the transform oracle). A handful of pages may differ (renderer
// rounding on unusual content); more than one in a hundred is a fault.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/FixedMatrixOps.h"
#include "support/CliRun.h"
#include "support/ContentTransforms.h"
#include "support/PluginSession.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"
#include "support/TransformOracle.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Tally {
  int alike = 0;
  std::vector<std::string> differing;  // "file page N: why"
  int refusedFiles = 0;
  int Total() const { return alike + static_cast<int>(differing.size()); }
};

// Runs `operation` with `arguments` on every corpus file and compares the
// sampled pages with the oracle of `matrixFor` (a page's crop box to its matrix).
Tally RunOverCorpus(const char* operation, const std::vector<std::string>& arguments, const std::string& tag,
                    const std::function<host::FixedMatrix(const host::ASFixedRect&)>& matrixFor) {
  testing_support::PluginSession session;
  EXPECT_NE(session.plugin, nullptr) << session.whyNot;
  Tally tally;
  for (const std::string& file : testing_support::CorpusFiles()) {
    testing_support::PdfRenderer original(file);
    if (original.Locked()) {
      continue;
    }
    const std::string name = testing_support::CorpusTestName(file);
    const auto dir = testing_support::TestOutputDir("corpus-" + tag + "-" + name);
    std::vector<std::string> withInput = arguments;
    withInput.push_back(file);
    std::ostringstream err;
    const int status = testing_support::RunCli(session, operation, std::move(withInput), dir / "out.pdf", err);
    if (status == 2) {
      // Files the engine does not open; their own tests say why.
      std::cout << name << ": not run: " << err.str();
      continue;
    }
    if (status == 1) {
      // A page whose content cannot be read stops the operation: a refusal,
      // with nothing written, not a page drawn wrongly.
      std::cout << name << ": the operation stopped: " << err.str();
      EXPECT_FALSE(fs::exists(dir / "out.pdf"));
      ++tally.refusedFiles;
      continue;
    }
    EXPECT_EQ(status, 0) << name << ": " << err.str();
    std::vector<host::FixedMatrix> matrices;
    {
      CAcrobatDoc doc;
      EXPECT_TRUE(doc.OpenFile(file));
      for (int i = 0; i < doc.GetPageCount(); ++i) {
        CAcrobatPage page;
        host::ASFixedRect crop{};
        EXPECT_TRUE(doc.AcquirePage(page, i) && page.GetCropBox(crop));
        matrices.push_back(matrixFor(crop));
      }
    }
    testing_support::WriteTransformReference(file, dir / "reference.pdf", matrices);
    testing_support::RemoveAnnotations(dir / "out.pdf");
    for (int page : testing_support::SpreadPages(original.PageCount())) {
      if (!original.CanLoadPage(page)) {
        continue;
      }
      const std::string where = name + " page " + std::to_string(page + 1);
      const ::testing::AssertionResult alike = testing_support::PagesRenderAlike(
          dir / "reference.pdf", page, dir / "out.pdf", page, {50.0, 64, 0.001}, tag + "-" + where);
      if (alike) {
        ++tally.alike;
      } else {
        tally.differing.push_back(where + ": " + alike.message());
      }
    }
  }
  return tally;
}

void ExpectNearlyAllAlike(const Tally& tally) {
  for (const std::string& page : tally.differing) {
    std::cout << "differs: " << page << "\n";
  }
  std::cout << tally.alike << " of " << tally.Total() << " pages alike; " << tally.refusedFiles << " file(s) refused\n";
  ASSERT_GT(tally.Total(), 0);
  EXPECT_GE(tally.alike * 100, tally.Total() * 99)
      << tally.differing.size() << " of " << tally.Total() << " pages differ from the oracle";
}

TEST(CorpusShiftRotate, TurningBy30AboutTheCentreRendersLikeTheOracle) {
  if (testing_support::CorpusFiles().front() == testing_support::kCorpusMissing) {
    GTEST_SKIP() << "corpus folder " << testing_support::CorpusDir() << " not found; corpus tests skipped";
  }
  ExpectNearlyAllAlike(RunOverCorpus(
      "rotate-content", {"RotationAngle=30", "RotationCenter=0"}, "rotate", [](const host::ASFixedRect& crop) {
        return testing_support::MovementMatrix(testing_support::Movement::kTurn30AboutCentre, crop);
      }));
}

TEST(CorpusShiftRotate, ShiftingByAFixedOffsetRendersLikeTheOracle) {
  if (testing_support::CorpusFiles().front() == testing_support::kCorpusMissing) {
    GTEST_SKIP() << "corpus folder " << testing_support::CorpusDir() << " not found; corpus tests skipped";
  }
  ExpectNearlyAllAlike(RunOverCorpus("shift-content", {"Alignment=0", "OffsetContent=true", "ShiftX=36", "ShiftY=-24"},
                                     "shift", [](const host::ASFixedRect&) {
                                       host::FixedMatrix m;
                                       Translate(m, 36, -24);
                                       return m;
                                     }));
}

}  // namespace
