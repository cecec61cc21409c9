#pragma once

#include "dialogs/SettingsDialogBase.h"
#include "settings/OperationSettings.h"

class CPageRangeGroup;

// "Delete Blank Pages": the pages to search and, through "Set Blank Page
// Sensitivity...", the blank-page threshold. OK refuses a wrong page range and
// then stays open.
class CDlgDeleteBlankPages : public CSettingsDialog {
  Q_OBJECT

public:
  // `batchMode`: editing a batch step, which has no current page and no
  // document to check page numbers against.
  CDlgDeleteBlankPages(const OperationSettings& settings, bool batchMode, QWidget* parent = nullptr);

  void accept() override;

private:
  void EditSensitivity();

  CPageRangeGroup* range_ = nullptr;
};
