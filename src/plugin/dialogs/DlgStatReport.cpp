/*
 * Shows a statistics report as a two-column table and saves it as text on request. The dialog owns
 * the report: the constructor fills the table from it, and SaveReportFile formats the same rows
 * again for the file instead of reading the table. An event filter on the table refits the columns
 * whenever its size changes, so label and value share the width without horizontal scrolling.
 */
#include "dialogs/DlgStatReport.h"

#include "dialogs/PluginMessage.h"

#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>
#include <utility>

// The report is moved into the member, so the body must use `report_`; the parameter no longer
// holds the rows.
CDlgStatReport::CDlgStatReport(Report report, QWidget* parent) : QDialog(parent), report_(std::move(report)) {
  setObjectName("CDlgStatReport");
  setWindowTitle(QStringLiteral("File Report"));
  auto* layout = new QVBoxLayout(this);

  auto* group = new QGroupBox(QStringLiteral("File Statistics"), this);
  group->setObjectName("statistics");
  auto* groupLayout = new QVBoxLayout(group);
  list_ = new QTableWidget(static_cast<int>(report_.size()), 2, group);
  list_->setObjectName("list");
  list_->setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Value")});
  list_->verticalHeader()->hide();
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(true);
  list_->setWordWrap(false);
  // The vertical bar is always there, so FitColumns can subtract its width without asking whether
  // the rows overflow.
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  for (int row = 0; row < static_cast<int>(report_.size()); ++row) {
    const ReportRow& line = report_[static_cast<std::size_t>(row)];
    // The table takes ownership of the items.
    list_->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(line.label)));
    list_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(line.value)));
  }
  list_->installEventFilter(this);
  groupLayout->addWidget(list_);
  layout->addWidget(group);

  auto* buttons = new QHBoxLayout;
  auto* save = new QPushButton(QStringLiteral("Save Report..."), this);
  save->setObjectName("save");
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName("ok");
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  connect(save, &QPushButton::clicked, this, &CDlgStatReport::SaveReport);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  // Wide enough that the labels fit the third of the list they get, beside
  // the margins of the dialog and of the group around the list.
  const QFontMetrics metrics = list_->fontMetrics();
  int widest = 0;
  for (const ReportRow& row : report_) {
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(row.label)));
  }
  const QMargins outer = layout->contentsMargins();
  const QMargins inner = groupLayout->contentsMargins();
  // The group's content offset is counted twice, for its left and right edges.
  const int chrome = outer.left() + outer.right() + inner.left() + inner.right() + 2 * group->contentsRect().x();
  // The factor 3 undoes the split in FitColumns. With a widest label of 150 and an average
  // character of 6, 3 * (150 + 18) = 504 beats 72 * 6 = 432, and a third of 504 gives the labels
  // 168, which is 18 to spare.
  const int listWidth = std::max(metrics.averageCharWidth() * 72, 3 * (widest + 3 * metrics.averageCharWidth()));
  resize(chrome + listWidth, metrics.height() * 34);
}

// Only watches: the event is passed on to the base class, so the table still handles its own
// resize.
bool CDlgStatReport::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::Resize) {
    FitColumns();
  }
  return QDialog::eventFilter(watched, event);
}

// The labels take a third of the list; the values the rest, short of the
// scroll bar and the frame, so that no horizontal scrolling is needed.
void CDlgStatReport::FitColumns() {
  const int width = list_->width();
  const int border = list_->frameWidth();
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
  list_->setColumnWidth(0, width / 3);
  // For a width of 504, a scroll bar of 16 and a frame of 1, the labels get 168 and the values 504
  // - 168 - 16 - 4 - 2 = 314. The lower bound of 0 catches a list too narrow for these deductions.
  list_->setColumnWidth(1, std::max(0, width - width / 3 - scrollBar - 4 * border - 2));
}

void CDlgStatReport::SaveReport() {
  QFileDialog dialog(this, QStringLiteral("Save Report"), {}, QStringLiteral("Text File (*.txt)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Added when the user types a name without an extension, so the proposed "File Report" is saved
  // as "File Report.txt".
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  dialog.selectFile(QStringLiteral("File Report"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return;
  }
  SaveReportFile(dialog.selectedFiles().front().toStdString());
}

void CDlgStatReport::SaveReportFile(const std::string& path) {
  // Binary mode writes the line ends just as ReportText produced them, and an existing file is
  // replaced.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    ShowPluginMessage("Can't create output file.");
    return;
  }
  file << ReportText(report_);
}

void ShowStatReport(Report report) {
  // Has to precede the construction below, because a widget cannot be created without a widget
  // application.
  if (!HasWidgetApplication()) {
    return;
  }
  CDlgStatReport dialog(std::move(report), DialogOwner());
  dialog.exec();
}
