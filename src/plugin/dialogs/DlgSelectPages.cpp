/*
 * Lets the user thin out a list of pages before they are deleted. The list widget is the one
 * record of what is left: its entries carry their zero-based index as item data, and Indices
 * collects them from there. A click, an arrow button or a removal changes the current row, and
 * Refresh then derives the button states and the preview from the list. Accepting just closes the
 * dialog; no page is deleted here.
 */
#include "dialogs/DlgSelectPages.h"

#include "controls/PageViewControl.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

CDlgSelectPages::CDlgSelectPages(const std::vector<int>& indices, QWidget* parent) : QDialog(parent) {
  setObjectName("CDlgSelectPages");
  setWindowTitle(QStringLiteral("Delete Pages"));
  auto* layout = new QVBoxLayout(this);
  auto* information = new QLabel(
      QStringLiteral("The following pages were recognized as blank based on the current detection settings. You can "
                     "review and modify this page set before deleting pages."),
      this);
  information->setWordWrap(true);
  layout->addWidget(information);

  auto* panes = new QHBoxLayout;
  auto* pages = new QGroupBox(QStringLiteral("Pages to Delete"), this);
  auto* pagesLayout = new QVBoxLayout(pages);
  list_ = new QListWidget(pages);
  list_->setObjectName("pages");
  for (const int index : indices) {
    // The text is one-based and the data zero-based: index 0 reads "Page 1". Passing the list as
    // parent both appends the entry and makes the list its owner.
    auto* item = new QListWidgetItem(QStringLiteral("Page %1").arg(index + 1), list_);
    item->setData(Qt::UserRole, index);
  }
  pagesLayout->addWidget(list_);
  auto* buttons = new QHBoxLayout;
  const auto newButton = [&](const char* name, QStyle::StandardPixmap icon, const char* tip) {
    auto* button = new QPushButton(style()->standardIcon(icon), QString(), pages);
    button->setObjectName(name);
    button->setToolTip(QString::fromUtf8(tip));
    buttons->addWidget(button);
    return button;
  };
  remove_ = newButton("remove", QStyle::SP_DialogDiscardButton, "Remove selected page from the deletion list");
  previous_ = newButton("previous", QStyle::SP_ArrowLeft, "Select previous page");
  next_ = newButton("next", QStyle::SP_ArrowRight, "Select next page");
  pagesLayout->addLayout(buttons);
  panes->addWidget(pages);

  auto* previewGroup = new QGroupBox(QStringLiteral("Page Preview"), this);
  auto* previewLayout = new QVBoxLayout(previewGroup);
  preview_ = new CPageViewControl(previewGroup);
  preview_->setObjectName("preview");
  preview_->setMinimumSize(180, 230);
  previewLayout->addWidget(preview_);
  panes->addWidget(previewGroup, 1);
  layout->addLayout(panes);

  auto* box = new QDialogButtonBox(this);
  box->setObjectName("buttons");
  deletePages_ = box->addButton(QStringLiteral("Delete Pages"), QDialogButtonBox::AcceptRole);
  deletePages_->setObjectName("deletePages");
  box->addButton(QDialogButtonBox::Cancel);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(box);

  // Connected after the widgets exist, because Refresh dereferences the three buttons, the preview
  // and the delete button.
  connect(remove_, &QPushButton::clicked, this, &CDlgSelectPages::RemoveSelected);
  connect(previous_, &QPushButton::clicked, this, [this] { MoveSelection(-1); });
  connect(next_, &QPushButton::clicked, this, [this] { MoveSelection(1); });
  connect(list_, &QListWidget::currentRowChanged, this, &CDlgSelectPages::Refresh);
  if (list_->count() > 0) {
    list_->setCurrentRow(0);
  }
  // An empty list sends no row change, so this call is what disables the buttons and hides the
  // preview then.
  Refresh();
}

std::vector<int> CDlgSelectPages::Indices() const {
  std::vector<int> indices;
  for (int row = 0; row < list_->count(); ++row) {
    indices.push_back(list_->item(row)->data(Qt::UserRole).toInt());
  }
  return indices;
}

void CDlgSelectPages::RemoveSelected() {
  const int row = list_->currentRow();
  if (row < 0) {
    return;
  }
  // takeItem gives up the list's ownership, so the entry is destroyed here. Of three entries,
  // removing row 1 selects the former row 2, while removing row 2 leaves none selected.
  std::unique_ptr<QListWidgetItem> removed(list_->takeItem(row));
  // The entry now at the same place, none when the last one went.
  list_->setCurrentRow(row < list_->count() ? row : -1);
  // The row number can stay the same while the entry and the count change, so the row signal alone
  // is not enough.
  Refresh();
}

void CDlgSelectPages::MoveSelection(int by) {
  const int row = list_->currentRow() + by;
  // A step past either end is ignored; the selection does not wrap around.
  if (row >= 0 && row < list_->count()) {
    list_->setCurrentRow(row);
  }
}

void CDlgSelectPages::Refresh() {
  const int count = list_->count();
  const int row = list_->currentRow();
  const bool selected = row >= 0 && row < count;
  remove_->setEnabled(selected);
  previous_->setEnabled(count > 1 && row > 0);
  // Without a selection the row is -1, which would pass the upper bound, hence the test of
  // `selected`.
  next_->setEnabled(count > 1 && selected && row < count - 1);
  preview_->setVisible(selected);
  if (selected) {
    // The page comes from the entry's data, not its row: with indices 2, 5 and 9 listed, row 1
    // previews index 5.
    preview_->SetPageIndex(list_->item(row)->data(Qt::UserRole).toInt());
    preview_->update();
  }
  // Depends on the count and not on the selection: deleting stays possible while no entry is
  // selected.
  deletePages_->setEnabled(count > 0);
}
