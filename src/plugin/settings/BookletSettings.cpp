/*
 * Carries the booklet record between memory, a dictionary, a settings file and single KEY=VALUE
 * texts. WriteBookletCab and ReadBookletCab are the hub: copying, file access and setting one
 * field from text go through them, so a field missing from either one is lost on each of these
 * paths. The two sides and the progress fields never enter the dictionary. Keys() describes each
 * text key with its kind and limits, and must stay in step with the names used by the read and
 * write pair.
 */
#include "settings/BookletSettings.h"

#include "settings/SettingKeys.h"

#include <algorithm>
#include <cmath>
#include <limits>

using host::ASFixed;
using host::ParamDict;

namespace {

ASFixed ReadFixed(const ParamDict& dict, std::string_view key) {
  // A missing key reads as 0 points.
  return host::FloatToFixed(dict.GetDouble(key).value_or(0.0));
}

void PutFixed(ParamDict& dict, std::string_view key, ASFixed value) {
  dict.PutDouble(key, host::FixedToDouble(value));
}

// Crop mark lengths are kept as whole points, rounded half up.
std::int32_t WholePoints(ASFixed value) {
  // floor(x + 0.5) sends halves upwards for either sign: 10.5 becomes 11 and -10.5 becomes -10. A
  // plain cast would cut 10.9 down to 10.
  return static_cast<std::int32_t>(std::floor(host::FixedToDouble(value) + 0.5));
}

void ReadRectIfPresent(const ParamDict& dict, std::string_view key, host::ASFixedRect& rect) {
  // Without the key the rectangle keeps what the caller's record already held, unlike the other
  // fields, which fall back to a fixed value. Reading a partial dictionary into a used record
  // therefore leaves its old rectangles in place.
  if (dict.GetDict(key) != nullptr) {
    rect = ReadDictRect(dict, key);
  }
}

}  // namespace

bool WriteBookletCab(const BookletSettings& s, ParamDict* dict) {
  if (dict == nullptr) {
    return false;
  }
  ParamDict& d = *dict;
  d.PutInt("BindingMethod", s.BindingMethod);
  d.PutInt("PageAlign", s.PageAlign);
  d.PutInt("SignatureSize", s.SignatureSize);
  PutDictRect(d, "OutputSheetSize", s.OutputSheetSize);
  PutDictRect(d, "OutputSheetMargins", s.OutputSheetMargins);
  PutDictRect(d, "SinglePageFrameSize", s.SinglePageFrameSize);
  PutFixed(d, "Gutter", s.Gutter);
  PutFixed(d, "Creep", s.Creep);
  d.PutBool("DuplexPrint", s.DuplexPrint);
  d.PutBool("ScaleToFit", s.ScaleToFit);
  d.PutInt("SourcePageRotation", s.SourcePageRotation);
  d.PutBool("AddFrameBorder", s.AddFrameBorder);
  d.PutBool("AddCropMarks", s.AddCropMarks);
  d.PutBool("AddFoldingLine", s.AddFoldingLine);
  d.PutBool("UseTrimAndBleed", s.UseTrimAndBleed);
  d.PutInt("PaperSizeIndex", s.PaperSizeIndex);
  // Fractions of a point are lost here: an offset of 10.4 points is stored as 10 and read back as
  // exactly 10.
  d.PutInt("CropMarkOffset", WholePoints(s.CropMarkOffset));
  d.PutInt("CropMarkLength", WholePoints(s.CropMarkLength));
  return true;
}

bool ReadBookletCab(BookletSettings& s, const ParamDict* dict) {
  if (dict == nullptr) {
    // Replaces the whole record, so the frames of both sides and the progress fields go too. The
    // path with a dictionary leaves those alone.
    s = BookletSettings();
    return false;
  }
  const ParamDict& d = *dict;
  s.BindingMethod = ReadDictInt(d, "BindingMethod", BookletSettings::kContinuous);
  s.PageAlign = ReadDictInt(d, "PageAlign", 1);
  s.SignatureSize = ReadDictInt(d, "SignatureSize", 16);
  ReadRectIfPresent(d, "OutputSheetSize", s.OutputSheetSize);
  ReadRectIfPresent(d, "OutputSheetMargins", s.OutputSheetMargins);
  ReadRectIfPresent(d, "SinglePageFrameSize", s.SinglePageFrameSize);
  s.Gutter = ReadFixed(d, "Gutter");
  s.Creep = ReadFixed(d, "Creep");
  s.DuplexPrint = ReadDictBool(d, "DuplexPrint", true);
  s.ScaleToFit = ReadDictBool(d, "ScaleToFit", true);
  // Read as 32 bits and clamped before narrowing, so that an odd value such as 70000 becomes 32767
  // instead of wrapping round to 4464, which would look like an ordinary number.
  const std::int32_t rotation = ReadDictInt(d, "SourcePageRotation", 0);
  s.SourcePageRotation = static_cast<std::int16_t>(std::clamp<std::int32_t>(
      rotation, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
  s.AddFrameBorder = ReadDictBool(d, "AddFrameBorder", false);
  s.AddCropMarks = ReadDictBool(d, "AddCropMarks", false);
  s.AddFoldingLine = ReadDictBool(d, "AddFoldingLine", false);
  s.UseTrimAndBleed = ReadDictBool(d, "UseTrimAndBleed", false);
  // The missing-key value is 0, whereas a new record starts with kCustomPaper; a dictionary
  // without this key does not give the new record's paper.
  s.PaperSizeIndex = ReadDictInt(d, "PaperSizeIndex", 0);
  s.CropMarkOffset = host::IntToFixed(ReadDictInt(d, "CropMarkOffset", 10));
  s.CropMarkLength = host::IntToFixed(ReadDictInt(d, "CropMarkLength", 20));
  return true;
}

void CopyBookletSettings(const BookletSettings& from, BookletSettings& to) {
  ParamDict d;
  // Every key is written, rectangles included, so nothing of the old `to` survives among the
  // stored fields. The copy is not exact, though: crop mark offset and length arrive rounded to
  // whole points.
  WriteBookletCab(from, &d);
  ReadBookletCab(to, &d);
  // The dictionary has no place for the frames, so they are copied directly.
  to.side1 = from.side1;
  to.side2 = from.side2;
}

SettingsFileResult ReadBookletSettingsDict(const ParamDict& file, BookletSettings& settings) {
  const ParamDict* record = file.GetDict(kBookletFileRoot);
  // Called even when the root entry is missing: the null record then resets the settings, so a
  // foreign file never leaves half of an earlier record behind.
  ReadBookletCab(settings, record);
  return record != nullptr ? SettingsFileResult::kRead : SettingsFileResult::kForeign;
}

SettingsFileResult ReadBookletSettingsFile(const std::string& path, BookletSettings& settings) {
  const std::optional<ParamDict> file = ReadSettingsFileDict(path);
  // An unreadable file leaves `settings` untouched, while a readable one without the root entry
  // resets them.
  return file ? ReadBookletSettingsDict(*file, settings) : SettingsFileResult::kUnreadable;
}

bool WriteBookletSettingsFile(const std::string& path, const BookletSettings& settings) {
  ParamDict file;
  // The record is written straight into the nested dictionary under the root entry, the place
  // ReadBookletSettingsDict looks in.
  WriteBookletCab(settings, &file.PutDict(kBookletFileRoot));
  return WriteSettingsFileDict(path, file);
}

// --- Settings given as text ----------------------------------------------------

namespace {

constexpr double kLongestSide = 14400;  // points: the largest page there is
constexpr const char* kSides[] = {"Left", "Right", "Top", "Bottom"};

const std::vector<SettingKeySpec>& Keys() {
  // Built on first use and kept for the life of the program, so the pointers FindKey returns into
  // it stay valid.
  static const std::vector<SettingKeySpec> keys = [] {
    std::vector<SettingKeySpec> v;
    v.push_back(
        {"BindingMethod", SettingKind::kInt, 0, 3, "0 continuous, 1 saddle/perfect, 3 cut stacks", {0, 1, 2, 3}});
    v.push_back({"PageAlign",
                 SettingKind::kInt,
                 1,
                 5,
                 "1 centre, 2 bottom left, 3 bottom right, 4 top left, 5 top right corner",
                 {}});
    v.push_back({"SignatureSize",
                 SettingKind::kInt,
                 4,
                 64,
                 "pages per signature, saddle/perfect binding",
                 {4, 8, 12, 16, 20, 24, 28, 32, 64}});
    // A rectangle is set one side at a time, so it contributes four dotted keys, from
    // "OutputSheetSize.Left" to "OutputSheetSize.Bottom".
    for (const char* side : kSides) {
      v.push_back({std::string("OutputSheetSize.") + side, SettingKind::kNumber, 0, kLongestSide, {}, {}});
    }
    for (const char* side : kSides) {
      v.push_back({std::string("OutputSheetMargins.") + side, SettingKind::kNumber, -1, kLongestSide, {}, {}});
    }
    v.push_back({"Gutter", SettingKind::kNumber, 0, kLongestSide, {}, {}});
    v.push_back({"Creep", SettingKind::kNumber, 0, kLongestSide, {}, {}});
    v.push_back({"DuplexPrint", SettingKind::kBool, 0, 1, {}, {}});
    v.push_back({"ScaleToFit", SettingKind::kBool, 0, 1, {}, {}});
    v.push_back({"SourcePageRotation", SettingKind::kInt, 0, 270, "degrees", {0, 90, 180, 270}});
    v.push_back({"AddFrameBorder", SettingKind::kBool, 0, 1, {}, {}});
    v.push_back({"AddCropMarks", SettingKind::kBool, 0, 1, {}, {}});
    v.push_back({"AddFoldingLine", SettingKind::kBool, 0, 1, {}, {}});
    v.push_back({"UseTrimAndBleed", SettingKind::kBool, 0, 1, {}, {}});
    v.push_back({"PaperSizeIndex", SettingKind::kInt, 0, 21, "the paper the sheet was chosen as; 9 custom", {}});
    v.push_back({"CropMarkOffset", SettingKind::kInt, 0, 1000, "whole points", {}});
    v.push_back({"CropMarkLength", SettingKind::kInt, 0, 1000, "whole points", {}});
    return v;
  }();
  return keys;
}

const SettingKeySpec* FindKey(std::string_view key) {
  const std::vector<SettingKeySpec>& keys = Keys();
  const auto found = std::find_if(keys.begin(), keys.end(), [&](const SettingKeySpec& k) { return k.key == key; });
  return found == keys.end() ? nullptr : &*found;
}

}  // namespace

std::optional<std::string> SetBookletSettingFromText(BookletSettings& settings, std::string_view key,
                                                     std::string_view text) {
  const SettingKeySpec* spec = FindKey(key);
  if (spec == nullptr) {
    return "Unknown setting \"" + std::string(key) + "\" (see 'leaforax booklet --help' for the keys)";
  }
  // The text is put into a dictionary copy of the record and read back only if it was accepted,
  // which is why a refused value leaves `settings` as it was. On success the whole record takes
  // the trip, not just the one field, so crop mark lengths come back in whole points.
  ParamDict d;
  WriteBookletCab(settings, &d);
  if (auto problem = PutSettingText(d, *spec, key, text)) {
    return problem;
  }
  ReadBookletCab(settings, &d);
  return std::nullopt;
}

std::vector<SettingKeyInfo> ListBookletSettingKeys() {
  // The listed defaults come from a newly built record, so they follow the member initialisers
  // without a second table to maintain.
  ParamDict fresh;
  WriteBookletCab(BookletSettings(), &fresh);
  return ListSpecKeys(Keys(), fresh);
}
