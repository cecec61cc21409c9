// White margins on real files from the command line: on the first pages of
// every corpus file, bands of 36 points along the crop box render white, and
// everything inside them renders as it did.

#include "support/CliRun.h"
#include "support/PluginSession.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"
#include "support/TransformOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr double kDpi = 72;
constexpr int kBandPoints = 36;
// Pages changed per file: enough to meet several page kinds, few enough for
// files of hundreds of pages.
constexpr int kPagesPerFile = 3;

bool IsWhite(std::uint32_t pixel) {
  return ((pixel >> 16) & 0xFF) >= 250 && ((pixel >> 8) & 0xFF) >= 250 && (pixel & 0xFF) >= 250;
}

class CorpusMargins : public ::testing::TestWithParam<std::string> {
protected:
  int Run(std::vector<std::string> arguments, const fs::path& output) {
    return testing_support::RunCli(session_, "add-white-margins", std::move(arguments), output, err_);
  }

  testing_support::PluginSession session_;
  std::ostringstream err_;
};

TEST_P(CorpusMargins, BandsRenderWhiteAndTheInsideAsBefore) {
  const std::string& file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);
  ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
  testing_support::PdfRenderer probe(file);
  if (probe.Locked()) {
    GTEST_SKIP() << file << " needs a password";
  }
  const int pages = std::min(probe.PageCount(), kPagesPerFile);
  const auto dir = testing_support::TestOutputDir("corpus-margins-" + testing_support::CorpusTestName(file));
  const std::string band = std::to_string(kBandPoints);
  const int status =
      Run({"PageSelection=2", "StartPage=0", "LastPage=" + std::to_string(pages - 1), "WhiteEdges.Left=" + band,
           "WhiteEdges.Right=" + band, "WhiteEdges.Top=" + band, "WhiteEdges.Bottom=" + band, file},
          dir / "white.pdf");
  if (status == 2) {
    GTEST_SKIP() << file << " does not open in the engine: " << err_.str();
  }
  if (status == 1) {
    // A page whose content cannot be read stops the operation; nothing is written.
    EXPECT_FALSE(fs::exists(dir / "white.pdf"));
    std::cout << file << ": the operation stopped: " << err_.str();
    return;
  }
  ASSERT_EQ(status, 0) << err_.str();

  // Annotations stay above the bands: both sides are compared without them.
  fs::copy_file(file, dir / "original.pdf");
  testing_support::RemoveAnnotations(dir / "original.pdf");
  testing_support::RemoveAnnotations(dir / "white.pdf");
  const testing_support::PdfRenderer original(dir / "original.pdf");
  const testing_support::PdfRenderer white(dir / "white.pdf");
  const int bandPixels = static_cast<int>(kBandPoints * kDpi / 72);
  for (int page = 0; page < pages; ++page) {
    if (!original.CanLoadPage(page)) {
      continue;
    }
    SCOPED_TRACE("page " + std::to_string(page + 1));
    testing_support::Image expected = original.Render(page, kDpi);
    const testing_support::Image result = white.Render(page, kDpi);
    ASSERT_EQ(expected.width, result.width);
    ASSERT_EQ(expected.height, result.height);
    // Within a band by more than a pixel, the result is white.
    std::size_t notWhite = 0;
    for (int y = 0; y < result.height; ++y) {
      for (int x = 0; x < result.width; ++x) {
        const int edge = std::min({x, y, result.width - 1 - x, result.height - 1 - y});
        if (edge < bandPixels - 1 && !IsWhite(result.At(x, y))) {
          ++notWhite;
        }
        if (edge < bandPixels) {
          expected.pixels[static_cast<std::size_t>(y) * expected.width + x] = 0xFFFFFFFF;
        }
      }
    }
    EXPECT_EQ(notWhite, 0u);
    EXPECT_TRUE(testing_support::ImagesAlike(expected, result, {kDpi, 64, 0.001},
                                             "corpus-margins-page" + std::to_string(page + 1)));
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusMargins, ::testing::ValuesIn(testing_support::CorpusFiles()),
                         [](const auto& param) { return testing_support::CorpusTestName(param.param); });

}  // namespace
