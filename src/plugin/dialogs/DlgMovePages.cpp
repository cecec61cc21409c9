/*
 * Edits a range of pages and the place to move it to. The constructor fills the fields from the
 * settings, and OK reads them back through three checks in turn: the page range, the destination,
 * and the two taken together. The fields count pages from 1 while the settings count them from 0,
 * so 1 is added on the way in and taken off on the way out.
 */
#include "dialogs/DlgMovePages.h"

#include "dialogs/DestinationGroup.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PluginMessage.h"
#include "ops/structure/MovePages.h"
#include "settings/PageSelection.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

CDlgMovePages::CDlgMovePages(const OperationSettings& settings, bool batchMode, QWidget* parent)
    : CSettingsDialog(settings, batchMode, parent) {
  setObjectName("CDlgMovePages");
  setWindowTitle(QStringLiteral("Move Pages"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      NewInformationGroup("This dialog allows you to move pages within the document. Please select "
                          "pages that need to be moved and destination location.",
                          this));

  auto* pages = new QGroupBox(QStringLiteral("Pages To Move"), this);
  pages->setObjectName("pagesToMove");
  auto* grid = new QGridLayout(pages);
  from_ = NewPageSpin("fromPage", settings.StartPage + 1, kLargestPageNumber, pages);
  to_ = NewPageSpin("toPage", settings.LastPage + 1, kLargestPageNumber, pages);
  subset_ = new QComboBox(pages);
  subset_->setObjectName("subset");
  FillValueList(*subset_, PageSubsetEntries(), settings.PageSubset);
  grid->addWidget(NewBuddyLabel("Move pages starting from:", from_, pages), 0, 0);
  grid->addWidget(from_, 0, 1);
  grid->addWidget(NewBuddyLabel(" to:", to_, pages), 0, 2);
  grid->addWidget(to_, 0, 3);
  grid->addWidget(NewBuddyLabel("Subset:", subset_, pages), 1, 0);
  grid->addWidget(subset_, 1, 1, 1, 3);
  grid->setColumnStretch(4, 1);
  layout->addWidget(pages);
  // The range never runs backwards: the other end follows the one typed.
  connect(from_, &QSpinBox::valueChanged, this, [this](int from) {
    // Setting the other box fires its own handler, but both then hold the same number, so that
    // handler does nothing and the two cannot chase each other. Typing 7 as the start of 3 to 5
    // gives 7 to 7.
    if (to_->value() < from) {
      to_->setValue(from);
    }
  });
  connect(to_, &QSpinBox::valueChanged, this, [this](int to) {
    if (to < from_->value()) {
      from_->setValue(to);
    }
  });

  destination_ = new CDestinationGroup(QStringLiteral("Where To Move"), settings.InsertAfter, batchMode, this);
  layout->addWidget(destination_);
  AddOkCancel(*this, *layout);
}

void CDlgMovePages::accept() {
  const int from = from_->value();
  const int to = to_->value();
  if (!ValidatePageRange(from, to, !batchMode_)) {
    return;
  }
  const std::optional<int> insertAfter = destination_->Read();
  if (!insertAfter) {
    return;
  }
  // Built in a copy, so that a refused destination leaves settings_ as it was. Pages 3 to 5 become
  // StartPage 2 and LastPage 4.
  OperationSettings edited = settings_;
  edited.InsertAfter = *insertAfter;
  edited.PageSubset = SelectedValue(*subset_, kSubsetAll);
  edited.StartPage = from - 1;
  edited.LastPage = to - 1;
  edited.PageSelection = kSelectPageRange;
  // In batch mode, or when there is no page count to be had, kLargestPageNumber serves as the
  // length of the document.
  const std::optional<int> open = batchMode_ ? std::nullopt : ActiveDocumentPageCount();
  if (const auto problem = MoveDestinationProblem(edited, open.value_or(kLargestPageNumber))) {
    ShowPluginMessage(*problem);
    return;
  }
  settings_ = edited;
  QDialog::accept();
}
