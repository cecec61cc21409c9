/*
 * Builds one document window, or a placeholder window when the host passes a null document, and
 * ties its menus, toolbar, thumbnails and dropped files to the host. Page edits, undo and redo go
 * through host_.RunCommand. ShowDocumentChanges compares the document's revision with
 * shownRevision_, previews the nearby pages and asks the host's snapshot writer for the whole
 * document, which ShowSnapshot then puts in the view. In the placeholder window pages_, surface_
 * and thumbnails_ stay null, so code that can run there tests for it. The host hears of a closing
 * window once, from closeEvent or from the destructor.
 */
#include "gui/MainWindow.h"

#include "gui/DesktopHost.h"
#include "gui/GuiView.h"
#include "gui/PageEdits.h"
#include "gui/PageView.h"
#include "gui/PluginUi.h"
#include "gui/SequenceEditor.h"
#include "gui/ThumbnailSidebar.h"
#include "gui/ToolSurface.h"
#include "host/HostError.h"
#include "pdf/Document.h"
#include "pdf/RenderSource.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>

namespace gui {
namespace {

const QString kAppTitle = QStringLiteral("Leaforax");
const QString kPdfFilter = QStringLiteral("PDF files (*.pdf);;All files (*)");

bool IsPdfUrl(const QUrl& url) {
  return url.isLocalFile() && url.toLocalFile().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

// What the view shows first: the engine's pages, index for index, as commands
// and tools address them. The file as it is on disk is the quickest picture,
// but poppler takes the page count from the page tree's /Count where the
// engine walks the kids; when the two disagree, or poppler cannot read the
// tree, the view shows the engine's snapshot, whose tree it writes afresh.
std::shared_ptr<const pdf::RenderSource> FirstSource(pdf::Document& document) {
  // A modified document no longer matches its file, so the file is tried only before the first
  // change.
  if (!document.IsModified()) {
    try {
      auto source = pdf::RenderSource::FromFile(document.Path(), document.Password());
      if (source->PageCount() == document.PageCount()) {
        return source;
      }
    } catch (const host::HostError&) {
      // The snapshot holds what the engine read.
    }
  }
  // This stands outside the try block: a failure here goes on to the constructor, which reports it
  // in the status bar.
  return pdf::RenderSource::FromBytes(document.WriteSnapshot(), document.Password());
}

}  // namespace

// The window as the host's document window handle.
class MainWindow::DocHandle final : public host::AVDocObject {};

MainWindow::MainWindow(DesktopHost& host, host::PDDoc doc)
    : host_(host), doc_(doc), handle_(std::make_unique<DocHandle>()) {
  setAcceptDrops(true);
  BuildMenus();
  // PluginUi takes the Extensions menu by reference, so BuildMenus has to run before this.
  pluginUi_ = std::make_unique<PluginUi>(host_, *this, *extensionsMenu_);

  progressText_ = new QLabel(this);
  progressBar_ = new QProgressBar(this);
  progressBar_->setMaximumWidth(240);
  progressText_->hide();
  progressBar_->hide();
  pageStatus_ = new QLabel(this);
  // A message from showMessage covers widgets added with addWidget but not the permanent ones: the
  // progress text gives way to it while the bar and the page number stay.
  statusBar()->addWidget(progressText_, 1);
  statusBar()->addPermanentWidget(progressBar_);
  statusBar()->addPermanentWidget(pageStatus_);

  if (doc_ == nullptr) {
    auto* placeholder =
        new QLabel(tr("No document is open.\nOpen a PDF file with File > Open, or drop one here."), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
  } else {
    pages_ = new PageView(this);
    pages_->setObjectName(QStringLiteral("PageView"));
    setCentralWidget(pages_);
    surface_ = std::make_unique<ToolSurface>(host_, *pages_);
    // Brings the clicked page up to date before a tool sees the click.
    surface_->SetBeforeClick([this](int page) { ShowCurrent(page); });
    BuildNavigation();
    BuildThumbnails(*viewMenu_);
    pdf::Document* document = host_.DocumentOf(doc_);
    // Taken as the starting point, so that ShowDocumentChanges finds nothing to do until the
    // document changes.
    shownRevision_ = document->Revision();
    // A document whose pages cannot be drawn still gets its window, with the reason in the status
    // bar.
    try {
      // Once the document changes the view shows snapshots of it.
      pages_->SetSource(FirstSource(*document));
    } catch (const host::HostError& e) {
      statusBar()->showMessage(tr("The pages cannot be shown: %1").arg(QString::fromStdString(e.what())));
    }
    // Connected after the first source is set; the UpdatePageStatus call below fills in the
    // starting state.
    connect(pages_, &PageView::currentPageChanged, this, [this] { UpdatePageStatus(); });
    pages_->setFocus();
  }
  RebuildPluginUi();
  UpdateTitle();
  UpdatePageStatus();
  RefreshStates();
  resize(1000, 760);
}

// A window destroyed without an accepted closeEvent still reports to the host here; closing_ keeps
// one that was closed normally from reporting twice.
MainWindow::~MainWindow() {
  if (!closing_) {
    closing_ = true;
    host_.Closing(this);
  }
}

// The handle is made with the window and lives as long as it does, so its address can stand for
// the window, even the empty one.
host::AVDoc MainWindow::AVDoc() const {
  return handle_.get();
}

// Null in the empty window, which has no tool surface.
host::AVPageView MainWindow::AVPageView() const {
  return surface_.get();
}

void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->setObjectName(QStringLiteral("File"));
  file->addAction(tr("&Open..."), QKeySequence::Open, this, [this] { OpenWithDialog(); });
  recentMenu_ = file->addMenu(tr("Open &Recent"));
  // Filled each time it is about to open, so files opened from other windows show up too.
  connect(recentMenu_, &QMenu::aboutToShow, this, [this] { UpdateRecentMenu(); });
  file->addSeparator();
  file->addAction(tr("&Batch Sequences..."), this, [this] { ShowSequenceEditor(host_, this); })
      ->setObjectName(QStringLiteral("BatchSequences"));
  file->addSeparator();
  saveAction_ = file->addAction(tr("&Save"), QKeySequence::Save, this, [this] { Save(); });
  saveAsAction_ = file->addAction(tr("Save &As..."), QKeySequence::SaveAs, this, [this] { SaveAsWithDialog(); });
  closeAction_ = file->addAction(tr("&Close"), QKeySequence::Close, this, [this] { close(); });
  file->addSeparator();
  // Each window gets its own closeEvent and can ask about unsaved changes; one that refuses stops
  // the quitting.
  file->addAction(tr("&Quit"), QKeySequence::Quit, qApp, &QApplication::closeAllWindows);
  // RefreshStates disables all actions in this list while there is no document. That is why the
  // View handlers below can use pages_ without a null test: an action that needs a document
  // belongs in the list.
  documentActions_ << saveAction_ << saveAsAction_ << closeAction_;

  editMenu_ = menuBar()->addMenu(tr("&Edit"));
  editMenu_->setObjectName(QStringLiteral("Edit"));
  undoAction_ = editMenu_->addAction(tr("&Undo"), QKeySequence::Undo, this, [this] { Undo(); });
  redoAction_ = editMenu_->addAction(tr("&Redo"), QKeySequence::Redo, this, [this] { Redo(); });
  // The undo and redo titles depend on the stack, so they are read again just before the menu
  // shows.
  connect(editMenu_, &QMenu::aboutToShow, this, [this] { RefreshStates(); });

  QMenu* view = viewMenu_ = menuBar()->addMenu(tr("&View"));
  view->setObjectName(QStringLiteral("View"));
  documentActions_ << view->addAction(tr("Fit &Page"), this, [this] { pages_->SetZoom(PageView::ZoomMode::kFitPage); })
                   << view->addAction(tr("Fit &Width"), this,
                                      [this] { pages_->SetZoom(PageView::ZoomMode::kFitWidth); })
                   << view->addAction(tr("&Actual Size"), QKeySequence(Qt::CTRL | Qt::Key_0), this,
                                      [this] { pages_->SetZoom(PageView::ZoomMode::kPercent, 100); })
                   << view->addAction(tr("Zoom &In"), QKeySequence::ZoomIn, this, [this] { pages_->ZoomIn(); })
                   << view->addAction(tr("Zoom &Out"), QKeySequence::ZoomOut, this, [this] { pages_->ZoomOut(); });
  view->addSeparator();
  // Indices past either end are fine here because GoToPage clamps them: Previous Page on the first
  // page asks for -1 and gets 0.
  documentActions_ << view->addAction(tr("&First Page"), this, [this] { GoToPage(0); })
                   << view->addAction(tr("Pre&vious Page"), this, [this] { GoToPage(CurrentPage() - 1); })
                   << view->addAction(tr("&Next Page"), this, [this] { GoToPage(CurrentPage() + 1); })
                   << view->addAction(tr("&Last Page"), this, [this] { GoToPage(pages_->PageCount() - 1); })
                   << view->addAction(tr("&Go to Page..."), QKeySequence(Qt::CTRL | Qt::Key_G), this, [this] {
                        bool ok = false;
                        // The dialog counts pages from 1 and the view from 0, so the answer 5 goes
                        // to index 4. A cancelled dialog leaves ok false.
                        const int page = QInputDialog::getInt(this, tr("Go to Page"), tr("Page number:"),
                                                              CurrentPage() + 1, 1, pages_->PageCount(), 1, &ok);
                        if (ok) {
                          GoToPage(page - 1);
                        }
                      });

  extensionsMenu_ = menuBar()->addMenu(tr("E&xtensions"));
  extensionsMenu_->setObjectName(QStringLiteral("Extensions"));
}

void MainWindow::BuildNavigation() {
  QToolBar* navigation = addToolBar(tr("Navigation"));
  navigation->setObjectName(QStringLiteral("Navigation"));
  pageBox_ = new QSpinBox(navigation);
  pageBox_->setRange(1, 1);
  // Without this, typing 12 would jump to page 1 before the second digit arrives.
  pageBox_->setKeyboardTracking(false);
  pageBox_->setAccessibleName(tr("Page number"));
  navigation->addWidget(new QLabel(tr(" Page "), navigation));
  navigation->addWidget(pageBox_);
  pageCountLabel_ = new QLabel(navigation);
  navigation->addWidget(pageCountLabel_);
  connect(pageBox_, &QSpinBox::valueChanged, this, [this](int page) {
    // Skips the jump when the view is already on that page.
    if (page - 1 != CurrentPage()) {
      GoToPage(page - 1);
    }
  });
  navigation->addSeparator();
  zoomBox_ = new QComboBox(navigation);
  zoomBox_->setAccessibleName(tr("Zoom"));
  // The item data carries the mode: negative for fit page, 0 for fit width, a positive number for
  // a percentage. The handler below relies on these signs, not on the order of the items.
  zoomBox_->addItem(tr("Fit Page"), -1);
  zoomBox_->addItem(tr("Fit Width"), 0);
  for (int percent : {50, 75, 100, 125, 150, 200, 400}) {
    zoomBox_->addItem(QStringLiteral("%1 %").arg(percent), percent);
  }
  // Only marks Fit Width in the box. The handler listens to activated, which a change made by code
  // does not emit, so no zoom is set here.
  zoomBox_->setCurrentIndex(1);
  navigation->addWidget(zoomBox_);
  connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
    const int value = zoomBox_->itemData(index).toInt();
    if (value < 0) {
      pages_->SetZoom(PageView::ZoomMode::kFitPage);
    } else if (value == 0) {
      pages_->SetZoom(PageView::ZoomMode::kFitWidth);
    } else {
      pages_->SetZoom(PageView::ZoomMode::kPercent, value);
    }
  });
}

void MainWindow::BuildThumbnails(QMenu& view) {
  auto* dock = new QDockWidget(tr("Pages"), this);
  dock->setObjectName(QStringLiteral("ThumbnailDock"));
  // Floating is left out: the dock can be closed or moved to another edge, but not torn off into
  // its own window.
  dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  // The sidebar takes the page view by reference, so pages_ must exist before this method is
  // called.
  thumbnails_ = new ThumbnailSidebar(*pages_, dock);
  dock->setWidget(thumbnails_);
  addDockWidget(Qt::LeftDockWidgetArea, dock);
  resizeDocks({dock}, {thumbnails_->minimumWidth() + 24}, Qt::Horizontal);
  view.addSeparator();
  // The dock can be closed by the user; this action brings it back.
  view.addAction(dock->toggleViewAction());
  connect(thumbnails_, &ThumbnailSidebar::pageChosen, this, [this](int page) { GoToPage(page); });
  connect(thumbnails_, &ThumbnailSidebar::moveRequested, this,
          [this](const std::vector<int>& pages, int before) { MovePages(pages, before); });
  connect(thumbnails_, &ThumbnailSidebar::deleteRequested, this,
          [this](const std::vector<int>& pages) { DeletePages(pages); });
}

std::optional<host::AVPageRange> MainWindow::SelectedPageRange() const {
  return thumbnails_ != nullptr ? thumbnails_->SelectedRange() : std::nullopt;
}

void MainWindow::MovePages(const std::vector<int>& pages, int before) {
  host_.RunCommand([this, &pages, before] {
    pdf::Document* document = host_.DocumentOf(doc_);
    // Until the snapshot after a deletion arrives the thumbnails number the
    // pages as they were.
    if (document == nullptr || document->PageCount() != pages_->PageCount()) {
      return;
    }
    // A drop among the moved pages themselves changes nothing.
    std::vector<PageMove> moves = GatherMoves(pages, before);
    // Pages {1, 2} dropped before 5 give the moves 2 to 4, then 1 to 3; dropped before 2 they give
    // none. The permission is asked for last, so a drop that changes nothing raises no alert.
    if (moves.empty() || !MayAssemblePages()) {
      return;
    }
    // All the moves go into a single undo entry, however many pages were dragged.
    MovePagesUndoably(host_.View(), AVDoc(), *document, std::move(moves));
    thumbnails_->ShowMoved(pages, before);
  });
}

void MainWindow::DeletePages(const std::vector<int>& pages) {
  host_.RunCommand([this, &pages] {
    pdf::Document* document = host_.DocumentOf(doc_);
    // As in MovePages, differing counts mean that the thumbnails' indices may name other pages of
    // the document.
    if (document == nullptr || document->PageCount() != pages_->PageCount()) {
      return;
    }
    if (!MayAssemblePages()) {
      return;
    }
    // The indices are distinct, so the size alone tells: 3 selected pages of 3 are refused, 2 of 3
    // are not.
    if (std::ssize(pages) >= document->PageCount()) {
      host_.View().Alert("A document keeps at least one page: not every page can be deleted.");
      return;
    }
    // Indices {1, 3, 4, 5} read "Delete pages 2, 4-6?".
    const std::string question = (pages.size() == 1 ? "Delete page " : "Delete pages ") + PageRunsText(pages) + "?";
    if (!host_.View().AskYesNo(question)) {
      return;
    }
    DeletePagesUndoably(host_.View(), AVDoc(), *document, pages);
    // The selected indices now name pages that are gone or others that moved into their place.
    thumbnails_->clearSelection();
  });
}

bool MainWindow::MayAssemblePages() {
  // The document's security decides, as it does for the plug-in's commands.
  if (host_.PDModel().GetPermissions(doc_).assemble) {
    return true;
  }
  host_.View().Alert("This document's security settings do not permit moving or deleting pages.");
  return false;
}

// Never negative: 0 also stands for an empty window or a view without a current page, so callers
// can do arithmetic on it.
int MainWindow::CurrentPage() const {
  return pages_ != nullptr ? std::max(pages_->CurrentPage(), 0) : 0;
}

void MainWindow::GoToPage(int index) {
  // Besides the null test, this keeps std::clamp below valid, whose upper bound would be -1 with
  // no pages.
  if (pages_ == nullptr || pages_->PageCount() == 0) {
    return;
  }
  surface_->GoToPage(std::clamp(index, 0, pages_->PageCount() - 1));
  UpdatePageStatus();
}

// While this title is set Save asks for a file name, too; a successful SaveAs clears it.
void MainWindow::SetTemporaryTitle(const QString& title) {
  temporaryTitle_ = title;
  UpdateTitle();
}

void MainWindow::UpdateTitle() {
  QString name = kAppTitle;
  if (doc_ != nullptr) {
    const pdf::Document* document = host_.DocumentOf(doc_);
    name =
        !temporaryTitle_.isEmpty() ? temporaryTitle_ : QFileInfo(QString::fromStdString(document->Path())).fileName();
    setWindowModified(document->IsModified());
    // Qt replaces "[*]" with an asterisk while setWindowModified is true and with nothing
    // otherwise.
    setWindowTitle(name + QStringLiteral("[*] \u2014 ") + kAppTitle);
  } else {
    setWindowTitle(name);
  }
}

void MainWindow::UpdatePageStatus() {
  if (pages_ == nullptr) {
    pageStatus_->clear();
    return;
  }
  const int count = pages_->PageCount();
  const int page = CurrentPage();
  pageStatus_->setText(tr("Page %1 of %2").arg(page + 1).arg(count));
  if (pageBox_ != nullptr) {
    // Both calls below can emit valueChanged, whose handler would take a value set from the view
    // for a page the user asked for. With 10 pages cut to 4, setRange alone changes a 9 to 4.
    const QSignalBlocker block(pageBox_);
    pageBox_->setRange(1, std::max(count, 1));
    pageBox_->setValue(page + 1);
    pageCountLabel_->setText(tr(" of %1 ").arg(count));
  }
}

void MainWindow::UpdateRecentMenu() {
  recentMenu_->clear();
  const QStringList files = host_.RecentFiles();
  for (const QString& path : files) {
    // The path is captured by value because the action outlives this loop.
    recentMenu_->addAction(QFileInfo(path).fileName(), this, [this, path] { host_.OpenFile(path); })->setToolTip(path);
  }
  recentMenu_->setEnabled(!files.isEmpty());
}

void MainWindow::ProgressBegin() {
  // A range of 0 to 0 makes the bar a busy indicator until ProgressSetDuration gives it a length.
  progressBar_->setRange(0, 0);
  progressBar_->setValue(0);
  progressBar_->show();
  progressText_->show();
}

void MainWindow::ProgressEnd() {
  progressBar_->hide();
  progressText_->hide();
  progressText_->clear();
}

void MainWindow::ProgressSetDuration(int steps) {
  // A negative count becomes 0, which is the busy indicator again.
  progressBar_->setRange(0, std::max(steps, 0));
}

void MainWindow::ProgressSetValue(int value) {
  // QProgressBar ignores values outside its range, so 120 of 100 steps is shown as 100 instead of
  // leaving the bar where it was.
  progressBar_->setValue(std::clamp(value, progressBar_->minimum(), progressBar_->maximum()));
}

void MainWindow::ProgressSetText(const QString& text) {
  progressText_->setText(text);
}

void MainWindow::ShowDocumentChanges() {
  if (doc_ == nullptr) {
    return;
  }
  pdf::Document* document = host_.DocumentOf(doc_);
  if (document == nullptr) {
    return;
  }
  if (document->Revision() != shownRevision_) {
    // Noted before the snapshot is asked for, since ShowSnapshot accepts only the revision
    // recorded here.
    shownRevision_ = document->Revision();
    // Pages added or removed move every page after them: nothing is shown
    // until the snapshot has them all.
    if (document->PageCount() == pages_->PageCount()) {
      const std::vector<int> near = pages_->PagesNearViewport();
      try {
        pages_->ShowPreview(near, pdf::RenderSource::FromBytes(document->WritePagesPreview(near)));
      } catch (const std::exception&) {
        // The snapshot shows them a moment later.
      }
    }
    // Asked for whether or not a preview was shown: the preview covers just the pages near the
    // viewport.
    host_.Snapshots().Want(*this, *document);
  }
  UpdateTitle();
  UpdatePageStatus();
}

void MainWindow::ShowSnapshot(std::shared_ptr<const pdf::RenderSource> source, std::uint64_t revision,
                              const std::string& error) {
  // A snapshot can arrive after a further change. If revision 8 is noted while 7 is being written,
  // 7 is dropped and the view waits for 8. On an error the view keeps the source it has.
  if (!error.empty()) {
    statusBar()->showMessage(tr("The changed pages cannot be shown: %1").arg(QString::fromStdString(error)));
  } else if (source && revision == shownRevision_) {
    pages_->SetSource(std::move(source));
    UpdatePageStatus();
  }
}

void MainWindow::ShowCurrent(int page) {
  // A page with a preview already shows the changed document, so the wait is needed only for the
  // others.
  if (pages_ != nullptr && !pages_->HasPreview(page)) {
    host_.Snapshots().Finish(*this);
  }
}

void MainWindow::RebuildPluginUi() {
  pluginUi_->Rebuild(host_.View().Ui());
  RefreshStates();
}

void MainWindow::RefreshStates() {
  for (QAction* action : documentActions_) {
    action->setEnabled(doc_ != nullptr);
  }
  // Without a stack, both actions end up disabled and fall back to their plain titles.
  pdf::UndoStack* stack = doc_ != nullptr ? host_.View().UndoStackOf(AVDoc()) : nullptr;
  const bool canUndo = stack != nullptr && stack->CanUndo();
  const bool canRedo = stack != nullptr && stack->CanRedo();
  const auto undoTitle = stack != nullptr ? stack->UndoTitle() : std::nullopt;
  const auto redoTitle = stack != nullptr ? stack->RedoTitle() : std::nullopt;
  undoAction_->setEnabled(canUndo);
  redoAction_->setEnabled(canRedo);
  // An entry's title replaces the whole menu text, so it has to contain the verb, as "Undo Move
  // Pages" does.
  undoAction_->setText(undoTitle && !undoTitle->empty() ? QString::fromStdString(*undoTitle) : tr("&Undo"));
  redoAction_->setText(redoTitle && !redoTitle->empty() ? QString::fromStdString(*redoTitle) : tr("&Redo"));
  pluginUi_->Refresh();
}

void MainWindow::Undo() {
  if (pdf::UndoStack* stack = host_.View().UndoStackOf(AVDoc())) {
    host_.RunCommand([stack] { stack->Undo(); });
  }
}

void MainWindow::Redo() {
  if (pdf::UndoStack* stack = host_.View().UndoStackOf(AVDoc())) {
    host_.RunCommand([stack] { stack->Redo(); });
  }
}

bool MainWindow::Save() {
  if (doc_ == nullptr) {
    return false;
  }
  const std::string path = host_.DocumentOf(doc_)->Path();
  // With a temporary title or no path there is no file the user knows this document by, so they
  // choose one.
  if (!temporaryTitle_.isEmpty() || path.empty()) {
    SaveAsWithDialog();
    // The dialog method returns nothing, so the modified flag answers for it: after a cancelled
    // dialog the changes are still there and MaybeSave keeps the window open.
    return !host_.DocumentOf(doc_)->IsModified();
  }
  return SaveAs(QString::fromStdString(path));
}

bool MainWindow::SaveAs(const QString& path) {
  if (doc_ == nullptr) {
    return false;
  }
  host_.Snapshots().Quiet();
  try {
    // The document is written to a temporary file beside the target and
    // renamed over it, so a failure leaves the old file as it was.
    host_.PDModel().SaveDoc(doc_, path.toStdString());
  } catch (const host::HostError& e) {
    QMessageBox::warning(this, kAppTitle, tr("Cannot save \"%1\":\n%2").arg(path, QString::fromStdString(e.what())));
    return false;
  }
  // Reached only after a successful write: a failed one keeps the temporary title, and Save goes
  // on asking for a name.
  temporaryTitle_.clear();
  host_.AddRecentFile(QFileInfo(path).absoluteFilePath());
  UpdateTitle();
  return true;
}

void MainWindow::SaveAsWithDialog() {
  if (doc_ == nullptr) {
    return;
  }
  const QString current = QString::fromStdString(host_.DocumentOf(doc_)->Path());
  const QString path = QFileDialog::getSaveFileName(this, tr("Save As"), current, kPdfFilter);
  // An empty path means the dialog was cancelled.
  if (!path.isEmpty()) {
    SaveAs(path);
  }
}

void MainWindow::OpenWithDialog() {
  const QStringList paths = QFileDialog::getOpenFileNames(this, tr("Open"), QString(), kPdfFilter);
  for (const QString& path : paths) {
    host_.OpenFile(path);
  }
}

// Returns whether closing may go on. An unmodified document or an empty window passes without a
// question.
bool MainWindow::MaybeSave() {
  if (doc_ == nullptr || !host_.DocumentOf(doc_)->IsModified()) {
    return true;
  }
  const QString name = !temporaryTitle_.isEmpty()
                           ? temporaryTitle_
                           : QFileInfo(QString::fromStdString(host_.DocumentOf(doc_)->Path())).fileName();
  const auto answer =
      QMessageBox::question(this, kAppTitle, tr("Save changes to \"%1\" before closing?").arg(name),
                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  if (answer == QMessageBox::Cancel) {
    return false;
  }
  // Save runs only when Discard was not chosen; if it fails or is cancelled, the window stays open
  // with its changes.
  return answer == QMessageBox::Discard || Save();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The host has already been told, so a repeated close passes without another question.
  if (closing_) {
    event->accept();
    return;
  }
  // Busy is tested first, so nobody is asked to save while the host is at work.
  if (host_.Busy() || !MaybeSave()) {
    event->ignore();
    return;
  }
  // Set before the call, so that a close arriving during Closing, and later the destructor, do not
  // report again.
  closing_ = true;
  host_.Closing(this);
  event->accept();
}

void MainWindow::changeEvent(QEvent* event) {
  // The event also comes when the window loses activation; only gaining it concerns the host.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    host_.Activated(this);
  }
  QMainWindow::changeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // One PDF among the dragged files is enough; dropEvent passes over the rest.
  if (std::any_of(urls.begin(), urls.end(), IsPdfUrl)) {
    event->acceptProposedAction();
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  for (const QUrl& url : event->mimeData()->urls()) {
    if (IsPdfUrl(url)) {
      host_.OpenFile(url.toLocalFile());
    }
  }
  event->acceptProposedAction();
}

}  // namespace gui
