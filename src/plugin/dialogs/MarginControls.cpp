/*
 * Builds four margin edits and moves values between them and a margin record. The edits show a
 * chosen unit while the record holds fixed-point points, so ShowMargins and ReadMargins convert in
 * opposite directions. They all rely on one order, top, bottom, left, right, and changing it means
 * changing each of them.
 */
#include "dialogs/MarginControls.h"

#include "dialogs/UnitSpinEdit.h"
#include "host/HostError.h"
#include "settings/Units.h"
#include "shell/HostBinding.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>

MarginEdits AddMarginEdits(QGridLayout& grid, double largest, std::function<int()> unit, QWidget* parent) {
  const char* names[] = {"top", "bottom", "left", "right"};
  const char* labels[] = {"Top:", "Bottom:", "Left:", "Right:"};
  MarginEdits edits{};
  for (std::size_t i = 0; i < edits.size(); ++i) {
    // `unit` is copied for each edit and must not be moved, as the next round needs it again.
    edits[i] = new CUnitSpinEdit(names[i], largest, unit, parent);
    auto* label = new QLabel(QString::fromUtf8(labels[i]), parent);
    label->setBuddy(edits[i]);
    const int row = static_cast<int>(i / 2);
    // A pair takes a label and an edit column, with column 2 left as the gap. Bottom (i = 1) lands
    // in row 0, columns 3 and 4; left (i = 2) in row 1, columns 0 and 1.
    const int column = static_cast<int>(i % 2) * 3;
    grid.addWidget(label, row, column);
    grid.addWidget(edits[i], row, column + 1);
  }
  // A gap between the two pairs.
  grid.setColumnMinimumWidth(2, 12);
  return edits;
}

void ShowMargins(const MarginEdits& edits, const MarginRect& margins, int unit) {
  const host::ASFixed values[] = {margins.top, margins.bottom, margins.left, margins.right};
  for (std::size_t i = 0; i < edits.size(); ++i) {
    edits[i]->SetNumber(PointsToUnit(host::FixedToDouble(values[i]), unit));
  }
}

MarginRect ReadMargins(const MarginEdits& edits, int unit) {
  const auto points = [&](std::size_t i) { return host::FloatToFixed(UnitToPoints(edits[i]->Number(), unit)); };
  MarginRect margins;
  margins.top = points(0);
  margins.bottom = points(1);
  margins.left = points(2);
  margins.right = points(3);
  return margins;
}

bool AnyNegative(const MarginEdits& edits) {
  // Text that is no number counts as 0 and so not as negative.
  return std::any_of(edits.begin(), edits.end(), [](const CUnitSpinEdit* edit) { return edit->Number() < 0; });
}

void ShowMarginsNegativeAlert() {
  host::Guarded(
      [] {
        plugin::AcroView().Alert("Margins can't be negative. Please enter a positive number.");
        return true;
      },
      false);
}
