#pragma once

#include "host/AcroView.h"
#include "pdf/UiModel.h"

#include <functional>
#include <memory>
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
class HeadlessView final : public host::AcroViewTable {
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
  host::AVMenubar GetMenubar() override;
  host::AVMenu MenubarAcquireMenuByName(host::AVMenubar menubar, std::string_view name) override;
  host::AVMenu NewMenu(std::string_view title, std::string_view name) override;
  host::AVMenuItem NewMenuItem(std::string_view title, std::string_view name, host::AVMenu submenu) override;
  void MenuItemSetExecuteProc(host::AVMenuItem item, host::HostCallback proc, void* clientData) override;
  void MenuItemSetComputeEnabledProc(host::AVMenuItem item, host::HostCallback proc, void* clientData) override;
  void MenuAddMenuItem(host::AVMenu menu, host::AVMenuItem item, int position) override;
  void ReleaseMenu(host::AVMenu) override {}
  void ReleaseMenuItem(host::AVMenuItem) override {}
  host::AVToolBar NewToolBar(std::string_view name, std::string_view title) override;
  void SetToolBarPlacement(std::string_view name, const host::AVToolBarPlacement& placement) override;
  host::AVToolBar NewFlyout() override;
  host::AVToolButton NewToolButton(host::ASAtom name, int bitmap) override;
  void ToolButtonSetExecuteProc(host::AVToolButton button, host::HostCallback proc, void* clientData) override;
  void ToolButtonSetComputeEnabledProc(host::AVToolButton button, host::HostCallback proc, void* clientData) override;
  void ToolButtonSetHelpText(host::AVToolButton button, std::string_view tooltip) override;
  void ToolButtonSetLabelText(host::AVToolButton button, std::string_view label, int priority) override;
  void ToolButtonSetFlyout(host::AVToolButton button, host::AVToolBar flyout) override;
  void ToolBarAddButton(host::AVToolBar toolbar, host::AVToolButton button) override;

  // What the plug-ins built.
  const UiModel& Ui() const { return ui_; }

private:
  class Window;
  class Menubar;
  Window* Find(host::AVDoc window) const;

  AtomTable& atoms_;
  Options options_;
  std::vector<std::unique_ptr<Window>> windows_;  // the last one is active
  std::unique_ptr<Menubar> menubar_;
  UiModel ui_;
  std::function<void(const std::string&)> messageSink_;
  ProgressSink* progressSink_ = nullptr;
  std::vector<std::string> alerts_;
  std::vector<std::string> questions_;
  bool waitCursor_ = false;
  std::vector<std::string> helpShown_;
  struct Message {
    host::AVMessageKind kind;
    host::AVDoc window;
  };
  std::vector<Message> pending_;
};

}  // namespace pdf
