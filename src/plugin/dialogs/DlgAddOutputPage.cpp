/*
 * Edits one rectangle, given as a corner and a size, in a unit the user can switch while typing.
 * points_ holds the values in points and unit_ the unit the edits currently show. A unit change
 * rewrites the texts through points but leaves points_ alone, and accept() alone replaces points_,
 * once Typed() has read four numbers. After Cancel the getters therefore still give the
 * constructor's values.
 */
#include "dialogs/DlgAddOutputPage.h"

#include "dialogs/DialogControls.h"
#include "dialogs/UnitSpinEdit.h"
#include "settings/Units.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Same order as edits_ and points_, which one index addresses together: x, y, width, height.
constexpr const char* kEditNames[] = {"x", "y", "width", "height"};

}  // namespace

CDlgAddOutputPage::CDlgAddOutputPage(double x, double y, double width, double height, QWidget* parent)
    : QDialog(parent), unit_(HostDefaultUnit()), points_{x, y, width, height} {
  setObjectName("CDlgAddOutputPage");
  setWindowTitle(QStringLiteral("Add / Edit Output Page"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Page Description"), this);
  group->setObjectName("pageDescription");
  auto* grid = new QGridLayout(group);
  for (std::size_t i = 0; i < edits_.size(); ++i) {
    edits_[i] = NewNumberEdit(kEditNames[i], PointsToUnit(points_[i], unit_), group);
  }
  grid->addWidget(new QLabel(QStringLiteral("Position of the lower-left corner:"), group), 0, 0, 1, 4);
  grid->addWidget(NewBuddyLabel("X:", edits_[0], group), 1, 0);
  grid->addWidget(edits_[0], 1, 1);
  grid->addWidget(NewBuddyLabel("Y:", edits_[1], group), 1, 2);
  grid->addWidget(edits_[1], 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Page dimensions:"), group), 2, 0, 1, 4);
  grid->addWidget(NewBuddyLabel("Width:", edits_[2], group), 3, 0);
  grid->addWidget(edits_[2], 3, 1);
  grid->addWidget(NewBuddyLabel("Height:", edits_[3], group), 3, 2);
  grid->addWidget(edits_[3], 3, 3);
  units_ = NewUnitList(unit_, group);
  grid->addWidget(NewBuddyLabel("Measurement units:", units_, group), 4, 0, 1, 2);
  grid->addWidget(units_, 4, 2, 1, 2);
  layout->addWidget(group);
  AddOkCancel(*this, *layout);

  // The values follow the unit: through points, from the unit they were typed in.
  connect(units_, &QComboBox::currentIndexChanged, this, [this] {
    // This is the new unit, while unit_ still names the one the numbers were typed in. Both are
    // needed to convert.
    const int unit = SelectedUnit(*units_);
    const std::optional<std::array<double, 4>> typed = Typed();
    if (!typed) {
      return;
    }
    for (std::size_t i = 0; i < edits_.size(); ++i) {
      // With 1 typed in inches and centimetres selected, 1 becomes 72 points and then 2.54.
      edits_[i]->setText(LengthText(PointsToUnit(UnitToPoints((*typed)[i], unit_), unit)));
    }
    // Stored after the loop, since the conversion of each edit reads the old unit from it.
    unit_ = unit;
  });
}

std::optional<std::array<double, 4>> CDlgAddOutputPage::Typed() {
  std::array<double, 4> values{};
  for (std::size_t i = 0; i < edits_.size(); ++i) {
    const std::optional<double> value = ReadNumberEdit(*edits_[i]);
    if (!value) {
      return std::nullopt;
    }
    values[i] = *value;
  }
  return values;
}

void CDlgAddOutputPage::accept() {
  const std::optional<std::array<double, 4>> typed = Typed();
  if (!typed) {
    return;
  }
  const int unit = SelectedUnit(*units_);
  // Starts once four numbers are in hand, so points_ never mixes new values with old ones.
  for (std::size_t i = 0; i < points_.size(); ++i) {
    points_[i] = UnitToPoints((*typed)[i], unit);
  }
  QDialog::accept();
}
