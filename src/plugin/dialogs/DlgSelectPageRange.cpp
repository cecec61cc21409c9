/*
 * Runs a modeless tool panel that lets the user pick pages relative to the current one and trigger
 * the removal of added elements. The panel does no page work itself: RangeFor turns the controls
 * into a range for the current page and page count its caller passes, and the button calls
 * ownerAction_. Its position is shared by successive panels through a function-level static.
 */
#include "dialogs/DlgSelectPageRange.h"

#include "dialogs/DialogControls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

// Where the panel was when it last closed, while the plug-in is loaded.
QPoint& RememberedPosition() {
  // The first panel opens at 200, 200.
  static QPoint position(200, 200);
  return position;
}

}  // namespace

CDlgSelectPageRange::CDlgSelectPageRange(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName("CDlgSelectPageRange");
  setWindowTitle(QStringLiteral("Select Page Range"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);

  auto* pages = new QGroupBox(QStringLiteral("Select Pages To Process"), this);
  auto* grid = new QGridLayout(pages);
  choices_ = new QButtonGroup(this);
  const struct {
    const char* text;
    PanelRangeChoice choice;
    const char* name;
  } kChoices[] = {{"Current Page Only", PanelRangeChoice::kCurrentPageOnly, "current"},
                  {"All Pages ", PanelRangeChoice::kAllPages, "all"},
                  {"From Current Page to Last Page", PanelRangeChoice::kCurrentToLast, "toLast"},
                  {"From Current Page to:", PanelRangeChoice::kCurrentTo, "to"}};
  int row = 0;
  for (const auto& c : kChoices) {
    auto* button = new QRadioButton(QString::fromUtf8(c.text), pages);
    button->setObjectName(c.name);
    // The enum value doubles as the button's id, which lets Choice() cast checkedId() straight
    // back.
    choices_->addButton(button, static_cast<int>(c.choice));
    grid->addWidget(button, row++, 0);
  }
  pageNumber_ = new QSpinBox(pages);
  pageNumber_->setObjectName("pageNumber");
  // A value of 0 reads as 1; the box takes no other limit than the number's.
  pageNumber_->setRange(0, std::numeric_limits<int>::max());
  pageNumber_->setValue(1);
  // After four buttons row is 4, so the number box lands in row 3, beside "From Current Page to:".
  // A button added after that one would take its place there.
  grid->addWidget(pageNumber_, row - 1, 1);
  subset_ = new QComboBox(pages);
  subset_->setObjectName("subset");
  FillValueList(*subset_, PageSubsetEntries(), 0);
  grid->addWidget(NewBuddyLabel("Page Subset:", subset_, pages), row, 0);
  grid->addWidget(subset_, row, 1);
  layout->addWidget(pages);

  auto* removal = new QGroupBox(this);
  auto* removalLayout = new QVBoxLayout(removal);
  auto* text = new QLabel(QStringLiteral("Select \"Edit > Undo\" menu to undo previous action. Press button below to "
                                         "remove all added elements from selected page range."),
                          removal);
  text->setWordWrap(true);
  text->setMinimumWidth(TextWidth(*text, 40));
  removalLayout->addWidget(text);
  auto* remove = new QPushButton(QStringLiteral("Remove Added Elements"), removal);
  remove->setObjectName("remove");
  removalLayout->addWidget(remove);
  layout->addWidget(removal);

  // Checking a button from code does not emit idClicked, so the number box has to be disabled by
  // hand to match the initial choice.
  choices_->button(static_cast<int>(PanelRangeChoice::kCurrentPageOnly))->setChecked(true);
  pageNumber_->setEnabled(false);
  connect(choices_, &QButtonGroup::idClicked, this,
          [this](int id) { pageNumber_->setEnabled(id == static_cast<int>(PanelRangeChoice::kCurrentTo)); });
  connect(pageNumber_, &QSpinBox::valueChanged, this, [this](int value) {
    if (value == 0) {
      pageNumber_->setValue(1);
    }
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    // Tested at the click, not at construction, so the action can be set later; while it is empty
    // the button does nothing.
    if (ownerAction_) {
      ownerAction_();
    }
  });
  move(RememberedPosition());
}

CDlgSelectPageRange::~CDlgSelectPageRange() = default;

void CDlgSelectPageRange::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  // Moves made before the panel is shown, such as the constructor's own, are not remembered.
  if (isVisible()) {
    RememberedPosition() = pos();
  }
}

PanelRangeChoice CDlgSelectPageRange::Choice() const {
  return static_cast<PanelRangeChoice>(choices_->checkedId());
}

int CDlgSelectPageRange::PageNumber() const {
  // Keeps the result at 1 or more even if the box holds 0.
  return std::max(1, pageNumber_->value());
}

int CDlgSelectPageRange::Subset() const {
  return SelectedValue(*subset_, 0);
}

// The panel's choice is resolved against the given page and count. When that yields no range, the
// result is the current page alone, first and last both being `current`, with the chosen subset
// still applied.
ToolPageRange CDlgSelectPageRange::RangeFor(int current, int pageCount) const {
  if (std::optional<ToolPageRange> range =
          ToolPageRangeFromPanel(Choice(), current, pageCount, PageNumber(), Subset())) {
    return *range;
  }
  ToolPageRange range;
  range.first = current;
  range.last = current;
  range.subset = Subset();
  range.mode = 2;
  range.inUse = true;
  return range;
}
