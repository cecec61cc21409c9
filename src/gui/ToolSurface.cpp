/*
 * Stands between a page view and the active tool: it filters the view's Qt events, hands them to
 * the tool in the host's terms, and gives the tool dragging, coordinate conversion, cursors and an
 * overlay. A click sets the page that later conversions refer to and runs as a host command,
 * during which the tool may call DragRect to follow the mouse in a nested event loop. Overlay
 * calls add to lists that PaintOverlay draws on each repaint, until Redraw empties them. Events
 * pass to the view untouched while the default tool is active or the host is busy.
 */
#include "gui/ToolSurface.h"

#include "gui/DesktopHost.h"
#include "gui/GuiView.h"
#include "gui/PageView.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRubberBand>
#include <QScrollBar>

#include <algorithm>
#include <map>
#include <memory>

namespace gui {
namespace {

// Each held key adds its own bit, so Shift with Alt gives kAVShift | kAVOption; other modifiers
// are dropped.
int Modifiers(Qt::KeyboardModifiers modifiers) {
  int result = 0;
  if (modifiers & Qt::ShiftModifier) {
    result |= host::kAVShift;
  }
  if (modifiers & Qt::ControlModifier) {
    result |= host::kAVControl;
  }
  if (modifiers & Qt::AltModifier) {
    result |= host::kAVOption;
  }
  return result;
}

// The host's key code of a key press; 0 for keys tools never see.
int KeyCode(const QKeyEvent& event) {
  // These keys are matched by key rather than by text: arrows produce no text, and Escape and
  // Return produce control characters that the range check below turns away.
  switch (event.key()) {
    case Qt::Key_Left:
      return host::kAVKeyLeft;
    case Qt::Key_Right:
      return host::kAVKeyRight;
    case Qt::Key_Up:
      return host::kAVKeyUp;
    case Qt::Key_Down:
      return host::kAVKeyDown;
    case Qt::Key_Escape:
      return host::kAVKeyEscape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return host::kAVKeyReturn;
    default:
      break;
  }
  // Printable ASCII passes as its own code: "a" gives 97, while "é", Tab or a text of several
  // characters gives 0.
  const QString text = event.text();
  return text.size() == 1 && text.front().unicode() >= 0x20 && text.front().unicode() < 0x7F ? text.front().unicode()
                                                                                             : 0;
}

// The cursor of a tool's cursor resource: cross hairs with the tool's
// pictogram beside them, so that the tools tell apart at a glance; the host's
// cross for any other number.
QCursor ToolCursor(int resource) {
  static const std::map<int, const char16_t*> kSymbols = {{2039, u"\u2702"}, {2041, u"\u25A1"}, {2038, u"\u2922"},
                                                          {2040, u"\u25A3"}, {2042, u"\u2220"}, {2047, u"\u2725"}};
  const auto known = kSymbols.find(resource);
  if (known == kSymbols.end()) {
    return QCursor(Qt::CrossCursor);
  }
  constexpr int kSize = 32;
  // The cross hairs run from 0 to 16 in both directions and meet at (8, 8), which is also the
  // cursor's hot spot. The pictogram starts at (12, 12), clear of the point being aimed at.
  constexpr int kHot = 8;
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  // A white edge keeps the black lines visible on dark pages.
  for (const auto& [colour, width] : {std::pair{QColor(Qt::white), 3}, std::pair{QColor(Qt::black), 1}}) {
    painter.setPen(QPen(colour, width));
    painter.drawLine(QPoint(kHot, 0), QPoint(kHot, 2 * kHot));
    painter.drawLine(QPoint(0, kHot), QPoint(2 * kHot, kHot));
  }
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(14);
  painter.setFont(font);
  const QRect symbol(kHot + 4, kHot + 4, kSize - kHot - 4, kSize - kHot - 4);
  painter.setPen(QPen(Qt::white, 3));
  QPainterPath path;
  // addText takes the left end of the baseline, not a top corner: here (13, 28), three pixels
  // above the symbol's bottom row, 31.
  path.addText(symbol.left() + 1, symbol.bottom() - 3, font, QString::fromUtf16(known->second));
  // The wide white outline goes first; filling afterwards keeps the black shape whole with a white
  // rim around it.
  painter.drawPath(path);
  painter.fillPath(path, Qt::black);
  // Painting has to be finished before the pixmap is handed to the cursor.
  painter.end();
  return QCursor(pixmap, kHot, kHot);
}

}  // namespace

ToolSurface::ToolSurface(DesktopHost& host, PageView& pages) : host_(host), pages_(pages) {
  // Two filters are needed because mouse events arrive at the viewport and key presses at the view
  // itself. eventFilter tells them apart by the watched object.
  pages_.viewport()->installEventFilter(this);
  pages_.installEventFilter(this);
  // Without tracking, Qt reports moves just while a button is held, and the tool could not change
  // its cursor on hovering.
  pages_.viewport()->setMouseTracking(true);
  pages_.SetOverlayPainter([this](QPainter& painter) { PaintOverlay(painter); });
  cursorLater_.setSingleShot(true);
  cursorLater_.setInterval(50);
  connect(&cursorLater_, &QTimer::timeout, this, [this] {
    // Asked again because the user may have changed tools, or a command may have started, during
    // the 50 ms wait.
    if (ToolIsActive() && !host_.Busy()) {
      AdjustCursor(cursorAt_);
    }
  });
}

void ToolSurface::AdjustCursor(QPoint at) {
  // Each further move restarts the timer and replaces the stored point, so the tool is asked about
  // the latest position. If a write still runs when the timer fires, this starts another wait.
  if (host_.Snapshots().Running()) {
    cursorAt_ = at;
    cursorLater_.start();
    return;
  }
  // When the tool sets no cursor, the one left from an earlier position must go.
  if (!host_.View().AdjustToolCursor(*this, at.x(), at.y())) {
    pages_.viewport()->unsetCursor();
  }
}

ToolSurface::~ToolSurface() {
  // The overlay painter captures this object, so the view must let go of it before the surface is
  // gone.
  pages_.SetOverlayPainter({});
}

bool ToolSurface::ToolIsActive() const {
  GuiView& view = host_.View();
  return view.GetActiveTool() != view.GetDefaultTool();
}

int ToolSurface::ActivePage() const {
  // The clicked page may have vanished since: with page index 4 remembered and three pages left,
  // the current page is used. The lower bound turns a negative current page into 0.
  return clickedPage_ >= 0 && clickedPage_ < pages_.PageCount() ? clickedPage_ : std::max(pages_.CurrentPage(), 0);
}

void ToolSurface::GoToPage(int page) {
  // The last click is forgotten, or ActivePage would go on naming the clicked page after the jump.
  clickedPage_ = -1;
  pages_.GoToPage(page);
}

bool ToolSurface::eventFilter(QObject* watched, QEvent* event) {
  // The busy test also covers events that arrive while a command runs its own event loop, so a
  // tool is not entered again in the middle of its work.
  if (!ToolIsActive() || host_.Busy()) {
    return QObject::eventFilter(watched, event);
  }
  GuiView& view = host_.View();
  const bool onViewport = watched == pages_.viewport();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!onViewport || mouse->button() != Qt::LeftButton) {
        break;
      }
      const QPoint at = mouse->position().toPoint();
      const std::optional<int> page = pages_.PageAt(at);
      if (!page) {
        // A click beside the pages ends a gesture in progress, and starts none.
        CancelGesture();
        return true;
      }
      // Runs before clickedPage_ changes, so during the callback ActivePage does not yet reflect
      // this click.
      if (beforeClick_) {
        beforeClick_(*page);
      }
      clickedPage_ = *page;
      // Qt sends the second press of a double click as its own event type, so the tool gets a call
      // with 1 and then one with 2.
      const int clicks = event->type() == QEvent::MouseButtonDblClick ? 2 : 1;
      bool handled = false;
      // Opens the window in which DragRect may follow the mouse. The result is read right after
      // RunCommand, so the command has to be finished when that returns.
      pressed_ = true;
      host_.RunCommand([&] { handled = view.ToolClick(this, at.x(), at.y(), Modifiers(mouse->modifiers()), clicks); });
      pressed_ = false;
      return handled;
    }
    case QEvent::MouseMove: {
      if (!onViewport) {
        break;
      }
      AdjustCursor(static_cast<QMouseEvent*>(event)->position().toPoint());
      // The move is passed on, so the view can still react to it.
      return false;
    }
    case QEvent::Leave:
      if (onViewport) {
        // A cursor request still waiting would otherwise reach the tool after the pointer has
        // left. The snapshot write is stopped next, since the tool may use a document when told.
        cursorLater_.stop();
        host_.Snapshots().Quiet();
        view.ToolLeave(this);
      }
      return false;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      const int code = KeyCode(*key);
      if (code == 0) {
        break;
      }
      bool handled = false;
      host_.RunCommand([&] { handled = view.ToolKeyDown(code, Modifiers(key->modifiers())); });
      // An Escape the tool does not want ends the gesture and is used up here; other keys it
      // refuses go on to the view.
      if (!handled && code == host::kAVKeyEscape) {
        CancelGesture();
        return true;
      }
      return handled;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

host::AVDevRect ToolSurface::DragRect(int x, int y) {
  QWidget* viewport = pages_.viewport();
  const QPoint origin(x, y);
  // Outside a click no release would come to end the loop, so an empty rectangle is returned at
  // once.
  if (!pressed_) {
    return {x, y, x, y};
  }
  // The band spans the pixels between the two points; the rectangle given
  // back has the points themselves as its edges, in whichever direction the
  // drag went.
  const auto span = [origin](QPoint end) {
    // QRect built from two corners includes both: from (10, 20) to (4, 25) it has left 4, top 20,
    // right 10 and bottom 25.
    return QRect(QPoint(std::min(origin.x(), end.x()), std::min(origin.y(), end.y())),
                 QPoint(std::max(origin.x(), end.x()), std::max(origin.y(), end.y())));
  };
  QRubberBand band(QRubberBand::Rectangle, viewport);
  band.setGeometry(span(origin));
  band.show();

  // Follows the pointer in a local loop until the button comes up.
  class Tracker final : public QObject {
  public:
    Tracker(QEventLoop& loop, QRubberBand& band, QPoint origin, QPoint& end, decltype(span)& spanOf)
        : loop_(loop), band_(band), origin_(origin), end_(end), span_(spanOf) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
      const bool mouse = event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease;
      // After Escape, mouse events that still arrive are swallowed, so end_ stays at the origin.
      if (cancelled_) {
        return mouse;
      }
      if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape gives back an empty rectangle, which tools take as no drag;
        // the button's release that follows changes nothing.
        cancelled_ = true;
        end_ = origin_;
        band_.hide();
        loop_.quit();
        return true;
      }
      if (mouse) {
        end_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        band_.setGeometry(span_(end_));
        // The release of whichever button comes first ends the drag.
        if (event->type() == QEvent::MouseButtonRelease) {
          loop_.quit();
        }
        return true;
      }
      return false;
    }

  private:
    QEventLoop& loop_;
    QRubberBand& band_;
    QPoint origin_;
    QPoint& end_;
    decltype(span)& span_;
    bool cancelled_ = false;
  };
  QPoint end = origin;
  QEventLoop loop;
  Tracker tracker(loop, band, origin, end, span);
  // Qt calls the filter installed last first, so the tracker gets events ahead of the surface's
  // own filter. It lives on this stack frame and is removed again before returning.
  viewport->installEventFilter(&tracker);
  pages_.installEventFilter(&tracker);
  loop.exec();
  pages_.removeEventFilter(&tracker);
  viewport->removeEventFilter(&tracker);
  // The button is up now: a second DragRect within the same click returns an empty rectangle
  // instead of waiting for a release.
  pressed_ = false;
  const QRect rect = span(end);
  return {rect.left(), rect.top(), rect.right(), rect.bottom()};
}

host::ASFixedPoint ToolSurface::DeviceToPage(int x, int y) const {
  // Conversion uses the clicked page even when the point lies outside it, so a drag that runs over
  // a page's edge stays in one coordinate system.
  const QPointF user = pages_.DeviceToUser(ActivePage(), QPointF(x, y));
  return {host::FloatToFixed(user.x()), host::FloatToFixed(user.y())};
}

host::ASFixedRect ToolSurface::DeviceRectToPage(const host::AVDevRect& rect) const {
  // The rectangle's coordinates are its edges: (0, 0)-(1, 1) is one pixel.
  const QPointF a = pages_.DeviceToUser(ActivePage(), QPointF(rect.left, rect.top));
  const QPointF b = pages_.DeviceToUser(ActivePage(), QPointF(rect.right, rect.bottom));
  // Page y grows upwards while device y grows downwards, so the second value is the larger y.
  // Sorting also covers rotated pages: corners (100, 700) and (40, 650) give 40, 700, 100, 650.
  return {host::FloatToFixed(std::min(a.x(), b.x())), host::FloatToFixed(std::max(a.y(), b.y())),
          host::FloatToFixed(std::max(a.x(), b.x())), host::FloatToFixed(std::min(a.y(), b.y()))};
}

void ToolSurface::InvertLine(QPoint from, QPoint to) {
  // The ends may come in either order. A tool moves a line by inverting the old one and then the
  // new one.
  const auto same = std::find_if(lines_.begin(), lines_.end(), [&](const Line& line) {
    return (line.from == from && line.to == to) || (line.from == to && line.to == from);
  });
  if (same != lines_.end()) {
    lines_.erase(same);
  } else {
    lines_.push_back({from, to});
  }
  pages_.UpdateOverlay();
}

void ToolSurface::DrawMarker(const QRect& rect) {
  markers_.push_back(rect);
  pages_.UpdateOverlay();
}

void ToolSurface::DrawIcon(int iconResource, QPoint at) {
  icons_.emplace_back(iconResource, at);
  pages_.UpdateOverlay();
}

void ToolSurface::Redraw() {
  lines_.clear();
  markers_.clear();
  icons_.clear();
  // repaint draws before it returns, unlike the scheduled update, so the old overlay is off the
  // screen when the caller goes on.
  pages_.viewport()->repaint();
}

void ToolSurface::CancelGesture() {
  if (ToolIsActive()) {
    // The tool is told before the lists are emptied: if it takes its line back by inverting it,
    // the line must still be there, or the call would add it anew.
    host_.View().ToolLeave(this);
  }
  Redraw();
}

void ToolSurface::SetToolCursor(int cursorResource) {
  pages_.viewport()->setCursor(ToolCursor(cursorResource));
}

void ToolSurface::PaintOverlay(QPainter& painter) const {
  if (!HasOverlay()) {
    return;
  }
  painter.save();
  // Difference with white inverts what is underneath, like an XOR pen.
  painter.setCompositionMode(QPainter::CompositionMode_Difference);
  painter.setPen(QPen(Qt::white, 1));
  // White turns a colour value v into 255 - v, so 200 becomes 55. Where two shapes cross, the
  // second inversion restores the page's colour.
  for (const Line& line : lines_) {
    painter.drawLine(line.from, line.to);
  }
  painter.setBrush(Qt::white);
  for (const QRect& marker : markers_) {
    painter.drawRect(marker);
  }
  for (const auto& [resource, at] : icons_) {
    // The stored point is the top left corner of a 32 pixel circle, and the cross inside stops 4
    // pixels short of its edge: at (100, 50) the upright runs from (116, 54) to (116, 78).
    painter.drawEllipse(QRect(at, QSize(32, 32)));
    painter.drawLine(at + QPoint(16, 4), at + QPoint(16, 28));
    painter.drawLine(at + QPoint(4, 16), at + QPoint(28, 16));
  }
  painter.restore();
}

}  // namespace gui
