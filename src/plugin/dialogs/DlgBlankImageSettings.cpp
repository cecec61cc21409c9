/*
 * Sets a blank-page sensitivity on a slider, either by hand or from the measured noise of a page
 * in the active document. The slider is the single store of the result: the default button and
 * SetFromPage() both move it, and Value() reads it. The page number drives the preview directly,
 * whereas the measurement waits for the button. Page numbers count from 1 in the controls and from
 * 0 in the calls to the preview and the document.
 */
#include "dialogs/DlgBlankImageSettings.h"

#include "controls/PageViewControl.h"
#include "dialogs/DialogControls.h"
#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "host/HostError.h"
#include "settings/PageSelection.h"
#include "shell/HostBinding.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr const char* kDifferentPage = "Please select a different page.";
constexpr const char* kOutOfRange =
    "Image parameters are outside of the valid range for a blank page. Please select a different page.";

QLabel* NewWrappedLabel(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setWordWrap(true);
  return label;
}

// The noise of a page of whiteness w: the share of whichever of white or dark
// is the smaller; -1 when the page cannot be measured.
double SampleNoise(int pageIndex, bool& measured) {
  CAcrobatDoc doc(true);
  CAcrobatPage page;
  // Stays at -1 when the page cannot be acquired. In that case measured remains true, so the
  // caller has to test for a negative result as well.
  double w = -1.0;
  measured = true;
  if (doc.AcquirePage(page, pageIndex)) {
    // An error raised by the host while measuring also counts as not measured.
    measured = host::Guarded([&] { return page.MeasureWhiteness(w); }, false);
    // A mostly white page is judged by its dark share: a whiteness of 0.99 becomes a noise of
    // 0.01. The -1 passes through unchanged.
    if (w > 0.5) {
      w = 1.0 - w;
    }
  }
  return w;
}

}  // namespace

CDlgBlankImageSettings::CDlgBlankImageSettings(int value, QWidget* parent) : QDialog(parent) {
  setObjectName("CDlgBlankImageSettings");
  setWindowTitle(QStringLiteral("Blank Page Settings"));
  auto* layout = new QVBoxLayout(this);

  auto* adjust = new QGroupBox(QStringLiteral("Adjust Sensitivity"), this);
  auto* adjustLayout = new QGridLayout(adjust);
  adjustLayout->addWidget(NewWrappedLabel("Move slider to adjust sensitivity for the scanned page quality:", adjust), 0,
                          0, 1, 3);
  slider_ = new QSlider(Qt::Horizontal, adjust);
  slider_->setObjectName("sensitivity");
  slider_->setRange(0, kLargestValue);
  slider_->setPageStep(10);
  slider_->setSingleStep(1);
  slider_->setTickInterval(10);
  slider_->setTickPosition(QSlider::TicksBelow);
  slider_->setValue(std::clamp(value, 0, kLargestValue));
  adjustLayout->addWidget(slider_, 1, 0, 1, 3);
  adjustLayout->addWidget(new QLabel(QStringLiteral("Clean, noise free image"), adjust), 2, 0);
  adjustLayout->addWidget(new QLabel(QStringLiteral("Noisy, bad quality image"), adjust), 2, 2, Qt::AlignRight);
  auto* setDefault = new QPushButton(QStringLiteral("Set to Default"), adjust);
  setDefault->setObjectName("setDefault");
  connect(setDefault, &QPushButton::clicked, this, [this] { slider_->setValue(kDefaultValue); });
  adjustLayout->addWidget(setDefault, 3, 2, Qt::AlignRight);
  layout->addWidget(adjust);

  auto* sample = new QGroupBox(QStringLiteral("Set Sensitivity From Sample Page"), this);
  auto* sampleLayout = new QGridLayout(sample);
  sampleLayout->addWidget(
      NewWrappedLabel("You can set blank page sensitivity level using a sample page from the currently open document. ",
                      sample),
      0, 0, 1, 2);
  // Empty when no document is active. The sample controls are then disabled, and the slider
  // remains usable.
  const std::optional<int> pageCount = ActiveDocumentPageCount();
  page_ = new QSpinBox(sample);
  page_->setObjectName("samplePage");
  // The upper limit is kept at 1 or more, so the range stays valid without a document or with a
  // page count of zero.
  page_->setRange(1, std::max(pageCount.value_or(1), 1));
  page_->setValue(1);
  auto* pageRow = new QHBoxLayout;
  pageRow->addWidget(NewBuddyLabel("Select page number:", page_, sample));
  pageRow->addWidget(page_);
  pageRow->addStretch(1);
  sampleLayout->addLayout(pageRow, 1, 0);
  setFromPage_ = new QPushButton(QStringLiteral("Set From Page"), sample);
  setFromPage_->setObjectName("setFromPage");
  sampleLayout->addWidget(setFromPage_, 2, 0, Qt::AlignLeft | Qt::AlignTop);
  preview_ = new CPageViewControl(sample);
  preview_->setObjectName("preview");
  preview_->setMinimumSize(120, 150);
  // The first page is set by hand, because valueChanged is connected further down and would not
  // fire for the 1 already in the box.
  preview_->SetPageIndex(0);
  sampleLayout->addWidget(preview_, 1, 1, 3, 1);
  auto* tip = NewWrappedLabel(
      "Quick Tip: When deleting blank pages from a scanned PDF, set sensitivity level based on a "
      "nosiest page in the document.",
      sample);
  tip->setMinimumWidth(TextWidth(*tip, 30));
  sampleLayout->addWidget(tip, 3, 0, Qt::AlignTop);
  layout->addWidget(sample);

  const bool hasDocument = pageCount.has_value();
  page_->setEnabled(hasDocument);
  setFromPage_->setEnabled(hasDocument);
  connect(page_, &QSpinBox::valueChanged, this, &CDlgBlankImageSettings::ShowSamplePage);
  connect(setFromPage_, &QPushButton::clicked, this, &CDlgBlankImageSettings::SetFromPage);
  AddOkCancel(*this, *layout);
}

// Gives the slider's position after Cancel too, so the caller has to look at the result of exec()
// before using it.
int CDlgBlankImageSettings::Value() const {
  return slider_->value();
}

void CDlgBlankImageSettings::ShowSamplePage(int pageNumber) {
  preview_->SetPageIndex(pageNumber - 1);
  preview_->update();
}

void CDlgBlankImageSettings::SetFromPage() {
  // The count is asked for again, and the chosen page is limited to what the document has at this
  // moment.
  const int pageCount = ActiveDocumentPageCount().value_or(1);
  const int pageNumber = std::clamp(page_->value(), 1, std::max(pageCount, 1));
  bool measured = true;
  const double noise = SampleNoise(pageNumber - 1, measured);
  if (!measured || noise < 0) {
    plugin::AcroView().Alert(kDifferentPage);
    return;
  }
  // One slider step stands for 0.0001 of the page. A noise of 0.00125 gives 12.5, which is cut to
  // 12 and then raised to 13.
  const double x = noise * 10000;
  // A noise above 0.04 is refused. Exactly 400 passes, and the slider limits the resulting 401 to
  // its own maximum of 400.
  if (x > kLargestValue) {
    plugin::AcroView().Alert(kOutOfRange);
    return;
  }
  // One step above the sample's own noise, so that the sample is found blank.
  slider_->setValue(static_cast<int>(x) + 1);
}
