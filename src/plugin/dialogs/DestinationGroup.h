#pragma once

#include <QGroupBox>

#include <optional>

class QRadioButton;
class QSpinBox;

// Where pages go (moved or inserted): "Before first page of the document",
// "After last page of the document", or "After this page:" with its page
// number, which is enabled only while that radio is chosen. The value is an
// InsertAfter code: -1 before the first page, -2 after the last, n after the
// page with index n.
class CDestinationGroup : public QGroupBox {
  Q_OBJECT

public:
  // `batchMode`: there is no document to check the page number against.
  CDestinationGroup(const QString& title, int insertAfter, bool batchMode, QWidget* parent);

  // The chosen code; none when "After this page:" holds a number the page
  // check refuses (after saying why).
  std::optional<int> Read();

private:
  void UpdateEnabling();

  bool batchMode_;
  QRadioButton* first_ = nullptr;
  QRadioButton* last_ = nullptr;
  QRadioButton* after_ = nullptr;
  QSpinBox* page_ = nullptr;
};

// The highest page number a page spin offers when no document tells how many
// pages there are.
inline constexpr int kLargestPageNumber = 1000000;

// A page number with spin buttons from 1 to `largest`.
QSpinBox* NewPageSpin(const char* objectName, int pageNumber, int largest, QWidget* parent);
