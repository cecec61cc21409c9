#pragma once

#include "gui/SnapshotWriter.h"
#include "host/PDModel.h"
#include "pdf/EngineTables.h"
#include "pdf/HostRuntime.h"
#include "pdf/PluginLoader.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pdf {
class BatchHost;
class Document;
}  // namespace pdf

namespace gui {

class GuiView;
class MainWindow;

// The desktop host: the runtime with the engine's tables and the window
// system's AcroView, the plug-in bound to it, and the windows, one per open
// document (plus an empty one while nothing is open).
class DesktopHost final : public QObject {
  Q_OBJECT

public:
  struct Options {
    // Leaves the plug-in out (the viewer alone, for tests and benchmarks).
    bool loadPlugin = true;
    pdf::HostConfig config;
  };

  explicit DesktopHost(Options options);
  DesktopHost() : DesktopHost(Options{}) {}
  ~DesktopHost() override;
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  pdf::Host& Runtime() { return runtime_; }
  GuiView& View() { return *view_; }
  host::PDModelTable& PDModel();
  // The host's batch sequences: the commands registered for them and the runner.
  pdf::BatchHost& Batch() { return *tables_.batch; }
  pdf::Document* DocumentOf(host::PDDoc doc) const;
  // Why the plug-in did not load; empty when it did (or was left out).
  const std::string& PluginProblem() const { return pluginProblem_; }

  // Opens a file in a window of its own (or brings its window forward when it
  // is open already), asking for the password of an encrypted file. Problems
  // are shown to the user; nullptr then.
  MainWindow* OpenFile(const QString& path);
  // Without a user at the screen (benchmarks), problems go to the standard
  // error stream instead of message boxes, and no password is asked for.
  void SetUnattended(bool unattended) { unattended_ = unattended; }
  void ReportProblem(const QString& text);
  // A window for a document that is already open, under a temporary title.
  MainWindow* OpenDocument(host::PDDoc doc, const QString& temporaryTitle);
  // The empty window shown while no document is open.
  MainWindow* EmptyWindow();

  // Windows in the order they were last active; the first is the active one.
  const std::vector<QPointer<MainWindow>>& Windows() const { return windows_; }
  MainWindow* ActiveWindow() const;
  MainWindow* WindowOf(host::AVDoc window) const;
  void Activated(MainWindow* window);
  // A window is going away: its document is closed and its undo entries freed.
  void Closing(MainWindow* window);

  // Runs a command of the user's (a menu entry, a button, a tool's click):
  // one at a time, so a command never starts inside another; afterwards the
  // windows show their documents' changes and re-evaluate menus and toolbars.
  void RunCommand(const std::function<void()>& command);
  bool Busy() const { return busy_; }
  // The writer of the page views' snapshots; whatever uses a document outside
  // RunCommand quiets it first.
  SnapshotWriter& Snapshots() { return snapshots_; }
  // Windows show their documents' changes and re-evaluate menus and toolbars.
  void CommandDone();

  QStringList RecentFiles() const;
  void AddRecentFile(const QString& path);

signals:
  // Menus, toolbars, tools or undo entries changed.
  void uiChanged();

protected:
  // Input to the plug-in's own windows (a tool's panel) may run plug-in code
  // outside RunCommand: it is treated as a command.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  MainWindow* NewWindow(host::PDDoc doc);
  // The document in `path`, asking for a password as long as the file needs
  // one and the user gives one; nullptr once a problem has been reported.
  host::PDDoc OpenDocumentFile(const QString& path, const QString& absolute);

  pdf::Host runtime_;
  GuiView* view_ = nullptr;
  pdf::EngineTables tables_;
  std::unique_ptr<pdf::LoadedPlugin> plugin_;
  std::string pluginProblem_;
  std::vector<QPointer<MainWindow>> windows_;
  // Every window made and not yet deleted, also closed ones waiting for their
  // deferred deletion: none may outlive the host whose services it calls.
  // A window's document revision and undo stack before a command.
  struct UndoState {
    QPointer<MainWindow> window;
    std::uint64_t revision = 0;
    std::uint64_t undoChanges = 0;
  };
  void MarkPageIndices();
  std::vector<UndoState> UndoStates();
  void DropUnrecordedUndo(const std::vector<UndoState>& before);

  std::vector<QPointer<MainWindow>> made_;
  bool unattended_ = false;
  bool busy_ = false;
  // Input to a window of the plug-in's is being handled, in the event loop
  // of this level or a nested one.
  std::optional<int> foreignInputLevel_;
  SnapshotWriter snapshots_{[this] { return !busy_ && !foreignInputLevel_; }};
  // Once the input is handled (its event loop level reached again), windows
  // show what it changed.
  void AfterForeignInput();
  bool rebuildPending_ = false;

  friend class GuiView;
  // Menus or toolbars changed: windows rebuild theirs once the event loop runs.
  void ScheduleRebuild();
};

}  // namespace gui
