/*
 * Shows pairs of duplicate pages as a two-level tree of check boxes and turns the checked rows
 * into a set of zero-based page indices. Each row stores its page index under kPageRole; the jump
 * to a page in the viewer and the collecting on OK both read it back from there, so the row texts
 * are for display alone. The constructor builds the controls and fills the tree, selecting a row
 * moves the active window to its page, and accept gathers the marked pages and asks for
 * confirmation before it closes the dialog.
 */
#include "dialogs/DlgDeleteDuplicatePages.h"

#include "dialogs/DialogControls.h"
#include "host/HostError.h"
#include "shell/HostBinding.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

constexpr int kPageRole = Qt::UserRole;

// The item comes back without a parent. The caller must add it to the tree or to another item,
// which then owns it.
QTreeWidgetItem* NewPageItem(const QString& text, int page, bool checked) {
  auto* item = new QTreeWidgetItem(QStringList{text});
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  item->setData(0, kPageRole, page);
  return item;
}

// Page indices are zero-based and shown one-based. With `duplicate` 4, a difference of 0 gives
// "Duplicate page 5" and a difference of 3 gives "Near-duplicate page 5 (3 character(s)
// difference)".
QString DuplicateText(const DuplicatePageEntryX& entry) {
  return entry.difference == 0 ? QString::asprintf("Duplicate page %d", entry.duplicate + 1)
                               : QString::asprintf("Near-duplicate page %d (%d character(s) difference)",
                                                   entry.duplicate + 1, entry.difference);
}

}  // namespace

CDlgDeleteDuplicatePages::CDlgDeleteDuplicatePages(const std::vector<DuplicatePageEntryX>& list, QWidget* parent)
    : QDialog(parent) {
  setObjectName("CDlgDeleteDuplicatePages");
  setWindowTitle(QStringLiteral("Delete Duplicate Pages"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewInformationGroup(
      "The following duplicate and near-duplicate pages are found. Please use controls below to review these results "
      "and delete pages that you consider duplicate.",
      this));

  auto* group = new QGroupBox(QStringLiteral("Duplicate and Near-Duplicate Pages"), this);
  group->setObjectName("pagesGroup");
  auto* groupLayout = new QVBoxLayout(group);
  for (const char* hint : {"Click on a page record to display a corresponding page it in the viewer.",
                           "To mark a page for deletion: check a box in front of a page record."}) {
    auto* label = new QLabel(QString::fromUtf8(hint), group);
    label->setWordWrap(true);
    groupLayout->addWidget(label);
  }
  tree_ = new QTreeWidget(group);
  tree_->setObjectName("pages");
  tree_->setHeaderHidden(true);
  tree_->setMinimumSize(TextWidth(*tree_, 72), tree_->fontMetrics().height() * 16);
  groupLayout->addWidget(tree_);
  layout->addWidget(group);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName("buttons");
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Delete Checked Pages"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Close"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // The tree is filled before the selection signal is connected, so that filling it cannot move
  // the viewer to another page.
  FillTree(list);
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { ShowPageOf(current); });
}

// Relies on entries with the same `page` standing next to each other, because each is compared
// with the latest top-level item alone. The pairs (0, 3), (0, 5), (2, 4) give "Page 1" with two
// children and "Page 3" with one; a later (0, 6) would open a second "Page 1".
void CDlgDeleteDuplicatePages::FillTree(const std::vector<DuplicatePageEntryX>& list) {
  QTreeWidgetItem* top = nullptr;
  for (const DuplicatePageEntryX& entry : list) {
    if (top == nullptr || top->data(0, kPageRole).toInt() != entry.page) {
      top = NewPageItem(QString::asprintf("Page %d", entry.page + 1), entry.page, false);
      tree_->addTopLevelItem(top);
    }
    top->addChild(NewPageItem(DuplicateText(entry), entry.duplicate, entry.difference == 0));
  }
  tree_->expandAll();
}

void CDlgDeleteDuplicatePages::ShowPageOf(const QTreeWidgetItem* item) const {
  // The current item is null when the tree loses its selection, for example when it is emptied.
  if (item == nullptr) {
    return;
  }
  const int page = item->data(0, kPageRole).toInt();
  // A window that went away leaves nothing to show.
  host::Guarded(
      [page] {
        host::AcroViewTable& view = plugin::AcroView();
        const host::AVDoc window = view.GetActiveDoc();
        const host::AVPageView pageView = window != nullptr ? view.GetPageView(window) : nullptr;
        if (pageView != nullptr) {
          view.PageViewGoTo(pageView, page);
        }
        return true;
      },
      false);
}

void CDlgDeleteDuplicatePages::accept() {
  // An earlier attempt that the user declined has left its pages here; without clearing, pages
  // unchecked since then would still count as marked.
  marked_.clear();
  for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
    if ((*it)->checkState(0) == Qt::Checked) {
      const int page = (*it)->data(0, kPageRole).toInt();
      // One page can stand in several rows, as a duplicate of two pages or as both a parent and a
      // child. The map keeps it once, so the number in the question below counts pages and not
      // rows. Checking one of these rows is enough to mark the page.
      marked_[page] = page;
    }
  }
  host::AcroViewTable& view = plugin::AcroView();
  if (marked_.empty()) {
    view.Alert("No pages are marked for deletion.");
    return;
  }
  const std::string question =
      QString::asprintf("Do you want to delete %d page(s) from the current document?", static_cast<int>(marked_.size()))
          .toStdString();
  // Answering no keeps the dialog open with `marked_` filled, so a caller must look at the dialog
  // result before it uses the marked pages.
  if (view.AskYesNo(question)) {
    QDialog::accept();
  }
}
