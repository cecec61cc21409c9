// Scale To Margins and Add White Margins on real files: how content fits the
// area the margins leave in the media box, white bands along the crop box, and
// the presets kept in the settings store.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatElement.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/FixtureBuilder.h"
#include "ops/transform/AddWhiteMargins.h"
#include "ops/transform/ScalePageContent.h"
#include "ops/transform/ScaleToMargins.h"
#include "settings/MarginPresets.h"
#include "shell/Profile.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::FixedToDouble;
using host::FloatToFixed;

// (left, bottom, right, top) in points.
using Box = std::array<double, 4>;

// The host rectangle is listed left, top, right, bottom, so the two vertical values change places
// on the way from a Box.
host::ASFixedRect Fixed(const Box& b) {
  return {FloatToFixed(b[0]), FloatToFixed(b[3]), FloatToFixed(b[2]), FloatToFixed(b[1])};
}

// The inverse of Fixed: it names the fields, so a Box comes back as left, bottom, right, top
// whatever order the host struct keeps.
Box Points(const host::ASFixedRect& r) {
  return {FixedToDouble(r.left), FixedToDouble(r.bottom), FixedToDouble(r.right), FixedToDouble(r.top)};
}

// Margins go left, top, right, bottom, which is not the order of a Box. Widths(10, 20, 30, 40) on
// a Letter page therefore leaves x from 10 to 582 and y from 40 to 772.
MarginRect Widths(double left, double top, double right, double bottom) {
  return {FloatToFixed(left), FloatToFixed(top), FloatToFixed(right), FloatToFixed(bottom)};
}

void ExpectNear(const Box& actual, const Box& expected, double tolerance = 0.02) {
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(actual[i], expected[i], tolerance) << "coordinate " << i;
  }
}

TEST(FitContentToMargins, ScalesAndPlacesTheContentBox) {
  struct Case {
    const char* what;
    Box media;
    Box content;
    MarginRect margins;
    bool proportional;
    // One of the anchor codes, or 0 for no placement at all. It shows only on an axis with room to
    // spare; an axis that is filled lands in the same place under any anchor.
    int alignment;
    Box placed;  // where the content box ends up
  };
  const Box letter{0, 0, 612, 792};
  const Box content{100, 100, 300, 400};
  // Each row changes what decides the result. With the 100 x 10 box the width is the limit: 540 /
  // 100 = 5.4 makes it 54 high, and centring in 720 leaves 333 below, so it runs from 369 to 423.
  // For the shifted media box the room starts at 110 and 240, which shows that margins count from
  // the box's own corner and not from zero.
  const Case cases[] = {
      {"proportional, centred", letter, content, Widths(36, 36, 36, 36), true, kAnchorCentre, {66, 36, 546, 756}},
      {"each axis its own factor, bottom left",
       letter,
       content,
       Widths(36, 36, 36, 36),
       false,
       kAnchorBottomLeft,
       {36, 36, 576, 756}},
      {"no margins, top right: touches the corner",
       letter,
       content,
       Widths(0, 0, 0, 0),
       true,
       kAnchorTopRight,
       {84, 0, 612, 792}},
      {"top left", letter, content, Widths(10, 20, 30, 40), true, kAnchorTopLeft, {10, 40, 498, 772}},
      {"anchor code 6: centred across, at the bottom",
       letter,
       content,
       Widths(36, 36, 36, 36),
       true,
       kAnchorCentreHorizontally,
       {66, 36, 546, 756}},
      {"anchor code 7: at the left, centred up and down",
       letter,
       {0, 0, 100, 10},
       Widths(36, 36, 36, 36),
       true,
       kAnchorCentreVertically,
       {36, 369, 576, 423}},
      {"media box away from the origin, bottom right",
       {100, 200, 700, 1000},
       {150, 300, 250, 500},
       Widths(10, 20, 30, 40),
       false,
       kAnchorBottomRight,
       {110, 240, 670, 980}},
      {"alignment 0: scaled about the origin, not moved",
       letter,
       content,
       Widths(36, 36, 36, 36),
       true,
       0,
       {240, 240, 720, 960}},
      {"a vertical line keeps its width: both axes take the line's factor",
       letter,
       {200, 100, 200, 400},
       Widths(36, 36, 36, 36),
       false,
       kAnchorBottomLeft,
       {36, 36, 36, 756}},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since all rows share the same checks.
    SCOPED_TRACE(c.what);
    const std::optional<MarginFit> fit =
        FitContentToMargins(Fixed(c.media), Fixed(c.content), c.margins, c.proportional, c.alignment);
    ASSERT_TRUE(fit.has_value());
    // Applies the fit as a drawing would: scale about the origin first, then shift. The offsets
    // must therefore already make up for the distance the scaling moves the box.
    const Box placed{c.content[0] * fit->sx + FixedToDouble(fit->dx), c.content[1] * fit->sy + FixedToDouble(fit->dy),
                     c.content[2] * fit->sx + FixedToDouble(fit->dx), c.content[3] * fit->sy + FixedToDouble(fit->dy)};
    ExpectNear(placed, c.placed);
  }
  // The centred case takes the smaller factor, 2.4, on both axes (540 / 200 = 2.7 across).
  const auto centred = FitContentToMargins(Fixed(letter), Fixed(content), Widths(36, 36, 36, 36), true, 1);
  EXPECT_NEAR(centred->sx, 2.4, 1e-6);
  EXPECT_NEAR(centred->sy, 2.4, 1e-6);
  // Scaling by 2.4 takes the corner at 100 to 240. It belongs at 66 across and 36 up, hence 66 -
  // 240 = -174 and 36 - 240 = -204.
  EXPECT_NEAR(FixedToDouble(centred->dx), -174, 0.001);
  EXPECT_NEAR(FixedToDouble(centred->dy), -204, 0.001);
  const auto separate = FitContentToMargins(Fixed(letter), Fixed(content), Widths(36, 36, 36, 36), false, 2);
  EXPECT_NEAR(separate->sx, 2.7, 1e-6);
  EXPECT_NEAR(separate->sy, 2.4, 1e-6);

  // No room left, or nothing to scale: the page is left alone.
  EXPECT_FALSE(FitContentToMargins(Fixed(letter), Fixed(content), Widths(306, 0, 306, 0), true, 1));
  EXPECT_FALSE(FitContentToMargins(Fixed(letter), Fixed(content), Widths(0, 400, 0, 400), true, 1));
  // A box that is empty on both axes gives no factor at all, unlike the vertical line above, which
  // still has its height to go by.
  EXPECT_FALSE(FitContentToMargins(Fixed(letter), Fixed({50, 50, 50, 50}), Widths(0, 0, 0, 0), true, 1));
}

// Each test gets its own plugin session, output folder and document. Tests write a fixture to disk
// and open it through the document model, so the operations work on a real file.
class Margins : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running without a plugin.
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    // The folder carries the name of the running test, so tests don't overwrite each other's
    // files.
    dir_ = testing_support::TestOutputDir(std::string("margins-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  bool Open(fixtures::Document& doc) {
    // The counter gives every call a new file name, so a second document in one test does not
    // replace the file of the first.
    const fs::path path = dir_ / ("in-" + std::to_string(++files_) + ".pdf");
    doc.Write(path);
    return doc_.OpenFile(path.string());
  }

  // Empty when the page can't be acquired or has no content to measure, which is how a blank page
  // is told from one with a box.
  std::optional<Box> Bounds(int index) {
    CAcrobatPage page;
    host::ASFixedRect box{};
    if (!doc_.AcquirePage(page, index) || !page.GetContentBounds(box, false)) {
      return std::nullopt;
    }
    return Points(box);
  }

  // The bounds of every element of the page, in drawing order.
  std::vector<Box> Elements(int index) {
    CAcrobatPage page;
    std::vector<Box> boxes;
    // A fatal assertion can't be used in a function that returns a value, so a failure is only
    // recorded here.
    EXPECT_TRUE(doc_.AcquirePage(page, index));
    page.ForEachElement([&](const ElementVisit&, host::PDEElement element, int) {
      host::ASFixedRect box{};
      CAcrobatElement(element).GetBounds(box);
      boxes.push_back(Points(box));
      return true;
    });
    return boxes;
  }

  // Declared before the document, and so destroyed after it: the document closes while the session
  // still exists.
  testing_support::PluginSession session_;
  fs::path dir_;
  CAcrobatDoc doc_;
  int files_ = 0;
};

// The four pages are a plain one, a turned one with a crop box, a blank one and one whose media
// box is away from the origin. One run has to handle them all.
TEST_F(Margins, ScaleToMarginsFitsEachPageIntoItsMediaBox) {
  fixtures::Document doc;
  doc.AddPage({0, 0, 612, 792}).Content("100 100 200 300 re f");
  // Turned, landscape, with a crop box inside the media box: the margins are
  // measured from the media box in user space, whatever the page shows.
  doc.AddPage({0, 0, 842, 595}).Rotate(90).CropBox({50, 50, 792, 545}).Content("0 0 1 rg 100 100 200 100 re f");
  doc.AddPage({0, 0, 612, 792});
  doc.AddPage({100, 200, 700, 1000}).Content("150 300 100 200 re f");
  ASSERT_TRUE(Open(doc));
  OperationSettings settings;
  settings.MediaSize = Widths(36, 36, 36, 36);
  settings.ScaleProportionally = true;
  settings.Alignment = kAnchorCentre;
  ASSERT_TRUE(ScaleContentToMargins(settings, doc_));
  ExpectNear(*Bounds(0), {66, 36, 546, 756});
  // The room is 770 x 523 and the content 200 x 100, so the width decides with 3.85. The height
  // becomes 385, and the 138 points left are halved around it: 36 + 69 = 105.
  ExpectNear(*Bounds(1), {36, 105, 806, 490});
  // A blank page is passed over without failing the run; the page after it is still scaled.
  EXPECT_FALSE(Bounds(2).has_value());
  // 528 x 728 points of room; the 100 x 200 box grows by 3.64 and is centred.
  ExpectNear(*Bounds(3), {218, 236, 582, 964});

  // Each axis its own factor, on odd pages only: pages 1 and 3.
  settings.ScaleProportionally = false;
  settings.Alignment = kAnchorTopRight;
  settings.MediaSize = Widths(0, 10, 20, 0);
  settings.PageSubset = 1;
  ASSERT_TRUE(ScaleContentToMargins(settings, doc_));
  // The second run starts from the content as the first one left it. With separate factors it
  // fills the room of 592 x 782 exactly, so the top right anchor has nothing to move.
  ExpectNear(*Bounds(0), {0, 0, 592, 782});
  // Page 2 is even and keeps the box from the first run.
  ExpectNear(*Bounds(1), {36, 105, 806, 490});

  settings.PageSelection = 2;
  // Page numbers in the settings count from 0, so 4 is past the end of a document with four pages.
  // A run that finds no page to work on reports failure, as does one without an open document.
  settings.StartPage = 4;
  EXPECT_FALSE(ScaleContentToMargins(settings, doc_));
  CAcrobatDoc none;
  EXPECT_FALSE(ScaleContentToMargins(settings, none));
}

TEST_F(Margins, WhiteBandsLieAlongTheCropBoxAboveTheContent) {
  fixtures::Document doc;
  // The content covers the whole media box, so bands measured from the wrong box would show at
  // once in their coordinates.
  doc.AddPage({0, 0, 612, 792}).CropBox({36, 36, 576, 756}).Content("0 0 612 792 re f");
  doc.AddPage({0, 0, 842, 595}).Rotate(90).Content("0 0 842 595 re f");
  doc.AddPage({0, 0, 612, 792}).Content("0 0 612 792 re f");
  ASSERT_TRUE(Open(doc));
  OperationSettings settings;
  settings.PageSelection = 2;
  settings.StartPage = 0;
  settings.LastPage = 1;
  // Left 10, top 20, no right band, bottom 40. Each band runs the full length of its side, so
  // neighbours overlap in the corners: on page 1 the left band reaches from 36 to 756 although the
  // top band covers 736 to 756 as well.
  settings.WhiteEdges = Widths(10, 20, 0, 40);
  ASSERT_TRUE(AddWhiteEdges(settings, doc_));

  // After the content, in the order left, right, top, bottom; no right band.
  const std::vector<Box> cropped = Elements(0);
  ASSERT_EQ(cropped.size(), 4u);
  ExpectNear(cropped[1], {36, 36, 46, 756}, 0.001);
  ExpectNear(cropped[2], {36, 736, 576, 756}, 0.001);
  ExpectNear(cropped[3], {36, 36, 576, 76}, 0.001);
  const std::vector<Box> turned = Elements(1);
  ASSERT_EQ(turned.size(), 4u);
  // Without a crop box the bands follow the media box. The page is turned by 90 degrees, yet the
  // left band stays on the left in user space.
  ExpectNear(turned[1], {0, 0, 10, 595}, 0.001);
  ExpectNear(turned[2], {0, 575, 842, 595}, 0.001);
  ExpectNear(turned[3], {0, 0, 842, 40}, 0.001);
  // Page 3 lies outside the range 0 to 1 and keeps its single rectangle.
  EXPECT_EQ(Elements(2).size(), 1u);

  // Widths of 0 draw nothing.
  settings.WhiteEdges = Widths(0, 0, 0, 0);
  settings.PageSelection = 0;
  // Having nothing to draw still counts as success; the failure below comes from having no page to
  // draw on.
  ASSERT_TRUE(AddWhiteEdges(settings, doc_));
  EXPECT_EQ(Elements(0).size(), 4u);
  EXPECT_EQ(Elements(2).size(), 1u);

  settings.PageSelection = 2;
  settings.StartPage = 3;
  EXPECT_FALSE(AddWhiteEdges(settings, doc_));
}

TEST_F(Margins, PresetsAreStoredListedReadAndRemovedInTheStore) {
  const std::string store = (dir_ / "Leafora.cfs").string();
  // The store already holds a command's section and two entries that are no presets.
  {
    host::ParamDict root;
    OperationSettings rotate;
    rotate.RotationAngle = 33;
    rotate.WriteToDict(&root.PutDict("Rotate"));
    host::ParamDict& presets = root.PutDict(CMarginPresets::kSection);
    // Neither entry counts as a preset: the first is a number and the second a dictionary without
    // a SettingsName. They still occupy the keys 0 and 1.
    presets.PutInt("0", 5);
    presets.PutDict("1").PutInt("Alignment", 3);
    host::WriteParamDictFile(store, root);
  }
  CMarginPresets presets(store);
  EXPECT_TRUE(presets.Names().empty());

  OperationSettings narrow;
  narrow.MediaSize = Widths(10, 10, 10, 10);
  narrow.Alignment = kAnchorTopLeft;
  narrow.Units = 0;
  OperationSettings wide = narrow;
  wide.MediaSize = Widths(72, 72, 72, 72);
  wide.ScaleProportionally = false;
  EXPECT_EQ(presets.Add("Wide", wide), CMarginPresets::AddResult::kAdded);
  EXPECT_EQ(presets.Add("Narrow", narrow), CMarginPresets::AddResult::kAdded);
  // The refused call passes other settings under a name in use. The margins of 72 read back
  // further down show that the stored preset was not replaced.
  EXPECT_EQ(presets.Add("Wide", narrow), CMarginPresets::AddResult::kDuplicate);
  // Narrow comes first although Wide was added earlier and holds the lower key.
  EXPECT_EQ(presets.Names(), (std::vector<std::string>{"Narrow", "Wide"}));

  // Another dialog reads them back from the file; the first free keys were taken.
  const CMarginPresets reread(store);
  EXPECT_EQ(reread.Names(), (std::vector<std::string>{"Narrow", "Wide"}));
  const std::optional<OperationSettings> read = reread.Read("Wide", OperationSettings());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->MediaSize, wide.MediaSize);
  EXPECT_FALSE(read->ScaleProportionally);
  EXPECT_EQ(read->Alignment, kAnchorTopLeft);
  EXPECT_EQ(read->Units, 0);
  EXPECT_EQ(read->SettingsName, "Wide");
  EXPECT_FALSE(reread.Read("Nothing", OperationSettings()).has_value());
  EXPECT_FALSE(reread.Read("", OperationSettings()).has_value());
  host::ParamDict root = host::ReadParamDictFile(store);
  const host::ParamDict* stored = root.GetDict(CMarginPresets::kSection);
  ASSERT_NE(stored, nullptr);
  // The two foreign entries stay where they were, and the presets take 2 and 3 in the order they
  // were added.
  EXPECT_EQ(stored->Keys(), (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(stored->GetDict("2")->GetText("SettingsName"), "Wide");
  EXPECT_EQ(stored->GetDict("3")->GetText("SettingsName"), "Narrow");
  // Saving presets rewrites the store, so the section of another command has to come through
  // unchanged.
  EXPECT_EQ(root.GetDict("Rotate")->GetDouble("RotationAngle"), 33.0);

  // Removing takes the preset out of the file; its key is the next one free.
  EXPECT_TRUE(presets.Remove("Wide"));
  EXPECT_FALSE(presets.Remove("Wide"));
  // A new object reads the file, which shows that the removal was written and not just made in
  // memory.
  EXPECT_EQ(CMarginPresets(store).Names(), (std::vector<std::string>{"Narrow"}));
  EXPECT_EQ(presets.Add("Again", narrow), CMarginPresets::AddResult::kAdded);
  root = host::ReadParamDictFile(store);
  EXPECT_EQ(root.GetDict(CMarginPresets::kSection)->GetDict("2")->GetText("SettingsName"), "Again");

  // A store that is not a file is never written over: the preset is not added.
  const fs::path folder = dir_ / "folder.cfs";
  fs::create_directories(folder);
  CMarginPresets refused(folder.string());
  EXPECT_EQ(refused.Add("Wide", wide), CMarginPresets::AddResult::kNotStored);
  // A preset that could not be saved is not kept in memory either, so the list never shows one
  // that would be gone next time.
  EXPECT_FALSE(refused.Has("Wide"));
}

TEST_F(Margins, ProfileValuesKeepTheRestOfTheProfile) {
  const std::string profile = (dir_ / "sub" / "Leafora.profile").string();
  // Nothing has been written yet and the test does not create the folder "sub". Reading gives the
  // default, and the first write has to succeed all the same.
  EXPECT_EQ(GetProfileInt(profile, "Leafora", "ConstrainProportions", 0), 0);
  ASSERT_TRUE(WriteProfileInt(profile, "Leafora", "ConstrainProportions", 1));
  ASSERT_TRUE(WriteProfileInt(profile, "Other", "Value", 7));
  // Read after the write to another section, which must not have dropped this value.
  EXPECT_EQ(GetProfileInt(profile, "Leafora", "ConstrainProportions", 0), 1);
  EXPECT_EQ(GetProfileInt(profile, "Other", "Value", 0), 7);
  // The section exists but the key does not, so the caller's default comes back, even a negative
  // one.
  EXPECT_EQ(GetProfileInt(profile, "Other", "Missing", -3), -3);
}

}  // namespace
