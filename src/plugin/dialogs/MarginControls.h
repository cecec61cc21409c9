#pragma once

#include "settings/OperationSettings.h"

#include <array>
#include <functional>

class CUnitSpinEdit;
class QGridLayout;
class QWidget;

// Controls of the dialogs that take four margins in a unit (Scale To Margins,
// Add White Margins).

// The margin edits, in the order top, bottom, left, right, laid out as "Top:"
// and "Bottom:" in the first row and "Left:" and "Right:" in the second.
using MarginEdits = std::array<CUnitSpinEdit*, 4>;
MarginEdits AddMarginEdits(QGridLayout& grid, double largest, std::function<int()> unit, QWidget* parent);
// Shows the margins (points) in `unit`, rounded as the unit is.
void ShowMargins(const MarginEdits& edits, const MarginRect& margins, int unit);
// The margins typed in `unit`, in points.
MarginRect ReadMargins(const MarginEdits& edits, int unit);
bool AnyNegative(const MarginEdits& edits);
// The host's alert for a negative margin.
void ShowMarginsNegativeAlert();
