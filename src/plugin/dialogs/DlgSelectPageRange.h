#pragma once

// The floating "Select Page Range" panel of the cover-area tool: which pages a
// covered area goes on, and a button that removes every covered area from
// them. Modeless; it remembers where it was while the plug-in is loaded.

#include "settings/PageSelection.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QComboBox;
class QSpinBox;

class CDlgSelectPageRange final : public QDialog {
public:
  explicit CDlgSelectPageRange(QWidget* parent = nullptr);
  ~CDlgSelectPageRange() override;

  // What "Remove Added Elements" does; nothing until the owner sets it.
  void SetOwnerAction(std::function<void()> action) { ownerAction_ = std::move(action); }

  PanelRangeChoice Choice() const;
  int PageNumber() const;  // one-based, from the box beside "From Current Page to:"
  int Subset() const;      // as PageSubset

  // The pages the panel selects for current page `current` of `pageCount`:
  // that page alone for "Current Page Only".
  ToolPageRange RangeFor(int current, int pageCount) const;

protected:
  void moveEvent(QMoveEvent* event) override;

private:
  QButtonGroup* choices_;
  QSpinBox* pageNumber_;
  QComboBox* subset_;
  std::function<void()> ownerAction_;
};
