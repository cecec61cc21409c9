#pragma once

#include "pdf/ViewServices.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace gui {

class DesktopHost;
class ToolSurface;

// AcroView on the window system: document windows and their page views, the
// user's answers through message boxes, the wait cursor, progress in the
// active window's status bar, and the event pump.
class GuiView final : public pdf::ViewServices {
public:
  GuiView(DesktopHost& host, pdf::AtomTable& atoms);

  int GetMajorVersion() override;
  int GetMinorVersion() override;
  host::ASAtom GetAppName() override;
  std::string GetLanguage() override;
  int GetPreference(int key) override;

  host::AVDoc GetActiveDoc() override;
  host::PDDoc GetPDDoc(host::AVDoc window) override;
  int GetCurrentPage(host::AVDoc window) override;
  std::optional<host::AVPageRange> GetSelectedPageRange(host::AVDoc window) override;

  void Alert(std::string_view text) override;
  bool AskYesNo(std::string_view question) override;
  void SetWaitCursor(bool on) override;
  bool WaitCursorOn() const { return waitCursor_; }
  const host::ProgressMonitor* GetDefaultProgressMonitor(host::AVDoc window, void** clientData) override;
  int DispatchPendingMessages(host::AVMessageKind kind, int limit) override;
  bool PumpWindowMessages(host::AVDoc window) override;
  void ShowHelpFile(std::string_view path) override;
  // Help files asked for, newest last (the desktop opens them in its browser).
  const std::vector<std::string>& HelpShown() const { return helpShown_; }

  void SetCursor(int cursorResource) override;
  // Asks the active tool for the cursor at (x, y) of `surface`; a cursor it
  // sets meanwhile goes to that view, active window or not.
  bool AdjustToolCursor(ToolSurface& surface, int x, int y);
  host::AVPageView GetPageView(host::AVDoc window) override;
  host::AVDoc PageViewGetAVDoc(host::AVPageView view) override;
  int PageViewGetPageNum(host::AVPageView view) override;
  void PageViewGoTo(host::AVPageView view, int page) override;
  host::AVDevRect PageViewDragRect(host::AVPageView view, int x, int y) override;
  host::ASFixedPoint PageViewDevicePointToPage(host::AVPageView view, int x, int y) override;
  host::ASFixedRect PageViewDeviceRectToPage(host::AVPageView view, const host::AVDevRect& rect) override;
  void PageViewInvertLine(host::AVPageView view, host::AVDevPoint from, host::AVDevPoint to) override;
  void PageViewDrawRect(host::AVPageView view, const host::AVDevRect& rect) override;
  void PageViewDrawIcon(host::AVPageView view, int iconResource, int x, int y) override;
  void PageViewRedraw(host::AVPageView view) override;
  host::AVDoc OpenDocInNewWindow(host::PDDoc doc, std::string_view tempTitle) override;

protected:
  void UiChanged() override;

private:
  std::optional<QString> RaisedErrorDetails();

  DesktopHost& host_;
  bool waitCursor_ = false;
  ToolSurface* cursorView_ = nullptr;
  std::vector<std::string> helpShown_;
};

}  // namespace gui
