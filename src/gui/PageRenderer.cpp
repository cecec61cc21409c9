/*
 * Draws pages on one background thread, started by the first request it has to queue. Want
 * replaces what is waiting in a lane, run takes requests from the lanes in turn, and the rendered
 * signal carries each picture with its request's generation. mutex_ guards the queues and
 * running_, and is released while a page is drawn.
 */
#include "gui/PageRenderer.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <exception>

namespace gui {

PageRenderer::PageRenderer(QObject* parent) : QThread(parent) {
  setObjectName("PageRenderer");
}

PageRenderer::~PageRenderer() {
  {
    const QMutexLocker lock(&mutex_);
    // The loop sees this after the page in hand, so wait can last as long as one rendering.
    stopping_ = true;
    for (std::deque<Request>& lane : pending_) {
      lane.clear();
    }
  }
  wake_.wakeAll();
  wait();
}

void PageRenderer::Want(std::vector<Request> requests, Lane lane) {
  bool any = false;
  {
    const QMutexLocker lock(&mutex_);
    std::deque<Request>& pending = pending_[lane];
    pending.clear();
    for (Request& request : requests) {
      // The request being drawn right now is not queued a second time.
      if (!running_ || runningLane_ != lane || !Same(*running_, request)) {
        pending.push_back(std::move(request));
      }
    }
    any = !pending.empty();
  }
  if (!isRunning() && any) {
    start(QThread::LowPriority);
  }
  wake_.wakeAll();
}

void PageRenderer::run() {
  QMutexLocker lock(&mutex_);
  while (!stopping_) {
    // The search starts after the lane served last, so a full lane cannot hold up the others.
    int lane = nextLane_;
    while (lane < nextLane_ + kLaneCount && pending_[lane % kLaneCount].empty()) {
      ++lane;
    }
    if (lane == nextLane_ + kLaneCount) {
      wake_.wait(&mutex_);
      continue;
    }
    lane %= kLaneCount;
    nextLane_ = (lane + 1) % kLaneCount;
    running_ = std::move(pending_[lane].front());
    runningLane_ = lane;
    pending_[lane].pop_front();
    const Request request = *running_;
    lock.unlock();

    QImage image;
    try {
      const QRect& part = request.part;
      const pdf::Raster raster = part.isNull() ? request.source->RenderPage(request.sourcePage, request.scale)
                                               : request.source->RenderPart(request.sourcePage, request.scale, part.x(),
                                                                            part.y(), part.width(), part.height());
      image = QImage(raster.width, raster.height, QImage::Format_ARGB32_Premultiplied);
      // The two row lengths may differ in padding, so rows are copied singly, by the shorter
      // length.
      const auto rowBytes = static_cast<std::size_t>(std::min<qsizetype>(raster.stride, image.bytesPerLine()));
      for (int y = 0; y < raster.height && !image.isNull(); ++y) {
        std::memcpy(image.scanLine(y), raster.pixels.data() + static_cast<std::ptrdiff_t>(y) * raster.stride, rowBytes);
      }
    } catch (const std::exception&) {
      // The view keeps showing the blank page; it has nothing better to show.
      image = QImage();
    }
    // Emitted after failures too, with a null image.
    emit rendered(lane, request.generation, request.page, request.part, image);

    lock.relock();
    running_.reset();
  }
}

}  // namespace gui
