/*
 * Builds a group of three radio buttons and a page spin, and translates between them and a single
 * insert-after code. The constructor turns the code into a checked radio and a one-based page
 * number; Read does the reverse. UpdateEnabling ties the spin to the "After this page:" radio.
 */
#include "dialogs/DestinationGroup.h"

#include "settings/PageSelection.h"

#include <QGridLayout>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>

QSpinBox* NewPageSpin(const char* objectName, int pageNumber, int largest, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(objectName);
  spin->setRange(1, largest);
  // A number outside the range is moved to the nearest end, so 0 shows as 1.
  spin->setValue(std::clamp(pageNumber, 1, largest));
  return spin;
}

CDestinationGroup::CDestinationGroup(const QString& title, int insertAfter, bool batchMode, QWidget* parent)
    : QGroupBox(title, parent), batchMode_(batchMode) {
  setObjectName("destination");
  auto* grid = new QGridLayout(this);
  first_ = new QRadioButton(QStringLiteral("Before first page of the document"), this);
  first_->setObjectName("beforeFirstPage");
  last_ = new QRadioButton(QStringLiteral("After last page of the document"), this);
  last_->setObjectName("afterLastPage");
  after_ = new QRadioButton(QStringLiteral("After this page:"), this);
  after_->setObjectName("afterThisPage");
  // The index is shown one-based; the two end codes show page 1.
  page_ = NewPageSpin("destinationPage", insertAfter >= 0 ? insertAfter + 1 : 1, kLargestPageNumber, this);
  grid->addWidget(first_, 0, 0, 1, 2);
  grid->addWidget(last_, 1, 0, 1, 2);
  grid->addWidget(after_, 2, 0);
  grid->addWidget(page_, 2, 1);
  grid->setColumnStretch(2, 1);
  if (insertAfter == -2) {
    last_->setChecked(true);
  } else if (insertAfter == -1) {
    first_->setChecked(true);
  } else {
    // Index 4, for example, is shown as page 5, and Read turns it back into 4.
    after_->setChecked(true);
  }
  for (QRadioButton* radio : {first_, last_, after_}) {
    connect(radio, &QRadioButton::toggled, this, &CDestinationGroup::UpdateEnabling);
  }
  // The radios were checked before the signals were connected, so the spin's first state has to be
  // set by hand.
  UpdateEnabling();
}

std::optional<int> CDestinationGroup::Read() {
  if (first_->isChecked()) {
    return -1;
  }
  if (last_->isChecked()) {
    return -2;
  }
  const int page = page_->value();
  if (!ValidatePageNumber(page, !batchMode_)) {
    // The focus goes to the offending number, and the empty result tells the caller that there is
    // no code to use.
    page_->setFocus();
    return std::nullopt;
  }
  return page - 1;
}

void CDestinationGroup::UpdateEnabling() {
  page_->setEnabled(after_->isChecked());
}
