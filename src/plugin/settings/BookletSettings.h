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

// One frame of an output page: where a source page is drawn and how.
struct CImpositionPage {
  host::ASFixedRect frame{};  // on the output page, in its coordinates
  std::int16_t rotation = 0;  // degrees; only 0, 90, 180 and 270 turn the page
  bool fit = false;
  host::ASFixed dx = 0;  // extra shift of the placed page
  host::ASFixed dy = 0;
  bool border = false;
  bool trimAndBleed = false;
  int alignment = 1;  // anchor code, 1 the centre
};

// One side of a printed sheet: its rectangle and its frames, the left one first.
struct ImpositionSide {
  host::ASFixedRect sheet{};
  std::vector<CImpositionPage> frames;
};

// How Create Booklet lays the pages of a document out two by two on the pages
// of a new one. Field names follow the keys of "*.booklet" files; lengths are
// points.
struct BookletSettings {
  static constexpr std::int32_t kContinuous = 0;
  static constexpr std::int32_t kSaddle = 1;
  static constexpr std::int32_t kSaddleAlias = 2;  // read as kSaddle; no list entry carries it
  static constexpr std::int32_t kCutStacks = 3;
  static constexpr std::int32_t kCustomPaper = 9;

  ImpositionSide side1;  // front sides: output pages 1, 3, 5 ...
  ImpositionSide side2;  // back sides: output pages 2, 4, 6 ...
  std::int32_t BindingMethod = kContinuous;
  std::int32_t PageAlign = 1;
  std::int32_t SignatureSize = 16;
  std::int32_t PaperSizeIndex = kCustomPaper;
  host::ASFixedRect OutputSheetSize{};
  host::ASFixedRect SinglePageFrameSize{};  // (0, frame height, frame width, 0)
  host::ASFixedRect OutputSheetMargins{};   // left, top ("Head"), right, bottom ("Foot")
  host::ASFixed Gutter = 0;
  host::ASFixed Creep = 0;  // per sheet, toward the fold
  bool DuplexPrint = true;
  bool ScaleToFit = true;
  std::int16_t SourcePageRotation = 0;
  bool AddFrameBorder = false;
  bool AddCropMarks = false;
  bool UseTrimAndBleed = false;
  bool AddFoldingLine = false;
  host::ASFixed CropMarkOffset = host::IntToFixed(10);
  host::ASFixed CropMarkLength = host::IntToFixed(20);
  void* ProgressClientData = nullptr;                      // not stored
  const host::ProgressMonitor* ProgressMonitor = nullptr;  // not stored

  bool IsSaddle() const { return BindingMethod == kSaddle || BindingMethod == kSaddleAlias; }
};

// Every key in file order; false only without a dictionary.
bool WriteBookletCab(const BookletSettings& settings, host::ParamDict* dict);
// Without a dictionary: the settings of a new record (frames emptied, progress
// cleared) and false. Otherwise every key with its missing-key value (the
// rectangles only when present); true.
bool ReadBookletCab(BookletSettings& settings, const host::ParamDict* dict);
// `to` becomes `from` through a dictionary, then the sides are copied; the
// progress fields of `to` stay.
void CopyBookletSettings(const BookletSettings& from, BookletSettings& to);

// The root entry of "*.booklet" files.
inline constexpr std::string_view kBookletFileRoot = "CreateBooklet";

// The record in a file's dictionary; kForeign (and a new record) when it has none.
SettingsFileResult ReadBookletSettingsDict(const host::ParamDict& file, BookletSettings& settings);
SettingsFileResult ReadBookletSettingsFile(const std::string& path, BookletSettings& settings);
// False when the file could not be written.
bool WriteBookletSettingsFile(const std::string& path, const BookletSettings& settings);

// --- Settings given as text (the command line's KEY=VALUE) -------------------
// Keys as in the file, rectangles as "OutputSheetSize.Right" and the like.

// Sets one field from text; nothing on success, otherwise a message naming the
// key and what it accepts (the record is then unchanged).
std::optional<std::string> SetBookletSettingFromText(BookletSettings& settings, std::string_view key,
                                                     std::string_view text);
// Every key with its type, value of a new record and what it accepts.
std::vector<SettingKeyInfo> ListBookletSettingKeys();
