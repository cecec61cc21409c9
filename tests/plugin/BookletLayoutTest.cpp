// The booklet layout: frames, counts, creep and the settings record's
// dictionary form.

#include "ops/booklet/Imposition.h"
#include "settings/BookletSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Expected values take the same conversion to fixed point as the settings, so the tests can
// compare them exactly.
host::ASFixed Pt(double points) {
  return host::FloatToFixed(points);
}

// Rectangles are left, top, right, bottom with the origin at the lower left, so the height stands
// second. Other fields keep their defaults, among them DuplexPrint, which is on.
BookletSettings Sheet(double width, double height) {
  BookletSettings s;
  s.OutputSheetSize = {0, Pt(height), Pt(width), 0};
  return s;
}

TEST(BookletLayout, BackSidesMirrorTheMarginsForDuplexPrinting) {
  BookletSettings s = Sheet(842, 595);
  s.BindingMethod = BookletSettings::kSaddle;
  s.OutputSheetMargins = {Pt(36), Pt(20), Pt(18), Pt(10)};
  s.Gutter = Pt(12);
  ASSERT_TRUE(ComputeFrames(s));
  // 842 - 12 - 18 - 36 = 776 points are shared by two frames of 388 each. The height is 595 less
  // the top margin of 20 and the bottom margin of 10, so 565.
  const double frameWidth = (842 - 12 - 18 - 36) / 2.0;
  EXPECT_EQ(s.SinglePageFrameSize, (host::ASFixedRect{0, Pt(595 - 30), Pt(frameWidth), 0}));
  ASSERT_EQ(s.side1.frames.size(), 2U);
  ASSERT_EQ(s.side2.frames.size(), 2U);
  EXPECT_EQ(s.side1.frames[0].frame, (host::ASFixedRect{Pt(36), Pt(575), Pt(36 + frameWidth), Pt(10)}));
  EXPECT_EQ(s.side1.frames[1].frame.left, Pt(36 + frameWidth + 12));
  // The back side starts at the right margin of 18 instead of the left one of 36, so the frames of
  // both sides coincide once the sheet is turned. The second frame follows at 18 + 388 + 12 = 418.
  EXPECT_EQ(s.side2.frames[0].frame.left, Pt(18));
  EXPECT_EQ(s.side2.frames[1].frame.left, Pt(18 + frameWidth + 12));

  s.DuplexPrint = false;
  ComputeFrames(s);
  EXPECT_EQ(s.side2.frames[0].frame.left, Pt(36));
  s.BindingMethod = BookletSettings::kContinuous;
  s.DuplexPrint = true;
  ComputeFrames(s);
  EXPECT_EQ(s.side2.frames[0].frame.left, Pt(36)) << "only folded or cut bindings mirror";
  s.BindingMethod = 7;
  ComputeFrames(s);
  // An unknown binding must also clear the frames of the previous call, or HasLayout() would go on
  // reporting a layout that no longer applies.
  EXPECT_TRUE(s.side2.frames.empty());
  EXPECT_FALSE(HasLayout(s));
}

TEST(BookletLayout, OutputPagesAndTheLargestCreep) {
  BookletSettings s;
  s.BindingMethod = BookletSettings::kSaddle;
  s.SignatureSize = 8;
  EXPECT_EQ(OutputPageCount(s, 0), 0);
  // Each output page takes two source pages, and saddle stitching fills up whole signatures: a
  // signature of 8 makes 4 output pages even for one source page, and a ninth page starts another
  // 4. Continuous binding rounds up to pairs instead, so 5 pages give 3.
  EXPECT_EQ(OutputPageCount(s, 1), 4);
  EXPECT_EQ(OutputPageCount(s, 8), 4);
  EXPECT_EQ(OutputPageCount(s, 9), 8);
  s.BindingMethod = BookletSettings::kContinuous;
  EXPECT_EQ(OutputPageCount(s, 5), 3);
  EXPECT_EQ(OutputPageCount(s, 6), 3);

  s.BindingMethod = BookletSettings::kSaddle;
  s.SignatureSize = 16;
  s.Gutter = Pt(20);
  // Half the gutter, 10 points, is spread over the sheets of a signature. With duplex printing 16
  // pages take 4 sheets, so 10 / 4 = 2.5; printed on one side they take 8, so 1.25.
  EXPECT_EQ(MaxCreep(s), Pt(2.5));
  s.DuplexPrint = false;
  EXPECT_EQ(MaxCreep(s), Pt(1.25));
  s.SignatureSize = 1;
  EXPECT_EQ(MaxCreep(s), host::kFixedMax) << "no sheets to spread over";
}

TEST(BookletLayout, CreepGrowsPerSheetAndStopsAtHalfTheGutter) {
  struct Case {
    const char* name;
    bool duplex;
    double creep;
    double gutter;
    std::vector<double> shifts;  // output pages 0, 1, ...
  };
  // A signature of 8 has 4 output pages, after which the shift starts again at 0. Without duplex,
  // output page t moves by (t % 4) * creep, and with duplex two neighbouring pages share a step.
  // With creep 4 and gutter 10 the steps 0, 4, 8, 12 are capped at 5.
  const std::vector<Case> cases = {
      {"one sheet per output page", false, 1, 20, {0, 1, 2, 3, 0, 1}},
      {"both sides of a sheet alike", true, 1, 20, {0, 0, 1, 1, 0, 0}},
      {"capped at half the gutter", false, 4, 10, {0, 4, 5, 5, 0}},
      {"no gutter, no creep", false, 1, 0, {0, 0, 0, 0}},
      {"a hundredth of a point is none", false, 0.01, 20, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BookletSettings s;
    s.BindingMethod = BookletSettings::kSaddle;
    s.SignatureSize = 8;
    s.DuplexPrint = c.duplex;
    s.Creep = Pt(c.creep);
    s.Gutter = Pt(c.gutter);
    for (std::size_t t = 0; t < c.shifts.size(); ++t) {
      // Fixed point cannot hold each fraction exactly, hence the tolerance. It is still far below
      // 0.01, so a creep of that size that was applied would be noticed.
      EXPECT_NEAR(host::FixedToDouble(CreepShift(s, static_cast<int>(t))), c.shifts[t], 1e-4) << "page " << t;
    }
  }
  BookletSettings continuous;
  continuous.Creep = Pt(1);
  continuous.Gutter = Pt(20);
  EXPECT_EQ(CreepShift(continuous, 3), 0) << "only saddle stitching creeps";
}

TEST(BookletSettingsRecord, TheDictionaryFormKeepsEveryFieldButTheFrames) {
  BookletSettings s = Sheet(842, 595);
  s.BindingMethod = BookletSettings::kCutStacks;
  s.PageAlign = 4;
  s.SignatureSize = 24;
  s.PaperSizeIndex = 3;
  s.OutputSheetMargins = {Pt(10), Pt(20), Pt(30), Pt(40)};
  s.Gutter = Pt(18.5);
  s.Creep = Pt(0.25);
  s.DuplexPrint = false;
  s.ScaleToFit = false;
  s.SourcePageRotation = 90;
  s.AddFrameBorder = s.AddCropMarks = s.AddFoldingLine = s.UseTrimAndBleed = true;
  // Crop mark sizes are stored as whole points. 10.4 and 12.5 show both directions of the
  // rounding, and also that the fraction is lost on reading back.
  s.CropMarkOffset = Pt(10.4);
  s.CropMarkLength = Pt(12.5);
  // Must come before writing: SinglePageFrameSize is computed here and is one of the stored keys.
  ComputeFrames(s);

  host::ParamDict d;
  ASSERT_TRUE(WriteBookletCab(s, &d));
  const std::vector<std::string> order = {
      "BindingMethod",       "PageAlign",      "SignatureSize", "OutputSheetSize", "OutputSheetMargins",
      "SinglePageFrameSize", "Gutter",         "Creep",         "DuplexPrint",     "ScaleToFit",
      "SourcePageRotation",  "AddFrameBorder", "AddCropMarks",  "AddFoldingLine",  "UseTrimAndBleed",
      "PaperSizeIndex",      "CropMarkOffset", "CropMarkLength"};
  // The order of the keys is checked along with their names, so a new field has to be entered
  // above at the place where it is written.
  EXPECT_EQ(d.Keys(), order);
  EXPECT_EQ(d.GetInt("CropMarkOffset"), 10);
  EXPECT_EQ(d.GetInt("CropMarkLength"), 13) << "rounded half up";

  BookletSettings read;
  ASSERT_TRUE(ReadBookletCab(read, &d));
  EXPECT_EQ(read.BindingMethod, s.BindingMethod);
  EXPECT_EQ(read.PageAlign, 4);
  EXPECT_EQ(read.SignatureSize, 24);
  EXPECT_EQ(read.PaperSizeIndex, 3);
  EXPECT_EQ(read.OutputSheetSize, s.OutputSheetSize);
  EXPECT_EQ(read.OutputSheetMargins, s.OutputSheetMargins);
  EXPECT_EQ(read.SinglePageFrameSize, s.SinglePageFrameSize);
  EXPECT_EQ(read.Gutter, s.Gutter);
  EXPECT_EQ(read.Creep, s.Creep);
  EXPECT_FALSE(read.DuplexPrint);
  EXPECT_FALSE(read.ScaleToFit);
  EXPECT_EQ(read.SourcePageRotation, 90);
  EXPECT_TRUE(read.AddFrameBorder && read.AddCropMarks && read.AddFoldingLine && read.UseTrimAndBleed);
  EXPECT_EQ(read.CropMarkOffset, Pt(10));
  EXPECT_TRUE(read.side1.frames.empty()) << "frames are rebuilt, not stored";

  BookletSettings copy;
  CopyBookletSettings(s, copy);
  // Unlike the dictionary form, a direct copy takes the computed frames along.
  EXPECT_EQ(copy.side2.frames.size(), 2U);
  EXPECT_EQ(copy.side2.frames[1].frame, s.side2.frames[1].frame);
}

TEST(BookletSettingsRecord, MissingKeysReadTheirDefaultsAndMissingRectanglesKeepTheField) {
  BookletSettings s = Sheet(500, 400);
  // The gutter and the duplex flag start away from their defaults, so the test can tell a field
  // reset by a missing key from one left alone, as the sheet size is.
  s.Gutter = Pt(9);
  s.DuplexPrint = false;
  host::ParamDict d;
  d.PutInt("SignatureSize", 8);
  ASSERT_TRUE(ReadBookletCab(s, &d));
  EXPECT_EQ(s.SignatureSize, 8);
  EXPECT_EQ(s.OutputSheetSize, (host::ASFixedRect{0, Pt(400), Pt(500), 0}));
  EXPECT_EQ(s.Gutter, 0);
  EXPECT_TRUE(s.DuplexPrint);
  EXPECT_EQ(s.PaperSizeIndex, 0);
  EXPECT_EQ(s.CropMarkLength, Pt(20));

  s.BindingMethod = 3;
  // Without a dictionary the call returns false but still resets the record. Here the sheet size
  // is cleared too and the paper becomes kCustomPaper, whereas a dictionary that merely lacks the
  // key gives paper index 0.
  EXPECT_FALSE(ReadBookletCab(s, nullptr));
  EXPECT_EQ(s.BindingMethod, 0);
  EXPECT_EQ(s.PaperSizeIndex, BookletSettings::kCustomPaper);
  EXPECT_EQ(s.OutputSheetSize, host::ASFixedRect{});
}

}  // namespace
