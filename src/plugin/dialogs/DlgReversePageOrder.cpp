#include "dialogs/DlgReversePageOrder.h"

#include "dialogs/DialogControls.h"
#include "dialogs/PageRangeGroup.h"
#include "settings/PageSelection.h"

#include <QVBoxLayout>

CDlgReversePageOrder::CDlgReversePageOrder(const OperationSettings& settings, bool batchMode, QWidget* parent)
    : QDialog(parent), settings_(settings), batchMode_(batchMode) {
  setObjectName("CDlgReversePageOrder");
  setWindowTitle(QStringLiteral("Reverse Page Order"));
  auto* layout = new QVBoxLayout(this);
  range_ = new CPageRangeGroup({.offerCurrentPage = false, .batchMode = batchMode}, settings.PageSelection,
                               settings.StartPage, settings.LastPage, this);
  layout->addWidget(range_);
  AddOkCancel(*this, *layout);
}

void CDlgReversePageOrder::accept() {
  const std::optional<CPageRangeGroup::Pages> pages = range_->ReadPages();
  if (!pages) {
    return;
  }
  const int selection = range_->Selection();
  if (selection == kSelectPageRange && !ValidatePageRange(pages->from, pages->to, !batchMode_)) {
    return;
  }
  settings_.PageSelection = selection;
  // Written whichever radio is chosen, so the numbers come back next time.
  settings_.StartPage = pages->from - 1;
  settings_.LastPage = pages->to - 1;
  QDialog::accept();
}
