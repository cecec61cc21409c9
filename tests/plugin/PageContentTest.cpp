/*
 * Moves, shifts and scales page content, text runs, patterns and annotations, then reads the
 * results back through the host's own tables rather than through the page class. The fixture loads
 * the plug-in into a headless host, and Open writes a built document to disk, opens it and
 * acquires its first page. Tests on drawn elements must acquire the content before they list or
 * transform it. Expected values are exact, so the numbers were picked to survive fixed-point
 * conversion.
 */
#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatElement.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/FixedMatrixOps.h"
#include "fixtures/Fixtures.h"
#include "pdf/HeadlessHost.h"
#include "pdf/PluginLoader.h"
#include "shell/HostBinding.h"
#include "shell/PlugInMain.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

using host::FloatToFixed;
using host::IntToFixed;

host::FixedMatrix M(double a, double b, double c, double d, double h, double v) {
  return {FloatToFixed(a), FloatToFixed(b), FloatToFixed(c), FloatToFixed(d), FloatToFixed(h), FloatToFixed(v)};
}

// The plug-in loaded into a headless host; documents written from fixtures.
class PageContent : public ::testing::Test {
protected:
  // The directory carries the test's name, so the in.pdf of one test can't overwrite that of
  // another.
  void SetUp() override {
    std::string whyNot;
    plugin_ = pdf::LoadedPlugin::Load(host_.Runtime(), {&PlugInMain, &PlugInLibraryExit}, whyNot);
    ASSERT_NE(plugin_, nullptr) << whyNot;
    dir_ = testing_support::TestOutputDir(std::string("page-content-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // The page is acquired only if the file opened, so a single false covers both failures.
  bool Open(fixtures::Document document) {
    const auto path = dir_ / "in.pdf";
    document.Write(path);
    return doc_.OpenFile(path.string()) && doc_.AcquirePage(page_, 0);
  }

  std::vector<host::PDEElement> Elements() {
    std::vector<host::PDEElement> elements;
    page_.ForEachElement([&](const ElementVisit&, host::PDEElement element, int) {
      elements.push_back(element);
      return true;
    });
    return elements;
  }

  // Flattens a Cos array so it can be compared with a literal vector; an array of length zero
  // gives an empty vector.
  std::vector<double> Numbers(host::CosObj array) {
    std::vector<double> numbers;
    host::CosTable& cos = host_.Cos();
    for (int i = 0; i < cos.ArrayLength(array); ++i) {
      numbers.push_back(cos.GetNumber(cos.ArrayGet(array, i)));
    }
    return numbers;
  }

  // Members are destroyed in reverse order: the page goes before its document, both before the
  // plug-in, and the host last, since the plug-in was loaded against its runtime.
  pdf::HeadlessHost host_;
  std::unique_ptr<pdf::LoadedPlugin> plugin_;
  std::filesystem::path dir_;
  CAcrobatDoc doc_;
  CAcrobatPage page_;
};

// Both fills lie inside one q/Q pair and share the clip set by W n. Transforming the clip once per
// path would move it by (20, 40) instead of (10, 20).
TEST_F(PageContent, SharedClipIsTransformedOnce) {
  fixtures::Document d;
  d.AddPage(fixtures::kLetter)
      .Content("q 100 100 200 200 re W n 0 0 1 rg 50 50 300 100 re f 1 0 0 rg 150 150 20 300 re f Q");
  ASSERT_TRUE(Open(std::move(d)));
  ASSERT_TRUE(page_.AcquireContent());
  std::set<host::PDEElement> clips;
  ASSERT_EQ(page_.CollectClips(clips), 1) << "two paths, one clip";
  const host::PDEElement clip = *clips.begin();
  // Taken before the transform, because the same clip handle is read again afterwards.
  const host::FixedMatrix before = plugin::PDFEditRead().GetMatrix(clip);

  const host::FixedMatrix shift = M(1, 0, 0, 1, 10, 20);
  ASSERT_TRUE(page_.TransformContent(shift));
  host::FixedMatrix expected;
  Concat(shift, before, expected);
  EXPECT_EQ(plugin::PDFEditRead().GetMatrix(clip), expected);
  for (host::PDEElement path : Elements()) {
    // The content has no cm operator, so the paths start at the identity and end up with exactly
    // the shift.
    EXPECT_EQ(plugin::PDFEditRead().GetMatrix(path), shift);
  }
}

// The three Tj operators form one text element with three runs, each with its own matrix. Moving
// just the first run would leave the other two behind.
TEST_F(PageContent, EveryTextRunMoves) {
  fixtures::Document d;
  d.AddPage(fixtures::kLetter)
      .Font("F1", "Helvetica")
      .Content("BT /F1 12 Tf 72 700 Td (one) Tj (two) Tj (three) Tj ET");
  ASSERT_TRUE(Open(std::move(d)));
  ASSERT_TRUE(page_.AcquireContent());
  const std::vector<host::PDEElement> elements = Elements();
  ASSERT_EQ(elements.size(), 1u);
  host::PDFEditReadTable& read = plugin::PDFEditRead();
  ASSERT_EQ(read.TextNumRuns(elements[0]), 3);
  std::vector<host::FixedMatrix> before;
  for (int i = 0; i < 3; ++i) {
    before.push_back(read.TextGetRunMatrix(elements[0], i));
  }
  ASSERT_TRUE(page_.ShiftContent(IntToFixed(5), 0));
  for (int i = 0; i < 3; ++i) {
    host::FixedMatrix expected = before[static_cast<std::size_t>(i)];
    // Only h changes, as the vertical shift is zero.
    expected.h += IntToFixed(5);
    EXPECT_EQ(read.TextGetRunMatrix(elements[0], i), expected) << "run " << i;
  }
}

TEST_F(PageContent, PatternsFollowTheContent) {
  fixtures::Document d;
  const QPDFObjectHandle shading = fixtures::Document::Parse(
      "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>");
  // Unlike the shading pattern, this one already has a matrix, so the test covers both adding a
  // matrix and combining with one.
  const QPDFObjectHandle tiling = d.Stream("0 0 5 5 re f",
                                           "<< /PatternType 1 /PaintType 1 /TilingType 1 "
                                           "/BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >> "
                                           "/Matrix [2 0 0 2 0 0] >>");
  // An indirect object that both pages refer to; changing it in place would also move the pattern
  // of the second page.
  const QPDFObjectHandle shared = d.Indirect(shading);
  d.AddPage(fixtures::kLetter).Pattern("S", shared).Pattern("T", tiling).Content("/Pattern cs /S scn 0 0 200 200 re f");
  d.AddPage(fixtures::kLetter).Pattern("S", shared).Content("/Pattern cs /S scn 0 0 200 200 re f");
  ASSERT_TRUE(Open(std::move(d)));

  const host::FixedMatrix m = M(0.5, 0, 0, 0.5, 100, 50);
  ASSERT_TRUE(page_.TransformPatterns(m));
  host::CosTable& cos = host_.Cos();
  const auto pattern = [&](int pageIndex, const char* name) {
    CAcrobatPage page;
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a lambda that returns
    // a value.
    EXPECT_TRUE(doc_.AcquirePage(page, pageIndex));
    const host::CosObj patterns =
        cos.DictGet(cos.DictGet(host_.PDModel().GetPageCosObj(page.Page()), "Resources"), "Pattern");
    return cos.DictGet(patterns, name);
  };
  EXPECT_EQ(Numbers(cos.DictGet(pattern(0, "S"), "Matrix")), (std::vector<double>{0.5, 0, 0, 0.5, 100, 50}))
      << "a pattern without a matrix gets M";
  // The old scale of 2 times 0.5 gives 1, and the zero offset becomes 100, 50.
  EXPECT_EQ(Numbers(cos.DictGet(pattern(0, "T"), "Matrix")), (std::vector<double>{1, 0, 0, 1, 100, 50}))
      << "a tiling pattern moves too";
  EXPECT_FALSE(cos.DictKnown(pattern(1, "S"), "Matrix")) << "the other page's pattern stays where it was";
}

TEST_F(PageContent, AnnotationsMoveWithTheContent) {
  fixtures::Document d;
  fixtures::Page p = d.AddPage(fixtures::kLetter);
  p.Annotate(fixtures::Document::Parse(
      "<< /Subtype /Highlight /Rect [10 5 30 20] /QuadPoints [10 20 30 20 10 5 30 5] /C [1 1 0] >>"));
  p.Annotate(fixtures::Document::Parse("<< /Subtype /Square /Rect [100 100 200 150] >>"));
  ASSERT_TRUE(Open(std::move(d)));

  ASSERT_TRUE(page_.ShiftAnnotation(0, 2, 3));
  host::CosTable& cos = host_.Cos();
  const host::PDAnnot highlight = host_.PDModel().GetAnnot(page_.Page(), 0);
  // Eight numbers are x, y pairs: x grows by 2 and y by 3, so 10, 20 becomes 12, 23.
  EXPECT_EQ(Numbers(cos.DictGet(highlight.obj, "QuadPoints")), (std::vector<double>{12, 23, 32, 23, 12, 8, 32, 8}));
  EXPECT_EQ(Numbers(cos.DictGet(highlight.obj, "Rect")), (std::vector<double>{12, 8, 32, 23}));

  host::ASFixedRect bounds;
  ASSERT_TRUE(page_.GetContentBounds(bounds, true)) << "a page with only annotations";
  // Fields run left, top, right, bottom. Left 12 and bottom 8 come from the shifted highlight, top
  // 150 and right 200 from the square, which has not moved.
  EXPECT_EQ(bounds, (host::ASFixedRect{IntToFixed(12), IntToFixed(150), IntToFixed(200), IntToFixed(8)}));
  EXPECT_FALSE(page_.GetContentBounds(bounds, false)) << "nothing is drawn";

  ASSERT_TRUE(page_.ScaleAnnotations(2, 0.5));
  // Scaling is about the page origin, so position and size both change: x 100 and 200 double, y
  // 100 and 150 halve.
  EXPECT_EQ(Numbers(cos.DictGet(host_.PDModel().GetAnnot(page_.Page(), 1).obj, "Rect")),
            (std::vector<double>{200, 50, 400, 75}));
}

TEST_F(PageContent, ContentBoundsFollowFormMatrices) {
  fixtures::Document d;
  // The form's box is 100 points wide but its drawing covers only 50, so bounds taken from the box
  // would reach 300, 400 after the cm.
  const QPDFObjectHandle form = d.Form({0, 0, 100, 100}, "0 0 50 50 re f");
  d.AddPage(fixtures::kLetter).XObject("Fm", form).Content("q 1 0 0 1 200 300 cm /Fm Do Q 10 10 20 20 re f");
  ASSERT_TRUE(Open(std::move(d)));
  host::ASFixedRect bounds;
  ASSERT_TRUE(page_.GetContentBounds(bounds, false));
  // The form's square lands at 200 to 250 across and 300 to 350 up; joined with the square at 10
  // to 30, this gives left 10, top 350, right 250, bottom 10.
  EXPECT_EQ(bounds, (host::ASFixedRect{IntToFixed(10), IntToFixed(350), IntToFixed(250), IntToFixed(10)}));
}

}  // namespace
