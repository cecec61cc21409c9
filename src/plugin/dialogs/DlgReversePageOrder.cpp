/*
 * Builds a dialog holding little more than a page range group; OK has that group read the range
 * into settings_, and a failed read leaves the dialog open.
 */
#include "dialogs/DlgReversePageOrder.h"

#include "dialogs/DialogControls.h"
#include "dialogs/PageRangeGroup.h"
#include "settings/PageSelection.h"

#include <QVBoxLayout>

CDlgReversePageOrder::CDlgReversePageOrder(const OperationSettings& settings, bool batchMode, QWidget* parent)
    : CSettingsDialog(settings, batchMode, parent) {
  setObjectName("CDlgReversePageOrder");
  setWindowTitle(QStringLiteral("Reverse Page Order"));
  auto* layout = new QVBoxLayout(this);
  // A single page has no order to reverse, so the current page is not offered.
  range_ = new CPageRangeGroup({.offerCurrentPage = false, .batchMode = batchMode}, settings, this);
  layout->addWidget(range_);
  AddOkCancel(*this, *layout);
}

void CDlgReversePageOrder::accept() {
  if (range_->Read(settings_)) {
    QDialog::accept();
  }
}
