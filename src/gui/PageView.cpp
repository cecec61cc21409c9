/*
 * Lays a document's pages out in one scrolled column, asks a worker thread for their images and
 * paints whatever has arrived. Changes of source, zoom or widget size go through Relayout, which
 * recomputes positions, puts the anchored page back in place and then calls ScheduleRendering; a
 * user's scroll goes there directly. Images return through OnRendered into cache_ (whole pages)
 * and details_ (sharp parts), from which paintEvent draws. generation_ ties these together: it
 * tags each request, and a result with another tag is dropped. While relayouting_ is set, scroll
 * bar moves only repaint, so code that moves the bars itself must update the current page and the
 * requests afterwards.
 */
#include "gui/PageView.h"

#include "gui/PageRenderer.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <cmath>

namespace gui {

namespace {

constexpr int kMargin = 12;  // around the column
constexpr int kGap = 8;      // between pages
constexpr std::size_t kCacheBudget = std::size_t{256} << 20;
// Must stay ascending: ZoomIn takes the first step above the present zoom and ZoomOut searches
// from the far end. The outer steps equal kMinPercent and kMaxPercent.
constexpr std::array kZoomSteps = {10.0,  12.5,  25.0,  100.0 / 3, 50.0,  200.0 / 3, 75.0,   100.0, 125.0,
                                   150.0, 200.0, 300.0, 400.0,     600.0, 800.0,     1200.0, 1600.0};
const QColor kBackground(0x80, 0x80, 0x80);
const QColor kPageBorder(0x40, 0x40, 0x40);

}  // namespace

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent), renderer_(std::make_unique<PageRenderer>(this)) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  // Qt no longer clears the viewport before a paint, so paintEvent has to cover the whole exposed
  // rectangle itself, which its first fill does.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  verticalScrollBar()->setSingleStep(20);
  horizontalScrollBar()->setSingleStep(20);
  // The signal is emitted on the render thread; queueing runs the lambda on the view's thread, so
  // cache_ and details_ need no lock. The lane test keeps out thumbnail results, whose generations
  // are another owner's numbers and could equal ours by chance.
  connect(
      renderer_.get(), &PageRenderer::rendered, this,
      [this](int lane, quint64 generation, int page, QRect part, const QImage& image) {
        if (lane == PageRenderer::kPageLane) {
          OnRendered(generation, page, part, image);
        }
      },
      Qt::QueuedConnection);
  // Needed although kFitWidth is already the default mode: this is what sets the scroll bar
  // policy. It ends in renderer_->Want, so the renderer must exist by now.
  SetZoom(ZoomMode::kFitWidth);
}

// The renderer is also a QObject child of the view. Deleting it here detaches it from its parent,
// so the base destructor does not delete it again.
PageView::~PageView() {
  // Joins the render thread before anything it might still report to goes.
  renderer_.reset();
}

// A null source empties the view and sets the current page to -1; the source after that counts as
// a first one again. The anchor has to be captured before pages_ is refilled, because it is
// measured on the old layout.
void PageView::SetSource(std::shared_ptr<const pdf::RenderSource> source) {
  const bool first = !source_;
  const int oldPage = currentPage_;
  Anchor anchor = CaptureAnchor();
  // Cached images are keyed by page index, so they are kept only when the page count is unchanged;
  // otherwise an index may mean a different page.
  const bool samePages = source_ && source && source->PageCount() == source_->PageCount();
  source_ = std::move(source);
  previews_.clear();
  ++generation_;
  details_.clear();
  if (samePages) {
    // The old pictures stay until the new ones arrive, rather than blank paper.
    for (auto& [index, entry] : cache_) {
      entry.stale = true;
    }
  } else {
    cache_.clear();
    cacheBytes_ = 0;
  }

  // New entries have zero top and height until Relayout fills them in; CaptureAnchor tests for a
  // zero height before dividing by it.
  pages_.clear();
  const int count = source_ ? source_->PageCount() : 0;
  pages_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    pages_.push_back({source_->Geometry(i), 0, 0, 0});
  }
  if (first) {
    // The default anchor has page -1, for which LayoutPass leaves the scroll bars alone, so they
    // are set to the top here.
    anchor = {};
    relayouting_ = true;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    relayouting_ = false;
  }
  // A shorter document moves the anchor to its last page: from page 9 to a source of 5 pages gives
  // page 4. With no pages this yields -1.
  anchor.page = std::min(anchor.page, count - 1);
  currentPage_ = count == 0 ? -1 : std::max(anchor.page, 0);
  Relayout(anchor);
  emit sourceChanged();
  if (currentPage_ != oldPage) {
    emit currentPageChanged(currentPage_);
  }
}

void PageView::ShowPreview(const std::vector<int>& pages, std::shared_ptr<const pdf::RenderSource> preview) {
  if (!preview || preview->PageCount() != static_cast<int>(pages.size())) {
    return;
  }
  const Anchor anchor = CaptureAnchor();
  // Images on their way from before the change must not land on changed pages.
  ++generation_;
  bool resized = false;
  for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
    const int index = pages[static_cast<std::size_t>(i)];
    // A bad index is skipped alone; i still counts it, so the later entries keep matching their
    // preview pages.
    if (index < 0 || index >= PageCount()) {
      continue;
    }
    const pdf::PageGeometry& now = preview->Geometry(i);
    pdf::PageGeometry& shown = pages_[static_cast<std::size_t>(index)].geometry;
    // Only a different crop box or rotation can move pages. Otherwise the layout stands and new
    // requests are enough; Relayout makes those requests itself.
    resized = resized || now.cropLeft != shown.cropLeft || now.cropBottom != shown.cropBottom ||
              now.cropRight != shown.cropRight || now.cropTop != shown.cropTop || now.rotation != shown.rotation;
    shown = now;
    previews_[index] = {preview, i};
    if (const auto cached = cache_.find(index); cached != cache_.end()) {
      cached->second.stale = true;
    }
    details_.erase(index);
  }
  if (resized) {
    Relayout(anchor);
  } else {
    ScheduleRendering();
  }
  viewport()->update();
}

std::vector<int> PageView::PagesNearViewport() const {
  std::vector<int> near;
  if (pages_.empty()) {
    return near;
  }
  const int top = verticalScrollBar()->value();
  // PageNearest works on content coordinates, and the clamps keep the extra neighbours inside the
  // document.
  const int first = std::max(PageNearest(top) - 1, 0);
  const int last = std::min(PageNearest(top + viewport()->height()) + 1, PageCount() - 1);
  for (int i = first; i <= last; ++i) {
    near.push_back(i);
  }
  return near;
}

PageRenderer::Request PageView::RequestFor(int index, double scale, QRect part) const {
  // A previewed page keeps its view index as the request's page, but is read from its own place in
  // the preview. After ShowPreview({7, 9}, p), view page 9 is page 1 of p.
  if (const auto preview = previews_.find(index); preview != previews_.end()) {
    return {preview->second.source, generation_, index, preview->second.page, scale, part};
  }
  return {source_, generation_, index, index, scale, part};
}

// --- zoom ---

double PageView::BaseScale() const {
  // A point is 1/72 inch: at 96 DPI this is 1.333 pixels per point, so a page 612 points wide is
  // 816 pixels at 100 %.
  return logicalDpiY() / 72.0;
}

double PageView::Percent() const {
  return scale_ / BaseScale() * 100;
}

double PageView::FitScale() const {
  // The largest page decides, so that no page of a mixed document overflows.
  double width = 0;
  double height = 0;
  for (const PageLayout& page : pages_) {
    width = std::max(width, page.geometry.DisplayWidth());
    height = std::max(height, page.geometry.DisplayHeight());
  }
  if (width <= 0 || height <= 0) {
    return BaseScale();
  }
  // For a page of 595 by 842 points in a viewport of 1000 by 800, byWidth is 976 / 595 = 1.64 and
  // byHeight 776 / 842 = 0.92. Fit width takes the first, fit page the smaller. Width and height
  // may come from different pages.
  const double byWidth = (viewport()->width() - 2 * kMargin) / width;
  const double byHeight = (viewport()->height() - 2 * kMargin) / height;
  const double fit = mode_ == ZoomMode::kFitWidth ? byWidth : std::min(byWidth, byHeight);
  // A viewport smaller than the two margins makes the fit negative; the clamp turns that into the
  // minimum zoom.
  return std::clamp(fit, BaseScale() * kMinPercent / 100, BaseScale() * kMaxPercent / 100);
}

void PageView::SetZoom(ZoomMode mode, double percent) {
  // Mode and percentage are stored before the policy changes, because a bar that appears or goes
  // resizes the viewport and can run Relayout through resizeEvent at once.
  mode_ = mode;
  percent_ = std::clamp(percent, kMinPercent, kMaxPercent);
  // In fit width the vertical bar stays: one that came and went with the fit
  // would change the width it fits, and a short document could flip between
  // the two. The widest page fits, so the horizontal bar never shows there.
  setVerticalScrollBarPolicy(mode_ == ZoomMode::kFitWidth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  Relayout();
}

void PageView::ZoomIn() {
  const double now = Percent();
  // Percent() is computed back from scale_ and may miss a step by a rounding error; the 0.1 %
  // tolerance keeps the present step from being found again. At 100 the limit is 100.1 and the
  // result 125; a fitted zoom of 123 also goes to 125.
  const auto next = std::find_if(kZoomSteps.begin(), kZoomSteps.end(), [now](double p) { return p > now * 1.001; });
  SetZoom(ZoomMode::kPercent, next == kZoomSteps.end() ? kMaxPercent : *next);
}

void PageView::ZoomOut() {
  const double now = Percent();
  const auto next = std::find_if(kZoomSteps.rbegin(), kZoomSteps.rend(), [now](double p) { return p < now / 1.001; });
  SetZoom(ZoomMode::kPercent, next == kZoomSteps.rend() ? kMinPercent : *next);
}

// --- layout ---

PageView::Anchor PageView::CaptureAnchor() const {
  Anchor anchor;
  if (currentPage_ >= 0 && currentPage_ < PageCount() && pages_[currentPage_].height > 0) {
    const PageLayout& page = pages_[currentPage_];
    anchor.page = currentPage_;
    // With the bar at 500 and a page 1000 high whose top is at 400, the fraction is 0.1. It is
    // negative when the page starts below the viewport's top.
    anchor.fraction = static_cast<double>(verticalScrollBar()->value() - page.top) / page.height;
    anchor.horizontalFraction =
        (horizontalScrollBar()->value() + viewport()->width() / 2.0) / std::max(ContentWidth(), viewport()->width());
  }
  return anchor;
}

void PageView::Relayout() {
  Relayout(CaptureAnchor());
}

void PageView::Relayout(const Anchor& anchor) {
  if (relayouting_) {
    // A scroll bar appeared or went while laying out; the pass in progress
    // lays out once more for the new viewport size.
    relayoutAgain_ = true;
    return;
  }
  relayouting_ = true;
  // Each pass starts from the same anchor, so positions from an abandoned pass do not shift the
  // page. The limit ends a layout in which a scroll bar keeps coming and going.
  for (int pass = 0; pass < 3; ++pass) {
    relayoutAgain_ = false;
    LayoutPass(anchor);
    if (!relayoutAgain_) {
      break;
    }
  }
  relayouting_ = false;
  // Done once after the last pass, so that no page is requested for a layout about to be replaced.
  ScheduleRendering();
  viewport()->update();
}

void PageView::LayoutPass(const Anchor& anchor) {
  const double oldScale = scale_;
  scale_ = mode_ == ZoomMode::kPercent ? BaseScale() * percent_ / 100 : FitScale();
  if (scale_ != oldScale) {
    // Images of the old scale stay on screen, stretched, until their
    // replacements arrive.
    ++generation_;
  }
  int y = kMargin;
  maxPageWidth_ = 0;
  for (PageLayout& page : pages_) {
    page.top = y;
    // Each size is rounded on its own and kept to at least one pixel, so a tiny page still has a
    // height for CaptureAnchor to divide by.
    page.width = std::max(1, static_cast<int>(std::lround(page.geometry.DisplayWidth() * scale_)));
    page.height = std::max(1, static_cast<int>(std::lround(page.geometry.DisplayHeight() * scale_)));
    maxPageWidth_ = std::max(maxPageWidth_, page.width);
    y += page.height + kGap;
  }
  // The loop leaves one gap too many. Three pages 1000 high have tops 12, 1020 and 2028, y ends at
  // 3036, and the content is 3036 - 8 + 12 = 3040 high.
  const int contentHeight = pages_.empty() ? 0 : y - kGap + kMargin;

  const QSize size = viewport()->size();
  verticalScrollBar()->setPageStep(size.height());
  // Ranges come before values, since a scroll bar limits a value to its present range. Setting a
  // range can show or hide a bar; the resize that follows re-enters Relayout, which only notes
  // that another pass is needed.
  verticalScrollBar()->setRange(0, std::max(0, contentHeight - size.height()));
  horizontalScrollBar()->setPageStep(size.width());
  horizontalScrollBar()->setRange(0, std::max(0, ContentWidth() - size.width()));
  if (anchor.page >= 0 && anchor.page < PageCount()) {
    const PageLayout& page = pages_[anchor.page];
    // The inverse of CaptureAnchor: a fraction of 0.1 puts 100 pixels of a page 1000 high above
    // the viewport, and 200 once zooming has made it 2000 high.
    verticalScrollBar()->setValue(page.top + static_cast<int>(std::lround(anchor.fraction * page.height)));
    horizontalScrollBar()->setValue(static_cast<int>(
        std::lround(anchor.horizontalFraction * std::max(ContentWidth(), size.width()) - size.width() / 2.0)));
  }
  if (scale_ != oldScale) {
    // Emitted while relayouting_ is still set: a slot that changes the zoom again causes a further
    // pass, not a nested layout.
    emit zoomChanged();
  }
}

int PageView::ContentWidth() const {
  return maxPageWidth_ + 2 * kMargin;
}

int PageView::PageLeft(int index) const {
  const int width = std::max(ContentWidth(), viewport()->width());
  return (width - pages_[index].width) / 2;
}

// Each gap is split between its neighbours. A page at top 12 with height 1000 takes positions up
// to 1016, and 1017 belongs to the next. The binary search relies on the ascending tops LayoutPass
// assigns; positions past the end give the last page.
int PageView::PageNearest(int contentY) const {
  if (pages_.empty()) {
    return -1;
  }
  // The first page whose bottom edge (plus the gap after it) reaches y.
  const auto it = std::lower_bound(pages_.begin(), pages_.end(), contentY,
                                   [](const PageLayout& page, int y) { return page.top + page.height + kGap / 2 < y; });
  return it == pages_.end() ? PageCount() - 1 : static_cast<int>(it - pages_.begin());
}

// --- navigation ---

void PageView::GoToPage(int index) {
  if (index < 0 || index >= PageCount()) {
    return;
  }
  // The scroll that follows would pick the page under the centre line, which
  // near the end of the document may not be the one asked for.
  relayouting_ = true;
  verticalScrollBar()->setValue(pages_[index].top);
  // Zoomed in on a mixed document, a narrow page can lie wholly beside the
  // viewport; bring its left edge in.
  const QRect page = PageRect(index);
  if (page.right() < 0 || page.left() >= viewport()->width()) {
    // Bar value plus viewport x is the page's content x: with the bar at 900 and the page's left
    // at -700, the bar goes to 200 and the page starts at the viewport's left edge.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + page.left());
  }
  relayouting_ = false;
  SetCurrentPage(index);
  ScheduleRendering();
  viewport()->update();
}

void PageView::UpdateCurrentPage() {
  SetCurrentPage(PageNearest(verticalScrollBar()->value() + viewport()->height() / 2));
}

void PageView::SetCurrentPage(int index) {
  if (index != currentPage_) {
    // Stored before the signal, so slots read the new page from CurrentPage().
    currentPage_ = index;
    emit currentPageChanged(index);
  }
}

void PageView::scrollContentsBy(int, int) {
  // Within Relayout, GoToPage and SetSource the page positions or the current page are not settled
  // yet; those methods do this work themselves when they finish.
  if (!relayouting_) {
    UpdateCurrentPage();
    ScheduleRendering();
  }
  viewport()->update();
}

void PageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Relayout();
}

void PageView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageDown:
      // Without pages this asks for page -1, and Page Up and Home for page 0; GoToPage rejects
      // both.
      GoToPage(std::min(currentPage_ + 1, PageCount() - 1));
      break;
    case Qt::Key_PageUp:
      GoToPage(std::max(currentPage_ - 1, 0));
      break;
    case Qt::Key_Home:
      GoToPage(0);
      break;
    case Qt::Key_End:
      GoToPage(PageCount() - 1);
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

// --- rendering ---

void PageView::ScheduleRendering() {
  std::vector<PageRenderer::Request> requests;
  if (source_ && !pages_.empty()) {
    const int top = verticalScrollBar()->value();
    const int first = PageNearest(top);
    const int last = PageNearest(top + viewport()->height());
    const double pixelRatio = devicePixelRatioF();
    // Visible pages from the current one outwards, then one on each side.
    std::vector<int> order;
    for (int i = first; i <= last; ++i) {
      order.push_back(i);
    }
    // With pages 3 to 6 visible and 5 current, the order is 5, 4, 6, 3, followed by the neighbours
    // 2 and 7. The stable sort puts the upper page first at equal distance.
    const int centre = std::clamp(currentPage_, first, last);
    std::stable_sort(order.begin(), order.end(),
                     [centre](int a, int b) { return std::abs(a - centre) < std::abs(b - centre); });
    if (first > 0) {
      order.push_back(first - 1);
    }
    if (last + 1 < PageCount()) {
      order.push_back(last + 1);
    }
    // Sharp parts are not counted in cacheBytes_; dropping those of pages out of view is what
    // limits their memory.
    std::erase_if(details_, [first, last](const auto& detail) { return detail.first < first || detail.first > last; });
    std::vector<PageRenderer::Request> wholePages;
    for (const int index : order) {
      // Far in, the whole page is rendered coarser and stretched; the visible
      // part comes sharp on its own, and first, as it is small and quick.
      const double full = scale_ * pixelRatio;
      const double scale = WholePageScale(index);
      if (scale < full && index >= first && index <= last) {
        AskForDetail(index, full, requests);
      }
      const auto cached = cache_.find(index);
      // Exact comparison works because OnRendered stores the result of the same WholePageScale
      // calculation. A page that failed to render has an entry too, with a null image, so it is
      // not asked for again on each scroll.
      if (cached != cache_.end() && !cached->second.stale && cached->second.scale == scale) {
        // Zooming on beyond the limit needs no new whole-page image.
        cached->second.generation = generation_;
      } else if (cached == cache_.end() || cached->second.stale || cached->second.generation != generation_) {
        wholePages.push_back(RequestFor(index, scale, {}));
      }
    }
    requests.insert(requests.end(), wholePages.begin(), wholePages.end());
  }
  // Also called with an empty list, which clears requests still pending from a source or layout
  // that is gone.
  renderer_->Want(std::move(requests));
}

double PageView::WholePageScale(int index) const {
  const pdf::PageGeometry& geometry = pages_[index].geometry;
  const double area = geometry.DisplayWidth() * geometry.DisplayHeight();
  const double full = scale_ * devicePixelRatioF();
  // Pixels grow with the square of the scale, hence the root: a page of four times the area gets
  // half the limiting scale. The factor 0.999 leaves room for rounding the sides up. An empty page
  // skips the division.
  return area > 0 ? std::min(full, std::sqrt(pdf::RenderSource::kMaxPixels / area) * 0.999) : full;
}

void PageView::AskForDetail(int index, double scale, std::vector<PageRenderer::Request>& requests) {
  const QRect page = PageRect(index);
  const QRect shown = page.intersected(viewport()->rect());
  if (shown.isEmpty()) {
    return;
  }
  const double ratio = scale / scale_;  // raster pixels per viewport pixel
  const auto toRaster = [&page, ratio](const QRect& rect) {
    // Rounds outwards so that partly covered pixels are included. At ratio 1.5, a rectangle 3
    // pixels into the page and 5 wide covers 4.5 to 12, giving pixels 4 to 11; the -1 is there
    // because QRect's corner is inclusive.
    const QPointF topLeft = QPointF(rect.topLeft() - page.topLeft()) * ratio;
    const QPointF bottomRight = QPointF(rect.topLeft() - page.topLeft() + QPoint(rect.width(), rect.height())) * ratio;
    return QRect(
        QPoint(static_cast<int>(std::floor(topLeft.x())), static_cast<int>(std::floor(topLeft.y()))),
        QPoint(static_cast<int>(std::ceil(bottomRight.x())) - 1, static_cast<int>(std::ceil(bottomRight.y())) - 1));
  };
  const QRect needed = toRaster(shown);
  const auto detail = details_.find(index);
  // The part is in raster pixels of one scale, so it can only be compared with what is needed now
  // if the generation matches.
  if (detail != details_.end() && detail->second.generation == generation_ && detail->second.part.contains(needed)) {
    return;
  }
  // A quarter of the viewport around what is shown, so that small scrolls
  // find it rendered already.
  const int dx = viewport()->width() / 4;
  const int dy = viewport()->height() / 4;
  // In a viewport of 1000 by 800 this adds up to 250 pixels at each side and 200 above and below,
  // cut off at the page's edges.
  QRect part = toRaster(shown.adjusted(-dx, -dy, dx, dy).intersected(page));
  // The product is taken in double because two int sides could overflow. When the margin exceeds
  // the renderer's limit, only the visible part is requested.
  if (static_cast<double>(part.width()) * part.height() > pdf::RenderSource::kMaxPixels) {
    part = needed;
  }
  requests.push_back(RequestFor(index, scale, part));
}

void PageView::OnRendered(quint64 generation, int page, QRect part, const QImage& image) {
  if (generation != generation_ || page < 0 || page >= PageCount()) {
    return;
  }
  if (!part.isNull()) {
    details_[page] = {image, generation, part};
    viewport()->update(PageRect(page));
    return;
  }
  CacheEntry& entry = cache_[page];
  // The replaced image leaves the total before the new one enters, so cacheBytes_ stays the sum
  // over cache_. A newly created entry and a null image count as zero bytes.
  cacheBytes_ -= static_cast<std::size_t>(entry.image.sizeInBytes());
  entry = {image, generation, WholePageScale(page), ++useClock_};
  cacheBytes_ += static_cast<std::size_t>(image.sizeInBytes());
  EvictOverBudget();
  viewport()->update(PageRect(page));
  emit pageRendered(page);
}

void PageView::EvictOverBudget() {
  // The last entry stays even if it alone exceeds the budget; otherwise a huge page would be
  // dropped as soon as it arrived. The newest image has the highest lastUse, so it goes last.
  while (cacheBytes_ > kCacheBudget && cache_.size() > 1) {
    const auto oldest = std::min_element(
        cache_.begin(), cache_.end(), [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
    cacheBytes_ -= static_cast<std::size_t>(oldest->second.image.sizeInBytes());
    cache_.erase(oldest);
  }
}

void PageView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(event->rect(), kBackground);
  if (!pages_.empty()) {
    const int top = verticalScrollBar()->value() + event->rect().top();
    const int bottom = verticalScrollBar()->value() + event->rect().bottom();
    const int last = PageNearest(bottom);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = PageNearest(top); i <= last; ++i) {
      const QRect rect = PageRect(i);
      if (!rect.intersects(event->rect())) {
        continue;
      }
      painter.setPen(kPageBorder);
      // A one-pixel outline of this rectangle falls just outside the page: for a page at x 50 and
      // 100 wide, the lines are at 49 and 150.
      painter.drawRect(rect.adjusted(-1, -1, 0, 0));
      const auto cached = cache_.find(i);
      // The generation is not tested here: an image of an old scale or source is stretched to the
      // page's present rectangle.
      if (cached != cache_.end() && !cached->second.image.isNull()) {
        cached->second.lastUse = ++useClock_;
        painter.drawImage(rect, cached->second.image);
      } else {
        painter.fillRect(rect, Qt::white);
      }
      const auto detail = details_.find(i);
      // Unlike whole pages, a part of another generation cannot be stretched into place, as its
      // position is given in pixels of a different raster.
      if (detail != details_.end() && detail->second.generation == generation_ && !detail->second.image.isNull()) {
        const Detail& sharp = detail->second;
        const double ratio = devicePixelRatioF();
        // Raster pixels back to viewport pixels: at ratio 2, a part starting at 300 is drawn 150
        // pixels from the page's left edge, over the coarser image.
        const QRectF target(QPointF(rect.topLeft()) + QPointF(sharp.part.topLeft()) / ratio,
                            QSizeF(sharp.image.size()) / ratio);
        painter.drawImage(target, sharp.image);
      }
    }
  }
  if (overlay_) {
    // The overlay gets the painter with the pen and render hint the page loop left, so it should
    // set what it depends on.
    overlay_(painter);
  }
}

// --- coordinates ---

std::optional<int> PageView::PageAt(QPoint viewportPos) const {
  if (pages_.empty()) {
    return std::nullopt;
  }
  const int index = PageNearest(viewportPos.y() + verticalScrollBar()->value());
  // PageNearest also names a page for points in gaps and side margins; this test turns those into
  // no page.
  if (PageRect(index).contains(viewportPos)) {
    return index;
  }
  return std::nullopt;
}

QRect PageView::PageRect(int index) const {
  if (index < 0 || index >= PageCount()) {
    return {};
  }
  const PageLayout& page = pages_[index];
  return {PageLeft(index) - horizontalScrollBar()->value(), page.top - verticalScrollBar()->value(), page.width,
          page.height};
}

QTransform PageView::UserToPage(const pdf::PageGeometry& g) {
  // The renderer's own mapping of the crop box for each rotation (clockwise).
  switch (g.rotation) {
    case 90:
      // QTransform maps x' = m11 x + m21 y + dx and y' = m12 x + m22 y + dy, so here x' = y -
      // cropBottom and y' = x - cropLeft. With cropLeft 10 and cropBottom 20, user (110, 70)
      // becomes (50, 100).
      return {0, 1, 1, 0, -g.cropBottom, -g.cropLeft};
    case 180:
      return {-1, 0, 0, 1, g.cropRight, -g.cropBottom};
    case 270:
      return {0, -1, -1, 0, g.cropTop, g.cropRight};
    default:
      // Unrotated, only y flips: the crop box's top left corner becomes the origin. Any rotation
      // other than the three above ends here too.
      return {1, 0, 0, -1, -g.cropLeft, g.cropTop};
  }
}

QTransform PageView::UserToViewport(int index) const {
  const QRect rect = PageRect(index);
  // Qt applies the left factor first: page points, then scale, then offset. At scale 2 with the
  // page at (30, -100), page point (50, 100) lands on (130, 100). Callers check the index, as
  // pages_ is accessed unchecked here.
  return UserToPage(pages_[index].geometry) * QTransform::fromScale(scale_, scale_) *
         QTransform::fromTranslate(rect.left(), rect.top());
}

QPointF PageView::DeviceToUser(int index, QPointF viewportPos) const {
  if (index < 0 || index >= PageCount()) {
    return {};
  }
  // The inverse exists because the scale is kept above zero. Positions outside the page are not
  // clamped and map outside the crop box.
  return UserToViewport(index).inverted().map(viewportPos);
}

QPointF PageView::UserToDevice(int index, QPointF user) const {
  if (index < 0 || index >= PageCount()) {
    return {};
  }
  return UserToViewport(index).map(user);
}

QRectF PageView::DeviceRectToUser(int index, QRect rect) const {
  if (index < 0 || index >= PageCount()) {
    return {};
  }
  // Rotations are quarter turns, so the mapped bounding rectangle is exact. User y points up, so
  // the result's top() is the lower edge on an unrotated page.
  return UserToViewport(index).inverted().mapRect(QRectF(rect)).normalized();
}

void PageView::SetOverlayPainter(std::function<void(QPainter&)> painter) {
  // An empty function removes the overlay, since paintEvent tests it before the call.
  overlay_ = std::move(painter);
  viewport()->update();
}

void PageView::UpdateOverlay() {
  viewport()->update();
}

}  // namespace gui
