#pragma once

#include "host/AcroView.h"
#include "pdf/RenderSource.h"

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QProgressBar;
class QSpinBox;
class QComboBox;

namespace gui {

class DesktopHost;
class PageView;
class PluginUi;
class ThumbnailSidebar;
class ToolSurface;

// One document window of the desktop host (or the empty window shown while
// nothing is open). The menu bar carries the places plug-ins fill: "File",
// "Edit", "View" and "Extensions"; the plug-in's toolbars sit under it.
class MainWindow final : public QMainWindow {
  Q_OBJECT

public:
  // `doc` may be nullptr: the empty window.
  MainWindow(DesktopHost& host, host::PDDoc doc);
  ~MainWindow() override;

  host::PDDoc Doc() const { return doc_; }
  // This window as the host's document window and its page view.
  host::AVDoc AVDoc() const;
  host::AVPageView AVPageView() const;
  PageView* Pages() const { return pages_; }
  ThumbnailSidebar* Thumbnails() const { return thumbnails_; }
  // The pages selected in the thumbnails, first to last; none without a
  // selection.
  std::optional<host::AVPageRange> SelectedPageRange() const;
  ToolSurface& Surface() const { return *surface_; }
  QMenu* ExtensionsMenu() const { return extensionsMenu_; }
  QMenu* EditMenu() const { return editMenu_; }
  PluginUi& Plugins() const { return *pluginUi_; }

  int CurrentPage() const;
  void GoToPage(int index);
  // Shows a title other than the file's until the document is saved.
  void SetTemporaryTitle(const QString& title);

  // The status bar's progress display, driven by the host's progress monitor.
  void ProgressBegin();
  void ProgressEnd();
  void ProgressSetDuration(int steps);
  void ProgressSetValue(int value);
  void ProgressSetText(const QString& text);

  // Shows the document again when it changed since it was last shown: the
  // pages in view at once, from a small document of just them; all of them
  // once the host's snapshot writer has written the whole document.
  void ShowDocumentChanges();
  // The snapshot of the document at `revision`, or why it could not be made.
  void ShowSnapshot(std::shared_ptr<const pdf::RenderSource> source, std::uint64_t revision, const std::string& error);
  // Before a tool acts on a page, the page as it is in the document must be
  // on the screen: one not shown since a change waits for the snapshot.
  void ShowCurrent(int page);
  // Rebuilds the plug-in's menus and toolbars when they changed, then
  // re-evaluates them.
  void RebuildPluginUi();
  // Re-evaluates enable and marked tests and the undo titles.
  void RefreshStates();

  // Saves to the document's own file (Save) or to a chosen one (Save As);
  // false when it did not happen.
  bool Save();
  bool SaveAs(const QString& path);

protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  class DocHandle;

  void BuildMenus();
  void BuildNavigation();
  void BuildThumbnails(QMenu& view);
  // What the thumbnails ask for, each one entry on the undo stack.
  void MovePages(const std::vector<int>& pages, int before);
  // Whether the document's security lets pages be moved and deleted; says
  // so when it does not.
  bool MayAssemblePages();
  void DeletePages(const std::vector<int>& pages);
  void UpdateTitle();
  void UpdatePageStatus();
  void UpdateRecentMenu();
  bool MaybeSave();
  void OpenWithDialog();
  void SaveAsWithDialog();
  void Undo();
  void Redo();

  DesktopHost& host_;
  host::PDDoc doc_;
  std::unique_ptr<DocHandle> handle_;
  PageView* pages_ = nullptr;
  ThumbnailSidebar* thumbnails_ = nullptr;
  std::unique_ptr<ToolSurface> surface_;
  std::unique_ptr<PluginUi> pluginUi_;
  std::uint64_t shownRevision_ = 0;
  QString temporaryTitle_;
  bool closing_ = false;

  QMenu* recentMenu_ = nullptr;
  QMenu* editMenu_ = nullptr;
  QMenu* viewMenu_ = nullptr;
  QMenu* extensionsMenu_ = nullptr;
  QAction* saveAction_ = nullptr;
  QAction* saveAsAction_ = nullptr;
  QAction* closeAction_ = nullptr;
  QAction* undoAction_ = nullptr;
  QAction* redoAction_ = nullptr;
  QList<QAction*> documentActions_;
  QSpinBox* pageBox_ = nullptr;
  QLabel* pageCountLabel_ = nullptr;
  QComboBox* zoomBox_ = nullptr;
  QLabel* pageStatus_ = nullptr;
  QLabel* progressText_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
};

}  // namespace gui
