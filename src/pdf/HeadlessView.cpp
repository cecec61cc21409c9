#include "pdf/HeadlessView.h"

#include "host/HostError.h"
#include "pdf/AtomTable.h"
#include "pdf/HostRuntime.h"

#include <langinfo.h>
#include <algorithm>
#include <clocale>
#include <cstring>

namespace pdf {
namespace {

// The language code a host reports, from the user's locale.
std::string LanguageFromLocale() {
  const char* locale = std::setlocale(LC_MESSAGES, nullptr);
  const std::string name = locale != nullptr ? locale : "";
  static const std::pair<const char*, const char*> kCodes[] = {
      {"de", "DEU"}, {"fr", "FRA"}, {"es", "ESP"}, {"it", "ITA"}, {"nl", "NLD"},
      {"sv", "SVE"}, {"ja", "JPN"}, {"pt", "PTB"}, {"da", "DAN"}, {"fi", "SUO"}};
  for (const auto& [prefix, code] : kCodes) {
    if (name.rfind(prefix, 0) == 0) {
      return code;
    }
  }
  return "ENU";
}

// Millimetres where the locale measures in metric units, inches otherwise.
int PageUnitsFromLocale() {
#ifdef __GLIBC__
  const char* measurement = nl_langinfo(_NL_MEASUREMENT_MEASUREMENT);
  if (measurement != nullptr && measurement[0] == 2) {
    return 1;
  }
#endif
  return 2;
}

}  // namespace

class HeadlessView::Window final : public host::AVDocObject {
public:
  explicit Window(host::PDDoc doc) : doc_(doc) {}
  host::PDDoc Doc() const { return doc_; }
  int currentPage = 0;

private:
  host::PDDoc doc_;
};

class HeadlessView::Menubar final : public host::AVMenubarObject {};

HeadlessView::Options HeadlessView::DefaultOptions() {
  return {kHostMajorVersion, kHostMinorVersion, "Leaforax", LanguageFromLocale(), PageUnitsFromLocale(), false};
}

HeadlessView::HeadlessView(AtomTable& atoms, Options options)
    : atoms_(atoms), options_(std::move(options)), menubar_(std::make_unique<Menubar>()), ui_(options_.menus) {}

HeadlessView::~HeadlessView() = default;

host::AVDoc HeadlessView::OpenWindow(host::PDDoc doc) {
  windows_.push_back(std::make_unique<Window>(doc));
  return windows_.back().get();
}

void HeadlessView::CloseWindow(host::AVDoc window) {
  std::erase_if(windows_, [&](const std::unique_ptr<Window>& w) { return w.get() == window; });
}

void HeadlessView::SetCurrentPage(host::AVDoc window, int page) {
  if (Window* w = Find(window)) {
    w->currentPage = page;
  }
}

HeadlessView::Window* HeadlessView::Find(host::AVDoc window) const {
  for (const auto& w : windows_) {
    if (w.get() == window) {
      return w.get();
    }
  }
  return nullptr;
}

host::ASAtom HeadlessView::GetAppName() {
  return atoms_.FromString(options_.appName);
}

int HeadlessView::GetPreference(int key) {
  if (key == host::kPrefPageUnits) {
    return options_.pageUnits;
  }
  throw host::HostError(host::kErrBadParameter, "unknown preference " + std::to_string(key));
}

host::AVDoc HeadlessView::GetActiveDoc() {
  return windows_.empty() ? nullptr : windows_.back().get();
}

host::PDDoc HeadlessView::GetPDDoc(host::AVDoc window) {
  const Window* w = Find(window);
  return w != nullptr ? w->Doc() : nullptr;
}

int HeadlessView::GetCurrentPage(host::AVDoc window) {
  const Window* w = Find(window);
  return w != nullptr ? w->currentPage : 0;
}

void HeadlessView::Alert(std::string_view text) {
  alerts_.emplace_back(text);
  if (messageSink_) {
    messageSink_(std::string(text));
  }
}

bool HeadlessView::AskYesNo(std::string_view question) {
  questions_.emplace_back(question);
  if (messageSink_) {
    messageSink_(std::string(question) + (options_.answerYes ? " [yes]" : " [no: pass --yes to agree]"));
  }
  return options_.answerYes;
}

const host::ProgressMonitor* HeadlessView::GetDefaultProgressMonitor(host::AVDoc, void** clientData) {
  static const host::ProgressMonitor kMonitor{
      [](void* data) { static_cast<ProgressSink*>(data)->Begin(); },
      [](void* data) { static_cast<ProgressSink*>(data)->End(); },
      [](int steps, void* data) { static_cast<ProgressSink*>(data)->SetDuration(steps); },
      [](int value, void* data) { static_cast<ProgressSink*>(data)->SetValue(value); },
      [](const std::string& text, void* data) { static_cast<ProgressSink*>(data)->SetText(text); },
  };
  if (progressSink_ == nullptr) {
    return nullptr;
  }
  if (clientData != nullptr) {
    *clientData = progressSink_;
  }
  return &kMonitor;
}

host::AVMenubar HeadlessView::GetMenubar() {
  return menubar_.get();
}

namespace {

template <typename T, typename Handle>
T& As(Handle handle, const char* what) {
  auto* object = dynamic_cast<T*>(handle);
  if (object == nullptr) {
    throw host::HostError(host::kErrBadParameter, std::string("not a ") + what);
  }
  return *object;
}

}  // namespace

int HeadlessView::DispatchPendingMessages(host::AVMessageKind kind, int limit) {
  int dispatched = 0;
  for (auto it = pending_.begin(); it != pending_.end() && dispatched < limit;) {
    if (it->kind == kind) {
      it = pending_.erase(it);
      ++dispatched;
    } else {
      ++it;
    }
  }
  return dispatched;
}

bool HeadlessView::PumpWindowMessages(host::AVDoc window) {
  int dispatched = 0;
  for (auto it = pending_.begin(); it != pending_.end() && dispatched < 1000;) {
    const bool gone = it->window != nullptr && Find(it->window) == nullptr;
    if (gone || window == nullptr || it->window == window) {
      it = pending_.erase(it);
      dispatched += gone ? 0 : 1;
    } else {
      ++it;
    }
  }
  return std::any_of(pending_.begin(), pending_.end(),
                     [window](const Message& m) { return window == nullptr || m.window == window; });
}

host::AVMenu HeadlessView::MenubarAcquireMenuByName(host::AVMenubar menubar, std::string_view name) {
  if (menubar != menubar_.get()) {
    throw host::HostError(host::kErrBadParameter, "not the host's menubar");
  }
  return ui_.FindMenu(name);
}

host::AVMenu HeadlessView::NewMenu(std::string_view title, std::string_view name) {
  return ui_.NewMenu(title, name);
}

host::AVMenuItem HeadlessView::NewMenuItem(std::string_view title, std::string_view name, host::AVMenu submenu) {
  return ui_.NewMenuItem(title, name, submenu != nullptr ? &As<UiMenu>(submenu, "menu") : nullptr);
}

void HeadlessView::MenuItemSetExecuteProc(host::AVMenuItem item, host::HostCallback proc, void* clientData) {
  As<UiMenuItem>(item, "menu item").execute = {proc, clientData};
}

void HeadlessView::MenuItemSetComputeEnabledProc(host::AVMenuItem item, host::HostCallback proc, void* clientData) {
  As<UiMenuItem>(item, "menu item").computeEnabled = {proc, clientData};
}

void HeadlessView::MenuAddMenuItem(host::AVMenu menu, host::AVMenuItem item, int position) {
  UiModel::AddMenuItem(As<UiMenu>(menu, "menu"), As<UiMenuItem>(item, "menu item"), position);
}

host::AVToolBar HeadlessView::NewToolBar(std::string_view name, std::string_view title) {
  return ui_.NewToolBar(name, title);
}

void HeadlessView::SetToolBarPlacement(std::string_view name, const host::AVToolBarPlacement& placement) {
  if (UiToolBar* toolbar = ui_.FindToolBar(name)) {
    toolbar->placement = placement;
    toolbar->hasPlacement = true;
  }
}

host::AVToolBar HeadlessView::NewFlyout() {
  return ui_.NewToolBar("", "");
}

host::AVToolButton HeadlessView::NewToolButton(host::ASAtom name, int bitmap) {
  return ui_.NewToolButton(atoms_.ToString(name), bitmap);
}

void HeadlessView::ToolButtonSetExecuteProc(host::AVToolButton button, host::HostCallback proc, void* clientData) {
  As<UiToolButton>(button, "toolbar button").execute = {proc, clientData};
}

void HeadlessView::ToolButtonSetComputeEnabledProc(host::AVToolButton button, host::HostCallback proc,
                                                   void* clientData) {
  As<UiToolButton>(button, "toolbar button").computeEnabled = {proc, clientData};
}

void HeadlessView::ToolButtonSetHelpText(host::AVToolButton button, std::string_view tooltip) {
  As<UiToolButton>(button, "toolbar button").tooltip = tooltip;
}

void HeadlessView::ToolButtonSetLabelText(host::AVToolButton button, std::string_view label, int priority) {
  UiToolButton& b = As<UiToolButton>(button, "toolbar button");
  b.label = label;
  b.labelPriority = priority;
}

void HeadlessView::ToolButtonSetFlyout(host::AVToolButton button, host::AVToolBar flyout) {
  As<UiToolButton>(button, "toolbar button").flyout = &As<UiToolBar>(flyout, "toolbar");
}

void HeadlessView::ToolBarAddButton(host::AVToolBar toolbar, host::AVToolButton button) {
  As<UiToolBar>(toolbar, "toolbar").buttons.push_back(&As<UiToolButton>(button, "toolbar button"));
}

}  // namespace pdf
