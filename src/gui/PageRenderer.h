#pragma once

#include "pdf/RenderSource.h"

#include <QImage>
#include <QMutex>
#include <QRect>
#include <QThread>
#include <QWaitCondition>

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace gui {

// Renders pages on its own thread, one at a time, so that a source's rendering
// calls never overlap and the GUI thread never waits for poppler.
//
// The owner does not queue requests one by one: it states the whole list of
// pages it wants now (Want), replacing the previous list, so that pages
// scrolled away or asked for at an old scale or from an old source are dropped
// before they start. Finished pages come back through `rendered`, emitted on the
// render thread; connect it queued.
//
// Two clients share the thread, each with a list of its own (a lane): the page
// view and the page thumbnails. Lanes take turns, so neither waits for the
// other's whole list.
class PageRenderer : public QThread {
  Q_OBJECT

public:
  struct Request {
    std::shared_ptr<const pdf::RenderSource> source;
    quint64 generation = 0;  // the owner's tag for the source and scale asked for
    int page = 0;            // the owner's page, handed back with the image
    int sourcePage = 0;      // that page's index in `source`
    double scale = 1;        // image pixels per point
    // Only this part of the page's raster at `scale`; the whole page when null.
    QRect part;
  };

  enum Lane : int { kPageLane = 0, kThumbnailLane = 1, kLaneCount = 2 };

  explicit PageRenderer(QObject* parent = nullptr);
  ~PageRenderer() override;

  // Replaces the lane's pending requests, in the order they should run. A
  // page being rendered for the same lane and generation is not asked for again.
  void Want(std::vector<Request> requests, Lane lane = kPageLane);

signals:
  // A null image when the page could not be rendered; `part` as requested.
  void rendered(int lane, quint64 generation, int page, QRect part, QImage image);

protected:
  void run() override;

private:
  static bool Same(const Request& a, const Request& b) {
    return a.generation == b.generation && a.page == b.page && a.part == b.part;
  }

  QMutex mutex_;
  QWaitCondition wake_;
  std::array<std::deque<Request>, kLaneCount> pending_;
  std::optional<Request> running_;
  int runningLane_ = kPageLane;
  int nextLane_ = kPageLane;  // the lane whose turn is next
  bool stopping_ = false;
};

}  // namespace gui
