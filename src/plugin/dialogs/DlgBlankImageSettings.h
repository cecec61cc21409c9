#pragma once

#include <QDialog>

class CPageViewControl;
class QPushButton;
class QSlider;
class QSpinBox;

// "Blank Page Settings": the blank-page sensitivity v (0...400, in steps of
// 0.01 % of the page area) on a slider, or taken from a sample page of the
// active document, which the page preview shows.
class CDlgBlankImageSettings : public QDialog {
  Q_OBJECT

public:
  static constexpr int kLargestValue = 400;
  static constexpr int kDefaultValue = 10;

  // `value` is limited to 0...400.
  explicit CDlgBlankImageSettings(int value, QWidget* parent = nullptr);

  int Value() const;

private:
  void ShowSamplePage(int pageNumber);
  // v from the sample page's noise, or one of the alerts when it cannot be
  // a blank page.
  void SetFromPage();

  QSlider* slider_ = nullptr;
  QSpinBox* page_ = nullptr;
  QPushButton* setFromPage_ = nullptr;
  CPageViewControl* preview_ = nullptr;
};
