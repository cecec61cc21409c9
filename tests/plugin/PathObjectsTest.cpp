// Drawn marks: the graphics state every mark gets, dashes, polylines, white
// margins and marked-content containers, drawn on real pages.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/PathObjects.h"
#include "fixtures/FixtureBuilder.h"
#include "pdf/ContentModel.h"
#include "shell/HostBinding.h"
#include "support/PluginSession.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using host::FixedToDouble;
using host::IntToFixed;

// MakeGraphicState is checked on width, miter limit and its fixed defaults, then ApplyDash on the
// state it returns, then the unpacking of a colour value. The three belong together because
// ApplyDash also changes the line cap that MakeGraphicState set.
TEST(PathGraphicState, WidthMiterAndDash) {
  struct Case {
    int width;
    host::ASFixed lineWidth;
    host::ASFixed miter;
  };
  // The miter limit is twice the width, held between 1 and the largest fixed number. Width 3 gives
  // 6. Width 20000 still fits a 16.16 number, but 40000 does not, so the limit saturates. At
  // -40000 the width itself saturates at the minimum, and the negative limit is raised to 1.
  const std::vector<Case> cases = {
      {1, IntToFixed(1), IntToFixed(2)},
      {0, 0, host::kFixedOne},  // a zero miter limit is raised to 1
      {3, IntToFixed(3), IntToFixed(6)},
      {20000, IntToFixed(20000), std::numeric_limits<host::ASFixed>::max()},  // 2w no longer fits
      {-40000, std::numeric_limits<host::ASFixed>::min(), host::kFixedOne},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const host::PDEGraphicState state = MakeGraphicState(c.width, BlackColour(), RgbColour(1, 1, 1));
    EXPECT_EQ(state.lineWidth, c.lineWidth);
    EXPECT_EQ(state.miterLimit, c.miter);
    EXPECT_EQ(state.lineCap, 1);
    EXPECT_EQ(state.lineJoin, 1);
    EXPECT_EQ(state.flatness, host::kFixedOne);
    EXPECT_EQ(state.fill.space, host::kPDEDeviceRGB);
    // The last argument is the fill colour. White is passed there and black before it, so a full
    // third component shows that the two were not swapped.
    EXPECT_EQ(state.fill.value[2], host::kFixedOne);
  }

  host::PDEGraphicState state = MakeGraphicState(1, BlackColour(), BlackColour());
  ApplyDash(state, {}, 4);
  EXPECT_EQ(state.dash.count, 0);
  EXPECT_EQ(state.lineCap, 1) << "an empty dash changes nothing";
  // Thirteen lengths go in and eleven are kept, so the last one stored, at index 10, is 11. A dash
  // that takes effect also turns the cap from 1 to 0, while the empty dash above left it at 1.
  ApplyDash(state, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 4);
  EXPECT_EQ(state.dash.count, 11);
  EXPECT_EQ(state.dash.lengths[10], IntToFixed(11));
  EXPECT_EQ(state.dash.phase, IntToFixed(4));
  EXPECT_EQ(state.lineCap, 0);

  // The value holds red in its low byte, as Windows colours do: 0x0080FF gives red 255, green 128
  // and blue 0. The green share 128 / 255 has no exact fixed-point form, hence the tolerance.
  const host::PDEColourValue orange = ColourFromRgbValue(0x0080FF);
  EXPECT_EQ(orange.value[0], host::kFixedOne);
  EXPECT_NEAR(FixedToDouble(orange.value[1]), 128 / 255.0, 1e-4);
  EXPECT_EQ(orange.value[2], 0);
}

// Each test draws on a fresh letter page that already holds one element, a black rectangle over
// the whole page. That element stays at index 0, so the first mark is found at index 1.
class PageMarks : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("page-marks-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fixtures::Document letter;
    letter.AddPage({0, 0, 612, 792}).Content("0 g 0 0 612 792 re f");
    letter.Write(dir_ / "in.pdf");
    ASSERT_TRUE(doc_.OpenFile((dir_ / "in.pdf").string()));
    ASSERT_TRUE(doc_.AcquirePage(page_, 0));
  }

  // The page's elements after the marks were drawn.
  std::vector<host::PDEElement> Elements() {
    std::vector<host::PDEElement> elements;
    // The content stays acquired on return because the callers go on using the element handles.
    // Each test therefore calls ReleaseContent itself once it is done with them.
    EXPECT_TRUE(page_.AcquireContent());
    host::PDFEditReadTable& read = plugin::PDFEditRead();
    for (int i = 0; i < read.NumElems(page_.Content()); ++i) {
      elements.push_back(read.GetElem(page_.Content(), i));
    }
    return elements;
  }

  // Returns the path operators as their raw text, which lets a test compare coordinates and
  // operators at once. The cast to a reference throws if the element is not one of the headless
  // content model.
  static std::vector<std::string> Segments(host::PDEElement path) {
    std::vector<std::string> ops;
    for (const auto& op : dynamic_cast<pdf::content::Element&>(*path).segments) {
      ops.push_back(op->raw);
    }
    return ops;
  }

  // Members are destroyed in reverse order, so the page and the document go before the session
  // whose host they use. Keep the session first.
  testing_support::PluginSession session_;
  std::filesystem::path dir_;
  CAcrobatDoc doc_;
  CAcrobatPage page_;
};

// The margins are given in the order left, top, right, bottom, so only a left strip is asked for:
// 36 points wide and as high as the page. The page is then saved and rendered to show that the
// strip covers the black fill.
TEST_F(PageMarks, WhiteLeftMarginCoversTheContentThere) {
  ASSERT_TRUE(page_.AddWhiteMargins({IntToFixed(36), 0, 0, 0}));
  const std::vector<host::PDEElement> elements = Elements();
  ASSERT_EQ(elements.size(), 2u);
  host::PDFEditReadTable& read = plugin::PDFEditRead();
  const host::ASFixedRect box = read.GetBBox(elements[1]);
  EXPECT_EQ(box, (host::ASFixedRect{0, IntToFixed(792), IntToFixed(36), 0}));
  page_.ReleaseContent();
  page_.Detach();
  session_.host.PDModel().SaveDoc(doc_.Document(), (dir_ / "out.pdf").string());

  const testing_support::Image image = testing_support::RenderPage(dir_ / "out.pdf", 0, 72);
  // At 72 dpi one pixel is one point: x = 18 lies in the middle of the 36-point strip and x = 100
  // well outside it. The mask drops the alpha byte.
  EXPECT_EQ(image.At(18, 400) & 0xffffffU, 0xffffffU);
  EXPECT_EQ(image.At(100, 400) & 0xffffffU, 0u);
}

// A zero and a negative margin are both skipped, and the call still reports success. The one
// element left is the page's own fill.
TEST_F(PageMarks, NoPositiveMarginDrawsNothing) {
  ASSERT_TRUE(page_.AddWhiteMargins({0, IntToFixed(-5), 0, 0}));
  EXPECT_EQ(Elements().size(), 1u);
  page_.ReleaseContent();
}

TEST_F(PageMarks, PolylineSkipsRepeatedVerticesAndCarriesItsTag) {
  // Five vertices with two distinct positions must come out as one move and one line.
  const host::ASFixedPoint a{IntToFixed(10), IntToFixed(10)};
  const host::ASFixedPoint b{IntToFixed(100), IntToFixed(10)};
  ASSERT_TRUE(
      page_.AddPolyline("FoldingLine", RgbColour(1, 0, 0), 1.6, {a, a, a, b, b}, 7, host::kFixedOne / 2, {3, 2}, 1));
  // A single vertex is a zero-length line there.
  ASSERT_TRUE(page_.AddPolyline("Dot", BlackColour(), 1, {a}, 8, host::kFixedOne, {}, 0));

  const std::vector<host::PDEElement> elements = Elements();
  ASSERT_EQ(elements.size(), 3u);
  host::PDFEditReadTable& read = plugin::PDFEditRead();
  host::CosTable& cos = plugin::Cos();
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"FoldingLine", {"10 10 m", "100 10 l"}}, {"Dot", {"10 10 m", "10 10 l"}}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Element 0 is the page's fill, so container i sits at i + 1. The tags passed above were 7 and
    // 8, in the same order.
    host::PDEElement container = elements[i + 1];
    ASSERT_EQ(read.GetType(container), host::kPDEContainer);
    EXPECT_EQ(read.GetContainerTag(container), expected[i].first);
    EXPECT_EQ(cos.GetInteger(cos.DictGet(read.GetContainerDict(container), "Tag")), 7 + static_cast<int>(i));
    host::PDEContent inside = read.GetContainerContent(container);
    ASSERT_EQ(read.NumElems(inside), 1);
    EXPECT_EQ(Segments(read.GetElem(inside, 0)), expected[i].second);
  }
  // Width 1.6 rounds to 2 points; half opacity through an ExtGState; the dash.
  const auto& line = dynamic_cast<pdf::content::Element&>(*read.GetElem(read.GetContainerContent(elements[1]), 0));
  EXPECT_EQ(line.state.slots[pdf::content::kLineWidth]->raw, "2 w");
  EXPECT_EQ(line.state.slots[pdf::content::kDash]->raw, "[3 2] 1 d");
  ASSERT_TRUE(line.state.gs);
  ASSERT_EQ(line.state.gs->size(), 1u);
  page_.ReleaseContent();
}

// The container is given a name but no document, so it is written with its tag and without a
// property dictionary. Of its two children only the line leaves an element, since the plain
// CPathObject draws nothing.
TEST_F(PageMarks, ContainerWithoutDocumentHasNoPropertiesAndTheBaseDrawsNothing) {
  CPathContainer container;
  container.name = "CropMarks";
  container.Add(std::make_unique<CPathLine>(0.0, 0.0, 10.0, 10.0));
  container.Add(std::make_unique<CPathObject>());
  ASSERT_TRUE(page_.AddPath(container));
  const std::vector<host::PDEElement> elements = Elements();
  ASSERT_EQ(elements.size(), 2u);
  host::PDFEditReadTable& read = plugin::PDFEditRead();
  EXPECT_EQ(read.GetContainerTag(elements[1]), "CropMarks");
  EXPECT_EQ(read.GetContainerDict(elements[1]).slot, 0u);
  EXPECT_EQ(read.NumElems(read.GetContainerContent(elements[1])), 1);
  page_.ReleaseContent();

  // A page object that was never acquired refuses both calls with false.
  CAcrobatPage none;
  EXPECT_FALSE(none.AddPath(container));
  EXPECT_FALSE(none.AddWhiteMargins({IntToFixed(1), 0, 0, 0}));
}

}  // namespace
