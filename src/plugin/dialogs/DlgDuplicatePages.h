#pragma once

#include "dialogs/SettingsDialogBase.h"
#include "settings/OperationSettings.h"

class CPageRangeGroup;
class QComboBox;
class QSpinBox;

// "Duplicate Pages": how many copies, whether they go behind each page or
// after the last page, and the pages to copy. OK refuses a count outside
// 1...100000 and a wrong page number, and then stays open.
class CDlgDuplicatePages : public CSettingsDialog {
  Q_OBJECT

public:
  // `batchMode`: editing a batch step, which has no current page and no
  // document to check page numbers against.
  CDlgDuplicatePages(const OperationSettings& settings, bool batchMode, QWidget* parent = nullptr);

  void accept() override;

private:
  QSpinBox* count_ = nullptr;
  QComboBox* method_ = nullptr;
  CPageRangeGroup* range_ = nullptr;
};
