/*
 * Pins down how the settings record starts, resets, copies and travels through its dictionary and
 * text forms, along with the colour conversion and the stamp font list. EveryFieldChanged supplies
 * a record unlike a new one, and Leaves writes a record to a dictionary and flattens it, so two
 * records can be compared as maps of dotted paths. RepeatPlacement and the two progress pointers
 * are not in that dictionary, so tests that care about them compare them directly. The test for
 * missing keys uses the host fixture, because a missing Units key takes the host's preference.
 */
#include "settings/OperationSettings.h"
#include "settings/Units.h"

#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using host::FloatToFixed;
using host::IntToFixed;
using host::ParamDict;

// Components are given as fractions and stored as fixed-point numbers. Those left out become 0, so
// unused items have defined values and two colours built alike compare equal.
ColourValue Colour(std::int16_t space, double c0, double c1 = 0, double c2 = 0, double c3 = 0) {
  ColourValue colour;
  colour.Space = space;
  colour.Items = {FloatToFixed(c0), FloatToFixed(c1), FloatToFixed(c2), FloatToFixed(c3)};
  return colour;
}

const ColourValue kBlack = Colour(ColourValue::kRGB, 0);

// A record in which every stored field differs from a new record.
OperationSettings EveryFieldChanged() {
  // A new stored field needs a line here with a value other than its default;
  // RoundTripKeepsEveryStoredField fails for a leaf that matches a new record. RepeatPlacement is
  // left out because it is not stored, and tests set it themselves.
  OperationSettings s;
  s.PageSelection = 2;
  s.StartPage = 3;
  s.LastPage = 7;
  s.PageSubset = 1;
  s.ScaleX = 1.5;
  s.ScaleY = 0.25;
  s.ScaleMedia = false;
  s.ScaleContent = false;
  s.OffsetContent = true;
  s.ShiftX = -12.5;
  s.ShiftY = 30;
  s.NumCopies = 4;
  s.RotationAngle = -33.3;
  s.RotationCenter = 3;
  s.Paper = 9;
  s.MediaSize = {IntToFixed(1), IntToFixed(842), IntToFixed(595), FloatToFixed(0.5)};
  s.WhiteEdges = {IntToFixed(10), IntToFixed(20), IntToFixed(30), IntToFixed(40)};
  s.UseCropBoxForMargins = true;
  s.ColorToUse = Colour(ColourValue::kCMYK, 0.1, 0.2, 0.3, 0.4);
  s.DoubleSidePrinting = false;
  s.BlankPageThreshold = 0.0123;
  s.MediaRotation = 2;
  s.Alignment = 7;
  s.DuplicateMode = 1;
  // The dash and the accented letters take non-ASCII text through the JSON round trip.
  s.Text.Text = "Draft — ünïcode";
  s.Text.FillOpacity = 0.5;
  s.Text.StrokeOpacity = 0.25;
  s.Text.FillColor = Colour(ColourValue::kCMYK, 0.9, 0.8, 0.7, 0.6);
  s.Text.StrokeColor = Colour(ColourValue::kGray, 0.5, 0.25, 0.125, 1);  // unused components are stored too
  s.Text.RenderMode = 2;
  s.Text.Angle = 30;
  s.Text.FontSize = 48;
  s.Text.FontName = 5;
  s.Text.FontNameString = "Helvetica-Bold";
  s.Text.BehindText = true;
  s.Text.StrokeLineWidth = FloatToFixed(2.5);
  s.Text.PosX = IntToFixed(100);
  s.Text.PosY = IntToFixed(200);
  s.Text.PosOrigin = 3;
  s.Text.AlignH = 2;
  s.Text.AlignV = 0;
  s.Text.MCTag = "Stamp";
  s.InsertAfter = 5;
  s.SettingsName = "My preset";
  s.ScaleProportionally = false;
  s.ScaleCropBox = true;
  s.DeterminePageOrientationByPageSize = true;
  s.NumRows = 3;
  s.NumCols = 4;
  s.RowOffsetX = 5.5;
  s.RowOffsetY = 6.5;
  s.AutoComputePageSize = false;
  s.AddCropMarks = false;
  s.Units = 0;
  return s;
}

// Leaf paths of a dictionary ("Text.FillColor.Item0") with their entries.
void Flatten(const ParamDict& dict, const std::string& prefix, std::map<std::string, ParamDict::Entry>& out) {
  // Recurses into nested dictionaries and carries the path along: the prefix is "Text" inside the
  // stamp and "Text.FillColor" inside its fill colour. An empty nested dictionary adds nothing to
  // the map. The map sorts by path, so write order is lost here and has its own test.
  for (const ParamDict::Entry& entry : dict.Entries()) {
    const std::string path = prefix.empty() ? entry.key : prefix + "." + entry.key;
    if (const auto* nested = std::get_if<ParamDict>(&entry.value)) {
      Flatten(*nested, path, out);
    } else {
      out[path] = entry;
    }
  }
}

std::map<std::string, ParamDict::Entry> Leaves(const OperationSettings& s) {
  ParamDict dict;
  // EXPECT instead of ASSERT, since a fatal assertion returns without a value and this function
  // has to return the map.
  EXPECT_TRUE(s.WriteToDict(&dict));
  std::map<std::string, ParamDict::Entry> leaves;
  Flatten(dict, "", leaves);
  return leaves;
}

using OperationSettingsTest = PluginHostTest;

TEST(OperationSettingsRecord, NewRecordAndStandAloneStamp) {
  const OperationSettings s;
  EXPECT_EQ(s.Alignment, 1);
  EXPECT_EQ(s.InsertAfter, -2);
  EXPECT_EQ(s.Paper, 6);
  EXPECT_EQ(s.Units, kUnitInch);
  EXPECT_EQ(s.RepeatPlacement, 3);
  EXPECT_EQ(s.SettingsName, "Untitled");
  EXPECT_EQ(s.ColorToUse, kBlack);
  EXPECT_DOUBLE_EQ(s.BlankPageThreshold, 0.001);
  EXPECT_EQ(s.ProgressMonitor, nullptr);
  EXPECT_EQ(s.ProgressClientData, nullptr);
  // Inside the record the stamp is reset to 0, 0, 12; a stand-alone stamp is 1, 45, 96.
  EXPECT_EQ((std::array{s.Text.RenderMode, s.Text.Angle, s.Text.FontSize}), (std::array{0, 0, 12}));
  const TextStamp alone;
  EXPECT_EQ((std::array{alone.RenderMode, alone.Angle, alone.FontSize}), (std::array{1, 45, 96}));
  EXPECT_EQ(alone.PosX, IntToFixed(10));
  EXPECT_EQ(alone.MCTag, "Watermark");
  EXPECT_EQ(alone.FillColor, kBlack);
}

TEST(OperationSettingsRecord, ResetKeepsColourStampTextAndProgress) {
  OperationSettings s = EveryFieldChanged();
  // EveryFieldChanged leaves this at the default 3, so it needs another value for the reset to
  // show.
  s.RepeatPlacement = 0;
  int monitorTag = 0;
  host::ProgressMonitor monitor;
  s.ProgressMonitor = &monitor;
  s.ProgressClientData = &monitorTag;
  s.ResetToDefaults();

  // The expected record is a new one with the kept parts put back: the colour, and the stamp apart
  // from RenderMode, Angle and FontSize, which return to 0, 0, 12.
  OperationSettings expected;
  expected.ColorToUse = s.ColorToUse;
  expected.Text = EveryFieldChanged().Text;
  expected.Text.RenderMode = 0;
  expected.Text.Angle = 0;
  expected.Text.FontSize = 12;
  EXPECT_EQ(Leaves(s), Leaves(expected));
  // The expected record took its colour from s after the reset, so the comparison above cannot
  // notice a lost colour. This one checks against the fixture's value.
  EXPECT_EQ(s.ColorToUse, EveryFieldChanged().ColorToUse);
  EXPECT_EQ(s.Text.Text, "Draft — ünïcode");
  EXPECT_EQ(s.RepeatPlacement, 3);
  EXPECT_EQ(s.ProgressMonitor, &monitor);
  EXPECT_EQ(s.ProgressClientData, &monitorTag);
}

TEST(OperationSettingsRecord, CopyTakesEverythingAndEmptiesTheStampText) {
  OperationSettings source;  // its stamp text is empty
  source.RepeatPlacement = 1;
  host::ProgressMonitor monitor;
  source.ProgressMonitor = &monitor;
  // The destination starts with a stamp text, so an assignment that skipped an empty source text
  // would leave the old one behind and fail.
  OperationSettings destination = EveryFieldChanged();
  destination = source;
  EXPECT_TRUE(destination.Text.Text.empty());
  EXPECT_EQ(destination.RepeatPlacement, 1);
  EXPECT_EQ(destination.ProgressMonitor, &monitor);
  EXPECT_EQ(Leaves(destination), Leaves(source));
}

TEST(OperationSettingsRecord, WritesTheSpecKeysInOrder) {
  ParamDict dict;
  dict.PutText("Unrelated", "kept");
  dict.PutInt("Alignment", 99);  // replaced in place
  ASSERT_TRUE(OperationSettings().WriteToDict(&dict));
  // The two entries already there keep their positions, and the remaining keys follow in the order
  // of OperationSettingsKeys. The loop skips Alignment because overwriting 99 does not move it to
  // the end.
  std::vector<std::string> expected{"Unrelated", "Alignment"};
  for (std::string_view key : OperationSettingsKeys()) {
    if (key != "Alignment") {
      expected.emplace_back(key);
    }
  }
  EXPECT_EQ(dict.Keys(), expected);
  EXPECT_EQ(OperationSettingsKeys().size(), 37u);
  EXPECT_EQ(dict.GetInt("Alignment"), 1);
  EXPECT_EQ(dict.GetDict("MediaSize")->Keys(), (std::vector<std::string>{"Left", "Right", "Top", "Bottom"}));
  EXPECT_EQ(dict.GetDict("ColorToUse")->Keys(),
            (std::vector<std::string>{"Space", "Item0", "Item1", "Item2", "Item3"}));
  EXPECT_EQ(dict.GetDict("Text")->Keys(),
            (std::vector<std::string>{"FillOpacity", "StrokeOpacity", "FillColor", "StrokeColor", "RenderMode", "Angle",
                                      "FontSize", "FontName", "BehindText", "StrokeLineWidth", "Text", "PosX", "PosY",
                                      "PosOrigin", "AlignH", "AlignV", "MCTag", "FontNameString"}));
  EXPECT_FALSE(OperationSettings().WriteToDict(nullptr));
}

TEST(OperationSettingsRecord, RoundTripKeepsEveryStoredField) {
  const OperationSettings written = EveryFieldChanged();
  // Every stored leaf differs from a new record, so the round trip proves each one.
  const auto changed = Leaves(written);
  const auto fresh = Leaves(OperationSettings());
  ASSERT_EQ(changed.size(), fresh.size());
  for (const auto& [key, entry] : changed) {
    EXPECT_NE(entry, fresh.at(key)) << key << " is not changed by the fixture";
  }

  ParamDict dict;
  ASSERT_TRUE(written.WriteToDict(&dict));
  // Through the file form too: the store is this dictionary serialised.
  const ParamDict reread = host::ParamDictFromJson(host::ParamDictToJson(dict));
  // Starts as a new record, so the changed values found afterwards can only have come from the
  // dictionary. RepeatPlacement and the client data are set beforehand to show that reading leaves
  // them alone.
  OperationSettings read;
  read.RepeatPlacement = 2;
  int tag = 0;
  read.ProgressClientData = &tag;
  ASSERT_TRUE(read.ReadFromDict(&reread));
  EXPECT_EQ(Leaves(read), changed);
  EXPECT_EQ(read.Text, written.Text);
  EXPECT_EQ(read.MediaSize, written.MediaSize);
  EXPECT_EQ(read.RepeatPlacement, 2) << "not part of the key form";
  EXPECT_EQ(read.ProgressClientData, &tag);
}

TEST_F(OperationSettingsTest, MissingKeysTakeTheirMissingValues) {
  struct Case {
    const char* removed;
    std::function<bool(const OperationSettings&)> holds;
  };
  const OperationSettings before = EveryFieldChanged();
  // What a missing key does depends on the field. Some take a fixed value, which need not be that
  // of a new record: Alignment reads 0 where a new record has 1, and SettingsName becomes empty
  // instead of "Untitled". WhiteEdges, MediaSize and Text stay as they were, but a missing
  // ColorToUse turns black.
  const std::vector<Case> cases = {
      {"Alignment", [](const OperationSettings& s) { return s.Alignment == 0; }},
      {"NumRows", [](const OperationSettings& s) { return s.NumRows == 0; }},
      {"NumCols", [](const OperationSettings& s) { return s.NumCols == 0; }},
      {"RowOffsetX", [](const OperationSettings& s) { return s.RowOffsetX == 0; }},
      {"RowOffsetY", [](const OperationSettings& s) { return s.RowOffsetY == 0; }},
      {"InsertAfter", [](const OperationSettings& s) { return s.InsertAfter == -2; }},
      {"Paper", [](const OperationSettings& s) { return s.Paper == 6; }},
      {"ScaleMedia", [](const OperationSettings& s) { return s.ScaleMedia; }},
      {"BlankPageThreshold", [](const OperationSettings& s) { return s.BlankPageThreshold == 0.001; }},
      {"SettingsName", [](const OperationSettings& s) { return s.SettingsName.empty(); }},
      {"ColorToUse", [](const OperationSettings& s) { return s.ColorToUse == kBlack; }},
      {"WhiteEdges", [&](const OperationSettings& s) { return s.WhiteEdges == before.WhiteEdges; }},
      {"MediaSize", [&](const OperationSettings& s) { return s.MediaSize == before.MediaSize; }},
      {"Text", [&](const OperationSettings& s) { return s.Text == before.Text; }},
      {"Units", [](const OperationSettings& s) { return s.Units == kUnitMillimetre; }},  // the host's preference
  };
  for (const Case& c : cases) {
    ParamDict dict;
    ASSERT_TRUE(before.WriteToDict(&dict));
    ASSERT_TRUE(dict.Remove(c.removed)) << c.removed;
    // Reading starts from the changed record, so a field wrongly left alone would still show its
    // old value, such as 7 for Alignment.
    OperationSettings read = before;
    ASSERT_TRUE(read.ReadFromDict(&dict));
    EXPECT_TRUE(c.holds(read)) << "without " << c.removed;
  }
}

TEST(OperationSettingsRecord, EmptyNestedDictionariesReadTheirMissingValues) {
  ParamDict dict;
  // Present so that reading does not turn to the host's preference; this test runs without the
  // host fixture.
  dict.PutInt("Units", 3);
  dict.PutDict("ColorToUse");
  dict.PutDict("MediaSize");
  dict.PutDict("Text");
  dict.PutInt("ScaleContent", 0);  // an integer boolean
  dict.PutInt("AddCropMarks", 7);
  // A group that is present but empty differs from a missing one: its members take their missing
  // values. MediaSize becomes all zeros here, while without its key it keeps the old sides.
  OperationSettings s = EveryFieldChanged();
  ASSERT_TRUE(s.ReadFromDict(&dict));
  EXPECT_EQ(s.ColorToUse, Colour(ColourValue::kGray, 0)) << "a missing Space reads gray";
  EXPECT_EQ(s.MediaSize, MarginRect{});
  EXPECT_FALSE(s.ScaleContent);
  EXPECT_TRUE(s.AddCropMarks);
  const TextStamp& t = s.Text;
  EXPECT_TRUE(t.Text.empty());
  // This is a third set of stamp values: mode, angle and size read 1, 0, 70 from an empty
  // dictionary, against 0, 0, 12 in a new record and 1, 45, 96 for a stamp on its own. A change to
  // one set does not carry over to the others.
  EXPECT_EQ((std::array{t.RenderMode, t.Angle, t.FontSize, t.FontName, t.PosOrigin, t.AlignH, t.AlignV}),
            (std::array{1, 0, 70, 0, 0, 0, 1}));
  EXPECT_EQ((std::array{t.PosX, t.PosY, t.StrokeLineWidth}), (std::array{0, 0, host::kFixedOne}));
  EXPECT_EQ(t.MCTag, "Watermark");
  EXPECT_EQ(t.FillColor, kBlack);
  EXPECT_EQ(t.StrokeColor, kBlack);
}

TEST(OperationSettingsRecord, ReadingNoDictionaryResets) {
  OperationSettings s = EveryFieldChanged();
  // A false result does not mean an untouched record: without a dictionary the fields go back to
  // their defaults.
  EXPECT_FALSE(s.ReadFromDict(nullptr));
  EXPECT_EQ(s.Alignment, 1);
  EXPECT_EQ(s.SettingsName, "Untitled");
  EXPECT_EQ(s.ColorToUse, EveryFieldChanged().ColorToUse) << "the reset keeps the colour";
}

TEST(ColourValueTest, ToAndFromWindowsColour) {
  struct Case {
    ColourValue colour;
    std::uint32_t windows;
  };
  // A Windows colour holds red in the lowest byte, then green, then blue. Black scales what each
  // ink leaves: with cyan and black at 0.5, red is 0.5 * 0.5 * 255 = 63.75, cut to 0x3F, while
  // green and blue are 0.5 * 255 = 127.5, cut to 0x7F.
  const Case cases[] = {
      {Colour(ColourValue::kCMYK, 0, 0, 0, 1), 0x000000},
      {Colour(ColourValue::kCMYK, 0, 0, 0, 0), 0xFFFFFF},
      {Colour(ColourValue::kCMYK, 1, 0, 0, 0), 0xFFFF00},  // cyan: no red
      {Colour(ColourValue::kCMYK, 0.5, 0, 0, 0.5), 0x7F7F3F},
      {Colour(ColourValue::kRGB, 1, 0, 0), 0x0000FF},
      {Colour(ColourValue::kRGB, 0, 0.5, 1), 0xFF7F00},
      {Colour(ColourValue::kGray, 0.5), 0x7F7F7F},
      {Colour(7, 1, 1, 1), 0x000000},  // unknown space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.colour.ToWindowsColour(), c.windows) << "space " << c.colour.Space;
  }
  // 0x80FF00 is blue 128, green 255, red 0. 128/255 has no exact fixed-point form, and since
  // fractions are cut off on the way back, a stored value slightly too low would return as 127.
  const ColourValue back = ColourValue::FromWindowsColour(0x80FF00);
  EXPECT_EQ(back, Colour(ColourValue::kRGB, 0, 1, 128 / 255.0, 0));
  EXPECT_EQ(back.ToWindowsColour(), 0x80FF00u);
}

TEST(StampFonts, FourteenFontsInIndexOrder) {
  const std::vector<FontListEntry> list = StampFontList();
  ASSERT_EQ(list.size(), 14u);
  EXPECT_EQ(list.front().name, "Times New Roman");
  EXPECT_EQ(list[7].name, "Arial Bold Italic");
  EXPECT_EQ(list.back().name, "ZapfDingbats");
  // Position, value and the index taken by the name lookups are one number, so an entry inserted
  // in the middle would shift those behind it. Just outside 0 to 13 the lookups give an empty
  // name.
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(list[static_cast<std::size_t>(i)].value, i);
  }
  EXPECT_EQ(StampFontPdfName(0), "Times-Roman");
  EXPECT_EQ(StampFontPdfName(10), "Courier-Oblique");
  EXPECT_EQ(StampFontPdfName(13), "ZapfDingbats");
  EXPECT_EQ(StampFontPdfName(14), "");
  EXPECT_EQ(StampFontWindowsName(-1), "");
  EXPECT_EQ(kStampFontListSelection, 0);
}

TEST(SettingFromText, AcceptsTypedValuesWithinTheirRanges) {
  struct Case {
    const char* key;
    const char* text;
    std::function<bool(const OperationSettings&)> holds;
  };
  // Spaces around a number are dropped, but a text value is taken as it stands, spaces included,
  // and may be empty. Lengths are typed as plain numbers and stored fixed-point, so "36" for
  // MediaSize.Left is held as IntToFixed(36).
  const Case cases[] = {
      {"PageSelection", "2", [](const OperationSettings& s) { return s.PageSelection == 2; }},
      {"LastPage", "-1", [](const OperationSettings& s) { return s.LastPage == -1; }},
      {"ScaleX", " 0.75 ", [](const OperationSettings& s) { return s.ScaleX == 0.75; }},
      {"ScaleMedia", "No", [](const OperationSettings& s) { return !s.ScaleMedia; }},
      {"OffsetContent", "1", [](const OperationSettings& s) { return s.OffsetContent; }},
      {"MediaSize.Left", "36", [](const OperationSettings& s) { return s.MediaSize.left == IntToFixed(36); }},
      {"ColorToUse.Space", "2", [](const OperationSettings& s) { return s.ColorToUse.Space == 2; }},
      {"Text.FillColor.Item1", "0.5",
       [](const OperationSettings& s) { return s.Text.FillColor.Items[1] == FloatToFixed(0.5); }},
      {"Text.Text", "  spaced  ", [](const OperationSettings& s) { return s.Text.Text == "  spaced  "; }},
      {"SettingsName", "", [](const OperationSettings& s) { return s.SettingsName.empty(); }},
      {"Units", "3", [](const OperationSettings& s) { return s.Units == 3; }},
      {"BlankPageThreshold", "0.04", [](const OperationSettings& s) { return s.BlankPageThreshold == 0.04; }},
  };
  for (const Case& c : cases) {
    OperationSettings s;
    const std::optional<std::string> error = SetSettingFromText(s, c.key, c.text);
    EXPECT_FALSE(error) << c.key << ": " << error.value_or("");
    EXPECT_TRUE(c.holds(s)) << c.key << "=" << c.text;
  }
}

TEST(SettingFromText, RefusesWithAMessageNamingKeyAndAcceptedValues) {
  struct Case {
    const char* key;
    const char* text;
    const char* message;
  };
  // The refusals come from different checks: "1e308" is a valid double but above the limit, and
  // "9999999999" does not fit 32 bits. MediaSize.Top ends at the largest 16.16 fixed-point number,
  // 32767 + 65535/65536, shown as 32767.99998. Keys are case-sensitive, and a near miss such as
  // "scalex" is answered with the likely key.
  const Case cases[] = {
      {"PageSelection", "3",
       "Setting \"PageSelection\" takes an integer from 0 to 2 (0 all pages, 1 current page, 2 page range), not \"3\""},
      {"ScaleX", "big", "Setting \"ScaleX\" takes a number above 0, at most 100000, not \"big\""},
      {"ScaleX", "nan", "Setting \"ScaleX\" takes a number above 0, at most 100000, not \"nan\""},
      // Factors as the scale dialog takes them: nothing that vanishes, mirrors or overflows.
      {"ScaleX", "0", "Setting \"ScaleX\" takes a number above 0, at most 100000, not \"0\""},
      {"ScaleX", "-1", "Setting \"ScaleX\" takes a number above 0, at most 100000, not \"-1\""},
      {"ScaleY", "1e308", "Setting \"ScaleY\" takes a number above 0, at most 100000, not \"1e308\""},
      {"NumCopies", "1.5", "Setting \"NumCopies\" takes an integer from 1 to 100000, not \"1.5\""},
      {"StartPage", "9999999999",
       "Setting \"StartPage\" takes an integer from -2147483648 to 2147483647, not "
       "\"9999999999\""},
      {"ScaleMedia", "maybe", "Setting \"ScaleMedia\" takes true or false (also 1/0, yes/no, on/off), not \"maybe\""},
      {"ColorToUse.Item0", "1.2", "Setting \"ColorToUse.Item0\" takes a number from 0 to 1, not \"1.2\""},
      {"MediaSize.Top", "40000", "Setting \"MediaSize.Top\" takes a number from 0 to 32767.99998, not \"40000\""},
      {"Text.FontSize", "4", "Setting \"Text.FontSize\" takes an integer from 5 to 1000, not \"4\""},
      {"scalex", "1", "Unknown setting \"scalex\"; did you mean \"ScaleX\"?"},
      // Given on the command line only, where Repeat Page Content puts its pages.
      {"RepeatPlacement", "4",
       "Setting \"RepeatPlacement\" takes an integer from 0 to 3 (0 after the source page, 1 after the last page, 2 "
       "before the first page, 3 a new document), not \"4\""},
      {"MediaSize", "1",
       "Unknown setting \"MediaSize\"; it is a group, set its keys: MediaSize.Left, MediaSize.Right, MediaSize.Top, "
       "MediaSize.Bottom"},
  };
  for (const Case& c : cases) {
    OperationSettings s;
    const std::optional<std::string> error = SetSettingFromText(s, c.key, c.text);
    // The whole message is compared, so a changed range or wording fails here. "(accepted)" stands
    // for no error and makes a value that slipped through readable in the output.
    EXPECT_EQ(error.value_or("(accepted)"), c.message);
  }
  OperationSettings s;
  // True here means that a message came back, so 12 was refused.
  ASSERT_TRUE(SetSettingFromText(s, "Alignment", "12"));
  EXPECT_EQ(s.Alignment, 1) << "a refused value leaves the record unchanged";
}

// Settings files and batch steps give dictionaries; they meet the same keys,
// types and ranges as KEY=VALUE.
TEST(SettingsDict, IsCheckedLikeTextWithTheKeyAtFault) {
  struct Case {
    const char* json;
    const char* problem;  // nullptr: accepted
  };
  // The JSON type counts as well as the value: the text "2" is refused for PageSelection although
  // SetSettingFromText accepts it. An integer passes for a number, but 1.5 does not pass for an
  // integer, nor true for a number. Faults inside a group are named by their dotted path, as in
  // MediaSize.Middle.
  const Case cases[] = {
      {R"({"ScaleX": 0.5, "PageSelection": 2, "StartPage": 0, "LastPage": 3})", nullptr},
      {R"({"ScaleX": 2})", nullptr},  // an integer serves where a number is taken
      {R"({"MediaSize": {"Left": 36}, "Text": {"FillColor": {"Space": 2}}})", nullptr},
      {R"({"ScaleX": "half"})", "Setting \"ScaleX\" takes a number above 0, at most 100000, not \"half\" (a text)"},
      {R"({"ScaleX": true})", "Setting \"ScaleX\" takes a number above 0, at most 100000, not true"},
      {R"({"ScaleX": 0})", "Setting \"ScaleX\" takes a number above 0, at most 100000, not 0"},
      {R"({"PageSelection": 7})",
       "Setting \"PageSelection\" takes an integer from 0 to 2 (0 all pages, 1 current page, 2 page range), not 7"},
      {R"({"PageSelection": 1.5})",
       "Setting \"PageSelection\" takes an integer from 0 to 2 (0 all pages, 1 current page, 2 page range), not 1.5"},
      {R"({"PageSelection": "2"})",
       "Setting \"PageSelection\" takes an integer from 0 to 2 (0 all pages, 1 current page, 2 page range), not "
       "\"2\" (a text)"},
      {R"({"Scalex": 1})", "Unknown setting \"Scalex\"; did you mean \"ScaleX\"?"},
      {R"({"MediaSize": {"Middle": 1}})", "Unknown setting \"MediaSize.Middle\""},
      {R"({"MediaSize": 1})",
       "Unknown setting \"MediaSize\"; it is a group, set its keys: MediaSize.Left, MediaSize.Right, MediaSize.Top, "
       "MediaSize.Bottom"},
      {R"({"ScaleX": {"a": 1}})", "Setting \"ScaleX\" takes a number above 0, at most 100000, not a group of settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const std::optional<std::string> problem = SettingsDictProblem(host::ParamDictFromJson(c.json));
    EXPECT_EQ(problem.value_or("(accepted)"), c.problem != nullptr ? c.problem : "(accepted)");
  }
  // The ranges have to admit the defaults themselves, including codes such as -2 for InsertAfter;
  // otherwise a freshly written record would be refused when read as settings.
  host::ParamDict written;
  OperationSettings().WriteToDict(&written);
  EXPECT_EQ(SettingsDictProblem(written).value_or("(accepted)"), "(accepted)")
      << "every record the plug-in writes reads back";
}

TEST(SettingFromText, ListingCoversEveryStoredKeyWithItsDefault) {
  const std::vector<SettingKeyInfo> keys = ListSettingKeys();
  // Keys marked textOnly can be set by text but have no place in the dictionary, so they are kept
  // apart from the comparison with the stored leaves.
  std::vector<std::string> listed;
  std::vector<std::string> textOnly;
  for (const SettingKeyInfo& info : keys) {
    (info.textOnly ? textOnly : listed).push_back(info.key);
  }
  EXPECT_EQ(textOnly, std::vector<std::string>{"RepeatPlacement"}) << "the one key no dictionary holds";
  std::vector<std::string> stored;
  for (const auto& [key, entry] : Leaves(OperationSettings())) {
    stored.push_back(key);
  }
  // The stored keys come from a map and are already sorted; the listed ones are in write order and
  // have to be sorted to match. The original list stays unsorted for the check of its first entry
  // below.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, stored) << "every leaf of the dictionary form can be set, and nothing else";

  const auto find = [&keys](std::string_view key) {
    return *std::find_if(keys.begin(), keys.end(), [key](const SettingKeyInfo& i) { return i.key == key; });
  };
  EXPECT_EQ(find("Alignment").defaultValue, "1");
  EXPECT_EQ(find("Alignment").type, "integer");
  EXPECT_EQ(find("ScaleMedia").defaultValue, "true");
  EXPECT_EQ(find("BlankPageThreshold").defaultValue, "0.001");
  EXPECT_EQ(find("SettingsName").defaultValue, "Untitled");
  // This is the size inside a new record, not the 96 of a stand-alone stamp or the 70 read when
  // the key is missing.
  EXPECT_EQ(find("Text.FontSize").defaultValue, "12");
  EXPECT_EQ(find("Text.StrokeLineWidth").type, "number");
  EXPECT_EQ(keys.front().key, "ScaleMedia") << "listed in write order";
}

}  // namespace
