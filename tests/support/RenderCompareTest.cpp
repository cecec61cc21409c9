#include "support/RenderCompare.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::CompareImages;
using testing_support::Image;
using testing_support::ImageDifference;
using testing_support::PagesRenderAlike;
using testing_support::RenderCompareOptions;

namespace fs = std::filesystem;

// A one-page PDF with the given content stream, written straight with qpdf so
// each case shows exactly what it draws.
fs::path WritePagePdf(const fs::path& file, const std::string& content, double width = 612, double height = 792) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle page =
      pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 " + std::to_string(width) + " " +
                                                     std::to_string(height) + "] /Resources << >> >>"));
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
  QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
  QPDFWriter writer(pdf, file.string().c_str());
  writer.setStaticID(true);
  writer.write();
  return file;
}

Image Uniform(int width, int height, std::uint32_t pixel) {
  return Image{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, pixel)};
}

// The rendering lands where PDF space says, top row first, in 0xAARRGGBB:
// a red square from (100,100) to (172,172) on a letter page at 72 dpi.
TEST(RenderPage, PlacesContentAndColoursAsInPdfSpace) {
  const fs::path dir = testing_support::TestOutputDir("RenderCompareTest/Placement");
  const fs::path pdf = WritePagePdf(dir / "red.pdf", "1 0 0 rg 100 100 72 72 re f");

  const Image image = testing_support::RenderPage(pdf, 0, 72);
  ASSERT_EQ(image.width, 612);
  ASSERT_EQ(image.height, 792);
  EXPECT_EQ(image.At(136, 792 - 136), 0xffff0000U);  // inside
  EXPECT_EQ(image.At(100, 792 - 101), 0xffff0000U);  // bottom-left corner pixel
  EXPECT_EQ(image.At(99, 792 - 136), 0xffffffffU);   // just left of it
  EXPECT_EQ(image.At(136, 792 - 100), 0xffffffffU);  // just below it
  EXPECT_EQ(image.At(300, 300), 0xffffffffU);        // paper

  // The same page twice comes out bit for bit the same.
  EXPECT_EQ(testing_support::RenderPage(pdf, 0, 72).pixels, image.pixels);
}

// Fixture-sized pages, two inches square: one moved shape is then a sizeable
// share of the page. On a letter page the same seams stay under the default
// share.
constexpr double kSmallPage = 144;

// A 72 pt square with its lower left corner at (x, y).
std::string Square(double x, double y, const std::string& colour = "0 0 0 rg") {
  return colour + " " + std::to_string(x) + " " + std::to_string(y) + " 72 72 re f";
}

// A disc of radius 36 pt around (cx, cy). Unlike a rectangle, whose edges
// poppler snaps to whole pixels, its anti-aliased edge follows sub-pixel moves.
std::string Disc(double cx, double cy) {
  const double r = 36;
  const double k = r * 0.5523;
  std::ostringstream out;
  out << "0 0 0 rg " << cx << " " << cy + r << " m " << cx + k << " " << cy + r << " " << cx + r << " " << cy + k << " "
      << cx + r << " " << cy << " c " << cx + r << " " << cy - k << " " << cx + k << " " << cy - r << " " << cx << " "
      << cy - r << " c " << cx - k << " " << cy - r << " " << cx - r << " " << cy - k << " " << cx - r << " " << cy
      << " c " << cx - r << " " << cy + k << " " << cx - k << " " << cy + r << " " << cx << " " << cy + r << " c f";
  return out.str();
}

enum class Expect { kIdentical, kAlike, kDiffers };

struct PageCase {
  const char* name;
  std::string contentA;
  std::string contentB;
  double dpi;
  Expect expect;
  bool letterPage = false;
};

void PrintTo(const PageCase& c, std::ostream* out) {
  *out << c.name;
}

class PagesRenderAlikeCases : public ::testing::TestWithParam<PageCase> {};

// Each case draws page A and page B and states whether the comparison must
// find them identical (no differing pixel), alike (differing pixels within
// the allowed share) or different, in which case the three pictures must be
// written and named.
TEST_P(PagesRenderAlikeCases, JudgesAsExpected) {
  const PageCase& c = GetParam();
  const std::string base = std::string("RenderCompareTest/") + c.name;
  const fs::path dir = testing_support::TestOutputDir(base + "/input");
  const double width = c.letterPage ? 612 : kSmallPage;
  const double height = c.letterPage ? 792 : kSmallPage;
  const fs::path a = WritePagePdf(dir / "a.pdf", c.contentA, width, height);
  const fs::path b = WritePagePdf(dir / "b.pdf", c.contentB, width, height);
  // The comparison writes its pictures here on failure.
  const fs::path out = testing_support::TestOutputDir(base + "/compare");
  RenderCompareOptions options;
  options.dpi = c.dpi;

  const ::testing::AssertionResult result = PagesRenderAlike(a, 0, b, 0, options, base + "/compare");
  const ImageDifference d = CompareImages(testing_support::RenderPage(a, 0, c.dpi),
                                          testing_support::RenderPage(b, 0, c.dpi), options.tolerance);
  EXPECT_EQ(d.worstShare, std::max(d.shareAtoB, d.shareBtoA));
  switch (c.expect) {
    case Expect::kIdentical:
      EXPECT_TRUE(result);
      EXPECT_EQ(d.differingInA + d.differingInB, 0U) << result.message();
      break;
    case Expect::kAlike:
      EXPECT_TRUE(result);
      EXPECT_GT(d.worstShare, 0.0) << "no differing pixel left; the case no longer tests the allowed share";
      break;
    case Expect::kDiffers:
      EXPECT_FALSE(result);
      for (const char* file : {"A.png", "B.png", "difference.png"}) {
        EXPECT_TRUE(fs::is_regular_file(out / file)) << out / file;
        EXPECT_NE(std::string(result.message()).find((out / file).string()), std::string::npos) << result.message();
      }
      break;
  }
}

// At 72 dpi a point is one pixel, at 144 dpi (the default) two.
INSTANTIATE_TEST_SUITE_P(
    RenderCompare, PagesRenderAlikeCases,
    ::testing::Values(PageCase{"SamePage", Square(36, 36), Square(36, 36), 144, Expect::kIdentical},
                      // Anti-aliasing-sized change: edge pixels change by a tenth of their coverage.
                      PageCase{"DiscMovedTenthPixel", Disc(72, 72), Disc(72.1, 72), 72, Expect::kIdentical},
                      // Half a pixel changes the edge pixels where the edge runs along the
                      // pixel grid by half their coverage, matching no neighbour: a short
                      // seam that counts, but stays well within the share of a letter page.
                      PageCase{"DiscMovedHalfPixel", Disc(72, 72), Disc(72.5, 72), 72, Expect::kAlike, true},
                      PageCase{"DiscMovedHalfPixelDiagonally", Disc(72, 72), Disc(72.5, 72.5), 72, Expect::kAlike,
                               true},
                      // Whole-pixel placement rounding is what the 3x3 neighbourhood forgives,
                      // so at 72 dpi a one-point move is forgiven too.
                      PageCase{"SquareMovedOnePixel", Square(36, 36), Square(36.5, 36), 144, Expect::kIdentical},
                      PageCase{"SquareMovedOnePointAt72", Square(36, 36), Square(37, 36), 72, Expect::kIdentical},
                      PageCase{"SquareMovedOnePointRight", Square(36, 36), Square(37, 36), 144, Expect::kDiffers},
                      PageCase{"SquareMovedOnePointUp", Square(36, 36), Square(36, 37), 144, Expect::kDiffers},
                      PageCase{"DiscMovedOnePoint", Disc(72, 72), Disc(73, 72), 144, Expect::kDiffers},
                      PageCase{"SquareMovedTwoPointsAt72", Square(36, 36), Square(38, 36), 72, Expect::kDiffers},
                      PageCase{"RecolouredGrey", Square(36, 36), Square(36, 36, "0.5 g"), 144, Expect::kDiffers},
                      PageCase{"RecolouredRed", Square(36, 36), Square(36, 36, "1 0 0 rg"), 144, Expect::kDiffers},
                      PageCase{"Missing", Square(36, 36), "", 144, Expect::kDiffers},
                      // A one-point line only B has, away from the square.
                      PageCase{"LineAdded", Square(36, 36), Square(36, 36) + " 0 0 0 RG 1 w 36 126 m 108 126 l S", 144,
                               Expect::kDiffers}),
    [](const auto& param) { return std::string(param.param.name); });

// Pages of different sizes fail with both sizes in the message; both
// renderings are written, no difference image.
TEST(PagesRenderAlike, DifferentPageSizesFailClearly) {
  const fs::path dir = testing_support::TestOutputDir("RenderCompareTest/Sizes/input");
  const fs::path letter = WritePagePdf(dir / "letter.pdf", Square(36, 36));
  const fs::path a4 = WritePagePdf(dir / "a4.pdf", Square(36, 36), 595, 842);

  const fs::path out = testing_support::TestOutputDir("RenderCompareTest/Sizes/compare");

  const ::testing::AssertionResult result =
      PagesRenderAlike(letter, 0, a4, 0, RenderCompareOptions{.dpi = 72}, "RenderCompareTest/Sizes/compare");
  ASSERT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("differ in size: A is 612x792 px, B is 595x842 px"), std::string::npos)
      << result.message();
  EXPECT_TRUE(fs::is_regular_file(out / "A.png"));
  EXPECT_TRUE(fs::is_regular_file(out / "B.png"));
  EXPECT_FALSE(fs::exists(out / "difference.png"));
}

// Pages that cannot be rendered fail with the reason and the page, not an exception.
TEST(PagesRenderAlike, UnrenderablePagesFailWithReason) {
  const fs::path dir = testing_support::TestOutputDir("RenderCompareTest/Unrenderable/input");
  const fs::path pdf = WritePagePdf(dir / "one.pdf", Square(36, 36));
  const struct {
    fs::path file;
    int page;
    const char* reason;
  } cases[] = {
      {pdf, 1, "one.pdf page index 1: poppler cannot load that page"},
      {pdf, -1, "one.pdf page index -1: poppler cannot load that page"},
      {dir / "absent.pdf", 0, "poppler cannot load"},
  };
  for (const auto& c : cases) {
    const ::testing::AssertionResult result =
        PagesRenderAlike(pdf, 0, c.file, c.page, RenderCompareOptions{}, "RenderCompareTest/Unrenderable/compare");
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find(c.reason), std::string::npos) << result.message();
  }
}

// A channel counts as close up to the tolerance and not one level beyond, in
// every channel.
TEST(CompareImages, ToleranceIsInclusivePerChannel) {
  const std::uint32_t base = 0xff808080U;
  const Image a = Uniform(4, 3, base);
  for (int shift : {0, 8, 16}) {
    const auto plus = [&](std::uint32_t levels) { return Uniform(4, 3, base + (levels << shift)); };
    EXPECT_EQ(CompareImages(a, plus(48), 48).worstShare, 0.0) << "channel at bit " << shift;
    const ImageDifference beyond = CompareImages(a, plus(49), 48);
    EXPECT_EQ(beyond.shareAtoB, 1.0) << "channel at bit " << shift;
    EXPECT_EQ(beyond.shareBtoA, 1.0) << "channel at bit " << shift;
  }
  // Alpha too: a transparent pixel is not paper.
  EXPECT_EQ(CompareImages(a, Uniform(4, 3, 0x00808080U), 48).worstShare, 1.0);
}

// Content only one image has is seen from that image's side: a dot in B's
// corner has white around it in A, while every white pixel of A finds white
// near it in B. The corner also checks the neighbourhood is clipped, not
// wrapped, at the border.
TEST(CompareImages, MeasuresBothDirections) {
  const Image white = Uniform(5, 5, 0xffffffffU);
  Image dot = white;
  dot.pixels[0] = 0xff000000U;

  const ImageDifference d = CompareImages(white, dot, 48);
  EXPECT_TRUE(d.sameSize);
  EXPECT_EQ(d.differingInA, 0U);
  EXPECT_EQ(d.differingInB, 1U);
  EXPECT_DOUBLE_EQ(d.shareBtoA, 1.0 / 25);
  EXPECT_DOUBLE_EQ(d.worstShare, 1.0 / 25);

  const ImageDifference swapped = CompareImages(dot, white, 48);
  EXPECT_EQ(swapped.differingInA, 1U);
  EXPECT_EQ(swapped.differingInB, 0U);

  // Marked red where A lacks a match, blue where B does.
  const Image picture = testing_support::DifferenceImage(white, dot, 48);
  EXPECT_EQ(picture.At(0, 0), 0xff0000ffU);
  EXPECT_EQ(testing_support::DifferenceImage(dot, white, 48).At(0, 0), 0xffff0000U);
  EXPECT_EQ(picture.At(4, 4), 0xffffffffU);
}

TEST(CompareImages, DifferentSizesAreNotCompared) {
  const ImageDifference d = CompareImages(Uniform(4, 3, 0xffffffffU), Uniform(3, 4, 0xffffffffU), 48);
  EXPECT_FALSE(d.sameSize);
  EXPECT_EQ(d.worstShare, 1.0);
  EXPECT_THROW(testing_support::DifferenceImage(Uniform(4, 3, 0), Uniform(3, 4, 0), 48), std::invalid_argument);
}

}  // namespace
