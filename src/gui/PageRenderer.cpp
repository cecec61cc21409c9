/*
 * Sleeps on a worker thread until pages are wanted, then renders them in list order and signals
 * each image. One mutex guards the pending list, the request in progress and the stop flag; it is
 * released during the slow render, so a new list can replace the old one meanwhile. Destruction
 * drops what is pending and waits for the render under way to finish.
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
    stopping_ = true;
    pending_.clear();
  }
  wake_.wakeAll();
  wait();
}

void PageRenderer::Want(std::vector<Request> requests) {
  {
    const QMutexLocker lock(&mutex_);
    pending_.clear();
    for (Request& request : requests) {
      // The image already being made would satisfy this request, so queuing it again would render
      // it twice.
      if (!running_ || !Same(*running_, request)) {
        pending_.push_back(std::move(request));
      }
    }
  }
  if (!isRunning() && !pending_.empty()) {
    start(QThread::LowPriority);
  }
  wake_.wakeAll();
}

void PageRenderer::run() {
  QMutexLocker lock(&mutex_);
  while (!stopping_) {
    if (pending_.empty()) {
      wake_.wait(&mutex_);
      continue;
    }
    running_ = std::move(pending_.front());
    pending_.pop_front();
    const Request request = *running_;
    lock.unlock();

    QImage image;
    try {
      const QRect& part = request.part;
      const pdf::Raster raster = part.isNull() ? request.source->RenderPage(request.sourcePage, request.scale)
                                               : request.source->RenderPart(request.sourcePage, request.scale, part.x(),
                                                                            part.y(), part.width(), part.height());
      image = QImage(raster.width, raster.height, QImage::Format_ARGB32_Premultiplied);
      // The two strides may differ, so rows are copied singly, and the smaller stride keeps each
      // copy within both buffers.
      const auto rowBytes = static_cast<std::size_t>(std::min<qsizetype>(raster.stride, image.bytesPerLine()));
      for (int y = 0; y < raster.height && !image.isNull(); ++y) {
        std::memcpy(image.scanLine(y), raster.pixels.data() + static_cast<std::ptrdiff_t>(y) * raster.stride, rowBytes);
      }
    } catch (const std::exception&) {
      // The view keeps showing the blank page; it has nothing better to show.
      image = QImage();
    }
    emit rendered(request.generation, request.page, request.part, image);

    lock.relock();
    running_.reset();
  }
}

}  // namespace gui
