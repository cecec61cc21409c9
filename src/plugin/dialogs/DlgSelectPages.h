#pragma once

#include <QDialog>

#include <vector>

class CPageViewControl;
class QListWidget;
class QPushButton;

// "Delete Pages": the pages an operation found, one "Page %d" entry each, for
// the user to review with a preview of the selected one and to take entries
// out of before they are deleted.
class CDlgSelectPages : public QDialog {
  Q_OBJECT

public:
  // Zero-based page indices of the active document, shown in this order.
  explicit CDlgSelectPages(const std::vector<int>& indices, QWidget* parent = nullptr);

  // The indices still in the list, in list order.
  std::vector<int> Indices() const;

private:
  void RemoveSelected();
  void MoveSelection(int by);
  void Refresh();

  QListWidget* list_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* deletePages_ = nullptr;
  CPageViewControl* preview_ = nullptr;
};
