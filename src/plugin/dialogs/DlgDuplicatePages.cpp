/*
 * Collects a number of copies, a duplication method and a page range, and stores them in the
 * settings held by the base class. The count field accepts more than OK does, so that accept can
 * name the mistake instead of Qt quietly correcting it. The constructor fills the controls from
 * the given settings and accept reads them back in the order count, range, method, staying open at
 * the first value refused.
 */
#include "dialogs/DlgDuplicatePages.h"

#include "dialogs/DialogControls.h"
#include "dialogs/PageRangeGroup.h"
#include "dialogs/PluginMessage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kLargestCount = 100000;
constexpr int kLargestSpunCount = 10000;
// Room for typing a count beyond the largest one, which OK then refuses.
constexpr int kLargestTypedCount = 999999;

// The arrows step within 1...10000; the edit takes any count up to six
// digits, 0 included, so that OK can say what is wrong with it.
class CCopyCountSpin : public QSpinBox {
public:
  explicit CCopyCountSpin(QWidget* parent) : QSpinBox(parent) { setRange(0, kLargestTypedCount); }

  // Brings a typed value back into the arrows' range: from 0 a step up gives 1, and from 15000 a
  // step down gives 10000 and not 14999.
  void stepBy(int steps) override { setValue(std::clamp(value() + steps, 1, kLargestSpunCount)); }

protected:
  // QSpinBox would judge by its own range of 0...999999. This ties the arrows to the limits in
  // stepBy, so at 1 the down arrow is off and at 10000 the up arrow is off, while a typed 15000
  // can still be stepped down.
  StepEnabled stepEnabled() const override {
    StepEnabled enabled = StepNone;
    if (value() < kLargestSpunCount) {
      enabled |= StepUpEnabled;
    }
    if (value() > 1) {
      enabled |= StepDownEnabled;
    }
    return enabled;
  }
};

}  // namespace

CDlgDuplicatePages::CDlgDuplicatePages(const OperationSettings& settings, bool batchMode, QWidget* parent)
    : CSettingsDialog(settings, batchMode, parent) {
  setObjectName("CDlgDuplicatePages");
  setWindowTitle(QStringLiteral("Duplicate Pages"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewInformationGroup(
      "This dialog allows you to duplicate pages in the document. Additional copies will be inserted after each "
      "original page or at the end of the document depending on the method selected.",
      this));

  auto* parameters = new QGroupBox(QStringLiteral("Parameters"), this);
  parameters->setObjectName("parameters");
  auto* grid = new QGridLayout(parameters);
  count_ = new CCopyCountSpin(parameters);
  count_->setObjectName("count");
  count_->setValue(settings.NumCopies);
  AddLabelledRow(*grid, 0, "Number of copies to insert:", count_);
  method_ = new QComboBox(parameters);
  method_->setObjectName("method");
  FillValueList(*method_, {{"Carbon Copy Duplication", 0}, {"Page Range Duplication", 1}}, settings.DuplicateMode);
  AddLabelledRow(*grid, 1, "Page duplication method:", method_);
  grid->setColumnStretch(2, 1);
  layout->addWidget(parameters);

  range_ = new CPageRangeGroup({.offerCurrentPage = true, .batchMode = batchMode, .offerSubset = true}, settings, this);
  layout->addWidget(range_);
  AddOkCancel(*this, *layout);
}

void CDlgDuplicatePages::accept() {
  const int count = count_->value();
  // 100000 is accepted though the arrows end at 10000; 0 and 100001 are refused.
  if (count <= 0 || count > kLargestCount) {
    ShowPluginMessage(
        "Number of copies is outside of the valid range (1...100000).\nPlease enter a valid number of copies.");
    count_->setFocus();
    return;
  }
  settings_.NumCopies = count;
  // A refused range keeps the dialog open with the count already stored, and the next OK writes
  // the count again.
  if (!range_->Read(settings_)) {
    return;
  }
  settings_.DuplicateMode = SelectedValue(*method_, 0);
  QDialog::accept();
}
