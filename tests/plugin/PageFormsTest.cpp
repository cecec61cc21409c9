// A page drawn onto another page as form XObjects, read back from the saved
// file: where each copy is, what it is clipped to, the crop marks around a
// grid, and that every copy renders like the source at its scale.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/FixedMatrixOps.h"
#include "fixtures/FixtureBuilder.h"
#include "shell/HostBinding.h"
#include "support/PluginSession.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using host::ASFixedRect;
using testing_support::Image;

// A rectangle in points: left, bottom, right, top.
struct Box {
  double left, bottom, right, top;
};

Box ToBox(const ASFixedRect& r) {
  return {host::FixedToDouble(r.left), host::FixedToDouble(r.bottom), host::FixedToDouble(r.right),
          host::FixedToDouble(r.top)};
}

bool Near(const Box& a, const Box& b, double tolerance = 0.01) {
  return std::abs(a.left - b.left) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance &&
         std::abs(a.right - b.right) <= tolerance && std::abs(a.top - b.top) <= tolerance;
}

std::string Text(const Box& b) {
  return "(" + std::to_string(b.left) + ", " + std::to_string(b.bottom) + ")-(" + std::to_string(b.right) + ", " +
         std::to_string(b.top) + ")";
}

// What a page holds after tiling: each form's extent and its clip, and the
// crop mark lines (their extent without the half line width).
struct Drawn {
  std::vector<Box> forms;
  std::vector<Box> clips;
  std::vector<Box> marks;
};

Drawn ReadPage(CAcrobatDoc& doc, int index) {
  Drawn drawn;
  CAcrobatPage page;
  EXPECT_TRUE(doc.AcquirePage(page, index));
  EXPECT_TRUE(page.AcquireContent());
  host::PDFEditReadTable& read = plugin::PDFEditRead();
  const host::PDEContent content = page.Content();
  for (int i = 0; i < read.NumElems(content); ++i) {
    const host::PDEElement element = read.GetElem(content, i);
    if (read.GetType(element) == host::kPDEForm) {
      drawn.forms.push_back(ToBox(read.GetBBox(element)));
      const host::PDEClip clip = read.GetClip(element);
      EXPECT_TRUE(clip != nullptr && read.ClipNumElems(clip) == 1);
      if (clip != nullptr && read.ClipNumElems(clip) == 1) {
        drawn.clips.push_back(ToBox(read.GetBBox(read.ClipGetElem(clip, 0))));
      }
    } else if (read.GetType(element) == host::kPDEContainer) {
      EXPECT_EQ(read.GetContainerTag(element), "CropMarks");
      const host::PDEContent marks = read.GetContainerContent(element);
      for (int m = 0; m < read.NumElems(marks); ++m) {
        Box b = ToBox(read.GetBBox(read.GetElem(marks, m)));
        // Stroked one point wide: half a point on every side.
        drawn.marks.push_back({b.left + 0.5, b.bottom + 0.5, b.right - 0.5, b.top - 0.5});
      }
    }
  }
  page.ReleaseContent();
  return drawn;
}

struct PixelCell {
  int x, y, width, height;
};

// The marks a grid of these cells should have: at every distinct cell edge,
// from 9 to 9 + g points outside the grid on both sides.
std::set<std::string> ExpectedMarks(const std::vector<Box>& cells, double g) {
  Box grid = cells.front();
  std::set<double> xs, ys;
  for (const Box& c : cells) {
    grid = {std::min(grid.left, c.left), std::min(grid.bottom, c.bottom), std::max(grid.right, c.right),
            std::max(grid.top, c.top)};
    xs.insert({std::round(c.left * 100) / 100, std::round(c.right * 100) / 100});
    ys.insert({std::round(c.bottom * 100) / 100, std::round(c.top * 100) / 100});
  }
  std::set<std::string> marks;
  for (const double x : xs) {
    marks.insert(Text({x, grid.top + 9, x, grid.top + 9 + g}));
    marks.insert(Text({x, grid.bottom - 9 - g, x, grid.bottom - 9}));
  }
  for (const double y : ys) {
    marks.insert(Text({grid.left - 9 - g, y, grid.left - 9, y}));
    marks.insert(Text({grid.right + 9, y, grid.right + 9 + g, y}));
  }
  return marks;
}

std::set<std::string> Rounded(const std::vector<Box>& boxes) {
  std::set<std::string> texts;
  for (const Box& b : boxes) {
    const auto r = [](double v) { return std::round(v * 100) / 100; };
    texts.insert(Text({r(b.left), r(b.bottom), r(b.right), r(b.top)}));
  }
  return texts;
}

class PageForms : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("page-forms-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // A letter page no part of which looks like another: coloured quarters, a
  // square near the top left and a frame along the edges, which a clip cut
  // too short or a turned copy shows at once.
  static void DrawSource(fixtures::Page page) {
    page.Content(
        "1 0 0 rg 0 0 306 396 re f 0 0.6 0 rg 306 396 306 396 re f 0 0 1 rg 60 600 120 120 re f "
        "0 G 8 w 4 4 604 784 re S");
  }

  // The source (page 0), rotated as asked, and an empty target page of
  // `target` points (page 1), turned by `targetRotation`.
  void Open(int sourceRotation, fixtures::Rect target, int targetRotation) {
    fixtures::Document fixture;
    fixtures::Page source = fixture.AddPage({0, 0, 612, 792});
    source.Rotate(sourceRotation);
    DrawSource(source);
    fixture.AddPage(target).Rotate(targetRotation);
    // The source alone, upright as displayed, for the renderings to compare with.
    fixtures::Document alone;
    fixtures::Page only = alone.AddPage({0, 0, 612, 792});
    only.Rotate(sourceRotation);
    DrawSource(only);
    in_ = dir_ / "in.pdf";
    sourceOnly_ = dir_ / "source.pdf";
    fixture.Write(in_);
    alone.Write(sourceOnly_);
    ASSERT_TRUE(doc_.OpenFile(in_.string()));
  }

  bool Tile(double scale, double x0, double y0, double gx, double gy, int rows, int columns, bool marks, double g) {
    CAcrobatPage source, target;
    EXPECT_TRUE(doc_.AcquirePage(source, 0));
    EXPECT_TRUE(doc_.AcquirePage(target, 1));
    return target.TilePageAsForms(source, scale, x0, y0, gx, gy, rows, columns, marks, g);
  }

  // Saves, opens the saved file and reads the target page back.
  Drawn SaveAndRead() {
    out_ = dir_ / "out.pdf";
    session_.host.PDModel().SaveDoc(doc_.Document(), out_.string());
    CAcrobatDoc saved;
    EXPECT_TRUE(saved.OpenFile(out_.string()));
    return ReadPage(saved, 1);
  }

  // The cells, in pixels of the target page rendered at 72 dpi (from its
  // top left), each show the source as displayed at half size.
  void ExpectCellsShowTheSourceAtHalfSize(const std::vector<PixelCell>& cells) {
    const Image target = testing_support::RenderPage(out_, 1, 72);
    const Image source = testing_support::RenderPage(sourceOnly_, 0, 36);
    for (const PixelCell& cell : cells) {
      SCOPED_TRACE("cell at pixel " + std::to_string(cell.x) + ", " + std::to_string(cell.y));
      ASSERT_EQ(cell.width, source.width);
      ASSERT_EQ(cell.height, source.height);
      EXPECT_TRUE(testing_support::ImagesAlike(testing_support::Crop(target, cell.x, cell.y, cell.width, cell.height),
                                               source, {}, "page-forms-cell"));
    }
  }

  testing_support::PluginSession session_;
  std::filesystem::path dir_, in_, sourceOnly_, out_;
  CAcrobatDoc doc_;
};

TEST_F(PageForms, GridOfHalfSizeCopiesFillsItsCellsExactly) {
  struct Case {
    const char* what;
    int targetRotation;
    fixtures::Rect target;
    // The cells in the target's user space, in the order they are drawn.
    std::vector<Box> cells;
  };
  const std::vector<Case> cases = {
      {"upright page",
       0,
       {0, 0, 918, 792},
       {{0, 0, 306, 396},
        {306, 0, 612, 396},
        {612, 0, 918, 396},
        {0, 396, 306, 792},
        {306, 396, 612, 792},
        {612, 396, 918, 792}}},
      // Shown turned a quarter clockwise: the displayed grid lies across the
      // user space, its rows from right to left.
      {"page shown turned",
       90,
       {0, 0, 792, 918},
       {{396, 0, 792, 306},
        {396, 306, 792, 612},
        {396, 612, 792, 918},
        {0, 0, 396, 306},
        {0, 306, 396, 612},
        {0, 612, 396, 918}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(0, c.target, c.targetRotation);
    ASSERT_TRUE(Tile(0.5, 0, 0, 0, 0, 2, 3, true, 18));
    const Drawn drawn = SaveAndRead();
    ASSERT_EQ(drawn.forms.size(), c.cells.size());
    ASSERT_EQ(drawn.clips.size(), c.cells.size());
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      EXPECT_TRUE(Near(drawn.forms[i], c.cells[i])) << i << ": form " << Text(drawn.forms[i]);
      EXPECT_TRUE(Near(drawn.clips[i], c.cells[i])) << i << ": clip " << Text(drawn.clips[i]);
    }
    EXPECT_EQ(Rounded(drawn.marks), ExpectedMarks(c.cells, 18));
    // As displayed, both pages show the same grid: cells 306 x 396 from the
    // bottom left.
    ExpectCellsShowTheSourceAtHalfSize({{0, 396, 306, 396},
                                        {306, 396, 306, 396},
                                        {612, 396, 306, 396},
                                        {0, 0, 306, 396},
                                        {306, 0, 306, 396},
                                        {612, 0, 306, 396}});
    doc_.Close();
  }
}

TEST_F(PageForms, CropMarksStartNinePointsOutsideTheGrid) {
  Open(0, {0, 0, 918, 792}, 0);
  ASSERT_TRUE(Tile(0.5, 0, 0, 0, 0, 2, 3, true, 18));
  const Drawn drawn = SaveAndRead();
  // Column edges in order, each with a mark above and one below the grid.
  std::vector<Box> vertical;
  for (const Box& mark : drawn.marks) {
    if (std::abs(mark.left - mark.right) < 0.01) {
      vertical.push_back(mark);
    }
  }
  const double xs[] = {0, 306, 306, 612, 612, 918};
  ASSERT_EQ(vertical.size(), 12u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(Near(vertical[2 * i], {xs[i], 801, xs[i], 819})) << Text(vertical[2 * i]);
    EXPECT_TRUE(Near(vertical[2 * i + 1], {xs[i], -27, xs[i], -9})) << Text(vertical[2 * i + 1]);
  }
  EXPECT_EQ(drawn.marks.size(), 12u + 8u) << "row edges 0, 396, 396, 792 on both sides";
}

TEST_F(PageForms, TurnedSourceFillsItsWholeCell) {
  // Shown turned, the letter page is 792 x 612: its half-size cells are
  // 396 x 306 and must not be clipped to the unturned 306 x 396.
  Open(90, {0, 0, 792, 306}, 0);
  ASSERT_TRUE(Tile(0.5, 0, 0, 0, 0, 1, 2, false, 0));
  const Drawn drawn = SaveAndRead();
  ASSERT_EQ(drawn.clips.size(), 2u);
  EXPECT_TRUE(Near(drawn.clips[0], {0, 0, 396, 306})) << Text(drawn.clips[0]);
  EXPECT_TRUE(Near(drawn.clips[1], {396, 0, 792, 306})) << Text(drawn.clips[1]);
  EXPECT_TRUE(drawn.marks.empty());
  ExpectCellsShowTheSourceAtHalfSize({{0, 0, 396, 306}, {396, 0, 396, 306}});
}

TEST_F(PageForms, GapsAndOriginMoveTheCells) {
  Open(0, {0, 0, 700, 900}, 0);
  ASSERT_TRUE(Tile(0.25, 20, 30, 10, 5, 2, 2, false, 0));
  const Drawn drawn = SaveAndRead();
  const std::vector<Box> cells = {{20, 30, 173, 228}, {183, 30, 336, 228}, {20, 233, 173, 431}, {183, 233, 336, 431}};
  ASSERT_EQ(drawn.clips.size(), cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_TRUE(Near(drawn.clips[i], cells[i])) << i << ": " << Text(drawn.clips[i]);
  }
}

TEST_F(PageForms, PlacedPageIsClippedToItsRectangle) {
  Open(0, {0, 0, 612, 792}, 0);
  CAcrobatPage source, target;
  ASSERT_TRUE(doc_.AcquirePage(source, 0));
  ASSERT_TRUE(doc_.AcquirePage(target, 1));
  host::FixedMatrix placement;
  SetIdentity(placement);
  Scale(placement, 0.5, 0.5);
  Translate(placement, 100, 200);
  // The upper half of the copy only.
  const ASFixedRect upperHalf = {host::IntToFixed(100), host::IntToFixed(596), host::IntToFixed(406),
                                 host::IntToFixed(398)};
  ASSERT_TRUE(target.PlacePageAsForm(source, placement, upperHalf));
  source.Detach();
  target.Detach();
  const Drawn drawn = SaveAndRead();
  ASSERT_EQ(drawn.clips.size(), 1u);
  EXPECT_TRUE(Near(drawn.clips[0], {100, 398, 406, 596})) << Text(drawn.clips[0]);

  const Image page = testing_support::RenderPage(out_, 1, 72);
  const Image whole = testing_support::RenderPage(sourceOnly_, 0, 36);
  EXPECT_TRUE(testing_support::ImagesAlike(testing_support::Crop(page, 100, 196, 306, 198),
                                           testing_support::Crop(whole, 0, 0, 306, 198), {}, "page-forms-placed"));
  const Image below = testing_support::Crop(page, 100, 396, 306, 198);
  EXPECT_TRUE(std::all_of(below.pixels.begin(), below.pixels.end(), [](std::uint32_t p) { return p == 0xFFFFFFFF; }))
      << "the lower half of the copy is clipped away";
}

TEST_F(PageForms, EmptyWrappersPlaceNothing) {
  Open(0, {0, 0, 612, 792}, 0);
  CAcrobatPage source, none;
  ASSERT_TRUE(doc_.AcquirePage(source, 0));
  EXPECT_FALSE(none.TilePageAsForms(source, 1, 0, 0, 0, 0, 1, 1, true, 18));
  EXPECT_FALSE(source.TilePageAsForms(none, 1, 0, 0, 0, 0, 1, 1, true, 18));
  host::FixedMatrix identity;
  SetIdentity(identity);
  EXPECT_FALSE(none.PlacePageAsForm(source, identity, {0, 10, 10, 0}));
}

}  // namespace
