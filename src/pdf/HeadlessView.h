#pragma once

#include "host/AcroView.h"
#include "pdf/ViewServices.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pdf {

class AtomTable;

// Where a headless host shows progress (the command line draws a bar on a
// terminal; tests record).
class ProgressSink {
public:
  virtual ~ProgressSink() = default;
  virtual void Begin() {}
  virtual void End() {}
  virtual void SetDuration(int /*steps*/) {}
  virtual void SetValue(int /*value*/) {}
  virtual void SetText(const std::string& /*text*/) {}
};

// AcroView without a screen, for the command-line host and tests: document
// "windows" are open documents, alerts and questions go to a callback (and are
// recorded), questions get a configured answer.
class HeadlessView final : public ViewServices {
public:
  struct Options {
    int majorVersion;
    int minorVersion;
    std::string appName;
    std::string language;
    int pageUnits;  // 0 points, 1 inches, 2 millimetres
    bool answerYes = false;
    // The host's own menus (title, name) that plug-ins add to.
    std::vector<std::pair<std::string, std::string>> menus = {
        {"Extensions", "Extensions"}, {"Using Extensions", "UsingExtensions"}, {"About Extensions", "AboutExtensions"}};
  };
  static Options DefaultOptions();

  HeadlessView(AtomTable& atoms, Options options);
  ~HeadlessView() override;

  // Opens a window on an open document and makes it the active one.
  host::AVDoc OpenWindow(host::PDDoc doc);
  void CloseWindow(host::AVDoc window);
  void SetCurrentPage(host::AVDoc window, int page);

  void SetMessageSink(std::function<void(const std::string&)> sink) { messageSink_ = std::move(sink); }
  void SetProgressSink(ProgressSink* sink) { progressSink_ = sink; }
  void SetAnswerYes(bool yes) { options_.answerYes = yes; }
  void SetPageUnits(int units) { options_.pageUnits = units; }

  const std::vector<std::string>& Alerts() const { return alerts_; }
  const std::vector<std::string>& Questions() const { return questions_; }
  bool WaitCursorOn() const { return waitCursor_; }

  int GetMajorVersion() override { return options_.majorVersion; }
  int GetMinorVersion() override { return options_.minorVersion; }
  host::ASAtom GetAppName() override;
  std::string GetLanguage() override { return options_.language; }
  int GetPreference(int key) override;
  host::AVDoc GetActiveDoc() override;
  host::PDDoc GetPDDoc(host::AVDoc window) override;
  int GetCurrentPage(host::AVDoc window) override;
  // A headless window shows no thumbnails: never a selection.
  std::optional<host::AVPageRange> GetSelectedPageRange(host::AVDoc) override { return std::nullopt; }
  void Alert(std::string_view text) override;
  bool AskYesNo(std::string_view question) override;
  void SetWaitCursor(bool on) override { waitCursor_ = on; }
  const host::ProgressMonitor* GetDefaultProgressMonitor(host::AVDoc window, void** clientData) override;
  int DispatchPendingMessages(host::AVMessageKind kind, int limit) override;
  bool PumpWindowMessages(host::AVDoc window) override;
  // A message waiting for the pump (tests stand in for a busy screen with these).
  void PostMessage(host::AVMessageKind kind, host::AVDoc window = nullptr) { pending_.push_back({kind, window}); }
  std::size_t PendingMessages() const { return pending_.size(); }
  void ShowHelpFile(std::string_view path) override { helpShown_.emplace_back(path); }
  const std::vector<std::string>& HelpShown() const { return helpShown_; }
  void SetCursor(int cursorResource) override { cursor_ = cursorResource; }
  int Cursor() const { return cursor_; }

  // The page view of a headless window: its device space is the page's user
  // space in whole points, and overlay drawing is only counted.
  host::AVPageView GetPageView(host::AVDoc window) override;
  host::AVDoc PageViewGetAVDoc(host::AVPageView view) override;
  int PageViewGetPageNum(host::AVPageView view) override;
  void PageViewGoTo(host::AVPageView view, int page) override;
  // The rectangle set with SetDragRect, else the empty one at (x, y).
  host::AVDevRect PageViewDragRect(host::AVPageView view, int x, int y) override;
  void SetDragRect(host::AVDevRect rect) { dragRect_ = rect; }
  host::ASFixedPoint PageViewDevicePointToPage(host::AVPageView view, int x, int y) override;
  host::ASFixedRect PageViewDeviceRectToPage(host::AVPageView view, const host::AVDevRect& rect) override;
  void PageViewInvertLine(host::AVPageView, host::AVDevPoint, host::AVDevPoint) override { ++overlayDrawings_; }
  void PageViewDrawRect(host::AVPageView, const host::AVDevRect&) override { ++overlayDrawings_; }
  void PageViewDrawIcon(host::AVPageView, int, int, int) override { ++overlayDrawings_; }
  void PageViewRedraw(host::AVPageView) override { overlayDrawings_ = 0; }
  int OverlayDrawings() const { return overlayDrawings_; }
  host::AVDoc OpenDocInNewWindow(host::PDDoc doc, std::string_view tempTitle) override;
  // The title of a window opened under a temporary one; empty otherwise.
  std::string WindowTitle(host::AVDoc window) const;

private:
  class Window;
  Window* Find(host::AVDoc window) const;
  Window* FindView(host::AVPageView view) const;

  Options options_;
  std::vector<std::unique_ptr<Window>> windows_;  // the last one is active
  std::function<void(const std::string&)> messageSink_;
  ProgressSink* progressSink_ = nullptr;
  std::vector<std::string> alerts_;
  std::vector<std::string> questions_;
  bool waitCursor_ = false;
  std::vector<std::string> helpShown_;
  int cursor_ = 0;
  std::optional<host::AVDevRect> dragRect_;
  int overlayDrawings_ = 0;
  struct Message {
    host::AVMessageKind kind;
    host::AVDoc window;
  };
  std::vector<Message> pending_;
};

}  // namespace pdf
