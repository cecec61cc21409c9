#pragma once

#include "dialogs/SettingsDialogBase.h"
#include "settings/OperationSettings.h"

class CPageViewControl;
class CPaperSizeControl;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// "Repeat Page Content": how many pages, where they go, the grid of copies,
// their scale and spacing, the page margins and crop marks, the output page
// size (computed to fit the grid, a standard paper or a custom size), and the
// source page, with previews of the source page and of the grid on the output
// page. Lengths are in the host's default unit.
class CDlgRepeatPage : public CSettingsDialog {
  Q_OBJECT

public:
  // `batchMode`: editing a batch step, which has no document, so no source
  // page to show and no "New document" to offer.
  CDlgRepeatPage(const OperationSettings& settings, bool batchMode, QWidget* parent = nullptr);

  // Stays open, after saying why, on a grid, scale, count, page size or
  // spacing the operation cannot use.
  void accept() override;

private:
  // Takes the size of the page the page number names, as displayed, from the
  // active document, and shows that page.
  void ReadSourcePage();
  // Works out the output page size from the fields (or, with `readSize`
  // false, from the record's size when it is a custom one) and redraws the
  // layout preview.
  void UpdateLayout(bool readSize = true);
  void UpdateEnabling();
  void ShowGrid(double scale, int rows, int columns, double width, double height, double rowSpacing,
                double columnSpacing, double left, double bottom);
  double Scale() const;

  int unit_ = 0;
  int pageCount_ = 0;
  // The source page as displayed, in the unit.
  double sourceWidth_ = 0;
  double sourceHeight_ = 0;

  QSpinBox* count_ = nullptr;
  QComboBox* placement_ = nullptr;
  QSpinBox* rows_ = nullptr;
  QSpinBox* columns_ = nullptr;
  QComboBox* scale_ = nullptr;
  QLineEdit* rowSpacing_ = nullptr;
  QLineEdit* columnSpacing_ = nullptr;
  QLineEdit* left_ = nullptr;
  QLineEdit* right_ = nullptr;
  QLineEdit* top_ = nullptr;
  QLineEdit* bottom_ = nullptr;
  QCheckBox* cropMarks_ = nullptr;
  QCheckBox* autoSize_ = nullptr;
  QComboBox* paper_ = nullptr;
  QLineEdit* width_ = nullptr;
  QLineEdit* height_ = nullptr;
  QCheckBox* rotate_ = nullptr;
  QSpinBox* sourcePage_ = nullptr;
  CPageViewControl* sourcePreview_ = nullptr;
  QLabel* sourceSize_ = nullptr;
  CPaperSizeControl* layout_ = nullptr;
};
