/*
 * Shows one small picture per page in a list, keeps them in step with the page view, and turns
 * mouse and key input into requests for the window. The model holds the source, a generation
 * number and the pictures received; the delegate reads it through item roles and paints.
 * Scrolling, resizing, showing or a new source schedules one pass that asks the shared renderer
 * for the rows near sight, and the results come back through a queued signal into the model. Moves
 * and deletions are merely signalled, so the rows change when a new source arrives.
 */
#include "gui/ThumbnailSidebar.h"

#include "gui/PageRenderer.h"
#include "gui/PageView.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace gui {
namespace {

// Space left around the box inside an item; the frame of the current page is drawn into it.
constexpr int kMargin = 6;
constexpr int kLabelHeight = 18;
// Rows rendered beyond those in sight, on each side.
constexpr int kLookAhead = 4;
// Pictures kept; beyond this the ones farthest from sight go.
constexpr std::size_t kCacheLimit = 600;
// How close to an edge a drag scrolls the list.
constexpr int kScrollMargin = 24;

// Roles private to the model and the delegate here; the model also names them in dataChanged.
constexpr int kCurrentPageRole = Qt::UserRole + 1;
constexpr int kPageSizeRole = Qt::UserRole + 2;

}  // namespace

// The pages of the source the page view shows, with the pictures that have
// arrived. Pictures of an older source stay (stale) until their new ones come,
// as long as the page count is the same.
class ThumbnailModel final : public QAbstractListModel {
public:
  // A picture together with the model generation it was rendered for; one with an older number is
  // still drawn but requested again.
  struct Thumb {
    QImage image;
    quint64 generation = 0;
  };

  explicit ThumbnailModel(QObject* parent) : QAbstractListModel(parent) {}

  // Zero under a valid parent, since the list is flat, and zero without a source. data() relies on
  // this: a row that passes its bounds check implies that source_ is set.
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() || !source_ ? 0 : source_->PageCount();
  }

  QVariant data(const QModelIndex& index, int role) const override {
    const int row = index.row();
    if (!index.isValid() || row >= rowCount()) {
      return {};
    }
    switch (role) {
      case Qt::DisplayRole:
        return QString::number(row + 1);
      // A stale picture is returned as well, so that a changed document does not flash blank. A
      // null QVariant becomes a null QImage in the delegate, which then paints white paper.
      case Qt::DecorationRole:
        if (const auto found = thumbs_.find(row); found != thumbs_.end()) {
          return found->second.image;
        }
        return {};
      case kCurrentPageRole:
        return row == currentPage_;
      case kPageSizeRole: {
        const pdf::PageGeometry& geometry = source_->Geometry(row);
        return QSizeF(geometry.DisplayWidth(), geometry.DisplayHeight());
      }
      default:
        return {};
    }
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  const std::shared_ptr<const pdf::RenderSource>& Source() const { return source_; }
  quint64 Generation() const { return generation_; }

  // The generation goes up first, so pictures still on their way for the old source are refused by
  // Arrived. With an equal page count the rows, selection and scroll position survive and the old
  // pictures serve until replaced. Otherwise, a null source included, row numbers no longer match
  // and the model is reset.
  void SetSource(std::shared_ptr<const pdf::RenderSource> source) {
    ++generation_;
    if (source_ && source && source->PageCount() == source_->PageCount()) {
      source_ = std::move(source);
      if (rowCount() > 0) {
        emit dataChanged(index(0), index(rowCount() - 1), {kPageSizeRole});
      }
      return;
    }
    beginResetModel();
    source_ = std::move(source);
    thumbs_.clear();
    currentPage_ = -1;
    endResetModel();
  }

  // Both the old and the new row are announced, because one loses the thick frame and the other
  // gains it. The bounds check skips -1, the value for no current page.
  void SetCurrentPage(int page) {
    const int old = std::exchange(currentPage_, page);
    for (const int row : {old, page}) {
      if (row >= 0 && row < rowCount()) {
        emit dataChanged(index(row), index(row), {kCurrentPageRole});
      }
    }
  }

  // Whether the row needs a picture of the present source.
  bool Wants(int row) const {
    const auto found = thumbs_.find(row);
    return found == thumbs_.end() || found->second.generation != generation_;
  }
  bool Has(int row) const { return !Wants(row); }

  // Rendering is asynchronous, so a picture may come after the source has changed; its row could
  // then mean another page.
  void Arrived(quint64 generation, int row, const QImage& image) {
    if (generation != generation_ || row < 0 || row >= rowCount()) {
      return;
    }
    thumbs_[row] = {image, generation};
    emit dataChanged(index(row), index(row), {Qt::DecorationRole});
  }

  // Keeps the pictures nearest to rows first..last.
  void Trim(int first, int last) {
    // Nothing happens up to the limit. Above it the cache shrinks to half, 300 pictures, so that
    // scrolling on does not trim again at each step. Distance is 0 inside first..last: with rows
    // 100..110 in range, row 90 counts as 10 away and row 115 as 5.
    if (thumbs_.size() <= kCacheLimit) {
      return;
    }
    std::vector<std::pair<int, int>> distances;  // distance, row
    distances.reserve(thumbs_.size());
    for (const auto& [row, thumb] : thumbs_) {
      distances.emplace_back(row < first ? first - row : std::max(row - last, 0), row);
    }
    const auto keep = distances.begin() + static_cast<std::ptrdiff_t>(kCacheLimit / 2);
    // A full sort is not needed: this puts the nearest 300 before `keep`, in no particular order,
    // and the rest after it. The early return above ensures that `keep` lies inside the vector.
    std::nth_element(distances.begin(), keep, distances.end());
    for (auto it = keep; it != distances.end(); ++it) {
      thumbs_.erase(it->second);
    }
  }

  // The pictures follow pages moved as ThumbnailSidebar::ShowMoved says.
  void Move(const std::vector<int>& pages, int before) {
    // The page numbers index `moved` unchecked, so they must lie in 0..count-1. With 5 rows, pages
    // {1, 2} and before 4, `order` becomes 0, 3, 1, 2, 4.
    const int count = rowCount();
    std::vector<int> order;  // new row -> old row
    order.reserve(static_cast<std::size_t>(count));
    std::vector<bool> moved(static_cast<std::size_t>(count), false);
    for (const int page : pages) {
      moved[static_cast<std::size_t>(page)] = true;
    }
    // Runs one past the last row so that `before` equal to the count appends the pages at the end.
    for (int row = 0; row <= count; ++row) {
      if (row == before) {
        order.insert(order.end(), pages.begin(), pages.end());
      }
      if (row < count && !moved[static_cast<std::size_t>(row)]) {
        order.push_back(row);
      }
    }
    // Built apart from thumbs_, since old and new row numbers overlap. Each picture keeps its
    // generation, and rows without one stay without.
    std::unordered_map<int, Thumb> thumbs;
    for (int row = 0; row < count; ++row) {
      if (const auto found = thumbs_.find(order[static_cast<std::size_t>(row)]); found != thumbs_.end()) {
        thumbs.emplace(row, std::move(found->second));
      }
    }
    thumbs_ = std::move(thumbs);
    if (count > 0) {
      emit dataChanged(index(0), index(count - 1), {Qt::DecorationRole, kPageSizeRole});
    }
  }

private:
  // Shared ownership keeps the source alive for as long as its rows are shown.
  std::shared_ptr<const pdf::RenderSource> source_;
  quint64 generation_ = 0;
  // Keyed by row; a missing entry means the picture never arrived or was trimmed.
  std::unordered_map<int, Thumb> thumbs_;
  int currentPage_ = -1;
};

namespace {

// A thumbnail: the picture (blank paper until it arrives) fitted into the box
// with a thin frame, a thick one for the page the page view shows, the page
// number under it; selected rows on the selection colour.
class ThumbnailDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The same for all rows, as setUniformItemSizes requires: 96 + 12 = 108 wide and 124 + 18 + 12 =
  // 154 high.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {ThumbnailSidebar::kBoxWidth + 2 * kMargin, ThumbnailSidebar::kBoxHeight + kLabelHeight + 2 * kMargin};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    const QPalette& palette = option.palette;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (selected) {
      painter->fillRect(option.rect, palette.color(QPalette::Highlight));
    }
    const QRect box(option.rect.center().x() - ThumbnailSidebar::kBoxWidth / 2, option.rect.top() + kMargin,
                    ThumbnailSidebar::kBoxWidth, ThumbnailSidebar::kBoxHeight);
    QSizeF page = index.data(kPageSizeRole).toSizeF();
    if (page.isEmpty()) {
      page = QSizeF(box.size());
    }
    // A 200 by 100 page becomes 96 by 48 in the 96 by 124 box. The lower bound of one pixel keeps
    // an extremely narrow page from vanishing.
    const QSize fitted = page.scaled(QSizeF(box.size()), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    const QRect paper(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2, fitted.width(),
                      fitted.height());
    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    if (image.isNull()) {
      painter->fillRect(paper, Qt::white);
    } else {
      painter->setRenderHint(QPainter::SmoothPixmapTransform);
      painter->drawImage(paper, image);
    }
    const bool current = index.data(kCurrentPageRole).toBool();
    // On the selection colour the page shown is framed darker than it.
    const QColor frame = !current   ? QColor(0x60, 0x60, 0x60)
                         : selected ? palette.color(QPalette::Highlight).darker(220)
                                    : palette.color(QPalette::Highlight);
    painter->setPen(QPen(frame, current ? 3 : 1));
    // drawRect puts its right and bottom lines one pixel past the rectangle. The thin frame is
    // therefore shrunk by one to lie on the paper's edge, while the 3 pixel frame is moved out so
    // that it surrounds the picture without covering it.
    painter->drawRect(current ? paper.adjusted(-2, -2, 1, 1) : paper.adjusted(0, 0, -1, -1));
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    QFont font = option.font;
    font.setBold(current);
    painter->setFont(font);
    painter->drawText(QRect(option.rect.left(), box.bottom() + 2, option.rect.width(), kLabelHeight),
                      Qt::AlignHCenter | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
  }
};

}  // namespace

ThumbnailSidebar::ThumbnailSidebar(PageView& pages, QWidget* parent)
    : QListView(parent), pages_(pages), model_(new ThumbnailModel(this)) {
  setObjectName(QStringLiteral("Thumbnails"));
  setAccessibleName(tr("Page thumbnails"));
  setModel(model_);
  setItemDelegate(new ThumbnailDelegate(this));
  setViewMode(QListView::ListMode);
  setFlow(QListView::TopToBottom);
  setWrapping(false);
  setUniformItemSizes(true);
  setSpacing(2);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Wide enough for a whole item with the scroll bar showing, as horizontal scrolling is switched
  // off.
  setMinimumWidth(kBoxWidth + 2 * kMargin + 2 * spacing() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth());

  // The renderer also serves other lanes, so results are filtered by lane. The queued connection
  // makes the slot run from this widget's event loop, whichever thread emits, so the model is
  // touched on its own thread.
  connect(
      &pages_.Renderer(), &PageRenderer::rendered, this,
      [this](int lane, quint64 generation, int page, QRect, const QImage& image) {
        if (lane == PageRenderer::kThumbnailLane) {
          model_->Arrived(generation, page, image);
        }
      },
      Qt::QueuedConnection);
  // The source must be set before FollowPage, which ignores pages beyond the model's row count.
  // Rendering is scheduled explicitly because a source with the same page count causes no
  // modelReset.
  connect(&pages_, &PageView::sourceChanged, this, [this] {
    model_->SetSource(pages_.Source());
    FollowPage(pages_.CurrentPage());
    ScheduleRendering();
  });
  connect(&pages_, &PageView::currentPageChanged, this, [this](int page) { FollowPage(page); });
  // Clicks and keys both move the current index, so this one connection covers them. `following_`
  // filters out changes that came from the page view itself, which would otherwise be sent
  // straight back to it.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    if (!following_ && current.isValid()) {
      emit pageChosen(current.row());
    }
  });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { ScheduleRendering(); });

  // The page view may have had a source before this sidebar existed, in which case no
  // sourceChanged would announce it.
  if (pages_.Source()) {
    model_->SetSource(pages_.Source());
    FollowPage(pages_.CurrentPage());
  }
}

std::vector<int> ThumbnailSidebar::SelectedPages() const {
  std::vector<int> pages;
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    for (int row = range.top(); row <= range.bottom(); ++row) {
      pages.push_back(row);
    }
  }
  // Selection ranges come in the order they were made, not by row. ShowMoved depends on ascending
  // page numbers.
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  return pages;
}

std::optional<host::AVPageRange> ThumbnailSidebar::SelectedRange() const {
  const QItemSelection selection = selectionModel()->selection();
  if (selection.isEmpty()) {
    return std::nullopt;
  }
  // Starts as an empty range that any part will narrow or widen. Gaps are included: with pages 2
  // and 7 selected the result is 2 to 7.
  host::AVPageRange range{model_->rowCount(), -1};
  for (const QItemSelectionRange& part : selection) {
    range.first = std::min(range.first, part.top());
    range.last = std::max(range.last, part.bottom());
  }
  return range;
}

void ThumbnailSidebar::SelectPages(int first, int last) {
  const int count = model_->rowCount();
  first = std::clamp(first, 0, count - 1);
  // Clamped from `first` up, so a reversed range selects the first page alone: 5 and 2 give just
  // page 5.
  last = std::clamp(last, first, count - 1);
  if (count == 0) {
    return;
  }
  // This changes the selection but not the current index, so no pageChosen follows.
  selectionModel()->select(QItemSelection(model_->index(first), model_->index(last)),
                           QItemSelectionModel::ClearAndSelect);
}

void ThumbnailSidebar::ShowMoved(const std::vector<int>& pages, int before) {
  if (pages.empty()) {
    return;
  }
  model_->Move(pages, before);
  // Moved pages that stood ahead of `before` leave gaps that close, so the block starts that many
  // rows earlier. For pages {1, 2} and before 4, both precede it: start is 2 and rows 2 to 3 are
  // selected, matching the order built by Move. lower_bound needs `pages` ascending.
  const int start = before - static_cast<int>(std::lower_bound(pages.begin(), pages.end(), before) - pages.begin());
  SelectPages(start, start + static_cast<int>(pages.size()) - 1);
}

QRect ThumbnailSidebar::PageRect(int page) const {
  return visualRect(model_->index(page));
}

bool ThumbnailSidebar::HasThumbnail(int page) const {
  return model_->Has(page);
}

void ThumbnailSidebar::FollowPage(int page) {
  if (page < 0 || page >= model_->rowCount()) {
    return;
  }
  model_->SetCurrentPage(page);
  const QModelIndex index = model_->index(page);
  // currentChanged is emitted inside setCurrentIndex, so the flag need only span that call.
  // NoUpdate leaves the user's selection as it is while the page view scrolls.
  following_ = true;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  following_ = false;
  scrollTo(index);
}

void ThumbnailSidebar::ScheduleRendering() {
  // Several triggers within one event, such as a resize that also scrolls, collapse into a single
  // pass. Deferring it to the event loop lets that event finish before rows are looked up, and the
  // timer's context object drops the call if the sidebar is destroyed.
  if (renderingScheduled_) {
    return;
  }
  renderingScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    renderingScheduled_ = false;
    RequestVisible();
  });
}

void ThumbnailSidebar::RequestVisible() {
  const std::shared_ptr<const pdf::RenderSource>& source = model_->Source();
  const int count = model_->rowCount();
  // While hidden, or with no pages, an empty list is passed for this lane; showEvent schedules a
  // new pass later.
  if (!source || count == 0 || !isVisible()) {
    pages_.Renderer().Want({}, PageRenderer::kThumbnailLane);
    return;
  }
  const int x = viewport()->width() / 2;
  // The probes are set in from the edges by the spacing so as not to fall in the gap around an
  // item. A probe that finds nothing stands for the end of the list. With rows 10 and 16 found,
  // the range is 6 to 20.
  const QModelIndex top = indexAt(QPoint(x, spacing() + 1));
  const QModelIndex bottom = indexAt(QPoint(x, viewport()->height() - spacing() - 1));
  const int first = std::max((top.isValid() ? top.row() : 0) - kLookAhead, 0);
  const int last = std::min((bottom.isValid() ? bottom.row() : count - 1) + kLookAhead, count - 1);
  model_->Trim(first, last);
  const double pixelRatio = devicePixelRatioF();
  std::vector<PageRenderer::Request> requests;
  for (int row = first; row <= last; ++row) {
    // True for missing pictures and for those of an earlier generation, so stale ones are renewed
    // as they come near sight.
    if (!model_->Wants(row)) {
      continue;
    }
    const pdf::PageGeometry& geometry = source->Geometry(row);
    const double width = std::max(geometry.DisplayWidth(), 1.0);
    const double height = std::max(geometry.DisplayHeight(), 1.0);
    // Fits the page into the box, then multiplies by the pixel ratio for sharp pictures on dense
    // screens. A 200 by 100 page at ratio 2 gets min(0.48, 1.24) * 2 = 0.96, or 192 by 96 pixels.
    // The lower bounds of 1 above prevent division by zero.
    const double scale = std::min(kBoxWidth / width, kBoxHeight / height) * pixelRatio;
    requests.push_back({source, model_->Generation(), row, row, scale, {}});
  }
  pages_.Renderer().Want(std::move(requests), PageRenderer::kThumbnailLane);
}

int ThumbnailSidebar::DropRowAt(QPoint pos) const {
  const int count = model_->rowCount();
  const int x = viewport()->width() / 2;
  // The pointer may be in the gap between two items, so points just above and below it are tried
  // too. The upper half of row 3 gives 3, the lower half 4. The x is the viewport's middle, so
  // sideways drift during a drag does not matter.
  for (const int dy : {0, -spacing() - 1, spacing() + 1}) {
    const QModelIndex index = indexAt(QPoint(x, pos.y() + dy));
    if (index.isValid()) {
      return pos.y() < visualRect(index).center().y() ? index.row() : index.row() + 1;
    }
  }
  return count > 0 && pos.y() < visualRect(model_->index(0)).top() ? 0 : count;
}

void ThumbnailSidebar::keyPressEvent(QKeyEvent* event) {
  // The key is consumed even when nothing is selected, and the rows stay until the document itself
  // changes.
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
    if (const std::vector<int> pages = SelectedPages(); !pages.empty()) {
      emit deleteRequested(pages);
    }
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape && dragging_) {
    EndDrag();
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void ThumbnailSidebar::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  pressed_ = event->button() == Qt::LeftButton && index.isValid() && event->modifiers() == Qt::NoModifier;
  // Passing this press to QListView would reduce a multiple selection to one row before a drag
  // could carry it. A press on an unselected row does go to the base class, which selects it, so a
  // drag then moves that row. Presses with modifiers are left to the usual list selection.
  pressDeferred_ = pressed_ && selectionModel()->isSelected(index);
  pressPos_ = event->position().toPoint();
  pressIndex_ = index;
  if (pressDeferred_) {
    // The selection may be about to be dragged.
    setFocus(Qt::MouseFocusReason);
    event->accept();
    return;
  }
  QListView::mousePressEvent(event);
}

void ThumbnailSidebar::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_ || !event->buttons().testFlag(Qt::LeftButton)) {
    QListView::mouseMoveEvent(event);
    return;
  }
  const QPoint pos = event->position().toPoint();
  // Below the platform's drag distance the movement is swallowed, so a shaky click neither starts
  // a drag nor reaches QListView, which would extend the selection.
  if (!dragging_ && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
    dragging_ = true;
    viewport()->setCursor(Qt::DragMoveCursor);
  }
  if (dragging_) {
    if (pos.y() < kScrollMargin) {
      verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (pos.y() > viewport()->height() - kScrollMargin) {
      verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    // Computed after the scrolling above, which changes the row under the pointer.
    dropRow_ = DropRowAt(pos);
    viewport()->update();
  }
  event->accept();
}

void ThumbnailSidebar::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_) {
    // The drop row is taken from the release position, not from the last move. The drag state is
    // cleared before the signal, so slots that run during it find no drag in progress.
    const int before = DropRowAt(event->position().toPoint());
    EndDrag();
    if (const std::vector<int> pages = SelectedPages(); !pages.empty()) {
      emit moveRequested(pages, before);
    }
    event->accept();
    return;
  }
  // Saved before the flags are reset, as the reset must happen on both paths below.
  const bool deferred = pressDeferred_;
  pressed_ = false;
  pressDeferred_ = false;
  if (deferred) {
    // A plain click on a selected thumbnail: it alone is selected now.
    if (pressIndex_.isValid()) {
      // Besides selecting, this moves the current index, so pageChosen is emitted if the page was
      // not current already.
      selectionModel()->setCurrentIndex(pressIndex_, QItemSelectionModel::ClearAndSelect);
    }
    event->accept();
    return;
  }
  QListView::mouseReleaseEvent(event);
}

void ThumbnailSidebar::EndDrag() {
  // Clearing the press flags too means that after Escape the coming button release is not taken
  // for a plain click, which would collapse the selection.
  dragging_ = false;
  pressed_ = false;
  pressDeferred_ = false;
  dropRow_ = -1;
  viewport()->unsetCursor();
  viewport()->update();
}

void ThumbnailSidebar::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  if (!dragging_ || dropRow_ < 0 || model_->rowCount() == 0) {
    return;
  }
  // Where the pages would go: a line between two thumbnails.
  const int count = model_->rowCount();
  // A drop at the end has no row of its own, so the last row is used and the line goes below it
  // instead of above.
  const QRect near = visualRect(model_->index(std::min(dropRow_, count - 1)));
  const int y = dropRow_ < count ? near.top() - spacing() / 2 - 1 : near.bottom() + spacing() / 2 + 1;
  QPainter painter(viewport());
  painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
  painter.drawLine(near.left() + kMargin, y, near.right() - kMargin, y);
}

void ThumbnailSidebar::showEvent(QShowEvent* event) {
  QListView::showEvent(event);
  ScheduleRendering();
}

void ThumbnailSidebar::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  ScheduleRendering();
}

// Reached by user scrolling and by scrollTo in FollowPage alike, so newly exposed rows get their
// pictures in both cases.
void ThumbnailSidebar::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  ScheduleRendering();
}

}  // namespace gui
