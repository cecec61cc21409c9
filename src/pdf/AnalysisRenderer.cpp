/*
 * Draws batches of page requests into 4-byte-per-pixel rasters with poppler's Splash device. The
 * renderer's Draw checks the whole batch, then lets several threads take drawings from one atomic
 * counter, with each thread bound to its own worker slot. Each result goes to the index of its
 * drawing, so finishing order does not matter. Worker slots outlive a batch, which spares later
 * batches the parse. Nothing locks those slots, so calls to Draw on one renderer must not overlap.
 */
#include "pdf/AnalysisRenderer.h"

#include "host/HostError.h"
#include "pdf/RenderSource.h"
#include "pdf/SharedColourProfiles.h"
#include "pdf/UsableCores.h"

#include <poppler/Error.h>
#include <poppler/Gfx.h>
#include <poppler/GlobalParams.h>
#include <poppler/PDFDoc.h>
#include <poppler/Page.h>
#include <poppler/SplashOutputDev.h>
#include <poppler/Stream.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

namespace pdf {

namespace {

// Damaged content is drawn as far as it goes; poppler's complaints about it are
// of no use to a caller that only counts pixels.
void IgnorePopplerError(ErrorCategory /*category*/, Goffset /*pos*/, const char* /*msg*/) {}

// No password stays nullopt rather than turning into an empty password.
std::optional<GooString> PopplerPassword(const std::optional<std::string>& password) {
  if (!password) {
    return std::nullopt;
  }
  return GooString(*password);
}

void CheckDrawing(const host::PDPageDrawing& drawing, int pageCount) {
  const host::DoubleMatrix& m = drawing.matrix;
  // Written as a negation so that a NaN scale is refused too. The last factor is negative because
  // page y grows upwards and raster y downwards.
  if (!(m.a > 0) || m.b != 0 || m.c != 0 || m.d != -m.a) {
    throw host::HostError(host::kErrBadParameter,
                          "an analysis drawing takes a matrix (s, 0, 0, -s, h, v) with s above 0");
  }
  if (drawing.pageIndex < 0 || drawing.pageIndex >= pageCount) {
    throw host::HostError(host::kErrBadParameter, "page index " + std::to_string(drawing.pageIndex) +
                                                      " is out of range (the document has " +
                                                      std::to_string(pageCount) + " pages)");
  }
  // The product is taken in double, since two large int sides could overflow before the
  // comparison.
  if (drawing.width < 1 || drawing.height < 1 ||
      static_cast<double>(drawing.width) * drawing.height > RenderSource::kMaxPixels) {
    throw host::HostError(host::kErrBadParameter, "a raster of " + std::to_string(drawing.width) + " x " +
                                                      std::to_string(drawing.height) + " pixels cannot be drawn");
  }
}

}  // namespace

// One thread's renderer: its own parse of the snapshot and its own output
// device, whose bitmap is reused while the raster size stays the same.
class AnalysisRenderer::Worker {
public:
  Worker(const std::string& bytes, const std::optional<std::string>& pdfPassword) : params_(IgnorePopplerError) {
    const std::optional<GooString> password = PopplerPassword(pdfPassword);
    // PDFDoc owns the stream; the bytes stay with the renderer.
    document_ = std::make_unique<PDFDoc>(
        new MemStream(bytes.data(), 0, static_cast<Goffset>(bytes.size()), Object(objNull)), password, password);
    SplashColor paper = {255, 255, 255, 255};
    device_ = std::make_unique<SplashOutputDev>(splashModeXBGR8, 4, false, paper);
    device_->setVectorAntialias(false);
    device_->setFontAntialias(false);
    device_->startDoc(document_.get());
  }

  host::PDPageDrawn Draw(const host::PDPageDrawing& drawing) {
    // Drawings count pages from 0, poppler from 1.
    const int number = drawing.pageIndex + 1;
    if (!document_->isOk()) {
      return {std::nullopt, "poppler cannot read the document"};
    }
    Page* page = document_->getPage(number);
    if (page == nullptr || !page->isOk()) {
      return {std::nullopt, "page " + std::to_string(number) + " cannot be read"};
    }
    // The page's base space is the matrix itself (patterns are drawn in it):
    // at `s` pixels per point, the box whose corners land on the raster's.
    const host::DoubleMatrix& m = drawing.matrix;
    const double s = m.a;
    // Inverts x' = s*x + h and y' = v - s*y at the raster's corners. With s = 2, h = 0, v = 1584
    // and a raster of 1224 x 1584, the box is (0, 0, 612, 792).
    const PDFRectangle box(-m.h / s, (m.v - drawing.height) / s, (drawing.width - m.h) / s, m.v / s);
    // The same inversion for the clip; its bottom edge has the larger raster y and so gives the
    // lower page y.
    const PDFRectangle clip((drawing.clipLeft - m.h) / s, (m.v - drawing.clipBottom) / s, (drawing.clipRight - m.h) / s,
                            (m.v - drawing.clipTop) / s);
    {
      // A scale of s pixels per point is 72 * s dpi, so s = 2 draws at 144. The rotation passed is
      // 0, leaving the matrix alone to place the page.
      Gfx gfx(document_.get(), device_.get(), number, page->getResourceDict(), 72 * s, 72 * s, &box, &clip, 0);
      Object contents = page->getContents();
      if (!contents.isNull()) {
        gfx.saveState();
        gfx.display(&contents);
        gfx.restoreState();
      }
    }  // the page ends with the Gfx
    // The pixels are copied out because the next drawing on this worker paints over the device's
    // bitmap.
    return {Copy(*device_->getBitmap(), drawing.width, drawing.height), {}};
  }

private:
  static host::PDPageRaster Copy(SplashBitmap& bitmap, int width, int height) {
    host::PDPageRaster raster{width, height, width * 4, {}};
    raster.pixels.resize(static_cast<std::size_t>(raster.stride) * static_cast<std::size_t>(height));
    // The bitmap's size may differ from the one asked for, so only the part both share is copied.
    // The raster keeps the requested size either way.
    const int rows = std::min(height, bitmap.getHeight());
    const auto bytes = static_cast<std::size_t>(std::min(width, bitmap.getWidth())) * 4;
    for (int y = 0; y < rows; ++y) {
      // Rows are copied one at a time because the bitmap's row size need not equal the raster's
      // stride.
      std::memcpy(raster.pixels.data() + static_cast<std::ptrdiff_t>(y) * raster.stride,
                  bitmap.getDataPtr() + static_cast<std::ptrdiff_t>(y) * bitmap.getRowSize(), bytes);
    }
    return raster;
  }

  // Declared first, so it is constructed before the document and device and destroyed after them.
  GlobalParamsIniter params_;  // poppler's global state lives while any worker does
  std::unique_ptr<PDFDoc> document_;
  std::unique_ptr<SplashOutputDev> device_;
};

AnalysisRenderer::AnalysisRenderer(std::string bytes, std::optional<std::string> password, int pageCount)
    : bytes_(std::move(bytes)), password_(std::move(password)), pageCount_(pageCount) {}

AnalysisRenderer::~AnalysisRenderer() = default;

std::vector<host::PDPageDrawn> AnalysisRenderer::Draw(const std::vector<host::PDPageDrawing>& drawings) {
  // Checking everything up front means one bad drawing raises before any page is drawn.
  for (const host::PDPageDrawing& drawing : drawings) {
    CheckDrawing(drawing, pageCount_);
  }
  MakeSharedColourProfiles();
  std::vector<host::PDPageDrawn> results(drawings.size());
  // Three drawings on eight cores use three threads; an empty batch uses none and returns an empty
  // vector.
  const std::size_t threads = std::min<std::size_t>(UsableCores(), drawings.size());
  // Slots are added before any thread starts, because growing the vector later would invalidate
  // the references the threads hold. Extra slots from a larger batch are kept.
  while (workers_.size() < threads) {
    workers_.push_back(nullptr);
  }
  std::atomic<std::size_t> next{0};
  auto work = [&](std::unique_ptr<Worker>& worker) {
    for (std::size_t i = next++; i < drawings.size(); i = next++) {
      try {
        // The worker is made inside the try by the thread that needs it. If that throws, the error
        // becomes this drawing's result and the slot stays null, so the next drawing tries again.
        if (worker == nullptr) {
          worker = std::make_unique<Worker>(bytes_, password_);
        }
        results[i] = worker->Draw(drawings[i]);
      } catch (const std::exception& e) {
        results[i] = {std::nullopt, e.what()};
      }
    }
  };
  {
    // Leaving this scope joins the threads, so results is complete before it is returned and the
    // captured locals outlive their use.
    std::vector<std::jthread> pool;
    for (std::size_t t = 1; t < threads; ++t) {
      pool.emplace_back(work, std::ref(workers_[t]));
    }
    // The calling thread works too, on slot 0, which is why the pool starts at 1.
    if (threads > 0) {
      work(workers_[0]);
    }
  }
  return results;
}

}  // namespace pdf
