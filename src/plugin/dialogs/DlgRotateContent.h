#pragma once

#include "dialogs/SettingsDialogBase.h"
#include "settings/OperationSettings.h"

class CPageRangeGroup;
class QComboBox;

// "Rotate Page Content": the angle and its direction, the point turned about,
// and the pages.
class CDlgRotateContent : public CSettingsDialog {
  Q_OBJECT

public:
  // The direction list's values.
  static constexpr int kClockwise = 1;
  static constexpr int kCounterclockwise = 2;

  // `batchMode`: editing a batch step, which has no current page and no
  // document to check page numbers against.
  CDlgRotateContent(const OperationSettings& settings, bool batchMode, QWidget* parent = nullptr);

  // Stays open, without a word, on an angle that is no finite number ("nan",
  // "inf"), which would turn content into nothing; otherwise no angle is refused.
  void accept() override;

private:
  QComboBox* angle_ = nullptr;
  QComboBox* direction_ = nullptr;
  QComboBox* centre_ = nullptr;
  CPageRangeGroup* range_ = nullptr;
};
