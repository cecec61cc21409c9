#pragma once

#include "settings/OperationSettings.h"

#include <optional>
#include <string>

class CAcrobatDoc;

// Where Repeat Page Content puts the pages it makes (RepeatPlacement).
enum RepeatPlacementCode : int {
  kRepeatAfterSourcePage = 0,
  kRepeatAfterLastPage = 1,
  kRepeatBeforeFirstPage = 2,
  kRepeatNewDocument = 3,
};

inline constexpr int kRepeatMaxGrid = 1000;
inline constexpr int kRepeatMaxCopies = 100000;
inline constexpr double kRepeatMinScale = 0.01;
inline constexpr double kRepeatMaxScale = 1000;
// A copy, and an output page, smaller than this either way draws nothing useful.
inline constexpr double kRepeatMinSide = 1;
// Page arithmetic is 16.16 fixed point.
inline constexpr double kRepeatMaxSide = 32767;
inline constexpr double kRepeatCropMarkLength = 32;

inline constexpr const char* kRepeatTooFewRowsMessage =
    "Number of rows or columns should be greater than zero. Please enter a valid number of rows/columns.";
inline constexpr const char* kRepeatTooManyRowsMessage =
    "Number of rows or columns should be less than 1000. Please enter a valid number of rows/columns.";
inline constexpr const char* kRepeatScaleMessage =
    "Scaling factor is invalid. Page scale should be within 1% and 100,000%";
inline constexpr const char* kRepeatTooFewPagesMessage =
    "Number of output pages should be greater than zero. Please enter a valid number of output pages.";
inline constexpr const char* kRepeatTooManyPagesMessage =
    "Number of output pages should be less than 100,000. Please enter a valid number of output pages.";
inline constexpr const char* kRepeatPageSizeMessage = "Invalid page width or height. Please increase page dimensions.";
inline constexpr const char* kRepeatSpacingMessage =
    "Row and column spacing should be greater than zero. Please enter a valid spacing value.";

// Why the settings cannot repeat page StartPage of `doc`, or nothing when they
// can: the grid, count, scale and spacings outside what the dialog accepts, a
// source page the document lacks or cannot read, a copy under one point either
// way, or an output page under one point or beyond 32767 points.
std::optional<std::string> RepeatSettingsProblem(const OperationSettings& settings, const CAcrobatDoc& doc);

// Creates NumCopies pages, each showing page StartPage NumRows x NumCols times
// at ScaleX, RowOffsetX and RowOffsetY apart, inside the WhiteEdges margins,
// with crop marks when AddCropMarks. The page size is computed to fit the grid
// when AutoComputePageSize, else that of Paper (MediaSize for the custom
// size), shown turned a quarter when MediaRotation is not 0. The pages go where
// RepeatPlacement says; a new document opens in a window titled "Repeat Page
// N". Sets ScaleX to its magnitude, MediaSize to the page size and ShiftX,
// ShiftY to the left and bottom margins. False, with no page created, for
// settings RepeatSettingsProblem refuses; false when a page cannot be made or
// the host fails (the pages made stay). `outCount` is the number made.
bool RepeatPage(OperationSettings& settings, CAcrobatDoc& doc, int& outCount);

// The same, except that a new document is handed back in `created` instead of
// being opened in a window, for a host that writes it out itself.
bool RepeatPageKeepingNewDocument(OperationSettings& settings, CAcrobatDoc& doc, CAcrobatDoc& created);

// The batch step: it works on the document it is given, so a new document,
// which no batch parameter can ask for, puts the pages after the source page.
bool RepeatPageContent(OperationSettings& settings, CAcrobatDoc& doc);
