#pragma once

// What the page tools do to a page of the host's active document, apart from
// the gestures that ask for it, so that undo and redo can do it again. Each
// answers false when there is no active document or the page does not load.

#include "host/ASTypes.h"
#include "settings/PageSelection.h"

#include <optional>
#include <string>

bool SetPageCropBox(int page, const host::ASFixedRect& box);
// Transforms the page's content by `m` and commits it.
bool TransformPageByMatrix(int page, const host::FixedMatrix& m);

// The tag of the marks that cover-area action `action` draws.
std::string CoverAreaTag(int action);
// The tag of the marks that white-margins action `action` draws.
std::string MarginsTag(int action);

// A white rectangle over `area` on every page the range admits, up to its last
// page (a negative last, or one past the end, means the document's last);
// stops at a page that does not load, keeping the marks made before it.
bool CoverPageAreas(const ToolPageRange& range, int action, const host::ASFixedRect& area);
// Removes the cover-area marks of `action` (of every action when none) from
// the pages the range admits; false at a page that does not load.
bool RemoveCoverAreas(const ToolPageRange& range, std::optional<int> action);

// Four white strips over the crop box outside `area`: left and right the full
// height, bottom and top between them.
bool AddMarginRectangles(int page, int action, const host::ASFixedRect& area);
bool RemoveMarginRectangles(int page, int action);

// The moves that make `area` fill the crop box `crop` (its top-left corner on
// the crop box's, scaled uniformly until it meets a side) and that undo it;
// none for an area under a point wide or high.
struct EnlargeMatrices {
  host::FixedMatrix redo;
  host::FixedMatrix undo;
};
std::optional<EnlargeMatrices> EnlargeMatricesFor(const host::ASFixedRect& crop, const host::ASFixedRect& area);

// The rotation in degrees (counter-clockwise, y up) that turns a line drawn at
// `theta` radians in device space (y down) onto the nearest axis.
double DeskewCorrection(double theta);
// Rotates the page's content by DeskewCorrection(theta) about the crop box's
// centre (by its opposite when `undo`), then redraws the active page view.
bool DeskewPage(int page, double theta, bool undo = false);

// Moves the page's content by (dx, dy) points and commits it.
bool ShiftPage(int page, host::ASFixed dx, host::ASFixed dy);
