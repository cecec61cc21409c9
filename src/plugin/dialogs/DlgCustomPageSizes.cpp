/*
 * Lets the user divide one input page into an ordered list of rectangles, each of which becomes an
 * output page. The vector regions_ holds the truth, while the list lines, the preview and the
 * button states are rebuilt from it and from the current row. Adding, editing, deleting and moving
 * each change the vector first and then call Refill with the row to select, which goes on to
 * ShowPreview and UpdateEnabling. Rectangles stay in fixed-point points throughout; the display
 * unit affects just the text shown.
 */
#include "dialogs/DlgCustomPageSizes.h"

#include "controls/PaperSizeControl.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DlgAddOutputPage.h"
#include "settings/Units.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// These colours keep red in the lowest byte and blue in the third, so 0xC8FFFF is blue 200, green
// 255, red 255. Writing a new one in the usual RRGGBB order would swap red and blue.
constexpr std::uint32_t kPageFill = 0xC8FFFF;      // RGB (255, 255, 200)
constexpr std::uint32_t kSelectedFill = 0xC8FFC8;  // RGB (200, 255, 200)
constexpr std::uint32_t kWhite = 0xFFFFFF;

double Points(host::ASFixed value) {
  return host::FixedToDouble(value);
}

// A corner plus a length, saturated at the ends of the fixed-point range.
host::ASFixed Plus(host::ASFixed corner, double length) {
  return host::FloatToFixed(Points(corner) + length);
}

// Halves round away from zero: 297.5 becomes 298 and -0.5 becomes -1.
std::int32_t WholePoints(double points) {
  return static_cast<std::int32_t>(std::lround(points));
}

QPushButton* NewButton(const char* text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(name);
  // Push buttons in a QDialog are auto-default unless told otherwise, so without this Enter could
  // press one of them instead of OK.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// Takes the page box as stored plus its rotation, and its own copy of the regions, so the caller's
// list is untouched until it reads Regions(). The display unit is taken from the host once, here,
// and holds for the life of the dialog.
CDlgCustomPageSizes::CDlgCustomPageSizes(const host::ASFixedRect& inputSize, std::int16_t rotation,
                                         std::vector<host::ASFixedRect> regions, QWidget* parent)
    : QDialog(parent),
      inputSize_(inputSize),
      rotation_(rotation),
      regions_(std::move(regions)),
      unit_(HostDefaultUnit()) {
  setObjectName("CDlgCustomPageSizes");
  setWindowTitle(QStringLiteral("Custom Settings"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      NewInformationGroup("This dialog provides a way to divide original page into several custom output pages. Click "
                          "\u201cAdd\u2026\u201d "
                          "button to add location description for a new output page.",
                          this));

  auto* size = new QGroupBox(QStringLiteral("Input Page Size"), this);
  size->setObjectName("inputPageSize");
  auto* sizeLabel = new QLabel(size);
  sizeLabel->setObjectName("inputSize");
  char text[128];
  const std::string unit = UnitName(unit_);
  std::snprintf(text, sizeof text, "Width: %3.1f %s, Height: %3.1f %s", PointsToUnit(DisplayedWidth(), unit_),
                unit.c_str(), PointsToUnit(DisplayedHeight(), unit_), unit.c_str());
  sizeLabel->setText(QString::fromUtf8(text));
  (new QVBoxLayout(size))->addWidget(sizeLabel);
  layout->addWidget(size);

  auto* middle = new QHBoxLayout;
  auto* pages = new QGroupBox(QStringLiteral("Output Page Sizes"), this);
  pages->setObjectName("outputPageSizes");
  auto* pagesLayout = new QGridLayout(pages);
  list_ = new QListWidget(pages);
  list_->setObjectName("regions");
  list_->setMinimumWidth(TextWidth(*list_, 60));
  // The list spans six rows: five for the buttons beside it and a last one, row 5, that takes the
  // stretch and so keeps the buttons together at the top.
  pagesLayout->addWidget(list_, 0, 0, 6, 1);
  auto* add = NewButton("Add...", "add", pages);
  edit_ = NewButton("Edit...", "edit", pages);
  delete_ = NewButton("Delete", "delete", pages);
  up_ = NewButton("Move Up", "moveUp", pages);
  down_ = NewButton("Move Down", "moveDown", pages);
  int row = 0;
  for (QPushButton* button : {add, edit_, delete_, up_, down_}) {
    pagesLayout->addWidget(button, row++, 1);
  }
  pagesLayout->setRowStretch(row, 1);
  middle->addWidget(pages, 1);

  auto* previewGroup = new QGroupBox(QStringLiteral("Preview"), this);
  previewGroup->setObjectName("preview");
  preview_ = new CPaperSizeControl(previewGroup);
  preview_->setObjectName("regionPreview");
  preview_->setMinimumSize(180, 180);
  (new QVBoxLayout(previewGroup))->addWidget(preview_);
  middle->addWidget(previewGroup);
  layout->addLayout(middle);
  AddOkCancel(*this, *layout);

  connect(add, &QPushButton::clicked, this, &CDlgCustomPageSizes::Add);
  connect(edit_, &QPushButton::clicked, this, &CDlgCustomPageSizes::Edit);
  // The item passed by the signal is dropped. Edit works on the current row, which the double
  // click has already moved to that item.
  connect(list_, &QListWidget::itemDoubleClicked, this, &CDlgCustomPageSizes::Edit);
  connect(delete_, &QPushButton::clicked, this, &CDlgCustomPageSizes::Delete);
  connect(up_, &QPushButton::clicked, this, [this] { Move(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { Move(1); });
  // Covers row changes made by the user; Refill blocks this signal and calls ShowPreview itself.
  connect(list_, &QListWidget::currentRowChanged, this, &CDlgCustomPageSizes::ShowPreview);
  // Must come last, since it uses the list, the preview and the four member buttons, all of which
  // have to exist by now. An empty list gets row -1, which leaves Add as the one enabled button of
  // the group.
  Refill(regions_.empty() ? -1 : 0);
}

// The corners are converted before they are subtracted, so the difference cannot overflow the
// fixed-point type, and abs accepts a box with swapped corners. A quarter turn exchanges the
// sides: a 612 by 792 box at rotation 90 is 792 wide.
double CDlgCustomPageSizes::DisplayedWidth() const {
  const double width = std::abs(Points(inputSize_.right) - Points(inputSize_.left));
  const double height = std::abs(Points(inputSize_.top) - Points(inputSize_.bottom));
  return rotation_ == 90 || rotation_ == 270 ? height : width;
}

double CDlgCustomPageSizes::DisplayedHeight() const {
  const double width = std::abs(Points(inputSize_.right) - Points(inputSize_.left));
  const double height = std::abs(Points(inputSize_.top) - Points(inputSize_.bottom));
  return rotation_ == 90 || rotation_ == 270 ? width : height;
}

void CDlgCustomPageSizes::Refill(int selected) {
  {
    // Clearing the list and setting the row would each emit currentRowChanged and run ShowPreview
    // on a half-built list. The inner scope ends the blocking before the single call below, which
    // is also needed when the row number stays the same but the regions have changed.
    const QSignalBlocker block(list_);
    list_->clear();
    const std::string unit = UnitName(unit_);
    for (std::size_t i = 0; i < regions_.size(); ++i) {
      const host::ASFixedRect& r = regions_[i];
      char line[256];
      std::snprintf(line, sizeof line, "Page %d, Origin: (%3.1f,%3.1f) Width: %3.1f %s, Height: %3.1f %s",
                    static_cast<int>(i) + 1, PointsToUnit(Points(r.left), unit_), PointsToUnit(Points(r.bottom), unit_),
                    PointsToUnit(Points(r.right) - Points(r.left), unit_), unit.c_str(),
                    PointsToUnit(Points(r.top) - Points(r.bottom), unit_), unit.c_str());
      list_->addItem(QString::fromUtf8(line));
    }
    list_->setCurrentRow(selected);
  }
  ShowPreview();
}

void CDlgCustomPageSizes::ShowPreview() {
  const int selected = list_->currentRow();
  // The page goes in first and the regions follow in list order, labelled from 1 like the list
  // lines. The page takes its displayed, rotated size because the regions are in view space.
  preview_->ClearItems();
  PAPER_RECTANGLE page;
  page.right = WholePoints(DisplayedWidth());
  page.top = WholePoints(DisplayedHeight());
  page.label = "Input Page";
  page.fillColour = kPageFill;
  page.shadow = true;
  preview_->AddItem(page);
  for (std::size_t i = 0; i < regions_.size(); ++i) {
    const host::ASFixedRect& r = regions_[i];
    PAPER_RECTANGLE item;
    // Each edge is rounded by itself rather than as origin plus size, so two regions that meet at
    // 306.4 both get 306 and no gap opens between them.
    item.left = WholePoints(Points(r.left));
    item.bottom = WholePoints(Points(r.bottom));
    item.right = WholePoints(Points(r.right));
    item.top = WholePoints(Points(r.top));
    item.label = std::to_string(i + 1);
    // With no selection the row is -1, which matches no index, so every region stays white.
    item.fillColour = static_cast<int>(i) == selected ? kSelectedFill : kWhite;
    item.shadow = true;
    preview_->AddItem(item);
  }
  preview_->update();
  UpdateEnabling();
}

void CDlgCustomPageSizes::UpdateEnabling() {
  const int selected = list_->currentRow();
  const bool any = selected >= 0;
  edit_->setEnabled(any);
  delete_->setEnabled(any);
  up_->setEnabled(any && selected > 0);
  // The test of any matters here: with no current row, selected + 1 is 0, which would pass as
  // below the count of a filled list.
  down_->setEnabled(any && selected + 1 < list_->count());
}

void CDlgCustomPageSizes::Add() {
  // Half the page across its longer side, as the page is stored.
  const host::ASFixed width = inputSize_.right - inputSize_.left;
  const host::ASFixed height = inputSize_.top - inputSize_.bottom;
  // A 612 by 792 page is not wide, so the dialog starts with 612 by 396 at the origin; a 792 by
  // 612 page gives 396 by 612.
  const bool wide = height < width;
  CDlgAddOutputPage dialog(0, 0, Points(wide ? width / 2 : width), Points(wide ? height : height / 2), this);
  if (dialog.exec() != QDialog::Accepted) {
    return;
  }
  const host::ASFixed x = host::FloatToFixed(dialog.X());
  const host::ASFixed y = host::FloatToFixed(dialog.Y());
  // The members run left, top, right, bottom. The dialog gives the lower left corner and a size,
  // so top is y plus height and right is x plus width.
  regions_.push_back({x, Plus(y, dialog.Height()), Plus(x, dialog.Width()), y});
  Refill(static_cast<int>(regions_.size()) - 1);
}

// Opens the same dialog as Add, filled with the region's corner and size. On OK the rectangle is
// overwritten in place, so its page number does not change; on Cancel nothing is touched.
void CDlgCustomPageSizes::Edit() {
  const int selected = list_->currentRow();
  if (selected < 0) {
    return;
  }
  host::ASFixedRect& r = regions_[static_cast<std::size_t>(selected)];
  CDlgAddOutputPage dialog(Points(r.left), Points(r.bottom), Points(r.right) - Points(r.left),
                           Points(r.top) - Points(r.bottom), this);
  if (dialog.exec() != QDialog::Accepted) {
    return;
  }
  const host::ASFixed x = host::FloatToFixed(dialog.X());
  const host::ASFixed y = host::FloatToFixed(dialog.Y());
  r = {x, Plus(y, dialog.Height()), Plus(x, dialog.Width()), y};
  Refill(selected);
}

void CDlgCustomPageSizes::Delete() {
  const int selected = list_->currentRow();
  if (selected < 0) {
    return;
  }
  regions_.erase(regions_.begin() + selected);
  // Selects the line before the deleted one, or the new first line if the first was deleted:
  // removing row 2 selects row 1, removing row 0 selects row 0 again.
  Refill(regions_.empty() ? -1 : std::max(selected - 1, 0));
}

void CDlgCustomPageSizes::Move(int by) {
  const int selected = list_->currentRow();
  const int other = selected + by;
  // The row needs its own test, because with no selection a move down gives other = 0, which is a
  // valid index.
  if (selected < 0 || other < 0 || other >= static_cast<int>(regions_.size())) {
    return;
  }
  std::swap(regions_[static_cast<std::size_t>(selected)], regions_[static_cast<std::size_t>(other)]);
  // The selection follows the moved region, so repeated clicks carry the same one further.
  Refill(other);
}
