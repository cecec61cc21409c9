// Shifting, aligning and turning page content end to end on real files: the
// alignment table on content that sits off-centre, annotations counted in and
// moved along, fixed offsets, rotation about the centre and each corner, and
// angles that are no number.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/FixedMatrixOps.h"
#include "fixtures/FixtureBuilder.h"
#include "ops/transform/RotatePageContent.h"
#include "ops/transform/ShiftPageContent.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using host::FixedToDouble;
using host::FloatToFixed;

// Left, bottom, right, top in points.
using Box = std::vector<double>;

class ShiftRotate : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("shift-rotate-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  struct PageSpec {
    fixtures::Rect media = fixtures::kLetter;
    std::optional<fixtures::Rect> crop = std::nullopt;
    int rotation = 0;
    std::string content = {};
    std::optional<std::string> annotation = std::nullopt;  // a /Rect array
  };

  bool Open(const std::vector<PageSpec>& pages) {
    fixtures::Document doc;
    for (const PageSpec& spec : pages) {
      fixtures::Page page = doc.AddPage(spec.media);
      page.Rotate(spec.rotation);
      if (spec.crop) {
        page.CropBox(*spec.crop);
      }
      if (!spec.content.empty()) {
        page.Content(spec.content);
      }
      if (spec.annotation) {
        page.Annotate(fixtures::Document::Parse("<< /Subtype /Square /Rect " + *spec.annotation + " >>"));
      }
    }
    const auto path = dir_ / ("in-" + std::to_string(++files_) + ".pdf");
    doc.Write(path);
    return doc_.OpenFile(path.string());
  }

  Box Bounds(int index, bool withAnnotations = false) {
    CAcrobatPage page;
    EXPECT_TRUE(doc_.AcquirePage(page, index));
    host::ASFixedRect box{};
    EXPECT_TRUE(page.GetContentBounds(box, withAnnotations));
    return {FixedToDouble(box.left), FixedToDouble(box.bottom), FixedToDouble(box.right), FixedToDouble(box.top)};
  }

  Box AnnotationRect(int index) {
    CAcrobatPage page;
    EXPECT_TRUE(doc_.AcquirePage(page, index));
    const host::ASFixedRect r = session_.host.PDModel().AnnotGetRect(page.GetAnnotation(0));
    return {FixedToDouble(r.left), FixedToDouble(r.bottom), FixedToDouble(r.right), FixedToDouble(r.top)};
  }

  testing_support::PluginSession session_;
  std::filesystem::path dir_;
  CAcrobatDoc doc_;
  int files_ = 0;
};

Box Moved(const Box& box, double dx, double dy) {
  return {box[0] + dx, box[1] + dy, box[2] + dx, box[3] + dy};
}

// Content from (100, 500) to (300, 700) on a letter page: left of centre and high.
constexpr const char* kOffCentre = "100 500 200 200 re f";
const Box kOffCentreBox = {100, 500, 300, 700};

TEST_F(ShiftRotate, EachAlignmentBringsTheContentToItsPlace) {
  struct Case {
    int code;
    double dx, dy;
  };
  // Crop (0, 0)-(612, 792): centring moves by ((612 - 200) / 2 - 100, (792 - 200) / 2 - 500).
  const Case cases[] = {
      {0, 0, 0},    {1, 106, -204}, {2, -100, -500}, {3, 312, -500}, {4, -100, 92}, {5, 312, 92}, {6, 106, 0},
      {7, 0, -204}, {8, -100, 0},   {9, 312, 0},     {10, 0, 92},    {11, 0, -500}, {12, 0, 0},   {-1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The second page is shown turned: its own left is still the smallest x.
    PageSpec plain{.content = kOffCentre};
    PageSpec turned{.rotation = 90, .content = kOffCentre};
    ASSERT_TRUE(Open({plain, turned}));
    OperationSettings settings;
    settings.PageSelection = 0;
    settings.Alignment = c.code;
    ASSERT_TRUE(ShiftPageContent(settings, doc_));
    EXPECT_EQ(Bounds(0), Moved(kOffCentreBox, c.dx, c.dy));
    EXPECT_EQ(Bounds(1), Moved(kOffCentreBox, c.dx, c.dy));
  }
}

TEST_F(ShiftRotate, AnnotationsCountInTheBoundsAndMoveAlong) {
  // Content (100, 500)-(300, 700) and a square annotation (400, 100)-(500, 150):
  // together (100, 100)-(500, 700), 400 x 600, centred by (6, -4).
  ASSERT_TRUE(Open({{.content = kOffCentre, .annotation = "[400 100 500 150]"}}));
  OperationSettings settings;
  settings.Alignment = 1;
  ASSERT_TRUE(ShiftPageContent(settings, doc_));
  EXPECT_EQ(Bounds(0), Moved(kOffCentreBox, 6, -4));
  EXPECT_EQ(AnnotationRect(0), (Box{406, 96, 506, 146}));
  EXPECT_EQ(Bounds(0, true), (Box{106, 96, 506, 696}));

  // An annotation alone is what gets aligned.
  ASSERT_TRUE(Open({{.annotation = "[400 100 500 150]"}}));
  settings.Alignment = 4;
  ASSERT_TRUE(ShiftPageContent(settings, doc_));
  EXPECT_EQ(AnnotationRect(0), (Box{0, 742, 100, 792}));
}

TEST_F(ShiftRotate, AlignmentUsesTheCropBoxAndHalvesTowardsZero) {
  ASSERT_TRUE(Open({{.crop = fixtures::Rect{36, 36, 576, 756}, .content = kOffCentre}}));
  OperationSettings settings;
  settings.Alignment = 2;
  ASSERT_TRUE(ShiftPageContent(settings, doc_));
  EXPECT_EQ(Bounds(0), (Box{36, 36, 236, 236}));

  // Content one 1/65536 wider than 20 points on a crop 10 wide: the half of
  // -(10 + 1/65536) truncates to -5, flooring would give one unit more.
  const host::ASFixedRect crop{0, host::IntToFixed(10), host::IntToFixed(10), 0};
  const host::ASFixedRect content{host::IntToFixed(-5), host::IntToFixed(10), host::IntToFixed(15) + 1, 0};
  EXPECT_EQ(AlignmentOffset(crop, content, 6).h, 0);
  // Sums beyond the fixed-point range saturate rather than wrap.
  const host::ASFixedRect far{host::kFixedMin, host::kFixedMin + 20, host::kFixedMin + 10, host::kFixedMin};
  EXPECT_EQ(AlignmentOffset(crop, far, 2), (host::ASFixedPoint{host::kFixedMax, host::kFixedMax}));
}

TEST_F(ShiftRotate, FixedOffsetAddsToTheAlignmentAndEmptyPagesPass) {
  // 10 mm right and 5 mm down, as the dialog hands them over in points.
  ASSERT_TRUE(Open({{.content = kOffCentre}, {}, {.content = kOffCentre}}));
  OperationSettings settings;
  settings.Alignment = 0;
  settings.OffsetContent = true;
  settings.ShiftX = 28.35;
  settings.ShiftY = -14.17;
  settings.PageSelection = 2;
  settings.StartPage = 0;
  settings.LastPage = 1;
  ASSERT_TRUE(ShiftPageContent(settings, doc_));
  const double dx = FixedToDouble(FloatToFixed(28.35));
  const double dy = FixedToDouble(FloatToFixed(-14.17));
  const Box moved = Bounds(0);
  const Box expected = Moved(kOffCentreBox, dx, dy);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(moved[i], expected[i], 1e-4) << i;
  }

  // Right edge plus 10 points; without OffsetContent the offset is not read.
  settings.Alignment = 9;
  settings.ShiftX = 10;
  settings.ShiftY = 0;
  settings.StartPage = 2;
  settings.LastPage = 2;
  ASSERT_TRUE(ShiftPageContent(settings, doc_));
  EXPECT_EQ(Bounds(2), Moved(kOffCentreBox, 322, 0));
  settings.OffsetContent = false;
  settings.Alignment = 8;
  ASSERT_TRUE(ShiftPageContent(settings, doc_));
  EXPECT_EQ(Bounds(2), Moved(kOffCentreBox, -100, 0));
}

// Where a point goes when turned by `degrees` about (cx, cy).
std::pair<double, double> Turned(double x, double y, double degrees, double cx, double cy) {
  const double r = degrees * 3.14159265358979323846 / 180;
  return {cx + (x - cx) * std::cos(r) - (y - cy) * std::sin(r), cy + (x - cx) * std::sin(r) + (y - cy) * std::cos(r)};
}

TEST_F(ShiftRotate, RotationTurnsAboutTheCentreOrTheChosenCorner) {
  // A small square near the top right of a crop box (36, 36)-(576, 756).
  const fixtures::Rect crop{36, 36, 576, 756};
  const Box square = {500, 600, 520, 630};
  struct Case {
    int centre;
    double angle;
    double cx, cy;
  };
  const Case cases[] = {
      {0, 90, 306, 396},  {0, -90, 306, 396}, {1, 30, 36, 36},    {2, -45, 576, 36},  {3, 120, 36, 756},
      {4, 200, 576, 756}, {7, 90, 306, 396},  {0, 360, 306, 396}, {0, 0.00005, 0, 0}, {2, -720.5, 576, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.centre) + " " + std::to_string(c.angle));
    ASSERT_TRUE(Open({{.crop = crop, .content = "500 600 20 30 re f"}}));
    OperationSettings settings;
    settings.RotationAngle = c.angle;
    settings.RotationCenter = c.centre;
    ASSERT_TRUE(RotatePageContent(settings, doc_));
    double left = 1e9, bottom = 1e9, right = -1e9, top = -1e9;
    for (const auto& [x, y] : {std::pair{square[0], square[1]}, std::pair{square[2], square[1]},
                               std::pair{square[0], square[3]}, std::pair{square[2], square[3]}}) {
      const auto [tx, ty] = Turned(x, y, c.angle, c.cx, c.cy);
      left = std::min(left, tx);
      right = std::max(right, tx);
      bottom = std::min(bottom, ty);
      top = std::max(top, ty);
    }
    const Box box = Bounds(0);
    // 16.16 matrices: a few thousandths of a point at page distances.
    EXPECT_NEAR(box[0], left, 0.03);
    EXPECT_NEAR(box[1], bottom, 0.03);
    EXPECT_NEAR(box[2], right, 0.03);
    EXPECT_NEAR(box[3], top, 0.03);
  }
}

TEST_F(ShiftRotate, RotationMatrixKeepsItsPivot) {
  // A quarter turn about the centre of a letter page takes (306, 792) to (-90, 396).
  host::ASFixedPoint out;
  TransformPoint({FloatToFixed(306), FloatToFixed(792)}, out, ToFixedMatrix(RotationAbout(90, 306, 396)));
  EXPECT_NEAR(FixedToDouble(out.h), -90, 0.01);
  EXPECT_NEAR(FixedToDouble(out.v), 396, 0.01);
  TransformPoint({FloatToFixed(612), FloatToFixed(792)}, out, ToFixedMatrix(RotationAbout(-37, 612, 792)));
  EXPECT_NEAR(FixedToDouble(out.h), 612, 0.01);
  EXPECT_NEAR(FixedToDouble(out.v), 792, 0.01);
  // -90 is the same turn as 270; a whole turn plus a bit is the bit.
  EXPECT_EQ(RotationAbout(-90, 0, 0), RotationAbout(270, 0, 0));
  EXPECT_EQ(RotationAbout(3610, 10, 20), RotationAbout(10, 10, 20));
  // So large that subtracting 360 changes nothing: still a prompt answer.
  const host::DoubleMatrix huge = RotationAbout(1e300, 0, 0);
  EXPECT_EQ(huge, RotationAbout(std::fmod(1e300, 360), 0, 0));

  double x = 0, y = 0;
  const host::ASFixedRect crop{FloatToFixed(36), FloatToFixed(756), FloatToFixed(576), FloatToFixed(36)};
  const std::pair<double, double> pivots[] = {{306, 396}, {36, 36}, {576, 36}, {36, 756}, {576, 756}, {306, 396}};
  for (int code = 0; code <= 5; ++code) {
    RotationPivot(crop, code, x, y);
    EXPECT_EQ(std::pair(x, y), pivots[code]) << code;
  }
}

TEST_F(ShiftRotate, AnAngleThatIsNoNumberChangesNothing) {
  ASSERT_TRUE(Open({{.content = kOffCentre}}));
  OperationSettings settings;
  for (double angle : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    settings.RotationAngle = angle;
    EXPECT_FALSE(RotatePageContent(settings, doc_)) << angle;
    EXPECT_EQ(Bounds(0), kOffCentreBox);
  }
  settings.RotationAngle = 1e300;
  EXPECT_TRUE(RotatePageContent(settings, doc_));
}

TEST_F(ShiftRotate, RangesAndProgressFollowTheOtherTransforms) {
  class Recording : public pdf::ProgressSink {
  public:
    void SetText(const std::string& line) override { texts.push_back(line); }
    std::vector<std::string> texts;
  };
  ASSERT_TRUE(Open(std::vector<PageSpec>(12, PageSpec{.content = kOffCentre})));
  session_.host.View().OpenWindow(doc_.Document());
  Recording progress;
  session_.host.View().SetProgressSink(&progress);
  OperationSettings settings;
  settings.PageSelection = 2;
  settings.StartPage = 0;
  settings.LastPage = 99;
  settings.PageSubset = 1;
  settings.Alignment = 8;
  ASSERT_TRUE(ShiftPageContent(settings, doc_));
  settings.RotationAngle = 180;
  settings.PageSubset = 2;
  ASSERT_TRUE(RotatePageContent(settings, doc_));
  session_.host.View().SetProgressSink(nullptr);
  EXPECT_EQ(progress.texts,
            (std::vector<std::string>{"Processing pages...", "Shifting page content: 1 out of 12 pages ",
                                      "Shifting page content: 11 out of 12 pages ", "Processing pages...",
                                      "Rotate page content: 1 out of 12 pages ",
                                      "Rotate page content: 11 out of 12 pages "}));
  // Odd pages shifted to the left edge, even pages turned about the centre.
  EXPECT_EQ(Bounds(0), Moved(kOffCentreBox, -100, 0));
  const Box turned = Bounds(1);
  EXPECT_NEAR(turned[0], 312, 0.02);
  EXPECT_NEAR(turned[1], 92, 0.02);

  settings.StartPage = 12;
  EXPECT_FALSE(ShiftPageContent(settings, doc_));
  EXPECT_FALSE(RotatePageContent(settings, doc_));
  CAcrobatDoc none;
  EXPECT_FALSE(ShiftPageContent(settings, none));
  EXPECT_FALSE(RotatePageContent(settings, none));
}

}  // namespace
