#pragma once

#include "gui/PageRenderer.h"
#include "pdf/RenderSource.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QPainter;

namespace gui {

// The page view: every page of a document in one vertical column, centred on a
// grey background.
//
// Painting never waits for rendering: pages are rendered on one worker thread
// (PageRenderer) and a page without its image yet is painted as blank paper.
// Only the visible pages and one on each side are asked for; images are cached
// up to a memory budget, least recently painted first out.
//
// Coordinates: "device" positions are viewport pixels; "user" positions are
// the page's default user space in points, as the renderer maps them (crop box
// origin and page rotation honoured).
class PageView : public QAbstractScrollArea {
  Q_OBJECT

public:
  enum class ZoomMode { kFitPage, kFitWidth, kPercent };

  static constexpr double kMinPercent = 10;
  static constexpr double kMaxPercent = 1600;

  explicit PageView(QWidget* parent = nullptr);
  ~PageView() override;

  // The first source shows page 0. A later one (a new snapshot of a changed
  // document) keeps the current page and zoom and re-renders what is visible.
  void SetSource(std::shared_ptr<const pdf::RenderSource> source);
  const std::shared_ptr<const pdf::RenderSource>& Source() const { return source_; }
  // The view's render thread, which other pictures of its pages share (see
  // PageRenderer's lanes).
  PageRenderer& Renderer() const { return *renderer_; }
  // Shows `pages` (indices of this view) from `preview`, whose page i is
  // pages[i], until the next SetSource: a changed document's pages shown the
  // moment they change, before the snapshot of the whole document is written.
  // Their sizes may change; what is shown meanwhile stays until the new
  // images arrive. Ignored when the counts differ.
  void ShowPreview(const std::vector<int>& pages, std::shared_ptr<const pdf::RenderSource> preview);
  bool HasPreview(int index) const { return previews_.contains(index); }
  // The pages in the viewport, and one on each side.
  std::vector<int> PagesNearViewport() const;
  int PageCount() const { return static_cast<int>(pages_.size()); }

  // percent is used by kPercent only and kept within [kMinPercent, kMaxPercent].
  void SetZoom(ZoomMode mode, double percent = 100);
  ZoomMode Mode() const { return mode_; }
  // Viewport pixels per point; 100 % is the widget's logical DPI over 72.
  double Scale() const { return scale_; }
  double Percent() const;
  // The next zoom step above or below the present zoom, as a percentage.
  void ZoomIn();
  void ZoomOut();

  // The page covering the viewport's vertical centre line (or the nearest);
  // -1 without pages.
  int CurrentPage() const { return currentPage_; }
  // Scrolls so that the page's top is at the viewport's top (as far as the
  // scroll range allows) and makes it the current page.
  void GoToPage(int index);

  // --- for interactive tools (they install their own event filter on viewport()) ---
  std::optional<int> PageAt(QPoint viewportPos) const;
  // The page in viewport coordinates; an empty rectangle for a bad index.
  QRect PageRect(int index) const;
  QPointF DeviceToUser(int index, QPointF viewportPos) const;
  QPointF UserToDevice(int index, QPointF user) const;
  // The user-space rectangle covering a viewport rectangle, normalised.
  QRectF DeviceRectToUser(int index, QRect rect) const;
  // Called with the viewport's painter at the end of every paint.
  void SetOverlayPainter(std::function<void(QPainter&)> painter);
  void UpdateOverlay();

signals:
  void currentPageChanged(int index);
  // SetSource gave the view a new source.
  void sourceChanged();
  // A page's image for the present source and zoom has arrived and is shown.
  void pageRendered(int index);
  void zoomChanged();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  struct PageLayout {
    pdf::PageGeometry geometry;
    int top = 0;  // content y of the page's top edge
    int width = 0;
    int height = 0;
  };
  struct CacheEntry {
    QImage image;  // null when the page could not be rendered
    quint64 generation = 0;
    double scale = 0;  // image pixels per point
    std::uint64_t lastUse = 0;
    // Of a page since changed: painted until its new image arrives.
    bool stale = false;
  };
  struct Preview {
    std::shared_ptr<const pdf::RenderSource> source;
    int page = 0;
  };

  // Where the current page sits in the viewport, kept across relayouts.
  struct Anchor {
    int page = -1;
    double fraction = 0;              // of the page's height above the viewport's top
    double horizontalFraction = 0.5;  // of the content width at the viewport's centre
  };

  double BaseScale() const;
  double FitScale() const;
  Anchor CaptureAnchor() const;
  // Recomputes scale and page positions, keeping the current page where it is.
  void Relayout();
  void Relayout(const Anchor& anchor);
  void LayoutPass(const Anchor& anchor);
  int ContentWidth() const;
  int PageLeft(int index) const;  // content x
  int PageNearest(int contentY) const;
  void UpdateCurrentPage();
  void SetCurrentPage(int index);
  void ScheduleRendering();
  // Where page `index` is rendered from.
  PageRenderer::Request RequestFor(int index, double scale, QRect part) const;
  void OnRendered(quint64 generation, int page, QRect part, const QImage& image);
  // Image pixels per point for the whole page: the present scale, or less far
  // in, where the page would be larger than the renderer's limit.
  double WholePageScale(int index) const;
  // Zoomed in beyond what a whole page may be rendered at, the visible part of
  // the page (and a margin around it) is rendered on its own at full scale.
  void AskForDetail(int index, double scale, std::vector<PageRenderer::Request>& requests);
  void EvictOverBudget();
  // User space to the displayed page's points (origin top left, y down).
  static QTransform UserToPage(const pdf::PageGeometry& geometry);
  QTransform UserToViewport(int index) const;

  std::shared_ptr<const pdf::RenderSource> source_;
  std::unordered_map<int, Preview> previews_;
  std::vector<PageLayout> pages_;
  int maxPageWidth_ = 0;
  ZoomMode mode_ = ZoomMode::kFitWidth;
  double percent_ = 100;
  double scale_ = 1;
  int currentPage_ = -1;
  bool relayouting_ = false;
  bool relayoutAgain_ = false;

  // Bumped whenever the source or the scale changes; results of older
  // generations are stale.
  quint64 generation_ = 1;
  std::unordered_map<int, CacheEntry> cache_;
  // The sharp part of each visible page the whole-page image shows coarser;
  // `part` in pixels of the page's raster at the present scale.
  struct Detail {
    QImage image;
    quint64 generation = 0;
    QRect part;
  };
  std::unordered_map<int, Detail> details_;
  std::size_t cacheBytes_ = 0;
  std::uint64_t useClock_ = 0;
  std::unique_ptr<PageRenderer> renderer_;
  std::function<void(QPainter&)> overlay_;
};

}  // namespace gui
