#pragma once

#include "dialogs/SettingsDialogBase.h"
#include "settings/OperationSettings.h"

class CPageRangeGroup;

// "Reverse Page Order": all pages or one range. OK validates the range and
// keeps the dialog open on a wrong page number.
class CDlgReversePageOrder : public CSettingsDialog {
  Q_OBJECT

public:
  // `batchMode`: editing a batch step, whose page numbers are not checked
  // against a document.
  CDlgReversePageOrder(const OperationSettings& settings, bool batchMode, QWidget* parent = nullptr);

  void accept() override;

private:
  CPageRangeGroup* range_ = nullptr;
};
