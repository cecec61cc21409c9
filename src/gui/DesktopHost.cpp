#include "gui/DesktopHost.h"

#include "gui/GuiView.h"
#include "gui/MainWindow.h"
#include "gui/ToolSurface.h"
#include "host/HostError.h"
#include "pdf/Document.h"
#include "pdf/PDModelTable.h"
#include "pdf/RaisedErrors.h"
#include "pdf/UndoStack.h"
#include "shell/PlugInMain.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace gui {
namespace {

constexpr int kRecentFiles = 10;
const QString kRecentKey = QStringLiteral("RecentFiles");

}  // namespace

// The order matters: the view and the engine's tables are in the runtime before the plug-in loads.
// view_ keeps a plain pointer because ownership moves to the runtime.
DesktopHost::DesktopHost(Options options) : runtime_(std::move(options.config)) {
  auto view = std::make_unique<GuiView>(*this, runtime_.Atoms());
  view_ = view.get();
  runtime_.SetView(std::move(view));
  tables_ = pdf::AddEngineTables(runtime_);
  if (options.loadPlugin) {
    plugin_ = pdf::LoadedPlugin::Load(runtime_, {&PlugInMain, &PlugInLibraryExit}, pluginProblem_);
    // Tools register once the plug-ins are in.
    view_->SendNotification(host::kAVAppToolsReady);
  }
  // A filter on the application object sees the events of every widget in it. Without an
  // application there is nothing to watch.
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->installEventFilter(this);
  }
}

// Returns false on every path: events are observed here, never swallowed.
bool DesktopHost::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      break;
    default:
      return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (busy_ || widget == nullptr) {
    return false;
  }
  // The host's windows and menus reach the plug-in only through RunCommand
  // and the enable tests, which quiet the snapshot writer themselves.
  QWidget* top = widget->window();
  if (qobject_cast<MainWindow*>(top) != nullptr || qobject_cast<QMenu*>(top) != nullptr) {
    return false;
  }
  // The filter runs before the widget receives the event, so the writer is quiet by the time
  // plug-in code can react.
  snapshots_.Quiet();
  // Set by the first event and kept until the update is done, so a press and release arriving
  // close together lead to one update.
  if (!foreignInputLevel_) {
    foreignInputLevel_ = QThread::currentThread()->loopLevel();
    QTimer::singleShot(0, this, [this] { AfterForeignInput(); });
  }
  return false;
}

// Say a click at loop level 1 opens a dialog, which runs level 2. The timer fires there, finds 2 >
// 1 and tries again every 20 ms until the dialog has closed.
void DesktopHost::AfterForeignInput() {
  // Fired inside a dialog the plug-in opened, its code is still running; a
  // command that started meanwhile shows its changes itself.
  if (busy_ || (foreignInputLevel_ && QThread::currentThread()->loopLevel() > *foreignInputLevel_)) {
    QTimer::singleShot(20, this, [this] { AfterForeignInput(); });
    return;
  }
  foreignInputLevel_.reset();
  CommandDone();
}

DesktopHost::~DesktopHost() {
  // Windows hold documents and page views the plug-in may still refer to in
  // its undo entries; they go first, then the plug-in, then the tables.
  const std::vector<QPointer<MainWindow>> windows = made_;
  // Runs over a copy, so changes to made_ during deletion cannot disturb the loop. A QPointer
  // turns null if its window has gone meanwhile.
  for (const QPointer<MainWindow>& window : windows) {
    if (window) {
      delete window.data();
    }
  }
  // Left to member order, the plug-in would outlive the snapshot writer and the window lists,
  // which are declared after it.
  plugin_.reset();
}

host::PDModelTable& DesktopHost::PDModel() {
  return *tables_.pdModel;
}

pdf::Document* DesktopHost::DocumentOf(host::PDDoc doc) const {
  return tables_.pdModel->FindDocument(doc);
}

MainWindow* DesktopHost::NewWindow(host::PDDoc doc) {
  auto* window = new MainWindow(*this, doc);
  window->setAttribute(Qt::WA_DeleteOnClose);
  // Put in front, so ActiveWindow already returns the new window before it is activated.
  windows_.insert(windows_.begin(), window);
  std::erase_if(made_, [](const QPointer<MainWindow>& w) { return !w; });
  made_.emplace_back(window);
  return window;
}

MainWindow* DesktopHost::EmptyWindow() {
  for (const QPointer<MainWindow>& window : windows_) {
    if (window && window->Doc() == nullptr) {
      return window;
    }
  }
  return NewWindow(nullptr);
}

MainWindow* DesktopHost::OpenFile(const QString& path) {
  snapshots_.Quiet();
  // Documents are opened under their absolute path, so a relative spelling of the same path finds
  // the existing window.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  for (const QPointer<MainWindow>& window : windows_) {
    if (window && window->Doc() != nullptr &&
        QString::fromStdString(PDModel().GetFilePath(window->Doc())) == absolute) {
      window->raise();
      window->activateWindow();
      Activated(window);
      return window;
    }
  }
  host::PDDoc doc = OpenDocumentFile(path, absolute);
  if (doc == nullptr) {
    return nullptr;
  }
  AddRecentFile(absolute);
  // The empty window steps aside for the first document.
  MainWindow* empty = nullptr;
  for (const QPointer<MainWindow>& window : windows_) {
    if (window && window->Doc() == nullptr) {
      empty = window;
    }
  }
  MainWindow* window = NewWindow(doc);
  if (empty != nullptr) {
    window->setGeometry(empty->geometry());
    empty->close();
  }
  window->show();
  Activated(window);
  return window;
}

// The first try has no password. A wrong or missing one leads to the prompt and another try,
// without limit; cancelling returns nullptr with no message, since the user chose it.
host::PDDoc DesktopHost::OpenDocumentFile(const QString& path, const QString& absolute) {
  std::optional<std::string> password;
  while (true) {
    try {
      return PDModel().OpenDoc(absolute.toStdString(), password);
    } catch (const host::HostError& e) {
      if (e.Code() != host::kErrBadPassword || unattended_) {
        ReportProblem(QStringLiteral("Cannot open \"%1\":\n%2").arg(path, QString::fromStdString(e.what())));
        return nullptr;
      }
    }
    const QString prompt = password
                               ? QStringLiteral("The password is wrong. Enter the password of \"%1\":")
                               : QStringLiteral("\"%1\" is protected by a password. Enter it to open the document:");
    bool given = false;
    const QString answer =
        QInputDialog::getText(ActiveWindow(), QStringLiteral("Leaforax"), prompt.arg(QFileInfo(path).fileName()),
                              QLineEdit::Password, QString(), &given);
    if (!given) {
      return nullptr;
    }
    password = answer.toStdString();
  }
}

void DesktopHost::ReportProblem(const QString& text) {
  if (unattended_) {
    std::fprintf(stderr, "leaforax-gui: %s\n", text.toLocal8Bit().constData());
  } else {
    QMessageBox::warning(ActiveWindow(), QStringLiteral("Leaforax"), text);
  }
}

MainWindow* DesktopHost::OpenDocument(host::PDDoc doc, const QString& temporaryTitle) {
  snapshots_.Quiet();
  MainWindow* window = NewWindow(doc);
  window->SetTemporaryTitle(temporaryTitle);
  window->show();
  Activated(window);
  return window;
}

MainWindow* DesktopHost::ActiveWindow() const {
  for (const QPointer<MainWindow>& window : windows_) {
    if (window) {
      return window;
    }
  }
  return nullptr;
}

MainWindow* DesktopHost::WindowOf(host::AVDoc handle) const {
  if (handle == nullptr) {
    return nullptr;
  }
  for (const QPointer<MainWindow>& window : windows_) {
    if (window && window->Doc() != nullptr && window->AVDoc() == handle) {
      return window;
    }
  }
  return nullptr;
}

// Moves the window to the front and keeps the others in order: activating C in A, B, C gives C, A,
// B. A window no longer listed is ignored.
void DesktopHost::Activated(MainWindow* window) {
  const auto at = std::find(windows_.begin(), windows_.end(), window);
  if (at == windows_.end()) {
    return;
  }
  // A gesture begun in another window (its marker or line still showing)
  // ends there, with its overlay.
  for (const QPointer<MainWindow>& w : windows_) {
    if (w && w != window && w->Pages() != nullptr && w->Surface().HasOverlay()) {
      w->Surface().CancelGesture();
    }
  }
  std::rotate(windows_.begin(), at, at + 1);
  for (const QPointer<MainWindow>& w : windows_) {
    if (w) {
      w->RefreshStates();
    }
  }
}

// The window leaves the list first, so the refresh below skips it. Its snapshots and undo entries
// go before the document they belong to is closed.
void DesktopHost::Closing(MainWindow* window) {
  std::erase_if(windows_, [window](const QPointer<MainWindow>& w) { return !w || w == window; });
  snapshots_.Drop(*window);
  snapshots_.Quiet();
  if (window->Doc() != nullptr) {
    view_->DropUndoStack(window->AVDoc());
    PDModel().CloseDoc(window->Doc());
  }
  for (const QPointer<MainWindow>& w : windows_) {
    if (w) {
      w->RefreshStates();
    }
  }
}

void DesktopHost::RunCommand(const std::function<void()>& command) {
  if (busy_) {
    return;
  }
  snapshots_.Quiet();
  busy_ = true;
  // An alert's details name only what this command met, and its pages as
  // they stood when it started.
  pdf::ForgetRaisedError();
  MarkPageIndices();
  const std::vector<UndoState> before = UndoStates();
  try {
    command();
  } catch (const std::exception& e) {
    // Host errors never leave the plug-in; anything else is a fault of ours,
    // reported rather than taking the documents down with it.
    QMessageBox::critical(ActiveWindow(), QStringLiteral("Leaforax"), QString::fromStdString(e.what()));
  }
  DropUnrecordedUndo(before);
  busy_ = false;
  CommandDone();
}

void DesktopHost::MarkPageIndices() {
  for (const QPointer<MainWindow>& window : made_) {
    if (pdf::Document* document = window && window->Doc() != nullptr ? DocumentOf(window->Doc()) : nullptr) {
      document->MarkPageIndices();
    }
  }
}

std::vector<DesktopHost::UndoState> DesktopHost::UndoStates() {
  std::vector<UndoState> states;
  for (const QPointer<MainWindow>& window : made_) {
    if (!window || window->Doc() == nullptr) {
      continue;
    }
    const pdf::Document* document = DocumentOf(window->Doc());
    pdf::UndoStack* stack = view_->UndoStackOf(window->AVDoc());
    if (document != nullptr && stack != nullptr) {
      states.push_back({window, document->Revision(), stack->Changes()});
    }
  }
  return states;
}

void DesktopHost::DropUnrecordedUndo(const std::vector<UndoState>& before) {
  // A command that changes a document without an undo entry (most menu
  // commands) leaves the older entries describing pages that are no longer
  // there as they were: undoing one would move or restore the wrong pages.
  for (const UndoState& state : before) {
    if (!state.window || state.window->Doc() == nullptr) {
      continue;
    }
    const pdf::Document* document = DocumentOf(state.window->Doc());
    pdf::UndoStack* stack = view_->UndoStackOf(state.window->AVDoc());
    if (document != nullptr && stack != nullptr && document->Revision() != state.revision &&
        stack->Changes() == state.undoChanges) {
      stack->Clear();
    }
  }
}

void DesktopHost::CommandDone() {
  for (const QPointer<MainWindow>& window : windows_) {
    if (window) {
      window->ShowDocumentChanges();
      window->RebuildPluginUi();
    }
  }
  emit uiChanged();
  // Comes last, because the windows read their documents while showing changes.
  snapshots_.Resume();
}

// Several calls before the event loop runs lead to one rebuild.
void DesktopHost::ScheduleRebuild() {
  if (rebuildPending_) {
    return;
  }
  rebuildPending_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before rebuilding, so a change made during the rebuild can schedule another.
    rebuildPending_ = false;
    // A command pumping events must not lose the menu entry it runs from;
    // CommandDone rebuilds once it returns.
    if (busy_) {
      return;
    }
    for (const QPointer<MainWindow>& window : windows_) {
      if (window) {
        window->RebuildPluginUi();
      }
    }
    emit uiChanged();
  });
}

QStringList DesktopHost::RecentFiles() const {
  return QSettings().value(kRecentKey).toStringList();
}

void DesktopHost::AddRecentFile(const QString& path) {
  QStringList files = RecentFiles();
  // Removing the path first avoids duplicates: adding b to a, b, c gives b, a, c. The oldest
  // entries beyond the limit then drop off.
  files.removeAll(path);
  files.prepend(path);
  while (files.size() > kRecentFiles) {
    files.removeLast();
  }
  QSettings().setValue(kRecentKey, files);
}

}  // namespace gui
