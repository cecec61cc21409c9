#pragma once

#include "analysis/FindDuplicatePages.h"

#include <QDialog>

#include <map>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

// "Delete Duplicate Pages": the found pairs as a tree, one top-level item per
// earlier page with its duplicates beneath; identical pages start checked.
// Selecting an item shows its page in the active document window. "Delete
// Checked Pages" closes with OK only when pages are checked and the user
// confirms; the marked pages are then in MarkedPages.
class CDlgDeleteDuplicatePages : public QDialog {
  Q_OBJECT

public:
  explicit CDlgDeleteDuplicatePages(const std::vector<DuplicatePageEntryX>& list, QWidget* parent = nullptr);

  void accept() override;

  // Page index to page index, one entry per checked page.
  const std::map<int, int>& MarkedPages() const { return marked_; }

private:
  void FillTree(const std::vector<DuplicatePageEntryX>& list);
  void ShowPageOf(const QTreeWidgetItem* item) const;

  QTreeWidget* tree_ = nullptr;
  std::map<int, int> marked_;
};
