#pragma once

#include "settings/OperationSettings.h"

#include <QGroupBox>

#include <optional>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QRadioButton;

// The "Processing Page Range" frame of the settings dialogs: "All pages in the
// document", optionally "Current page", and "Pages from" with its two page
// numbers, which are enabled only while "Pages from" is chosen; optionally the
// "Subset:" list below them.
class CPageRangeGroup : public QGroupBox {
  Q_OBJECT

public:
  struct Options {
    bool offerCurrentPage = false;
    // Editing a batch step: there is no current page to choose, and no
    // document to check page numbers against.
    bool batchMode = false;
    bool offerSubset = false;
  };

  // Shows the record's choice, as `Show` does.
  CPageRangeGroup(Options options, const OperationSettings& settings, QWidget* parent);

  // Shows a record's selection (1 current page where offered, 2 pages from,
  // anything else all pages), its stored zero-based indices one-based, and its
  // subset (the first entry when the list has no such subset).
  void Show(const OperationSettings& record);

  // Puts the choice into `settings`: the selection and both indices (written
  // whichever radio is chosen, so that the numbers come back next time), and
  // the subset where it is offered. False, with `settings` as it was, when a
  // page number is not an integer (that edit then has the focus) or a chosen
  // range is one the host refuses after saying why.
  bool Read(OperationSettings& settings);

private:
  int Selection() const;
  void UpdateEnabling();

  Options options_;
  QGridLayout* grid_ = nullptr;
  QRadioButton* all_ = nullptr;
  QRadioButton* current_ = nullptr;
  QRadioButton* range_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QComboBox* subset_ = nullptr;
};
