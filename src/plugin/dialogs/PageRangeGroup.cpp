#include "dialogs/PageRangeGroup.h"

#include "dialogs/DialogControls.h"
#include "settings/PageSelection.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <limits>

namespace {

// The page number of a stored index; the largest index keeps the largest number.
int PageNumberOf(int index) {
  return index < std::numeric_limits<int>::max() ? index + 1 : index;
}

}  // namespace

CPageRangeGroup::CPageRangeGroup(Options options, int selection, int first, int last, QWidget* parent)
    : QGroupBox(QStringLiteral("Processing Page Range"), parent) {
  setObjectName("pageRange");
  grid_ = new QGridLayout(this);
  int row = 0;
  all_ = new QRadioButton(QStringLiteral("All pages in the document"), this);
  all_->setObjectName("allPages");
  grid_->addWidget(all_, row++, 0, 1, 4);
  if (options.offerCurrentPage) {
    current_ = new QRadioButton(QStringLiteral("Current page"), this);
    current_->setObjectName("currentPage");
    current_->setEnabled(!options.batchMode);
    grid_->addWidget(current_, row++, 0, 1, 4);
  }
  range_ = new QRadioButton(QStringLiteral("Pages from"), this);
  range_->setObjectName("pagesFrom");
  from_ = NewIntegerEdit("fromPage", PageNumberOf(first), this);
  to_ = NewIntegerEdit("toPage", PageNumberOf(last), this);
  auto* toLabel = new QLabel(QStringLiteral(" to:"), this);
  toLabel->setBuddy(to_);
  grid_->addWidget(range_, row, 0);
  grid_->addWidget(from_, row, 1);
  grid_->addWidget(toLabel, row, 2);
  grid_->addWidget(to_, row, 3);
  // The numbers keep their width; what is left goes to an empty last column.
  grid_->setColumnStretch(4, 1);

  for (QRadioButton* radio : {all_, current_, range_}) {
    if (radio != nullptr) {
      connect(radio, &QRadioButton::toggled, this, &CPageRangeGroup::UpdateEnabling);
    }
  }
  Show(selection, first, last);
}

void CPageRangeGroup::Show(int selection, int first, int last) {
  from_->setText(QString::number(PageNumberOf(first)));
  to_->setText(QString::number(PageNumberOf(last)));
  if (selection == kSelectPageRange) {
    range_->setChecked(true);
  } else if (selection == kSelectCurrentPage && current_ != nullptr) {
    current_->setChecked(true);
  } else {
    all_->setChecked(true);
  }
  UpdateEnabling();
}

int CPageRangeGroup::Selection() const {
  if (range_->isChecked()) {
    return kSelectPageRange;
  }
  if (current_ != nullptr && current_->isChecked()) {
    return kSelectCurrentPage;
  }
  return kSelectAllPages;
}

std::optional<CPageRangeGroup::Pages> CPageRangeGroup::ReadPages() {
  const std::optional<int> from = ReadIntegerEdit(*from_);
  if (!from) {
    return std::nullopt;
  }
  const std::optional<int> to = ReadIntegerEdit(*to_);
  if (!to) {
    return std::nullopt;
  }
  return Pages{*from, *to};
}

void CPageRangeGroup::AddRow(QLabel* label, QWidget* control) {
  const int row = grid_->rowCount();
  label->setBuddy(control);
  grid_->addWidget(label, row, 0);
  grid_->addWidget(control, row, 1, 1, 3);
}

void CPageRangeGroup::UpdateEnabling() {
  const bool range = range_->isChecked();
  from_->setEnabled(range);
  to_->setEnabled(range);
}
