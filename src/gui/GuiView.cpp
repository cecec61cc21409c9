/*
 * Answers the plug-in's view calls with Qt windows, message boxes, cursors and event pumping. A
 * document handle is looked up through DesktopHost::WindowOf and the work passed to the MainWindow
 * found, while a page view handle is cast back to the ToolSurface behind it. Handles that match no
 * window give null, zero or no value, but a page view of another kind raises a host error. State
 * kept between calls is small: the wait cursor flag, the view whose cursor is being asked for, and
 * the help paths requested.
 */
#include "gui/GuiView.h"

#include "gui/DesktopHost.h"
#include "gui/MainWindow.h"
#include "gui/PageView.h"
#include "gui/ToolSurface.h"
#include "host/HostError.h"
#include "pdf/AtomTable.h"
#include "pdf/HostRuntime.h"
#include "pdf/RaisedErrors.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLocale>
#include <QMessageBox>
#include <QUrl>

#include <utility>

namespace gui {
namespace {

const QString kAlertTitle = QStringLiteral("Leaforax");

QString Text(std::string_view text) {
  // The size goes along because a string_view need not end in a null character.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A null view fails the cast too, so it raises the same error as a foreign one.
ToolSurface& Surface(host::AVPageView view) {
  auto* surface = dynamic_cast<ToolSurface*>(view);
  if (surface == nullptr) {
    throw host::HostError(host::kErrBadParameter, "not a page view");
  }
  return *surface;
}

// The window progress is shown in, through the monitor's client data.
MainWindow& Window(void* data) {
  // The cast is unchecked: the pointer must be the MainWindow that GetDefaultProgressMonitor
  // handed out, and that window must still exist.
  return *static_cast<MainWindow*>(data);
}

}  // namespace

// Only stores the host. DesktopHost creates this view before its own view pointer and engine
// tables are set, so calling back into it from here would meet null pointers.
GuiView::GuiView(DesktopHost& host, pdf::AtomTable& atoms)
    : ViewServices(atoms, {{"Extensions", "Extensions"},
                           {"Using Extensions", "UsingExtensions"},
                           {"About Extensions", "AboutExtensions"}}),
      host_(host) {}

int GuiView::GetMajorVersion() {
  return pdf::kHostMajorVersion;
}

int GuiView::GetMinorVersion() {
  return pdf::kHostMinorVersion;
}

host::ASAtom GuiView::GetAppName() {
  return Atoms().FromString("Leaforax");
}

std::string GuiView::GetLanguage() {
  return pdf::LanguageCodeOfLocale(QLocale().name().toStdString());
}

int GuiView::GetPreference(int key) {
  if (key == host::kPrefPageUnits) {
    // Metric locales give 2; both the US and the UK imperial systems give 1.
    return QLocale().measurementSystem() == QLocale::MetricSystem ? 2 : 1;
  }
  throw host::HostError(host::kErrBadParameter, "unknown preference " + std::to_string(key));
}

// Null also when the window in front is the empty one, even if documents are open behind it.
host::AVDoc GuiView::GetActiveDoc() {
  MainWindow* window = host_.ActiveWindow();
  return window != nullptr && window->Doc() != nullptr ? window->AVDoc() : nullptr;
}

host::PDDoc GuiView::GetPDDoc(host::AVDoc window) {
  MainWindow* w = host_.WindowOf(window);
  return w != nullptr ? w->Doc() : nullptr;
}

int GuiView::GetCurrentPage(host::AVDoc window) {
  MainWindow* w = host_.WindowOf(window);
  return w != nullptr ? w->CurrentPage() : 0;
}

std::optional<host::AVPageRange> GuiView::GetSelectedPageRange(host::AVDoc window) {
  MainWindow* w = host_.WindowOf(window);
  return w != nullptr ? w->SelectedPageRange() : std::nullopt;
}

// What the host refused during the running command, for the details of an
// alert: the plug-in's alerts say only that the operation failed.
std::optional<QString> GuiView::RaisedErrorDetails() {
  // RunCommand forgets the last error before it starts a command, so an error left by an earlier
  // command does not show up here.
  const std::optional<host::HostError> raised = pdf::LastRaisedError();
  if (!raised) {
    return std::nullopt;
  }
  QString details = Text(raised->Message());
  MainWindow* window = host_.ActiveWindow();
  const host::PDDoc doc = window != nullptr ? window->Doc() : nullptr;
  // The hint needs another page to fall back on, so a one-page document gets none. Page indices
  // count from zero: index 4 is named as page 5.
  if (raised->PageIndex() && doc != nullptr && host_.PDModel().GetNumPages(doc) > 1) {
    details += QStringLiteral("\n\nTo change the other pages, run the command on a page range without page %1.")
                   .arg(*raised->PageIndex() + 1);
  }
  return details;
}

void GuiView::Alert(std::string_view text) {
  QMessageBox box(QMessageBox::Warning, kAlertTitle, Text(text), QMessageBox::Ok, host_.ActiveWindow());
  if (const std::optional<QString> details = RaisedErrorDetails()) {
    box.setDetailedText(*details);
  }
  box.exec();
}

bool GuiView::AskYesNo(std::string_view question) {
  return QMessageBox::question(host_.ActiveWindow(), kAlertTitle, Text(question), QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

void GuiView::SetWaitCursor(bool on) {
  // Qt stacks override cursors. Without this test, two calls with true and one with false would
  // leave the wait cursor showing.
  if (on == waitCursor_) {
    return;
  }
  waitCursor_ = on;
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

// One static monitor serves every window; the window itself travels in the client data. With no
// window to show progress in, the result is null and the client data is left untouched.
const host::ProgressMonitor* GuiView::GetDefaultProgressMonitor(host::AVDoc window, void** clientData) {
  static const host::ProgressMonitor kMonitor{
      [](void* data) { Window(data).ProgressBegin(); },
      [](void* data) { Window(data).ProgressEnd(); },
      [](int steps, void* data) { Window(data).ProgressSetDuration(steps); },
      [](int value, void* data) { Window(data).ProgressSetValue(value); },
      [](const std::string& text, void* data) { Window(data).ProgressSetText(QString::fromStdString(text)); },
  };
  // A null handle means the active window, but an unknown handle does not fall back to it.
  MainWindow* w = window != nullptr ? host_.WindowOf(window) : host_.ActiveWindow();
  if (w == nullptr) {
    return nullptr;
  }
  if (clientData != nullptr) {
    *clientData = w;
  }
  return &kMonitor;
}

int GuiView::DispatchPendingMessages(host::AVMessageKind, int) {
  // Repaints and finished page images, never input: a pump between pages must
  // not start another command. Qt does not count what it dispatched.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return 0;
}

bool GuiView::PumpWindowMessages(host::AVDoc) {
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return false;
}

void GuiView::ShowHelpFile(std::string_view path) {
  // Recorded before the platform test, so a request can be seen through HelpShown even where no
  // browser is opened.
  helpShown_.emplace_back(path);
  if (QApplication::platformName() != QLatin1String("offscreen")) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(Text(path)));
  }
}

bool GuiView::AdjustToolCursor(ToolSurface& surface, int x, int y) {
  // The previous view is kept and put back afterwards, so a nested call for view B inside one for
  // view A leaves SetCursor aimed at A again.
  ToolSurface* const outer = std::exchange(cursorView_, &surface);
  const bool set = ToolAdjustCursor(&surface, x, y);
  cursorView_ = outer;
  return set;
}

// While AdjustToolCursor is asking, the cursor goes to the view it asks for; otherwise to the
// active window's page view. It is dropped when that window has no document.
void GuiView::SetCursor(int cursorResource) {
  if (cursorView_ != nullptr) {
    cursorView_->SetToolCursor(cursorResource);
  } else if (MainWindow* window = host_.ActiveWindow(); window != nullptr && window->Doc() != nullptr) {
    window->Surface().SetToolCursor(cursorResource);
  }
}

host::AVPageView GuiView::GetPageView(host::AVDoc window) {
  MainWindow* w = host_.WindowOf(window);
  return w != nullptr && w->Doc() != nullptr ? w->AVPageView() : nullptr;
}

host::AVDoc GuiView::PageViewGetAVDoc(host::AVPageView view) {
  ToolSurface& surface = Surface(view);
  for (const QPointer<MainWindow>& window : host_.Windows()) {
    // The document test comes first, so an empty window is not asked for its surface.
    if (window && window->Doc() != nullptr && &window->Surface() == &surface) {
      return window->AVDoc();
    }
  }
  return nullptr;
}

int GuiView::PageViewGetPageNum(host::AVPageView view) {
  return Surface(view).ActivePage();
}

void GuiView::PageViewGoTo(host::AVPageView view, int page) {
  Surface(view).GoToPage(page);
}

host::AVDevRect GuiView::PageViewDragRect(host::AVPageView view, int x, int y) {
  return Surface(view).DragRect(x, y);
}

host::ASFixedPoint GuiView::PageViewDevicePointToPage(host::AVPageView view, int x, int y) {
  return Surface(view).DeviceToPage(x, y);
}

host::ASFixedRect GuiView::PageViewDeviceRectToPage(host::AVPageView view, const host::AVDevRect& rect) {
  return Surface(view).DeviceRectToPage(rect);
}

void GuiView::PageViewInvertLine(host::AVPageView view, host::AVDevPoint from, host::AVDevPoint to) {
  Surface(view).InvertLine(QPoint(from.h, from.v), QPoint(to.h, to.v));
}

void GuiView::PageViewDrawRect(host::AVPageView view, const host::AVDevRect& rect) {
  // The corners may come in either order, as when a drag runs up and to the left; normalizing
  // swaps them.
  Surface(view).DrawMarker(QRect(QPoint(rect.left, rect.top), QPoint(rect.right, rect.bottom)).normalized());
}

void GuiView::PageViewDrawIcon(host::AVPageView view, int iconResource, int x, int y) {
  Surface(view).DrawIcon(iconResource, QPoint(x, y));
}

void GuiView::PageViewRedraw(host::AVPageView view) {
  Surface(view).Redraw();
}

// The new window becomes the active one, so GetActiveDoc answers with this document afterwards.
host::AVDoc GuiView::OpenDocInNewWindow(host::PDDoc doc, std::string_view tempTitle) {
  MainWindow* window = host_.OpenDocument(doc, Text(tempTitle));
  return window != nullptr ? window->AVDoc() : nullptr;
}

// Only schedules: several changes before the event loop runs again cost one rebuild, and during a
// command the rebuild is left to CommandDone.
void GuiView::UiChanged() {
  host_.ScheduleRebuild();
}

}  // namespace gui
