#pragma once

#include "host/ASTypes.h"
#include "host/ParamDict.h"
#include "host/Progress.h"
#include "settings/OperationSettings.h"
#include "settings/SettingsFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CAcrobatDoc;

// The settings record of Divide Pages: the sample input page, how its pages
// are divided and which pages are. Stored in the settings store's "Divide"
// section, in "*.apd" files and in batch steps; field names follow the keys.
struct DivideSettings {
  static constexpr std::int32_t kAutomatic = 0;
  static constexpr std::int32_t kCustom = 1;

  host::ASFixedRect InputPageSize{};  // the sample page's crop box, points
  std::int16_t InputPageRotation = 0;
  std::int32_t PageSelection = 0;      // 0 all, 1 the page shown, 2 StartPage..EndPage
  std::int32_t OrientationSubSet = 0;  // 0 all, 1 portrait pages only, 2 landscape pages only
  std::int32_t StartPage = 0;
  std::int32_t EndPage = 0;
  bool CopyCropMargins = false;          // carried, not used
  bool RemovePageLabels = false;         // carried, not used
  bool SkipPagesOfDifferentSize = true;  // carried, not used
  std::int32_t PageDivisionMode = kAutomatic;
  std::int32_t NumAutoOutputPage = 1;  // 1 two pages, 2 four pages
  // Regions of the input page in its view space (as displayed, origin at the
  // displayed lower-left corner), in output order.
  std::vector<host::ASFixedRect> OutputPages;
  void* ProgressClientData = nullptr;                      // not stored
  const host::ProgressMonitor* ProgressMonitor = nullptr;  // not stored

  // Every stored field to its reset state: 0 or false, except two automatic
  // pages and skipping pages of a different size; no regions.
  void Reset();

  // Without a dictionary: the reset state and false. Otherwise every key with
  // its missing-key value; true.
  bool ReadDivideSettings(const host::ParamDict* dict);
  // Every key; false only without a dictionary.
  bool WriteDivideSettings(host::ParamDict* dict) const;
  // The input page becomes page `index` of `doc` (its crop box and rotation);
  // false when there is no such page.
  bool SampleInputPage(const CAcrobatDoc& doc, int index);
};

// The key of the settings store section and of the "*.apd" file's root entry.
inline constexpr std::string_view kDivideStoreSection = "Divide";
inline constexpr std::string_view kDivideFileRoot = "DividePageSettings";

// The automatic regions of the input page as displayed: the whole page halved
// `rounds` times (1 when not 1 or 2), each region across its longer side, the
// upper or left half first.
std::vector<host::ASFixedRect> AutoDivideRegions(const DivideSettings& settings, int rounds);

// "*.apd" files: a dictionary whose root holds the record under
// "DividePageSettings".
SettingsFileResult ReadDivideSettingsFile(const std::string& path, DivideSettings& settings);
// The record in a file's dictionary; kForeign (and the reset state) when it has none.
SettingsFileResult ReadDivideSettingsDict(const host::ParamDict& file, DivideSettings& settings);
// False when the file could not be written.
bool WriteDivideSettingsFile(const std::string& path, const DivideSettings& settings);

// --- Settings given as text (the command-line host's KEY=VALUE) ---------------
// Keys as in the dictionary, nested keys joined by dots; the regions are
// "InputPageSize0.Left" ... for region 0 and on, "NumOutputPages" of them.

// The region keys as the command line's help lists them.
inline constexpr std::string_view kDivideRegionKey = "InputPageSize<n>";

// Puts one setting given as text into a step's parameters; nothing on
// success, otherwise a message naming the key and what it accepts.
std::optional<std::string> SetDivideSettingFromText(host::ParamDict& params, std::string_view key,
                                                    std::string_view text);
// Checks parameters as SetDivideSettingFromText checks text, and that the
// regions are the NumOutputPages it names, each with all four sides.
std::optional<std::string> DivideSettingsDictProblem(const host::ParamDict& params);
// Every key with its type, value of a new record and what it accepts.
std::vector<SettingKeyInfo> ListDivideSettingKeys();
// Whether `key` is one the record reads (a region key with any number).
bool IsDivideSettingKey(std::string_view key);
