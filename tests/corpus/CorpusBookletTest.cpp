// Create Booklet on every corpus file, from the command line: a saddle-stitched
// booklet has the promised number of sheets, is no worse for qpdf --check, and
// the first page drawn on the first sheet looks like that page scaled into its
// frame.

#include "cli/BookletCommand.h"
#include "ops/booklet/Imposition.h"
#include "pdf/EngineTestSupport.h"
#include "support/PluginSession.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The first page as displayed, in points.
struct SeenPage {
  double width = 0;
  double height = 0;
};

// Gives the size a viewer shows, which is the crop box with its sides swapped for a quarter turn.
// A document without pages makes at(0) throw, so the caller first checks that page 1 can be
// loaded.
SeenPage FirstPageSeen(const fs::path& pdf) {
  QPDF qpdf;
  qpdf.processFile(pdf.c_str());
  QPDFPageObjectHelper page(qpdf.getAllPages().at(0));
  // Without a /CropBox of its own or an inherited one, qpdf falls back to the media box here.
  const QPDFObjectHandle::Rectangle crop = page.getCropBox(false).getArrayAsRectangle();
  SeenPage seen{std::abs(crop.urx - crop.llx), std::abs(crop.ury - crop.lly)};
  QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
  // In C++ the remainder of a negative number is negative, hence the added 360: -90 becomes 270,
  // and 450 becomes 90. A missing or non-integer /Rotate counts as 0.
  const int turn = rotate.isInteger() ? static_cast<int>(((rotate.getIntValue() % 360) + 360) % 360) : 0;
  if (turn == 90 || turn == 270) {
    std::swap(seen.width, seen.height);
  }
  return seen;
}

// Sheet 1's right frame holds page 1, centred and scaled to fit.
void FirstPagePlacedAlike(const fs::path& in, const fs::path& out, const std::string& name) {
  const fs::path dir = out.parent_path();
  const testing_support::PdfRenderer original(testing_support::FirstPagesWithoutAnnotations(in, dir / "in.pdf"));
  const testing_support::PdfRenderer result(out);
  // With nothing to compare, the function returns without a failure, and the caller's page count
  // and qpdf checks stand alone.
  if (!original.CanLoadPage(0) || result.PageCount() < 1) {
    return;
  }
  // At 72 dpi one pixel is one point, so the sheet's pixel size can be set directly against the
  // page's size in points.
  const testing_support::Image sheet = result.Render(0, 72);
  const SeenPage page = FirstPageSeen(in);
  const double frameWidth = sheet.width / 2.0;
  // The tighter side decides. On a 792 x 612 sheet the frame is 396 wide, so a 612 x 792 page gets
  // min(0.647, 0.773) = 0.647 and covers about 396 x 512, with left = 396 and top = 50.
  const double scale = std::min(frameWidth / page.width, sheet.height / page.height);
  // Drawing the original at the reduced resolution gives it the size it has on the sheet, so
  // neither image has to be resampled.
  const testing_support::Image placed = original.Render(0, 72 * scale);
  const int left = static_cast<int>(std::lround(frameWidth + (frameWidth - page.width * scale) / 2));
  const int top = static_cast<int>(std::lround((sheet.height - page.height * scale) / 2));
  // Rounding can push the placed page a pixel past the sheet, so the compared area is cut at the
  // sheet's edge.
  const int width = std::min(placed.width, sheet.width - left);
  const int height = std::min(placed.height, sheet.height - top);
  // One pixel is trimmed from each side below, so anything of 2 pixels or less would leave an
  // empty crop.
  ASSERT_GT(width, 2);
  ASSERT_GT(height, 2);
  // Both rasters are rounded to whole pixels at their edges.
  testing_support::RenderCompareOptions options;
  options.dpi = 72;
  EXPECT_TRUE(testing_support::ImagesAlike(testing_support::Crop(placed, 1, 1, width - 2, height - 2),
                                           testing_support::Crop(sheet, left + 1, top + 1, width - 2, height - 2),
                                           options, name));
}

class CorpusBooklet : public ::testing::TestWithParam<std::string> {
protected:
  // gtest builds a new fixture for each test, so no session is shared between corpus files.
  testing_support::PluginSession session_;
};

TEST_P(CorpusBooklet, ASaddleBookletHoldsEveryPageInItsFrame) {
  const std::string& file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);
  ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
  const fs::path dir = testing_support::TestOutputDir("corpus-booklet-" + testing_support::CorpusTestName(file));
  const fs::path out = dir / "booklet.pdf";
  cli::BookletOptions options;
  // These arguments must stay in step with the saddle settings below, from which the expected page
  // count is worked out.
  options.arguments = {"BindingMethod=1", "SignatureSize=4", file};
  options.output = out.string();
  options.quiet = true;
  std::ostringstream err;
  const int status = cli::RunBooklet(session_.host, options, err);
  // Both refusals, status 2 and status 1, must leave no output file behind; only status 2 is
  // reported as a skip.
  if (status == 2) {
    EXPECT_FALSE(fs::exists(out));
    GTEST_SKIP() << file << " is refused: " << err.str();
  }
  if (status == 1) {
    // A page that cannot be drawn (damaged content) stops the booklet.
    std::cout << file << ": booklet refused: " << err.str();
    EXPECT_FALSE(fs::exists(out));
    return;
  }
  ASSERT_EQ(status, 0) << err.str();
  QPDF input;
  input.processFile(file.c_str());
  QPDF output;
  output.processFile(out.c_str());
  BookletSettings saddle;
  saddle.BindingMethod = BookletSettings::kSaddle;
  saddle.SignatureSize = 4;
  EXPECT_EQ(static_cast<int>(output.getAllPages().size()),
            OutputPageCount(saddle, static_cast<int>(input.getAllPages().size())));
  // qpdf exits with 0 for no problems and 3 for warnings only. An input that already has errors
  // sets no demand on the booklet.
  const int check = engine_test::QpdfCheck(file).exitCode;
  const engine_test::CommandResult saved = engine_test::QpdfCheck(out);
  if (check == 0 || check == 3) {
    EXPECT_TRUE(saved.exitCode == 0 || saved.exitCode == 3) << "input " << check << "\n" << saved.output;
  }
  FirstPagePlacedAlike(file, out, testing_support::CorpusTestName(file) + "-booklet");
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusBooklet, ::testing::ValuesIn(testing_support::CorpusFiles()),
                         [](const auto& param) { return testing_support::CorpusTestName(param.param); });

}  // namespace
