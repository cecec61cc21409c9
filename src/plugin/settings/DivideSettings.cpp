/*
 * Holds the settings for dividing pages into regions, works out the automatic regions, and checks
 * settings given as text. A record travels to and from a dictionary through ReadDivideSettings and
 * WriteDivideSettings, which the file functions wrap under a root entry. Text input takes another
 * path: SetDivideSettingFromText collects single values in a dictionary, and
 * DivideSettingsDictProblem then judges that dictionary as a whole, since regions, their count and
 * the page size can only be compared once all are in. Region rectangles are in the space of the
 * page as displayed, so width and height are swapped for a page turned by 90 or 270 degrees.
 */
#include "settings/DivideSettings.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/Rects.h"
#include "host/HostError.h"
#include "settings/SettingKeys.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

using host::ParamDict;

namespace {

// Serves two purposes: alone it is the key of the sample page's rectangle, and with a number after
// it the key of a region, so "InputPageSize" and "InputPageSize0" are different things.
constexpr const char* kRegionPrefix = "InputPageSize";
// A region list longer than this is no division anyone means; it would only
// make a settings file or a command line cost memory and time.
constexpr int kMostRegions = 1000;

std::string RegionKey(std::size_t index) {
  return kRegionPrefix + std::to_string(index);
}

// Whole points of a length, within what 16.16 fixed point holds.
host::ASFixed WholePoints(double points) {
  // Cuts fractions off towards zero, 612.9 to 612. The clamp comes before the cast because
  // converting a double that int cannot hold is undefined.
  const double whole = std::trunc(points);
  return host::IntToFixed(static_cast<int>(std::clamp(whole, -32768.0, 32767.0)));
}

}  // namespace

// Gives the record used when there is no dictionary. The missing-key values in ReadDivideSettings
// differ in two places: SkipPagesOfDifferentSize is true here and false there, and
// NumAutoOutputPage is 1 here and 2 there.
void DivideSettings::Reset() {
  InputPageSize = {};
  InputPageRotation = 0;
  PageSelection = 0;
  OrientationSubSet = 0;
  StartPage = 0;
  EndPage = 0;
  CopyCropMargins = false;
  RemovePageLabels = false;
  SkipPagesOfDifferentSize = true;
  PageDivisionMode = kAutomatic;
  NumAutoOutputPage = 1;
  OutputPages.clear();
}

bool DivideSettings::ReadDivideSettings(const ParamDict* dict) {
  if (dict == nullptr) {
    Reset();
    return false;
  }
  const ParamDict& d = *dict;
  InputPageSize = ReadDictRect(d, "InputPageSize");
  InputPageRotation = static_cast<std::int16_t>(ReadDictInt(d, "InputPageRotation", 0));
  PageSelection = ReadDictInt(d, "PageSelection", 0);
  OrientationSubSet = ReadDictInt(d, "OrientationSubSet", 0);
  StartPage = ReadDictInt(d, "StartPage", 0);
  EndPage = ReadDictInt(d, "EndPage", 0);
  CopyCropMargins = ReadDictBool(d, "CopyCropMargins", false);
  RemovePageLabels = ReadDictBool(d, "RemovePageLabels", false);
  SkipPagesOfDifferentSize = ReadDictBool(d, "SkipPagesOfDifferentSize", false);
  PageDivisionMode = ReadDictInt(d, "PageDivisionMode", kAutomatic);
  NumAutoOutputPage = ReadDictInt(d, "NumAutoOutputPage", 2);
  // Every region has a key of its own, so a count beyond the dictionary's
  // size (a damaged file) cannot be meant.
  const std::int32_t count = ReadDictInt(d, "NumOutputPages", 0);
  // The inner max must come before the cast, as a count of -1 would turn into a huge size_t. With
  // 20 entries in the dictionary, a count of 5000 is cut to 20.
  const std::size_t regions = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), d.Size());
  // Cleared first because the loop appends; otherwise a second read would add its regions to the
  // earlier ones.
  OutputPages.clear();
  for (std::size_t i = 0; i < regions; ++i) {
    OutputPages.push_back(ReadDictRect(d, RegionKey(i)));
  }
  return true;
}

bool DivideSettings::WriteDivideSettings(ParamDict* dict) const {
  if (dict == nullptr) {
    return false;
  }
  ParamDict& d = *dict;
  PutDictRect(d, "InputPageSize", InputPageSize);
  d.PutInt("InputPageRotation", InputPageRotation);
  d.PutInt("PageSelection", PageSelection);
  d.PutInt("OrientationSubSet", OrientationSubSet);
  d.PutInt("StartPage", StartPage);
  d.PutInt("EndPage", EndPage);
  d.PutBool("CopyCropMargins", CopyCropMargins);
  d.PutBool("RemovePageLabels", RemovePageLabels);
  d.PutBool("SkipPagesOfDifferentSize", SkipPagesOfDifferentSize);
  d.PutInt("PageDivisionMode", PageDivisionMode);
  d.PutInt("NumAutoOutputPage", NumAutoOutputPage);
  // The reader takes as many regions as this count says, so it has to match the numbered keys
  // written below, which run from 0 without gaps.
  d.PutInt("NumOutputPages", static_cast<std::int32_t>(OutputPages.size()));
  for (std::size_t i = 0; i < OutputPages.size(); ++i) {
    PutDictRect(d, RegionKey(i), OutputPages[i]);
  }
  return true;
}

bool DivideSettings::SampleInputPage(const CAcrobatDoc& doc, int index) {
  if (index < 0 || index >= doc.GetPageCount()) {
    return false;
  }
  CAcrobatPage page;
  if (!doc.AcquirePage(page, index)) {
    return false;
  }
  return host::Guarded(
      [&] {
        // Read into a local, and the two members are assigned only after the crop box is known, so
        // a page without one leaves the earlier sample as it was.
        host::ASFixedRect crop;
        if (!page.GetCropBox(crop)) {
          return false;
        }
        InputPageRotation = page.GetRotation();
        InputPageSize = crop;
        return true;
      },
      false);
}

// Halves the displayed page across its longer side, once for two regions or twice for four. A 612
// by 792 page is first cut at height 396 into an upper and a lower half; each half, now wider than
// high, is then cut at 306. The order is upper left, upper right, lower left, lower right. A 792
// by 612 page is cut the other way first and gives upper left, lower left, upper right, lower
// right.
std::vector<host::ASFixedRect> AutoDivideRegions(const DivideSettings& settings, int rounds) {
  double w = host::FixedToDouble(settings.InputPageSize.right) - host::FixedToDouble(settings.InputPageSize.left);
  double h = host::FixedToDouble(settings.InputPageSize.top) - host::FixedToDouble(settings.InputPageSize.bottom);
  if (settings.InputPageRotation == 90 || settings.InputPageRotation == 270) {
    std::swap(w, h);
  }
  // The members are in the order left, top, right, bottom. The sample's own origin is dropped:
  // only its size counts, and regions start at (0, 0).
  std::vector<host::ASFixedRect> regions = {{0, WholePoints(h), WholePoints(w), 0}};
  if (rounds != 1 && rounds != 2) {
    // A value outside 1 and 2, as a settings file may hold, counts as one cut.
    rounds = 1;
  }
  for (int round = 0; round < rounds; ++round) {
    std::vector<host::ASFixedRect> halves;
    for (const host::ASFixedRect& r : regions) {
      // Widened to 64 bits, as the distance between two fixed-point edges may not fit in 32.
      const std::int64_t width = std::llabs(static_cast<std::int64_t>(r.right) - r.left);
      const std::int64_t height = std::llabs(static_cast<std::int64_t>(r.top) - r.bottom);
      // A square is not wider than high, so it takes the other branch and is cut into upper and
      // lower halves.
      if (width > height) {
        // Both halves use this same value as their common edge, so no gap or overlap can arise
        // from rounding.
        const auto middle = static_cast<host::ASFixed>(r.left + width / 2);
        halves.push_back({r.left, r.top, middle, r.bottom});
        halves.push_back({middle, r.top, r.right, r.bottom});
      } else {
        const auto middle = static_cast<host::ASFixed>(r.bottom + height / 2);
        halves.push_back({r.left, r.top, r.right, middle});
        halves.push_back({r.left, middle, r.right, r.bottom});
      }
    }
    regions = std::move(halves);
  }
  return regions;
}

SettingsFileResult ReadDivideSettingsDict(const ParamDict& file, DivideSettings& settings) {
  const ParamDict* record = file.GetDict(kDivideFileRoot);
  // A missing root entry passes null on, which resets the settings before kForeign is returned.
  settings.ReadDivideSettings(record);
  return record != nullptr ? SettingsFileResult::kRead : SettingsFileResult::kForeign;
}

SettingsFileResult ReadDivideSettingsFile(const std::string& path, DivideSettings& settings) {
  const std::optional<ParamDict> file = ReadSettingsFileDict(path);
  // When the file cannot be read the settings are not touched.
  return file ? ReadDivideSettingsDict(*file, settings) : SettingsFileResult::kUnreadable;
}

bool WriteDivideSettingsFile(const std::string& path, const DivideSettings& settings) {
  ParamDict file;
  settings.WriteDivideSettings(&file.PutDict(kDivideFileRoot));
  return WriteSettingsFileDict(path, file);
}

// --- Settings given as text ------------------------------------------------------

namespace {

// The limits in a key's entry also serve fractional values; a double holds every 32-bit integer
// exactly, so nothing is lost for the page numbers.
constexpr double kIntLow = std::numeric_limits<std::int32_t>::min();
constexpr double kIntHigh = std::numeric_limits<std::int32_t>::max();
constexpr double kFixedLow = -32767;
constexpr double kFixedHigh = 32767;
constexpr const char* kSides[] = {"Left", "Right", "Top", "Bottom"};

// The table of accepted keys, built on first use and kept, so FindKey may return pointers into it.
// Regions share four entries under a placeholder key instead of having four for every possible
// number.
const std::vector<SettingKeySpec>& Keys() {
  static const std::vector<SettingKeySpec> keys = [] {
    std::vector<SettingKeySpec> v;
    for (const char* side : kSides) {
      v.push_back({std::string("InputPageSize.") + side, SettingKind::kNumber, kFixedLow, kFixedHigh, {}, {}});
    }
    v.push_back({"InputPageRotation", SettingKind::kInt, 0, 270, "degrees", {0, 90, 180, 270}});
    v.push_back({"PageSelection", SettingKind::kInt, 0, 2, "0 all pages, 1 current page, 2 StartPage to EndPage", {}});
    v.push_back({"OrientationSubSet",
                 SettingKind::kInt,
                 0,
                 2,
                 "0 all pages, 1 portrait pages only, 2 landscape pages only",
                 {}});
    v.push_back({"StartPage", SettingKind::kInt, kIntLow, kIntHigh, {}, {}});
    v.push_back({"EndPage", SettingKind::kInt, kIntLow, kIntHigh, {}, {}});
    v.push_back({"CopyCropMargins", SettingKind::kBool, 0, 1, {}, {}});
    v.push_back({"RemovePageLabels", SettingKind::kBool, 0, 1, {}, {}});
    v.push_back({"SkipPagesOfDifferentSize", SettingKind::kBool, 0, 1, {}, {}});
    v.push_back({"PageDivisionMode", SettingKind::kInt, 0, 1, "0 automatic, 1 custom: the regions", {}});
    v.push_back({"NumAutoOutputPage", SettingKind::kInt, 1, 2, "1 two pages, 2 four pages", {}});
    v.push_back({"NumOutputPages", SettingKind::kInt, 0, kMostRegions, "the number of regions", {}});
    for (const char* side : kSides) {
      v.push_back({std::string(kDivideRegionKey) + "." + side,
                   SettingKind::kNumber,
                   kFixedLow,
                   kFixedHigh,
                   "region n (from 0), in the view space of the input page",
                   {}});
    }
    return v;
  }();
  return keys;
}

// The region number of "InputPageSize<digits>", none for any other key.
std::optional<int> RegionNumber(std::string_view key) {
  const std::string_view prefix = kRegionPrefix;
  if (!key.starts_with(prefix) || key.size() == prefix.size()) {
    return std::nullopt;
  }
  const std::string_view digits = key.substr(prefix.size());
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The whole rest of the key has to be the number: "InputPageSize3" gives 3, while
  // "InputPageSize3x" and a number too large for int give none. A leading zero is refused because
  // RegionKey writes none, so "InputPageSize03" would name a region that reading never looks for.
  if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '+' ||
      (digits.size() > 1 && digits.front() == '0')) {
    return std::nullopt;
  }
  return number;
}

// The entry of a dotted key; region keys match the "InputPageSize<n>" entries.
const SettingKeySpec* FindKey(std::string_view key) {
  // The placeholder entries contain '<'. Without this test, someone typing the placeholder
  // literally would match one and store a value under a key that is no region.
  if (key.find('<') != std::string_view::npos) {
    return nullptr;
  }
  std::string pattern(key);
  const std::size_t dot = key.find('.');
  // "InputPageSize3.Left" has its numbered part replaced by the placeholder and keeps ".Left".
  // "InputPageSize.Left" has no number, so it is looked up as it stands and finds the sample
  // page's entry.
  if (dot != std::string_view::npos && RegionNumber(key.substr(0, dot))) {
    pattern = std::string(kDivideRegionKey) + std::string(key.substr(dot));
  }
  const std::vector<SettingKeySpec>& keys = Keys();
  const auto found = std::find_if(keys.begin(), keys.end(), [&](const SettingKeySpec& k) { return k.key == pattern; });
  return found == keys.end() ? nullptr : &*found;
}

std::string UnknownKey(std::string_view key) {
  return "Unknown setting \"" + std::string(key) + "\" (divide pages reads " + kRegionPrefix + ".*, " +
         std::string(kDivideRegionKey) + ".* and the keys 'leaforax list' shows)";
}

std::optional<std::string> EntryProblem(const std::string& key, const ParamDict::Entry& entry) {
  const SettingKeySpec* spec = FindKey(key);
  return spec == nullptr ? UnknownKey(key) : SettingEntryProblem(*spec, key, entry);
}

// The regions the parameters give must be exactly the NumOutputPages they
// name, each a rectangle with all four sides and some area.
// A region beyond the sample page it was measured on would give pages that
// show little or nothing of it. Without a sample page there is nothing to
// measure against.
std::optional<std::string> RegionOutsidePage(const ParamDict& params, const std::string& key,
                                             const host::ASFixedRect& region) {
  const host::ASFixedRect input = ReadDictRect(params, "InputPageSize");
  double width = std::abs(host::FixedToDouble(input.right) - host::FixedToDouble(input.left));
  double height = std::abs(host::FixedToDouble(input.top) - host::FixedToDouble(input.bottom));
  const std::int32_t rotation = ReadDictInt(params, "InputPageRotation", 0);
  // Regions are given for the page as displayed, so a 612 by 792 sample turned by 90 degrees is
  // measured as 792 by 612.
  if (rotation == 90 || rotation == 270) {
    std::swap(width, height);
  }
  // A sample less than a point wide or high counts as no sample page.
  if (width < 1 || height < 1) {
    return std::nullopt;
  }
  // Half a point for values rounded to the dialog's units.
  constexpr double kSlack = 0.5;
  // Sorting the sides makes the comparison and the message independent of which side was given as
  // the larger.
  const double left = std::min(host::FixedToDouble(region.left), host::FixedToDouble(region.right));
  const double right = std::max(host::FixedToDouble(region.left), host::FixedToDouble(region.right));
  const double bottom = std::min(host::FixedToDouble(region.bottom), host::FixedToDouble(region.top));
  const double top = std::max(host::FixedToDouble(region.bottom), host::FixedToDouble(region.top));
  // On a page 612 wide, a region ending at 612.4 passes and one ending at 613 is refused.
  if (left >= -kSlack && bottom >= -kSlack && right <= width + kSlack && top <= height + kSlack) {
    return std::nullopt;
  }
  std::ostringstream message;
  message << "Region " << key << " (" << left << ", " << bottom << ")-(" << right << ", " << top
          << ") reaches outside the input page, (0, 0)-(" << width << ", " << height
          << ") in points as the page is displayed";
  return message.str();
}

// Compares count and regions in both directions. With NumOutputPages 2, a key for region 2 is
// refused by the first loop, and a missing region 1 by the second. Without a count the number is
// 0, so any region key with a number from 0 up is reported.
std::optional<std::string> RegionProblem(const ParamDict& params) {
  const int count = params.GetInt("NumOutputPages").value_or(0);
  for (const std::string& key : params.Keys()) {
    if (const std::optional<int> number = RegionNumber(key); number && *number >= count) {
      return "Setting \"" + key + "\" is region " + std::to_string(*number) + ", but NumOutputPages is " +
             std::to_string(count) + " (regions are numbered from 0)";
    }
  }
  for (int i = 0; i < count; ++i) {
    const std::string key = RegionKey(static_cast<std::size_t>(i));
    const ParamDict* region = params.GetDict(key);
    // Each side has to be present before the rectangle is read, so the message can name the first
    // missing one.
    for (const char* side : kSides) {
      if (region == nullptr || !region->Has(side)) {
        return "NumOutputPages=" + std::to_string(count) + " needs region " + std::to_string(i) + ": " + key +
               ".Left, .Right, .Top and .Bottom (" + key + "." + side + " is missing)";
      }
    }
    const host::ASFixedRect rect = ReadDictRect(params, key);
    // Comes before the page check, so that an empty region is reported as such and not by its
    // position.
    if (IsRectEmpty(rect)) {
      return "Region " + key + " has no area: Left must be below Right and Bottom below Top";
    }
    if (auto outside = RegionOutsidePage(params, key, rect)) {
      return outside;
    }
  }
  // Only the custom mode needs regions; in automatic mode a count of 0 is fine.
  if (params.GetInt("PageDivisionMode").value_or(DivideSettings::kAutomatic) == DivideSettings::kCustom && count == 0) {
    return std::string(
        "PageDivisionMode=1 divides pages into the regions given, and none is: give NumOutputPages=N and "
        "InputPageSize0.Left, .Right, .Top and .Bottom for each region (points, as the page is displayed)");
  }
  return std::nullopt;
}

}  // namespace

// Checks one value against its own entry and stores it in the dictionary. Keys may therefore come
// in any order, a region before its count for instance; what depends on several keys is left to
// DivideSettingsDictProblem.
std::optional<std::string> SetDivideSettingFromText(ParamDict& params, std::string_view key, std::string_view text) {
  const SettingKeySpec* spec = FindKey(key);
  return spec == nullptr ? UnknownKey(key) : PutSettingText(params, *spec, key, text);
}

// Goes through the entries one by one, then checks the regions together, and returns the first
// problem found. It also covers dictionaries that were not filled by SetDivideSettingFromText,
// hence the renewed check of each key and value.
std::optional<std::string> DivideSettingsDictProblem(const ParamDict& params) {
  for (const ParamDict::Entry& entry : params.Entries()) {
    const auto* nested = std::get_if<ParamDict>(&entry.value);
    // Whether the key calls for a rectangle, to be compared with whether the value is a nested
    // dictionary. If both are false the entry is a plain value and is checked directly.
    const bool rect = entry.key == kRegionPrefix || RegionNumber(entry.key).has_value();
    if (nested == nullptr && !rect) {
      if (auto problem = EntryProblem(entry.key, entry)) {
        return problem;
      }
      continue;
    }
    if (nested == nullptr || !rect) {
      // The two disagree here: a plain number under "InputPageSize0" gets the hint about its four
      // sides, while a nested dictionary under "StartPage" is reported as an unknown key.
      return nested == nullptr
                 ? "Setting \"" + entry.key + "\" is a rectangle: give " + entry.key + ".Left, .Right, .Top and .Bottom"
                 : UnknownKey(entry.key);
    }
    for (const ParamDict::Entry& side : nested->Entries()) {
      // Each side is checked under its dotted name, the form the key table uses, so a stray
      // "InputPageSize0.Middle" is found to be unknown.
      if (auto problem = EntryProblem(entry.key + "." + side.key, side)) {
        return problem;
      }
    }
  }
  // Comes last because it reads the count, the mode and the rectangles, whose own values have
  // passed by now.
  return RegionProblem(params);
}

std::vector<SettingKeyInfo> ListDivideSettingKeys() {
  ParamDict fresh;
  DivideSettings().WriteDivideSettings(&fresh);
  return ListSpecKeys(Keys(), fresh);
}

// Judges the name alone, so "InputPageSize7.Top" is accepted whatever the number of regions, but
// "InputPageSize7" without a side is not.
bool IsDivideSettingKey(std::string_view key) {
  return FindKey(key) != nullptr;
}
