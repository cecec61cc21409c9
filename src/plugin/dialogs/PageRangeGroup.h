#pragma once

#include <QGroupBox>

#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;

// The "Processing Page Range" frame of the settings dialogs: "All pages in the
// document", optionally "Current page", and "Pages from" with its two page
// numbers, which are enabled only while "Pages from" is chosen.
class CPageRangeGroup : public QGroupBox {
  Q_OBJECT

public:
  struct Options {
    bool offerCurrentPage = false;
    // Editing a batch step: there is no current page to choose.
    bool batchMode = false;
  };

  // `selection` picks the radio (1 current page where offered, 2 pages from,
  // anything else all pages); `first` and `last` are the stored zero-based
  // indices, shown one-based.
  CPageRangeGroup(Options options, int selection, int first, int last, QWidget* parent);

  // 0 all pages, 1 current page, 2 pages from.
  int Selection() const;
  // Shows a stored selection and range, as the constructor does.
  void Show(int selection, int first, int last);

  struct Pages {
    int from;
    int to;
  };
  // Both one-based page numbers; none when one is not an integer (that edit
  // then has the focus). A number read always has a zero-based index.
  std::optional<Pages> ReadPages();

  // Puts a labelled control into an extra row below the radios.
  void AddRow(QLabel* label, QWidget* control);

private:
  void UpdateEnabling();

  QGridLayout* grid_ = nullptr;
  QRadioButton* all_ = nullptr;
  QRadioButton* current_ = nullptr;
  QRadioButton* range_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
};
