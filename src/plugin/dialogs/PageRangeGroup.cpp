/*
 * Shows and reads the page choice of a settings record. The constructor creates the controls its
 * options ask for, connects the radio buttons and lets Show set them from the record; Read goes
 * the other way and writes nothing until its checks have passed. The current-page button and the
 * subset list stay null when not offered, so code that touches them has to test for that. Page
 * numbers are one-based on screen and zero-based in the record.
 */
#include "dialogs/PageRangeGroup.h"

#include "dialogs/DialogControls.h"
#include "settings/PageSelection.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <limits>

namespace {

// The page number of a stored index; the largest index keeps the largest number.
int PageNumberOf(int index) {
  // Adding one to the largest int would overflow. Any other index just moves up by one: 4 is shown
  // as 5.
  return index < std::numeric_limits<int>::max() ? index + 1 : index;
}

}  // namespace

CPageRangeGroup::CPageRangeGroup(Options options, const OperationSettings& settings, QWidget* parent)
    : QGroupBox(QStringLiteral("Processing Page Range"), parent), options_(options) {
  setObjectName("pageRange");
  grid_ = new QGridLayout(this);
  // Counts the rows used, so that nothing is left blank when an optional control is missing:
  // "Pages from" is in row 2 with the current-page button and in row 1 without it.
  int row = 0;
  all_ = new QRadioButton(QStringLiteral("All pages in the document"), this);
  all_->setObjectName("allPages");
  grid_->addWidget(all_, row++, 0, 1, 4);
  if (options.offerCurrentPage) {
    current_ = new QRadioButton(QStringLiteral("Current page"), this);
    current_->setObjectName("currentPage");
    // In a batch step the button is visible but cannot be clicked; Show can still check it for a
    // record that stores this choice.
    current_->setEnabled(!options.batchMode);
    grid_->addWidget(current_, row++, 0, 1, 4);
  }
  range_ = new QRadioButton(QStringLiteral("Pages from"), this);
  range_->setObjectName("pagesFrom");
  from_ = NewIntegerEdit("fromPage", PageNumberOf(settings.StartPage), this);
  to_ = NewIntegerEdit("toPage", PageNumberOf(settings.LastPage), this);
  auto* toLabel = new QLabel(QStringLiteral(" to:"), this);
  toLabel->setBuddy(to_);
  grid_->addWidget(range_, row, 0);
  grid_->addWidget(from_, row, 1);
  grid_->addWidget(toLabel, row, 2);
  grid_->addWidget(to_, row++, 3);
  if (options.offerSubset) {
    subset_ = new QComboBox(this);
    subset_->setObjectName("subset");
    FillValueList(*subset_, PageSubsetEntries(), settings.PageSubset);
    grid_->addWidget(NewBuddyLabel("Subset:", subset_, this), row, 0);
    grid_->addWidget(subset_, row, 1, 1, 3);
  }
  // The numbers keep their width; what is left goes to an empty last column.
  grid_->setColumnStretch(4, 1);

  for (QRadioButton* radio : {all_, current_, range_}) {
    if (radio != nullptr) {
      connect(radio, &QRadioButton::toggled, this, &CPageRangeGroup::UpdateEnabling);
    }
  }
  Show(settings);
}

void CPageRangeGroup::Show(const OperationSettings& record) {
  from_->setText(QString::number(PageNumberOf(record.StartPage)));
  to_->setText(QString::number(PageNumberOf(record.LastPage)));
  if (record.PageSelection == kSelectPageRange) {
    range_->setChecked(true);
  } else if (record.PageSelection == kSelectCurrentPage && current_ != nullptr) {
    current_->setChecked(true);
  } else {
    all_->setChecked(true);
  }
  if (subset_ != nullptr) {
    const int subset = subset_->findData(record.PageSubset);
    subset_->setCurrentIndex(subset >= 0 ? subset : 0);
  }
  // Needed besides the signals: a button that already has the wanted state sends no toggle, as
  // when a new group shows "All pages" and the range button was never checked.
  UpdateEnabling();
}

int CPageRangeGroup::Selection() const {
  if (range_->isChecked()) {
    return kSelectPageRange;
  }
  if (current_ != nullptr && current_->isChecked()) {
    return kSelectCurrentPage;
  }
  // Also the answer when no button is checked.
  return kSelectAllPages;
}

bool CPageRangeGroup::Read(OperationSettings& settings) {
  // Both numbers must be readable whichever button is chosen, because both are stored below.
  const std::optional<int> from = ReadIntegerEdit(*from_);
  if (!from) {
    return false;
  }
  const std::optional<int> to = ReadIntegerEdit(*to_);
  if (!to) {
    return false;
  }
  const int selection = Selection();
  // The bounds matter only for a chosen range. The last argument is false for a batch step, which
  // has no document to check against.
  if (selection == kSelectPageRange && !ValidatePageRange(*from, *to, !options_.batchMode)) {
    return false;
  }
  settings.PageSelection = selection;
  // A number read always has a zero-based index: the edits refuse the smallest int.
  settings.StartPage = *from - 1;
  // Typing 3 to 7 stores 2 and 6.
  settings.LastPage = *to - 1;
  if (subset_ != nullptr) {
    settings.PageSubset = SelectedValue(*subset_, kSubsetAll);
  }
  return true;
}

void CPageRangeGroup::UpdateEnabling() {
  const bool range = range_->isChecked();
  from_->setEnabled(range);
  to_->setEnabled(range);
}
