#pragma once

#include "host/ASTypes.h"
#include "host/ParamDict.h"
#include "host/Progress.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The settings record of every page operation except booklet imposition and page
// division: one stored record per command, a copy per dialog, a
// dictionary form per batch step and per section of the settings store. Field
// names are the dictionary keys.

// A colour: space 0 gray, 1 RGB, 2 CMYK, and four components in 0..1 (gray uses
// the first, RGB the first three, CMYK all four). New: RGB black.
struct ColourValue {
  static constexpr std::int16_t kGray = 0;
  static constexpr std::int16_t kRGB = 1;
  static constexpr std::int16_t kCMYK = 2;

  std::int16_t Space = kRGB;
  std::array<host::ASFixed, 4> Items{};

  // RGB black.
  void Reset() { *this = ColourValue{}; }

  // A Windows 24-bit colour (red in the low byte, then green, then blue).
  std::uint32_t ToWindowsColour() const;
  // RGB with red/255, green/255, blue/255 and a fourth component 0.
  static ColourValue FromWindowsColour(std::uint32_t colour);

  // Nested dictionary form: "Space" (integer), "Item0".."Item3" (doubles).
  void WriteToDict(host::ParamDict& dict) const;
  // A missing "Space" reads 0 (gray), a missing item 0.
  void ReadFromDict(const host::ParamDict& dict);

  friend bool operator==(const ColourValue&, const ColourValue&) = default;
};

// Four lengths in points held like an ASFixedRect: left, top, right, bottom.
struct MarginRect {
  host::ASFixed left = 0;
  host::ASFixed top = 0;
  host::ASFixed right = 0;
  host::ASFixed bottom = 0;

  host::ASFixedRect AsRect() const { return {left, top, right, bottom}; }
  static MarginRect FromRect(const host::ASFixedRect& r) { return {r.left, r.top, r.right, r.bottom}; }

  // Nested dictionary form: doubles "Left", "Right", "Top", "Bottom" in that order.
  void WriteToDict(host::ParamDict& dict) const;
  // A missing key reads 0.
  void ReadFromDict(const host::ParamDict& dict);

  friend bool operator==(const MarginRect&, const MarginRect&) = default;
};

// Text drawn onto pages an operation creates (Parts 2.9, 5.3). A stand-alone
// stamp is constructed with render mode 1, angle 45 and size 96; inside
// OperationSettings the reset sets 0, 0 and 12.
struct TextStamp {
  std::string Text;  // host text (UTF-8); empty means none
  double FillOpacity = 1.0;
  double StrokeOpacity = 1.0;
  ColourValue FillColor;
  ColourValue StrokeColor;
  std::int32_t RenderMode = 1;
  std::int32_t Angle = 45;     // degrees
  std::int32_t FontSize = 96;  // points
  std::int32_t FontName = 0;   // index into the fourteen-font list
  std::string FontNameString;
  bool BehindText = false;
  host::ASFixed StrokeLineWidth = host::kFixedOne;
  host::ASFixed PosX = host::IntToFixed(10);
  host::ASFixed PosY = host::IntToFixed(10);
  std::int32_t PosOrigin = 1;
  // Left to the implementer: the values a dictionary without the keys gives.
  std::int32_t AlignH = 0;
  std::int32_t AlignV = 1;
  std::string MCTag = "Watermark";

  // Nested dictionary "Text", keys in their stored order.
  void WriteToDict(host::ParamDict& dict) const;
  // Every key read with its "missing" value.
  void ReadFromDict(const host::ParamDict& dict);

  friend bool operator==(const TextStamp&, const TextStamp&) = default;
};

// The fourteen fonts a stamp can use, by index.
inline constexpr int kStampFontCount = 14;
// Windows name ("Times New Roman" ...) and standard PDF name ("Times-Roman" ...);
// empty for an index outside 0..13.
std::string StampFontWindowsName(int index);
std::string StampFontPdfName(int index);

// Entries of a dialog's font combo box: the Windows names in index order, each
// with its index as value; the first entry is the one selected.
struct FontListEntry {
  std::string name;
  int value;
};
std::vector<FontListEntry> StampFontList();
inline constexpr int kStampFontListSelection = 0;

struct OperationSettings {
  OperationSettings();

  // Every field except ColorToUse, Text and the progress fields back to its "new"
  // value; inside Text the render mode and angle become 0 and the size 12.
  void ResetToDefaults();

  // False without a dictionary; otherwise puts the 37 keys (replacing existing
  // ones) and returns true.
  bool WriteToDict(host::ParamDict* dict) const;
  // Without a dictionary: resets to defaults and returns false. Otherwise reads
  // every key with its "missing" rule and returns true. A missing "Units" asks
  // the host for its default unit.
  bool ReadFromDict(const host::ParamDict* dict);

  std::int32_t PageSelection = 0;
  std::int32_t StartPage = 0;
  std::int32_t LastPage = 0;
  std::int32_t PageSubset = 0;
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  bool ScaleMedia = true;
  bool ScaleContent = true;
  bool OffsetContent = false;
  double ShiftX = 0;
  double ShiftY = 0;
  std::int32_t NumCopies = 1;
  double RotationAngle = 0;
  std::int32_t RotationCenter = 0;
  std::int32_t Paper = 6;
  MarginRect MediaSize;
  MarginRect WhiteEdges;
  bool UseCropBoxForMargins = false;
  ColourValue ColorToUse;
  bool DoubleSidePrinting = true;
  double BlankPageThreshold = 0.001;
  std::int32_t MediaRotation = 0;
  std::int32_t Alignment = 1;
  std::int32_t DuplicateMode = 0;
  TextStamp Text;
  std::int32_t InsertAfter = -2;
  std::string SettingsName = "Untitled";
  bool ScaleProportionally = true;
  bool ScaleCropBox = false;
  bool DeterminePageOrientationByPageSize = false;
  std::int32_t NumRows = 2;
  std::int32_t NumCols = 2;
  double RowOffsetX = 0.1;
  double RowOffsetY = 0.1;
  bool AutoComputePageSize = true;
  std::int32_t RepeatPlacement = 3;  // never stored in a dictionary
  bool AddCropMarks = true;
  std::int32_t Units = 2;
  void* ProgressClientData = nullptr;                      // not stored
  const host::ProgressMonitor* ProgressMonitor = nullptr;  // not stored
};

// The 37 keys of the dictionary form, in write order.
const std::vector<std::string_view>& OperationSettingsKeys();

// --- Settings given as text (the command-line host's KEY=VALUE) ---------------

// Sets one field from text. `key` is a dictionary key, nested keys joined by
// dots ("MediaSize.Left", "ColorToUse.Item0", "Text.FillColor.Space"). Returns
// nothing on success, otherwise a message naming the key and what it accepts;
// the record is then unchanged.
std::optional<std::string> SetSettingFromText(OperationSettings& settings, std::string_view key, std::string_view text);

// A boolean (true/false, 1/0, yes/no, on/off, any case) or a number (an
// integer when asked) as KEY=VALUE gives it, blanks around it ignored.
std::optional<bool> ParseSettingBool(std::string_view text);
std::optional<double> ParseSettingNumber(std::string_view text, bool integer);

// Checks a dictionary given for a record (a settings file, a batch step's
// parameters) as SetSettingFromText checks text: every key known, one that a
// dictionary holds, of its type (an integer also serves where a number is
// taken) and in its range. Returns
// the first problem, named by its dotted key, or nothing.
std::optional<std::string> SettingsDictProblem(const host::ParamDict& dict);

// One settable key: its dotted name, type ("bool", "integer", "number",
// "text"), the value of a new record as text, what it accepts, and whether it
// is given as text only (no dictionary holds it: RepeatPlacement).
struct SettingKeyInfo {
  std::string key;
  std::string type;
  std::string defaultValue;
  std::string accepted;
  bool textOnly = false;
};
// Every settable key, in dictionary write order (nested keys after their
// parent's place), then the keys given as text only.
std::vector<SettingKeyInfo> ListSettingKeys();
