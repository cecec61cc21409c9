#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace poppler {
class document;
}

namespace pdf {

// The geometry of one page as it is displayed: the crop box in default user
// space (points) and the page's /Rotate normalised to 0, 90, 180 or 270.
struct PageGeometry {
  double cropLeft = 0, cropBottom = 0, cropRight = 0, cropTop = 0;
  int rotation = 0;

  // The displayed size in points, rotation applied.
  double DisplayWidth() const { return rotation % 180 == 0 ? cropRight - cropLeft : cropTop - cropBottom; }
  double DisplayHeight() const { return rotation % 180 == 0 ? cropTop - cropBottom : cropRight - cropLeft; }
};

// A rendered page: rows of 32-bit pixels, each a native-endian 0xAARRGGBB
// word with premultiplied colour (what QImage::Format_ARGB32_Premultiplied
// expects).
struct Raster {
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes per row
  std::vector<std::uint8_t> pixels;
};

// An immutable snapshot of a document for display: the bytes poppler reads
// and every page's geometry, read once at load. A changed document is shown by
// taking a new snapshot (Document::WriteSnapshot), never by changing this one.
//
// Threads: PageCount and Geometry may be called from any thread. RenderPage
// and RenderPart calls on one source must come from one thread at a time
// (poppler and qpdf keep per-document parsing state); the page view
// serialises them on its single render thread.
class RenderSource {
public:
  // Raise host::HostError (kErrFileOpen, kErrBadPassword or kErrBadPdf) with a
  // message naming the file when poppler cannot load it.
  static std::shared_ptr<RenderSource> FromFile(const std::string& path, const std::optional<std::string>& password);
  // `password` opens bytes that are encrypted, as a document opened with a
  // password writes them.
  static std::shared_ptr<RenderSource> FromBytes(std::string bytes,
                                                 const std::optional<std::string>& password = std::nullopt);

  ~RenderSource();
  RenderSource(const RenderSource&) = delete;
  RenderSource& operator=(const RenderSource&) = delete;

  int PageCount() const { return static_cast<int>(geometry_.size()); }
  // Raises kErrBadParameter when index is out of range.
  const PageGeometry& Geometry(int index) const;

  // The largest raster RenderPage makes (64 MiB of pixels, a letter page at
  // about 400 %); callers that zoom further in render the whole page at a
  // lower scale and the part they show with RenderPart.
  static constexpr double kMaxPixels = 16.0 * 1024 * 1024;

  // The most image pixels one page is rendered with (about a second's work).
  // poppler reads and converts every pixel of an image however small it is
  // drawn, a few nanoseconds each, so a 100000 x 100000 image held the
  // renderer for minutes. Beyond this, a page's largest images are drawn as
  // flat grey stand-ins, the rest of the page as it is.
  static constexpr double kMaxImagePixels = 16 * kMaxPixels;

  // The page at `scale` device pixels per point on white paper, anti-aliased,
  // its rotation applied; the size is the displayed size times scale, rounded.
  // Raises kErrBadParameter for a bad index, a scale that is not positive or a
  // raster over kMaxPixels, kErrGeneral when poppler fails (or a page over
  // kMaxImagePixels cannot be given stand-ins).
  Raster RenderPage(int index, double scale) const;
  // The part of that same raster at (x, y) with the given size, clipped to the
  // page: how a view far zoomed in shows what is on screen at full sharpness.
  // The same errors, kMaxPixels now bounding the part.
  Raster RenderPart(int index, double scale, int x, int y, int width, int height) const;

private:
  struct Key {};  // lets only the factories construct

public:
  RenderSource(Key, std::string bytes, std::optional<std::string> password);

private:
  class ImageBudget;

  Raster Render(int index, double scale, int x, int y, int width, int height) const;
  static std::shared_ptr<RenderSource> Load(std::string bytes, const std::optional<std::string>& password,
                                            const std::string& name);

  // poppler and qpdf read from this buffer for the life of the source.
  std::string bytes_;
  std::optional<std::string> password_;
  std::unique_ptr<poppler::document> document_;
  std::vector<PageGeometry> geometry_;

  // Made by the first render; touched only by rendering (one thread at a
  // time).
  mutable std::unique_ptr<ImageBudget> imageBudget_;
};

}  // namespace pdf
