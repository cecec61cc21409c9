#pragma once

#include "host/AcroView.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include <functional>
#include <vector>

class QPainter;

namespace gui {

class DesktopHost;
class PageView;

// The page view of a document window as the host offers it to tools: mouse
// clicks, pointer movement, leaving and key presses go to the active tool
// (the host's own tool lets the view scroll), a rubber band follows a drag,
// and tools draw an overlay of inverted lines and markers over the pages.
// Device coordinates are pixels of the view's viewport.
class ToolSurface final : public QObject, public host::AVPageViewObject {
  Q_OBJECT

public:
  ToolSurface(DesktopHost& host, PageView& pages);
  ~ToolSurface() override;

  PageView& Pages() const { return pages_; }
  // Called with the page under a tool's click before the tool sees it.
  void SetBeforeClick(std::function<void(int page)> beforeClick) { beforeClick_ = std::move(beforeClick); }

  // The page the view acts on: the one under the last click, else the current one.
  int ActivePage() const;
  void GoToPage(int page);

  // Tracks the mouse from (x, y) until its button is released, showing a
  // rubber band; the rectangle in device coordinates.
  host::AVDevRect DragRect(int x, int y);
  host::ASFixedPoint DeviceToPage(int x, int y) const;
  host::ASFixedRect DeviceRectToPage(const host::AVDevRect& rect) const;

  // An inverted line: drawing the same line again removes it.
  void InvertLine(QPoint from, QPoint to);
  void DrawMarker(const QRect& rect);
  void DrawIcon(int iconResource, QPoint at);
  // Drops the overlay and repaints the view at once.
  void Redraw();
  // Ends a gesture in progress without an action: the active tool is told the
  // pointer left the view, and the overlay goes.
  void CancelGesture();
  bool HasOverlay() const { return !lines_.empty() || !markers_.empty() || !icons_.empty(); }

  void SetToolCursor(int cursorResource);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void PaintOverlay(QPainter& painter) const;
  bool ToolIsActive() const;
  // The tool sets the cursor for the pointer at `at`; while a snapshot is
  // written no document may be touched, so it is asked once the write is over.
  void AdjustCursor(QPoint at);

  DesktopHost& host_;
  PageView& pages_;
  std::function<void(int page)> beforeClick_;
  int clickedPage_ = -1;
  QTimer cursorLater_;
  QPoint cursorAt_;
  // Set while a click is with the tool: only then is there a drag to follow.
  bool pressed_ = false;
  struct Line {
    QPoint from;
    QPoint to;
  };
  std::vector<Line> lines_;
  std::vector<QRect> markers_;
  std::vector<std::pair<int, QPoint>> icons_;
};

}  // namespace gui
