/*
 * Keeps one settings record in step with three forms: fields in memory, a nested dictionary of
 * named values, and text given as a key and its value. WriteToDict and ReadFromDict move the
 * record field by field, handing colours, margins and the stamp to nested dictionaries, and a read
 * supplies a value for scalar keys the dictionary lacks. Text input and dictionary checks go
 * through one table of KeySpec entries, which gives the address, type and accepted range for a
 * dotted key such as "Text.FillColor.Item0". ReadFromDict checks no ranges itself; that is the
 * work of SettingsDictProblem. A new stored field therefore needs a line in the writer, the
 * reader, the key list and the table.
 */
#include "settings/OperationSettings.h"

#include "settings/Units.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <type_traits>
#include <variant>

using host::ASFixed;
using host::ParamDict;

namespace {

// A record written as a nested dictionary under `key`.
template <typename Record>
void PutNested(ParamDict& dict, std::string_view key, const Record& record) {
  // The record fills the nested dictionary in place, inside its parent, so nothing has to be
  // copied back afterwards.
  record.WriteToDict(dict.PutDict(key));
}

// --- Dictionary helpers: each read takes the value a missing key gives ----------

// Booleans read as true for any non-zero entry; an integer entry is accepted too.
bool ReadBool(const ParamDict& dict, std::string_view key, bool missing) {
  // The boolean form is tried first, then the integer one, so 0 reads as false and 5 as true; with
  // neither, the caller's missing value stands.
  if (auto value = dict.GetBool(key)) {
    return *value;
  }
  if (auto value = dict.GetInt(key)) {
    return *value != 0;
  }
  return missing;
}

// An integer entry; a double entry that holds a whole 32-bit number is accepted
// (a person may write 2.0 in a settings file).
std::int32_t ReadInt(const ParamDict& dict, std::string_view key, std::int32_t missing) {
  if (auto value = dict.GetInt(key)) {
    return *value;
  }
  // The type test comes first because the next line dereferences the result of GetDouble without
  // checking it.
  if (dict.TypeOf(key) == ParamDict::Type::kDouble) {
    const double d = *dict.GetDouble(key);
    // The range test must pass before the cast, since converting a double outside the 32-bit range
    // is undefined. 2.0 gives 2, while 2.5 and 3000000000.0 fall through to the missing value, as
    // do infinities and NaN (which is unequal even to itself).
    if (std::trunc(d) == d && d >= std::numeric_limits<std::int32_t>::min() &&
        d <= std::numeric_limits<std::int32_t>::max()) {
      return static_cast<std::int32_t>(d);
    }
  }
  return missing;
}

double ReadDouble(const ParamDict& dict, std::string_view key, double missing) {
  return dict.GetDouble(key).value_or(missing);
}

// Dictionaries hold lengths as plain doubles and the record holds them in fixed point. The missing
// value is returned unconverted, so callers pass it already in fixed point: host::kFixedOne for
// one, not 1.
ASFixed ReadFixed(const ParamDict& dict, std::string_view key, ASFixed missing) {
  if (auto value = dict.GetDouble(key)) {
    return host::FloatToFixed(*value);
  }
  return missing;
}

std::string ReadText(const ParamDict& dict, std::string_view key, std::string missing) {
  // The missing text arrives by value, so it can be moved into the result.
  return dict.GetText(key).value_or(std::move(missing));
}

// The counterpart of ReadFixed: the stored number is in the unit itself, not the raw fixed-point
// integer, so a length of one and a half is written as 1.5.
void PutFixed(ParamDict& dict, std::string_view key, ASFixed value) {
  dict.PutDouble(key, host::FixedToDouble(value));
}

// A colour component in 0..1 times 255, truncated, kept within a byte.
std::uint32_t ComponentByte(double component) {
  // Half intensity shows the truncation: 0.5 * 255 is 127.5, which becomes 127.
  const double scaled = component * 255.0;
  // Written as a negated comparison so that NaN also ends here as 0; converting a NaN or a
  // negative value to an unsigned integer would be undefined.
  if (!(scaled > 0)) {
    return 0;
  }
  return scaled >= 255.0 ? 255u : static_cast<std::uint32_t>(scaled);
}

// Pairs the name a font has in Windows with the name it has in a PDF. A font is referred to by its
// position in the table below, so the two names of one entry must stay together.
struct StampFont {
  const char* windowsName;
  const char* pdfName;
};
// The position is the code that Text.FontName takes and that settings files store, so reordering
// entries would change the font of saved settings. The array length is kStampFontCount: surplus
// entries do not compile, but missing ones would leave null names at the end.
constexpr std::array<StampFont, kStampFontCount> kStampFonts = {{
    {"Times New Roman", "Times-Roman"},
    {"Times New Roman Bold", "Times-Bold"},
    {"Times New Roman Italic", "Times-Italic"},
    {"Times New Roman Bold Italic", "Times-BoldItalic"},
    {"Arial", "Helvetica"},
    {"Arial Bold", "Helvetica-Bold"},
    {"Arial Italic", "Helvetica-Oblique"},
    {"Arial Bold Italic", "Helvetica-BoldOblique"},
    {"Courier New", "Courier"},
    {"Courier New Bold", "Courier-Bold"},
    {"Courier New Italic", "Courier-Oblique"},
    {"Courier New Bold Italic", "Courier-BoldOblique"},
    {"Symbol", "Symbol"},
    {"ZapfDingbats", "ZapfDingbats"},
}};

}  // namespace

// --- ColourValue ----------------------------------------------------------------

std::uint32_t ColourValue::ToWindowsColour() const {
  // Reads a component as a double in 0..1; the conversion from fixed point happens here once for
  // all colour spaces.
  const auto c = [this](int i) { return host::FixedToDouble(Items[static_cast<std::size_t>(i)]); };
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
  switch (Space) {
    case kGray:
      // Gray has one component, which goes to all three channels.
      red = green = blue = ComponentByte(c(0));
      break;
    case kRGB:
      red = ComponentByte(c(0));
      green = ComponentByte(c(1));
      blue = ComponentByte(c(2));
      break;
    case kCMYK: {
      // Black is mixed into each ink before inverting. With ink 0.5 and black 0.5 the coverage is
      // 0.5 * 0.5 + 0.5 = 0.75, so the channel is 0.25 * 255 = 63.75, cut to 63. Black at 1 gives
      // 0 whatever the other inks are.
      const double k = c(3);
      const auto channel = [k](double ink) { return ComponentByte(1.0 - ((1.0 - k) * ink + k)); };
      red = channel(c(0));
      green = channel(c(1));
      blue = channel(c(2));
      break;
    }
    default:
      // A space code other than the three handled gives 0, which is black.
      return 0;
  }
  // Red sits in the lowest byte and blue in the third, the Windows COLORREF order, not the RRGGBB
  // order of web colours. RGB (1, 0.5, 0) gives 255 | (127 << 8), that is 0x007FFF.
  return red | (green << 8) | (blue << 16);
}

// The result is in RGB whatever space the colour once came from, so a gray or CMYK value sent
// through ToWindowsColour and back changes its space.
ColourValue ColourValue::FromWindowsColour(std::uint32_t colour) {
  ColourValue value;
  value.Space = kRGB;
  for (int i = 0; i < 3; ++i) {
    // Component i is byte i counted from the lowest, matching the order ToWindowsColour packs. The
    // top byte of the colour is ignored.
    const std::uint32_t byte = (colour >> (8 * i)) & 0xFFu;
    // Scales a byte to 0..1: 51 becomes 0.2 and 255 becomes 1, as near as fixed point can hold it.
    value.Items[static_cast<std::size_t>(i)] = host::FloatToFixed(static_cast<double>(byte) / 255.0);
  }
  // The fourth component has a use only in CMYK; it is set to 0 so that it holds a defined value
  // when the colour is written out.
  value.Items[3] = 0;
  return value;
}

// All four items are written for every colour space, including those the space does not use, so a
// read restores the whole value.
void ColourValue::WriteToDict(ParamDict& dict) const {
  dict.PutInt("Space", Space);
  PutFixed(dict, "Item0", Items[0]);
  PutFixed(dict, "Item1", Items[1]);
  PutFixed(dict, "Item2", Items[2]);
  PutFixed(dict, "Item3", Items[3]);
}

// Every field is assigned, so nothing of the earlier colour survives. An empty dictionary gives
// gray with component 0, which ToWindowsColour turns into black.
void ColourValue::ReadFromDict(const ParamDict& dict) {
  Space = static_cast<std::int16_t>(ReadInt(dict, "Space", kGray));
  Items[0] = ReadFixed(dict, "Item0", 0);
  Items[1] = ReadFixed(dict, "Item1", 0);
  Items[2] = ReadFixed(dict, "Item2", 0);
  Items[3] = ReadFixed(dict, "Item3", 0);
}

// --- MarginRect -------------------------------------------------------------------

void MarginRect::WriteToDict(ParamDict& dict) const {
  PutFixed(dict, "Left", left);
  PutFixed(dict, "Right", right);
  PutFixed(dict, "Top", top);
  PutFixed(dict, "Bottom", bottom);
}

// A side missing from the dictionary becomes 0 rather than keeping its old width. This differs
// from a missing margin group as a whole, which OperationSettings::ReadFromDict leaves alone.
void MarginRect::ReadFromDict(const ParamDict& dict) {
  left = ReadFixed(dict, "Left", 0);
  right = ReadFixed(dict, "Right", 0);
  top = ReadFixed(dict, "Top", 0);
  bottom = ReadFixed(dict, "Bottom", 0);
}

// --- TextStamp ----------------------------------------------------------------------

void TextStamp::WriteToDict(ParamDict& dict) const {
  dict.PutDouble("FillOpacity", FillOpacity);
  dict.PutDouble("StrokeOpacity", StrokeOpacity);
  // The two colours get dictionaries of their own inside the stamp's, which gives them two-level
  // keys such as "Text.FillColor.Space".
  FillColor.WriteToDict(dict.PutDict("FillColor"));
  StrokeColor.WriteToDict(dict.PutDict("StrokeColor"));
  dict.PutInt("RenderMode", RenderMode);
  dict.PutInt("Angle", Angle);
  dict.PutInt("FontSize", FontSize);
  dict.PutInt("FontName", FontName);
  dict.PutBool("BehindText", BehindText);
  PutFixed(dict, "StrokeLineWidth", StrokeLineWidth);
  dict.PutText("Text", Text);
  PutFixed(dict, "PosX", PosX);
  PutFixed(dict, "PosY", PosY);
  dict.PutInt("PosOrigin", PosOrigin);
  dict.PutInt("AlignH", AlignH);
  dict.PutInt("AlignV", AlignV);
  dict.PutText("MCTag", MCTag);
  dict.PutText("FontNameString", FontNameString);
}

// The values for missing keys are those of a stamp by itself: render mode 1 and size 70. A new
// OperationSettings record instead sets render mode 0 and size 12 in ResetToDefaults, so the two
// sets must not be merged.
void TextStamp::ReadFromDict(const ParamDict& dict) {
  FillOpacity = ReadDouble(dict, "FillOpacity", 1.0);
  StrokeOpacity = ReadDouble(dict, "StrokeOpacity", 1.0);
  // Without a nested dictionary the colour is reset, so a colour left from an earlier read cannot
  // linger in the stamp.
  if (const ParamDict* fill = dict.GetDict("FillColor")) {
    FillColor.ReadFromDict(*fill);
  } else {
    FillColor.Reset();
  }
  if (const ParamDict* stroke = dict.GetDict("StrokeColor")) {
    StrokeColor.ReadFromDict(*stroke);
  } else {
    StrokeColor.Reset();
  }
  RenderMode = ReadInt(dict, "RenderMode", 1);
  Angle = ReadInt(dict, "Angle", 0);
  FontSize = ReadInt(dict, "FontSize", 70);
  FontName = ReadInt(dict, "FontName", 0);
  BehindText = ReadBool(dict, "BehindText", false);
  // The missing value is 1.0 in fixed point; a plain 1 here would be the smallest fixed-point step
  // instead.
  StrokeLineWidth = ReadFixed(dict, "StrokeLineWidth", host::kFixedOne);
  Text = ReadText(dict, "Text", {});
  PosX = ReadFixed(dict, "PosX", 0);
  PosY = ReadFixed(dict, "PosY", 0);
  PosOrigin = ReadInt(dict, "PosOrigin", 0);
  AlignH = ReadInt(dict, "AlignH", 0);
  AlignV = ReadInt(dict, "AlignV", 1);
  MCTag = ReadText(dict, "MCTag", "Watermark");
  FontNameString = ReadText(dict, "FontNameString", {});
}

// An index outside the table gives an empty name instead of reading past the array; indexes can
// come straight from a settings file, whose reader does not check them.
std::string StampFontWindowsName(int index) {
  return index >= 0 && index < kStampFontCount ? kStampFonts[static_cast<std::size_t>(index)].windowsName
                                               : std::string();
}

// Takes the same index as StampFontWindowsName and treats one outside the table the same way.
std::string StampFontPdfName(int index) {
  return index >= 0 && index < kStampFontCount ? kStampFonts[static_cast<std::size_t>(index)].pdfName : std::string();
}

// Gives each Windows name together with its table index, so the chosen entry's number can go
// directly into FontName.
std::vector<FontListEntry> StampFontList() {
  std::vector<FontListEntry> entries;
  for (int i = 0; i < kStampFontCount; ++i) {
    entries.push_back({kStampFonts[static_cast<std::size_t>(i)].windowsName, i});
  }
  return entries;
}

// --- OperationSettings ------------------------------------------------------------

OperationSettings::OperationSettings() {
  // ColorToUse and a stand-alone Text are already constructed; the reset brings
  // the stamp to the record's own defaults.
  ResetToDefaults();
  // ResetToDefaults carries both progress pointers over from before, so a new record has to clear
  // them after that call, not ahead of it.
  ProgressClientData = nullptr;
  ProgressMonitor = nullptr;
}

// Resets the stored settings but carries four things through: ColorToUse, the stamp, and the two
// progress pointers. Of the stamp, render mode, angle and font size still get the record's own
// values at the end.
void OperationSettings::ResetToDefaults() {
  const ColourValue colour = ColorToUse;
  // Moving leaves Text in an unspecified state, so it has to be moved back before its fields are
  // adjusted below.
  TextStamp text = std::move(Text);
  void* const clientData = ProgressClientData;
  const host::ProgressMonitor* const monitor = ProgressMonitor;

  PageSelection = 0;
  StartPage = 0;
  LastPage = 0;
  PageSubset = 0;
  ScaleX = 1.0;
  ScaleY = 1.0;
  ScaleMedia = true;
  ScaleContent = true;
  OffsetContent = false;
  ShiftX = 0;
  ShiftY = 0;
  NumCopies = 1;
  RotationAngle = 0;
  RotationCenter = 0;
  // Code 6 is Letter in the Paper list.
  Paper = 6;
  MediaSize = {};
  WhiteEdges = {};
  UseCropBoxForMargins = false;
  DoubleSidePrinting = true;
  BlankPageThreshold = 0.001;
  MediaRotation = 0;
  Alignment = 1;
  DuplicateMode = 0;
  InsertAfter = -2;
  SettingsName = "Untitled";
  ScaleProportionally = true;
  ScaleCropBox = false;
  DeterminePageOrientationByPageSize = false;
  NumRows = 2;
  NumCols = 2;
  RowOffsetX = 0.1;
  RowOffsetY = 0.1;
  AutoComputePageSize = true;
  // Code 3 puts the copies into a new document. This field has no dictionary key, so a read leaves
  // whatever value it holds.
  RepeatPlacement = 3;
  AddCropMarks = true;
  // A reset gives inches. ReadFromDict behaves differently: a dictionary without "Units" takes the
  // host's unit.
  Units = 2;

  ColorToUse = colour;
  Text = std::move(text);
  // These three follow the return of the saved stamp; set any earlier, they would be overwritten
  // by it.
  Text.RenderMode = 0;
  Text.Angle = 0;
  Text.FontSize = 12;
  ProgressClientData = clientData;
  ProgressMonitor = monitor;
}

// Lists the top-level keys in the order WriteToDict puts them; groups such as "MediaSize" and
// "Text" appear by their group name alone. RepeatPlacement is absent because no dictionary holds
// it. Keep this list, the writer and the reader in step.
const std::vector<std::string_view>& OperationSettingsKeys() {
  // Built once on first use and then shared. The views point at string literals, which last as
  // long as the program.
  static const std::vector<std::string_view> keys = {"ScaleMedia",
                                                     "ScaleContent",
                                                     "OffsetContent",
                                                     "ScaleProportionally",
                                                     "ScaleCropBox",
                                                     "DeterminePageOrientationByPageSize",
                                                     "PageSelection",
                                                     "StartPage",
                                                     "LastPage",
                                                     "NumCopies",
                                                     "Alignment",
                                                     "ScaleX",
                                                     "ScaleY",
                                                     "ShiftX",
                                                     "ShiftY",
                                                     "RotationAngle",
                                                     "RotationCenter",
                                                     "PageSubset",
                                                     "MediaSize",
                                                     "WhiteEdges",
                                                     "UseCropBoxForMargins",
                                                     "DoubleSidePrinting",
                                                     "ColorToUse",
                                                     "MediaRotation",
                                                     "Paper",
                                                     "DuplicateMode",
                                                     "InsertAfter",
                                                     "SettingsName",
                                                     "Text",
                                                     "BlankPageThreshold",
                                                     "NumRows",
                                                     "NumCols",
                                                     "RowOffsetX",
                                                     "RowOffsetY",
                                                     "AutoComputePageSize",
                                                     "AddCropMarks",
                                                     "Units"};
  return keys;
}

// Writes every stored field, also those that equal their defaults, so a written record reads back
// without relying on missing-key values. The progress pointers and RepeatPlacement are left out.
bool OperationSettings::WriteToDict(ParamDict* dict) const {
  if (dict == nullptr) {
    return false;
  }
  ParamDict& d = *dict;
  d.PutBool("ScaleMedia", ScaleMedia);
  d.PutBool("ScaleContent", ScaleContent);
  d.PutBool("OffsetContent", OffsetContent);
  d.PutBool("ScaleProportionally", ScaleProportionally);
  d.PutBool("ScaleCropBox", ScaleCropBox);
  d.PutBool("DeterminePageOrientationByPageSize", DeterminePageOrientationByPageSize);
  d.PutInt("PageSelection", PageSelection);
  d.PutInt("StartPage", StartPage);
  d.PutInt("LastPage", LastPage);
  d.PutInt("NumCopies", NumCopies);
  d.PutInt("Alignment", Alignment);
  d.PutDouble("ScaleX", ScaleX);
  d.PutDouble("ScaleY", ScaleY);
  d.PutDouble("ShiftX", ShiftX);
  d.PutDouble("ShiftY", ShiftY);
  d.PutDouble("RotationAngle", RotationAngle);
  d.PutInt("RotationCenter", RotationCenter);
  d.PutInt("PageSubset", PageSubset);
  // Margins, colour and stamp become nested dictionaries, so their keys read as "MediaSize.Left"
  // when written as text.
  PutNested(d, "MediaSize", MediaSize);
  PutNested(d, "WhiteEdges", WhiteEdges);
  d.PutBool("UseCropBoxForMargins", UseCropBoxForMargins);
  d.PutBool("DoubleSidePrinting", DoubleSidePrinting);
  PutNested(d, "ColorToUse", ColorToUse);
  d.PutInt("MediaRotation", MediaRotation);
  d.PutInt("Paper", Paper);
  d.PutInt("DuplicateMode", DuplicateMode);
  d.PutInt("InsertAfter", InsertAfter);
  d.PutText("SettingsName", SettingsName);
  PutNested(d, "Text", Text);
  d.PutDouble("BlankPageThreshold", BlankPageThreshold);
  d.PutInt("NumRows", NumRows);
  d.PutInt("NumCols", NumCols);
  d.PutDouble("RowOffsetX", RowOffsetX);
  d.PutDouble("RowOffsetY", RowOffsetY);
  d.PutBool("AutoComputePageSize", AutoComputePageSize);
  d.PutBool("AddCropMarks", AddCropMarks);
  d.PutInt("Units", Units);
  return true;
}

// Overwrites the record from a dictionary, giving each missing scalar key a fixed value. Some of
// these differ from a new record's: Alignment 0 instead of 1, and NumRows and NumCols 0 instead of
// 2. Values are taken as they stand, without a range check.
bool OperationSettings::ReadFromDict(const ParamDict* dict) {
  if (dict == nullptr) {
    // The caller still gets a usable record, and the false result tells it that nothing was read.
    ResetToDefaults();
    return false;
  }
  const ParamDict& d = *dict;
  ScaleMedia = ReadBool(d, "ScaleMedia", true);
  ScaleContent = ReadBool(d, "ScaleContent", true);
  OffsetContent = ReadBool(d, "OffsetContent", false);
  ScaleProportionally = ReadBool(d, "ScaleProportionally", true);
  ScaleCropBox = ReadBool(d, "ScaleCropBox", false);
  DeterminePageOrientationByPageSize = ReadBool(d, "DeterminePageOrientationByPageSize", false);
  PageSelection = ReadInt(d, "PageSelection", 0);
  StartPage = ReadInt(d, "StartPage", 0);
  LastPage = ReadInt(d, "LastPage", 0);
  NumCopies = ReadInt(d, "NumCopies", 1);
  Alignment = ReadInt(d, "Alignment", 0);
  ScaleX = ReadDouble(d, "ScaleX", 1.0);
  ScaleY = ReadDouble(d, "ScaleY", 1.0);
  ShiftX = ReadDouble(d, "ShiftX", 0);
  ShiftY = ReadDouble(d, "ShiftY", 0);
  RotationAngle = ReadDouble(d, "RotationAngle", 0);
  RotationCenter = ReadInt(d, "RotationCenter", 0);
  PageSubset = ReadInt(d, "PageSubset", 0);
  // A missing margin group leaves the current margins in place, so the result depends on what the
  // record held before. Start from a fresh record where that matters.
  if (const ParamDict* nested = d.GetDict("MediaSize")) {
    MediaSize.ReadFromDict(*nested);
  }
  if (const ParamDict* nested = d.GetDict("WhiteEdges")) {
    WhiteEdges.ReadFromDict(*nested);
  }
  UseCropBoxForMargins = ReadBool(d, "UseCropBoxForMargins", false);
  DoubleSidePrinting = ReadBool(d, "DoubleSidePrinting", true);
  if (const ParamDict* nested = d.GetDict("ColorToUse")) {
    ColorToUse.ReadFromDict(*nested);
  } else {
    // Unlike the margin groups, a missing colour is reset, so the old one does not carry over.
    ColorToUse.Reset();
  }
  MediaRotation = ReadInt(d, "MediaRotation", 0);
  Paper = ReadInt(d, "Paper", 6);
  DuplicateMode = ReadInt(d, "DuplicateMode", 0);
  InsertAfter = ReadInt(d, "InsertAfter", -2);
  // Cleared first, so a dictionary without a name gives an empty name rather than the previous one
  // or "Untitled".
  SettingsName.clear();
  if (auto name = d.GetText("SettingsName")) {
    SettingsName = std::move(*name);
  }
  // As with the margins, a missing stamp group keeps the stamp already in the record; its per-key
  // defaults apply only when the group exists.
  if (const ParamDict* nested = d.GetDict("Text")) {
    Text.ReadFromDict(*nested);
  }
  BlankPageThreshold = ReadDouble(d, "BlankPageThreshold", 0.001);
  NumRows = ReadInt(d, "NumRows", 0);
  NumCols = ReadInt(d, "NumCols", 0);
  RowOffsetX = ReadDouble(d, "RowOffsetX", 0);
  RowOffsetY = ReadDouble(d, "RowOffsetY", 0);
  AutoComputePageSize = ReadBool(d, "AutoComputePageSize", true);
  AddCropMarks = ReadBool(d, "AddCropMarks", true);
  // The smallest 32-bit integer marks "no key", because 0 is a real unit code (mm). The host is
  // asked for its unit only when that marker comes back.
  constexpr std::int32_t kNoUnit = std::numeric_limits<std::int32_t>::min();
  Units = ReadInt(d, "Units", kNoUnit);
  if (Units == kNoUnit) {
    Units = HostDefaultUnit();
  }
  return true;
}

// --- Settings given as text ------------------------------------------------------

namespace {

// Names the C++ type behind the untyped address in a KeySpec: bool, 32-bit integer, 16-bit
// integer, double, fixed point or string. The code that reads or writes a field casts by this
// value alone, so a wrong kind would touch memory as the wrong type.
enum class Kind { kBool, kInt, kShort, kDouble, kFixed, kText };

// One settable key: where its field lives and what it accepts. Ranges come from
// the Parts that state them (selection, subset, units, orientation, anchor and
// pivot codes, colour spaces and components, the dialogs' spin and slider
// limits); every other number accepts its type's whole range.
struct KeySpec {
  // The full dotted path, compared with case: "Text.FontSize", not "FontSize".
  std::string key;
  Kind kind;
  // Finds the field in whichever record is passed, so one table serves all records. The address is
  // valid only as long as that record.
  std::function<void*(OperationSettings&)> field;
  // Both limits are inclusive unless lowExcluded is set. For fixed-point fields they are in the
  // field's unit, not raw fixed-point integers. Booleans and texts are not checked against them.
  double low = 0;
  double high = 0;
  std::string choices;  // meanings of the codes, when the field is a code
  bool lowExcluded = false;
  bool textOnly = false;  // no dictionary holds it: settings files and sequence steps cannot give it
};

// Every 32-bit integer is exact in a double, so integer ranges can be compared as doubles without
// error.
constexpr double kIntLow = std::numeric_limits<std::int32_t>::min();
constexpr double kIntHigh = std::numeric_limits<std::int32_t>::max();
// Used as low and high together, this means "no limit": Accepted then says just "a number".
constexpr double kDoubleHigh = std::numeric_limits<double>::max();
constexpr double kFixedLow = host::FixedToDouble(host::kFixedMin);
constexpr double kFixedHigh = host::FixedToDouble(host::kFixedMax);

// Turns a pointer to a member into the accessor a KeySpec needs. The member's type is lost in the
// void pointer, so the compiler cannot notice a Kind that does not fit it.
template <typename Member>
std::function<void*(OperationSettings&)> Field(Member OperationSettings::*member) {
  return [member](OperationSettings& s) -> void* { return &(s.*member); };
}

// Without limits the key takes the whole 32-bit range, as for page numbers, which this table
// cannot check against a document.
void AddInt(std::vector<KeySpec>& specs, std::string key, std::function<void*(OperationSettings&)> field,
            double low = kIntLow, double high = kIntHigh, std::string choices = {}) {
  specs.push_back({std::move(key), Kind::kInt, std::move(field), low, high, std::move(choices)});
}

void AddDouble(std::vector<KeySpec>& specs, std::string key, std::function<void*(OperationSettings&)> field,
               double low = -kDoubleHigh, double high = kDoubleHigh) {
  specs.push_back({std::move(key), Kind::kDouble, std::move(field), low, high, {}});
}

// A scale factor, as the scale dialog takes it: above 0, at most 100000.
void AddFactor(std::vector<KeySpec>& specs, std::string key, std::function<void*(OperationSettings&)> field) {
  // The last value sets lowExcluded: a factor of 0 is refused, 0.001 and 100000 are accepted.
  specs.push_back({std::move(key), Kind::kDouble, std::move(field), 0, 100000, {}, true});
}

void AddFixed(std::vector<KeySpec>& specs, std::string key, std::function<void*(OperationSettings&)> field) {
  specs.push_back({std::move(key), Kind::kFixed, std::move(field), kFixedLow, kFixedHigh, {}});
}

void AddBool(std::vector<KeySpec>& specs, std::string key, std::function<void*(OperationSettings&)> field) {
  // The limits 0 and 1 are placeholders; a boolean is checked by its type or its word.
  specs.push_back({std::move(key), Kind::kBool, std::move(field), 0, 1, {}});
}

void AddText(std::vector<KeySpec>& specs, std::string key, std::function<void*(OperationSettings&)> field) {
  specs.push_back({std::move(key), Kind::kText, std::move(field), 0, 0, {}});
}

// Adds five keys for one colour, its space and four components. The accessor must return a
// reference into the record, since the addresses stored in the table are taken from it.
void AddColour(std::vector<KeySpec>& specs, const std::string& prefix,
               std::function<ColourValue&(OperationSettings&)> colour) {
  // Space is a 16-bit field, hence kShort; a 32-bit write through its address would spill over the
  // member's end.
  specs.push_back({prefix + ".Space", Kind::kShort,
                   [colour](OperationSettings& s) -> void* { return &colour(s).Space; }, 0, 2,
                   "0 gray, 1 RGB, 2 CMYK"});
  for (int i = 0; i < 4; ++i) {
    // The accessor and the index are captured by value because the table keeps the lambda long
    // after this loop has ended. Components lie in 0..1, ends included.
    specs.push_back(
        {prefix + ".Item" + std::to_string(i),
         Kind::kFixed,
         [colour, i](OperationSettings& s) -> void* { return &colour(s).Items[static_cast<std::size_t>(i)]; },
         0,
         1,
         {}});
  }
}

// Margin widths and page sizes: no command reads a negative one.
void AddMargins(std::vector<KeySpec>& specs, const std::string& prefix, MarginRect OperationSettings::*rect) {
  // Pairs each key ending with its member, so the four sides share one rule. Called with
  // "MediaSize", this produces "MediaSize.Left" to "MediaSize.Bottom".
  const std::pair<const char*, ASFixed MarginRect::*> sides[] = {{"Left", &MarginRect::left},
                                                                 {"Right", &MarginRect::right},
                                                                 {"Top", &MarginRect::top},
                                                                 {"Bottom", &MarginRect::bottom}};
  for (const auto& [name, side] : sides) {
    // The side is copied by an init capture, since a C++17 lambda cannot capture a structured
    // binding by its name.
    specs.push_back({prefix + "." + name,
                     Kind::kFixed,
                     [rect, member = side](OperationSettings& s) -> void* { return &((s.*rect).*member); },
                     0,
                     kFixedHigh,
                     {}});
  }
}

// Like Field, but reaches through the record's Text, so stamp fields are found from the same
// OperationSettings argument.
template <typename Member>
std::function<void*(OperationSettings&)> StampField(Member TextStamp::*member) {
  return [member](OperationSettings& s) -> void* { return &(s.Text.*member); };
}

// The single table of settable keys, built on first use and not changed afterwards, so pointers
// into it stay valid. Its order is the order ListSettingKeys reports. A key that WriteToDict puts
// out but this table lacks would make SettingsDictProblem refuse the program's own files.
const std::vector<KeySpec>& KeySpecs() {
  static const std::vector<KeySpec> specs = [] {
    std::vector<KeySpec> v;
    using S = OperationSettings;
    AddBool(v, "ScaleMedia", Field(&S::ScaleMedia));
    AddBool(v, "ScaleContent", Field(&S::ScaleContent));
    AddBool(v, "OffsetContent", Field(&S::OffsetContent));
    AddBool(v, "ScaleProportionally", Field(&S::ScaleProportionally));
    AddBool(v, "ScaleCropBox", Field(&S::ScaleCropBox));
    AddBool(v, "DeterminePageOrientationByPageSize", Field(&S::DeterminePageOrientationByPageSize));
    AddInt(v, "PageSelection", Field(&S::PageSelection), 0, 2, "0 all pages, 1 current page, 2 page range");
    AddInt(v, "StartPage", Field(&S::StartPage));
    AddInt(v, "LastPage", Field(&S::LastPage));
    AddInt(v, "NumCopies", Field(&S::NumCopies), 1, 100000);
    // The codes are those of AnchorCode, 0 for none to 11 for bottom.
    AddInt(v, "Alignment", Field(&S::Alignment), 0, 11, "anchor code");
    AddFactor(v, "ScaleX", Field(&S::ScaleX));
    AddFactor(v, "ScaleY", Field(&S::ScaleY));
    // Offsets in points are added to page coordinates in 16.16 fixed point.
    AddDouble(v, "ShiftX", Field(&S::ShiftX), kFixedLow, kFixedHigh);
    AddDouble(v, "ShiftY", Field(&S::ShiftY), kFixedLow, kFixedHigh);
    AddDouble(v, "RotationAngle", Field(&S::RotationAngle));
    AddInt(v, "RotationCenter", Field(&S::RotationCenter), 0, 4,
           "0 centre, 1 bottom left, 2 bottom right, 3 top left, 4 top right");
    AddInt(v, "PageSubset", Field(&S::PageSubset), 0, 2, "0 all pages, 1 odd pages only, 2 even pages only");
    AddMargins(v, "MediaSize", &S::MediaSize);
    AddMargins(v, "WhiteEdges", &S::WhiteEdges);
    AddBool(v, "UseCropBoxForMargins", Field(&S::UseCropBoxForMargins));
    AddBool(v, "DoubleSidePrinting", Field(&S::DoubleSidePrinting));
    // The explicit reference return type matters: without it the lambda would return a copy of the
    // colour, not the one in the record.
    AddColour(v, "ColorToUse", [](S& s) -> ColourValue& { return s.ColorToUse; });
    AddInt(v, "MediaRotation", Field(&S::MediaRotation), 0, 2, "0 do not change, 1 portrait, 2 landscape");
    AddInt(v, "Paper", Field(&S::Paper), 0, 21,
           "0 A0, 1 A1, 2 A2, 3 A3, 4 A4, 10 A5, 11 A6, 12 A7, 13 A8, 14 ANSI C, 15 ANSI D, 16 ANSI E, "
           "17 to 21 Arch A to E, 6 Letter, 5 Legal, 7 Executive, 8 Ledger, 9 custom size (MediaSize)");
    AddInt(v, "DuplicateMode", Field(&S::DuplicateMode), 0, 1, "0 carbon copy, 1 page range");
    AddInt(v, "InsertAfter", Field(&S::InsertAfter));
    AddText(v, "SettingsName", Field(&S::SettingsName));
    AddDouble(v, "Text.FillOpacity", StampField(&TextStamp::FillOpacity), 0, 1);
    AddDouble(v, "Text.StrokeOpacity", StampField(&TextStamp::StrokeOpacity), 0, 1);
    AddColour(v, "Text.FillColor", [](S& s) -> ColourValue& { return s.Text.FillColor; });
    AddColour(v, "Text.StrokeColor", [](S& s) -> ColourValue& { return s.Text.StrokeColor; });
    AddInt(v, "Text.RenderMode", StampField(&TextStamp::RenderMode));
    AddInt(v, "Text.Angle", StampField(&TextStamp::Angle), 0, 359);
    AddInt(v, "Text.FontSize", StampField(&TextStamp::FontSize), 5, 1000);
    // The upper limit follows the font table's length, so the two cannot drift apart; the
    // description text has to be updated by hand.
    AddInt(v, "Text.FontName", StampField(&TextStamp::FontName), 0, kStampFontCount - 1,
           "0 Times-Roman ... 13 ZapfDingbats");
    AddBool(v, "Text.BehindText", StampField(&TextStamp::BehindText));
    AddFixed(v, "Text.StrokeLineWidth", StampField(&TextStamp::StrokeLineWidth));
    AddText(v, "Text.Text", StampField(&TextStamp::Text));
    AddFixed(v, "Text.PosX", StampField(&TextStamp::PosX));
    AddFixed(v, "Text.PosY", StampField(&TextStamp::PosY));
    AddInt(v, "Text.PosOrigin", StampField(&TextStamp::PosOrigin));
    AddInt(v, "Text.AlignH", StampField(&TextStamp::AlignH));
    AddInt(v, "Text.AlignV", StampField(&TextStamp::AlignV));
    AddText(v, "Text.MCTag", StampField(&TextStamp::MCTag));
    AddText(v, "Text.FontNameString", StampField(&TextStamp::FontNameString));
    AddDouble(v, "BlankPageThreshold", Field(&S::BlankPageThreshold), 0, 0.04);
    AddInt(v, "NumRows", Field(&S::NumRows), 1, 1000);
    AddInt(v, "NumCols", Field(&S::NumCols), 1, 1000);
    AddDouble(v, "RowOffsetX", Field(&S::RowOffsetX));
    AddDouble(v, "RowOffsetY", Field(&S::RowOffsetY));
    AddBool(v, "AutoComputePageSize", Field(&S::AutoComputePageSize));
    AddBool(v, "AddCropMarks", Field(&S::AddCropMarks));
    AddInt(v, "Units", Field(&S::Units), 0, 3, "0 mm, 1 cm, 2 in, 3 pt");
    // The last two flags are lowExcluded false and textOnly true: the key can be given as text,
    // but DictProblem refuses it in a dictionary because ReadFromDict does not look for it.
    v.push_back({"RepeatPlacement", Kind::kInt, Field(&S::RepeatPlacement), 0, 3,
                 "0 after the source page, 1 after the last page, 2 before the first page, 3 a new document", false,
                 true});
    return v;
  }();
  return specs;
}

// The characters pass through unsigned char because tolower is undefined for negative values,
// which a plain char may hold for bytes above 127.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Returns a view into the caller's characters, not a copy, so the result must not outlive them.
// Text made up of blanks gives an empty view.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

std::string FormatNumber(double value) {
  char buffer[64];
  // Ten significant digits are just enough to show 2147483647 in full, and they hide the noise of
  // binary fractions: 0.1 prints as 0.1.
  std::snprintf(buffer, sizeof buffer, "%.10g", value);
  return buffer;
}

// Folds the storage kinds into the four names a user sees; 16-bit and 32-bit fields both read as
// integer, doubles and fixed point both as number.
std::string TypeName(Kind kind) {
  switch (kind) {
    case Kind::kBool:
      return "bool";
    case Kind::kInt:
    case Kind::kShort:
      return "integer";
    case Kind::kDouble:
    case Kind::kFixed:
      return "number";
    case Kind::kText:
      return "text";
  }
  return {};
}

// Builds the phrase that both the error messages and the key listing use, so they describe the
// same limits that InRange enforces.
std::string Accepted(const KeySpec& spec) {
  switch (spec.kind) {
    case Kind::kBool:
      return "true or false (also 1/0, yes/no, on/off)";
    case Kind::kText:
      return "any text";
    case Kind::kInt:
    case Kind::kShort: {
      // For PageSubset this gives "an integer from 0 to 2", followed by the meanings of the codes
      // in brackets.
      std::string text = "an integer from " + FormatNumber(spec.low) + " to " + FormatNumber(spec.high);
      return spec.choices.empty() ? text : text + " (" + spec.choices + ")";
    }
    case Kind::kDouble:
    case Kind::kFixed:
      // Comparing with the exact limits recognises a key without a range; printing them would show
      // two numbers of about 1.8e308.
      if (spec.low == -kDoubleHigh && spec.high == kDoubleHigh) {
        return "a number";
      }
      if (spec.lowExcluded) {
        return "a number above " + FormatNumber(spec.low) + ", at most " + FormatNumber(spec.high);
      }
      return "a number from " + FormatNumber(spec.low) + " to " + FormatNumber(spec.high);
  }
  return {};
}

// The record is taken as non-const only because the accessor hands out a writable address; nothing
// is changed here.
std::string CurrentText(const KeySpec& spec, OperationSettings& settings) {
  void* field = spec.field(settings);
  switch (spec.kind) {
    case Kind::kBool:
      return *static_cast<bool*>(field) ? "true" : "false";
    case Kind::kInt:
      return std::to_string(*static_cast<std::int32_t*>(field));
    case Kind::kShort:
      return std::to_string(*static_cast<std::int16_t*>(field));
    case Kind::kDouble:
      return FormatNumber(*static_cast<double*>(field));
    case Kind::kFixed:
      // Shown in the field's unit, so a line width of host::kFixedOne reads "1".
      return FormatNumber(host::FixedToDouble(*static_cast<ASFixed*>(field)));
    case Kind::kText:
      return *static_cast<std::string*>(field);
  }
  return {};
}

// Case is ignored, but surrounding blanks are not; both callers trim first. Any other word, and
// empty text, gives no value instead of false.
std::optional<bool> ParseBool(std::string_view text) {
  const std::string lower = Lower(text);
  if (lower == "true" || lower == "1" || lower == "yes" || lower == "on") {
    return true;
  }
  if (lower == "false" || lower == "0" || lower == "no" || lower == "off") {
    return false;
  }
  return std::nullopt;
}

// Accepts text only when the whole of it is a number. from_chars ignores the locale, so the
// decimal separator is a point everywhere.
std::optional<double> ParseNumber(std::string_view text, bool integer) {
  if (text.empty()) {
    return std::nullopt;
  }
  // from_chars takes a leading minus but not a plus, so the plus is dropped here. A plus by itself
  // leaves empty text, which then fails to parse.
  if (text.front() == '+') {
    text.remove_prefix(1);
  }
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (integer) {
    // Parsed wider than the fields are, so 3000000000 is still read as a number and is then
    // refused by the range check instead of wrapping round.
    long long value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // Stopping before the end means trailing characters: "12pt" is refused, and so is "2.0" where
    // an integer is wanted.
    if (ec != std::errc() || ptr != end) {
      return std::nullopt;
    }
    return static_cast<double>(value);
  }
  double value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
  // from_chars also reads "inf" and "nan", which no setting can use, so a finite result is
  // required. "1e3" is accepted as 1000.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// A NaN fails these comparisons and is therefore out of range.
bool InRange(const KeySpec& spec, double value) {
  return (spec.lowExcluded ? value > spec.low : value >= spec.low) && value <= spec.high;
}

// Compares the full key with its case and returns null when there is none. The pointer leads into
// the static table, so callers may keep it.
const KeySpec* FindSpec(std::string_view key) {
  const std::vector<KeySpec>& specs = KeySpecs();
  const auto found = std::find_if(specs.begin(), specs.end(), [key](const KeySpec& s) { return s.key == key; });
  return found == specs.end() ? nullptr : &*found;
}

std::string UnknownKeyMessage(std::string_view key) {
  const std::vector<KeySpec>& specs = KeySpecs();
  std::string message = "Unknown setting \"" + std::string(key) + "\"";
  const std::string lower = Lower(key);
  // Looks again without regard to case, so "scalex" leads to the hint "ScaleX".
  const auto similar =
      std::find_if(specs.begin(), specs.end(), [&lower](const KeySpec& s) { return Lower(s.key) == lower; });
  if (similar != specs.end()) {
    return message + "; did you mean \"" + similar->key + "\"?";
  }
  // A group key: name its members.
  std::string members;
  for (const KeySpec& s : specs) {
    // The length test keeps the index in bounds, and the dot test separates a group from a shared
    // beginning: "Text" matches "Text.Angle", but "Scale" does not match "ScaleX".
    if (s.key.size() > key.size() && s.key.compare(0, key.size(), key) == 0 && s.key[key.size()] == '.') {
      members += (members.empty() ? "" : ", ") + s.key;
    }
  }
  if (!members.empty()) {
    return message + "; it is a group, set its keys: " + members;
  }
  return message;
}

// A dictionary value as a message quotes it.
std::string ValueText(const host::ParamDict::Entry& entry) {
  // Chooses the wording by the type the entry holds; whatever is not a boolean, integer, double or
  // text is a nested dictionary.
  return std::visit(
      [](const auto& value) -> std::string {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, bool>) {
          return value ? "true" : "false";
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          return std::to_string(value);
        } else if constexpr (std::is_same_v<T, double>) {
          return FormatNumber(value);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return "\"" + value + "\" (a text)";
        } else {
          return "a group of settings";
        }
      },
      entry.value);
}

// Whether a dictionary value has the type the key takes and lies in its range.
bool Admits(const KeySpec& spec, const host::ParamDict::Entry& entry) {
  // Booleans and texts need exactly their own type here, so the text "true" is refused for a
  // boolean key. The type is tested before std::get, which would throw on another one.
  switch (spec.kind) {
    case Kind::kBool:
      return std::holds_alternative<bool>(entry.value);
    case Kind::kText:
      return std::holds_alternative<std::string>(entry.value);
    case Kind::kInt:
    case Kind::kShort:
      return std::holds_alternative<std::int32_t>(entry.value) && InRange(spec, std::get<std::int32_t>(entry.value));
    case Kind::kDouble:
    case Kind::kFixed:
      // A number key also takes an integer entry, so a shift stored as 5 is as good as 5.0.
      if (const auto* integer = std::get_if<std::int32_t>(&entry.value)) {
        return InRange(spec, *integer);
      }
      return std::holds_alternative<double>(entry.value) && InRange(spec, std::get<double>(entry.value));
  }
  return false;
}

// Walks the dictionary depth first and returns the first problem, or nothing when all entries
// pass. The prefix grows with each level: "Text.", then "Text.FillColor.", so the leaf "Item0" is
// looked up by its full key. Keys that are absent raise no problem.
std::optional<std::string> DictProblem(const host::ParamDict& dict, const std::string& prefix) {
  for (const host::ParamDict::Entry& entry : dict.Entries()) {
    const std::string key = prefix + entry.key;
    if (const auto* nested = std::get_if<host::ParamDict>(&entry.value)) {
      // A nested dictionary under a key that takes a single value, such as a group stored as
      // "Paper".
      if (FindSpec(key) != nullptr) {
        return "Setting \"" + key + "\" takes " + Accepted(*FindSpec(key)) + ", not a group of settings";
      }
      if (auto problem = DictProblem(*nested, key + ".")) {
        return problem;
      }
      continue;
    }
    const KeySpec* spec = FindSpec(key);
    // A single value stored under a group name also ends here; for "MediaSize" the message lists
    // the four keys to set instead.
    if (spec == nullptr) {
      return UnknownKeyMessage(key);
    }
    if (spec->textOnly) {
      return "Setting \"" + key + "\" is not read from settings files or sequence steps; give it on the command line";
    }
    if (!Admits(*spec, entry)) {
      return "Setting \"" + key + "\" takes " + Accepted(*spec) + ", not " + ValueText(entry);
    }
  }
  return std::nullopt;
}

}  // namespace

// Trims and then applies the same word list as SetSettingFromText, so other settings records can
// read booleans alike.
std::optional<bool> ParseSettingBool(std::string_view text) {
  return ParseBool(Trim(text));
}

// No range is applied; the caller checks the number against its own limits.
std::optional<double> ParseSettingNumber(std::string_view text, bool integer) {
  return ParseNumber(Trim(text), integer);
}

// Starts with an empty prefix, so top-level keys are looked up and quoted as they stand.
std::optional<std::string> SettingsDictProblem(const host::ParamDict& dict) {
  return DictProblem(dict, "");
}

// Finds the key, parses and checks the text, and writes the field only after everything has
// passed, so a refusal leaves the record as it was. An empty result means success; otherwise it
// holds the message.
std::optional<std::string> SetSettingFromText(OperationSettings& settings, std::string_view key,
                                              std::string_view text) {
  const KeySpec* found = FindSpec(key);
  if (found == nullptr) {
    return UnknownKeyMessage(key);
  }
  const KeySpec& spec = *found;
  // Quotes the text as it was given, blanks included, next to what the key accepts.
  const auto refuse = [&spec, text] {
    return "Setting \"" + spec.key + "\" takes " + Accepted(spec) + ", not \"" + std::string(text) + "\"";
  };
  void* field = spec.field(settings);
  const std::string_view trimmed = Trim(text);
  switch (spec.kind) {
    // Text is stored untrimmed, since blanks at its ends may be wanted in a stamp; the other kinds
    // use the trimmed form.
    case Kind::kText:
      *static_cast<std::string*>(field) = std::string(text);
      return std::nullopt;
    case Kind::kBool: {
      const std::optional<bool> value = ParseBool(trimmed);
      if (!value) {
        return refuse();
      }
      *static_cast<bool*>(field) = *value;
      return std::nullopt;
    }
    case Kind::kInt:
    case Kind::kShort:
    case Kind::kDouble:
    case Kind::kFixed: {
      const bool integer = spec.kind == Kind::kInt || spec.kind == Kind::kShort;
      const std::optional<double> value = ParseNumber(trimmed, integer);
      // The range check has to come before the casts below, which are undefined for a value that
      // does not fit the field.
      if (!value || !InRange(spec, *value)) {
        return refuse();
      }
      if (spec.kind == Kind::kInt) {
        *static_cast<std::int32_t*>(field) = static_cast<std::int32_t>(*value);
      } else if (spec.kind == Kind::kShort) {
        *static_cast<std::int16_t*>(field) = static_cast<std::int16_t>(*value);
      } else if (spec.kind == Kind::kDouble) {
        *static_cast<double*>(field) = *value;
      } else {
        *static_cast<ASFixed*>(field) = host::FloatToFixed(*value);
      }
      return std::nullopt;
    }
  }
  // Reached only if the kind is none of the enumerated ones, since each case above returns.
  return refuse();
}

std::vector<SettingKeyInfo> ListSettingKeys() {
  // A new record supplies the default shown for each key. ScaleX, for example, is listed as a
  // number with value "1" that accepts "a number above 0, at most 100000".
  OperationSettings fresh;
  std::vector<SettingKeyInfo> keys;
  for (const KeySpec& spec : KeySpecs()) {
    keys.push_back({spec.key, TypeName(spec.kind), CurrentText(spec, fresh), Accepted(spec), spec.textOnly});
  }
  return keys;
}
