#pragma once

#include "host/AcroView.h"

#include <QListView>
#include <QPersistentModelIndex>
#include <QPoint>

#include <optional>
#include <vector>

namespace gui {

class PageView;
class ThumbnailModel;

// The page thumbnails beside a document's page view: one small picture per
// page, rendered on the page view's render thread (its thumbnail lane) from
// the source the page view shows, only for the rows in sight (and a few
// around them), cached and drawn as blank paper until they arrive.
//
// The view follows the page view's current page and marks it; clicking a
// thumbnail (or moving to one with the keys) shows that page. Pages are
// selected the way list items are (click, Shift-click, Ctrl-click, Ctrl+A);
// dragging selected thumbnails asks for a move (moveRequested) and the Delete
// key for a deletion (deleteRequested): the window decides and changes the
// document.
class ThumbnailSidebar final : public QListView {
  Q_OBJECT

public:
  // The box a thumbnail is fitted into, in logical pixels.
  static constexpr int kBoxWidth = 96;
  static constexpr int kBoxHeight = 124;

  explicit ThumbnailSidebar(PageView& pages, QWidget* parent = nullptr);

  // The selected pages, ascending.
  std::vector<int> SelectedPages() const;
  // From the first to the last selected page; none without a selection.
  std::optional<host::AVPageRange> SelectedRange() const;
  // Selects pages first..last (and nothing else).
  void SelectPages(int first, int last);
  // The moved pages' pictures go along with them at once, ahead of the new
  // snapshot, and they stay selected: `pages` (ascending) now stand together
  // in front of what was page `before`.
  void ShowMoved(const std::vector<int>& pages, int before);

  // The thumbnail of a page, in viewport coordinates; whether its picture of
  // the present source has arrived.
  QRect PageRect(int page) const;
  bool HasThumbnail(int page) const;

signals:
  void pageChosen(int page);
  // `pages` (ascending) should stand together in front of page `before` (the
  // page count: at the end).
  void moveRequested(const std::vector<int>& pages, int before);
  void deleteRequested(const std::vector<int>& pages);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

private:
  void FollowPage(int page);
  void ScheduleRendering();
  void RequestVisible();
  // The row a drop at `pos` goes in front of (the row count: at the end).
  int DropRowAt(QPoint pos) const;
  void EndDrag();

  PageView& pages_;
  ThumbnailModel* model_ = nullptr;
  bool following_ = false;
  bool renderingScheduled_ = false;

  // A press on a thumbnail may become a drag; a press on a selected one
  // changes the selection only once it turns out to be a plain click.
  bool pressed_ = false;
  bool pressDeferred_ = false;
  bool dragging_ = false;
  QPoint pressPos_;
  QPersistentModelIndex pressIndex_;
  int dropRow_ = -1;
};

}  // namespace gui
