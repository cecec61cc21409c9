/*
 * Plays the viewer for a host without a screen. A window is a small record of a document handle, a
 * current page and a title, and its address is the handle callers use, looked up in windows_
 * before use. Alerts, questions and progress go to sinks the front end sets; posted messages wait
 * in pending_ until a dispatch call removes them. Window queries answer an unknown handle with an
 * empty result, while FindView raises for an unknown page view.
 */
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

std::string LocaleName() {
  // A null second argument only asks for the current setting. Until the program calls setlocale
  // itself this is "C", whatever the environment says.
  const char* locale = std::setlocale(LC_MESSAGES, nullptr);
  return locale != nullptr ? locale : "";
}

// Millimetres where the locale measures in metric units, inches otherwise.
int PageUnitsFromLocale() {
#ifdef __GLIBC__
  const char* measurement = nl_langinfo(_NL_MEASUREMENT_MEASUREMENT);
  // glibc gives the value as a raw byte, not a digit: 2 stands for US customary units, so the
  // result is 1 (inches).
  if (measurement != nullptr && measurement[0] == 2) {
    return 1;
  }
#endif
  return 2;
}

}  // namespace

// Held by unique_ptr, so its address and that of the view inside it stay the same while windows_
// grows; both serve as handles.
class HeadlessView::Window final : public host::AVDocObject {
public:
  class View final : public host::AVPageViewObject {};

  explicit Window(host::PDDoc doc) : doc_(doc) {}
  host::PDDoc Doc() const { return doc_; }
  int currentPage = 0;
  std::string title;
  View view;

private:
  host::PDDoc doc_;
};

HeadlessView::Options HeadlessView::DefaultOptions() {
  return {kHostMajorVersion,
          kHostMinorVersion,
          "Leaforax",
          LanguageCodeOfLocale(LocaleName()),
          PageUnitsFromLocale(),
          false};
}

// The base class is built first, so it reads options.menus before the move empties options.
HeadlessView::HeadlessView(AtomTable& atoms, Options options)
    : ViewServices(atoms, options.menus), options_(std::move(options)) {}

// Defined here, where Window is a complete type, as unique_ptr needs to delete one.
HeadlessView::~HeadlessView() = default;

host::AVDoc HeadlessView::OpenWindow(host::PDDoc doc) {
  windows_.push_back(std::make_unique<Window>(doc));
  return windows_.back().get();
}

void HeadlessView::CloseWindow(host::AVDoc window) {
  // Done while the window still exists. Closing the last of windows_ makes the one before it
  // active.
  DropUndoStack(window);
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
  return Atoms().FromString(options_.appName);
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
  // The functions capture nothing and get the sink as data, so one static table serves any sink.
  // The caller must pass back the pointer stored in clientData.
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
  // Stops after 1000 dispatched messages: with 1500 waiting for window, the first call removes
  // 1000 and returns true, the next removes 500 and returns false.
  for (auto it = pending_.begin(); it != pending_.end() && dispatched < 1000;) {
    // A message whose window has closed is dropped whichever window is pumped, and not counted.
    // One posted for no window waits for a pump with null.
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

HeadlessView::Window* HeadlessView::FindView(host::AVPageView view) const {
  for (const auto& w : windows_) {
    if (&w->view == view) {
      return w.get();
    }
  }
  throw host::HostError(host::kErrBadParameter, "not a page view of an open window");
}

host::AVPageView HeadlessView::GetPageView(host::AVDoc window) {
  Window* w = Find(window);
  return w != nullptr ? &w->view : nullptr;
}

host::AVDoc HeadlessView::PageViewGetAVDoc(host::AVPageView view) {
  return FindView(view);
}

int HeadlessView::PageViewGetPageNum(host::AVPageView view) {
  return FindView(view)->currentPage;
}

void HeadlessView::PageViewGoTo(host::AVPageView view, int page) {
  FindView(view)->currentPage = page;
}

host::AVDevRect HeadlessView::PageViewDragRect(host::AVPageView view, int x, int y) {
  // Called for its check alone: it raises for a view of no open window.
  FindView(view);
  return dragRect_.value_or(host::AVDevRect{x, y, x, y});
}

host::ASFixedPoint HeadlessView::PageViewDevicePointToPage(host::AVPageView view, int x, int y) {
  FindView(view);
  return {host::IntToFixed(x), host::IntToFixed(y)};
}

host::ASFixedRect HeadlessView::PageViewDeviceRectToPage(host::AVPageView view, const host::AVDevRect& rect) {
  FindView(view);
  // Sorted so that corners may come in any order: left 50, top 80, right 10, bottom 20 gives 10,
  // 80, 50, 20 in fixed point. The larger y is the top because the page's y axis points up.
  return {host::IntToFixed(std::min(rect.left, rect.right)), host::IntToFixed(std::max(rect.top, rect.bottom)),
          host::IntToFixed(std::max(rect.left, rect.right)), host::IntToFixed(std::min(rect.top, rect.bottom))};
}

host::AVDoc HeadlessView::OpenDocInNewWindow(host::PDDoc doc, std::string_view tempTitle) {
  host::AVDoc window = OpenWindow(doc);
  Find(window)->title = tempTitle;
  return window;
}

std::string HeadlessView::WindowTitle(host::AVDoc window) const {
  const Window* w = Find(window);
  return w != nullptr ? w->title : std::string();
}

}  // namespace pdf
