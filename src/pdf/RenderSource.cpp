#include "pdf/RenderSource.h"

#include "host/HostError.h"

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace pdf {

namespace {

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

int Degrees(poppler::page::orientation_enum orientation) {
  switch (orientation) {
    case poppler::page::landscape:
      return 90;
    case poppler::page::upside_down:
      return 180;
    case poppler::page::seascape:
      return 270;
    case poppler::page::portrait:
      break;
  }
  return 0;
}

}  // namespace

RenderSource::RenderSource(Key, std::string bytes) : bytes_(std::move(bytes)) {}

RenderSource::~RenderSource() = default;

std::shared_ptr<RenderSource> RenderSource::FromFile(const std::string& path,
                                                     const std::optional<std::string>& password) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    throw host::HostError(host::kErrFileOpen,
                          "cannot open " + Quoted(path) + ": " +
                              (std::filesystem::exists(path, ec) ? "not a regular file" : "no such file"));
  }
  std::ifstream file(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (!file.good() && !file.eof()) {
    throw host::HostError(host::kErrFileRead, "cannot read " + Quoted(path) + ": " + std::strerror(errno));
  }
  return Load(std::move(bytes), password, Quoted(path));
}

std::shared_ptr<RenderSource> RenderSource::FromBytes(std::string bytes, const std::optional<std::string>& password) {
  return Load(std::move(bytes), password, "the document");
}

std::shared_ptr<RenderSource> RenderSource::Load(std::string bytes, const std::optional<std::string>& password,
                                                 const std::string& name) {
  auto source = std::make_shared<RenderSource>(Key{}, std::move(bytes));
  const std::string& data = source->bytes_;
  const std::string pass = password.value_or("");
  // poppler reads the buffer in place; it lives in the source beside the document.
  source->document_.reset(
      poppler::document::load_from_raw_data(data.data(), static_cast<int>(data.size()), pass, pass));
  if (!source->document_) {
    throw host::HostError(host::kErrBadPdf, "cannot display " + name + ": it is not a PDF file poppler can read");
  }
  if (source->document_->is_locked()) {
    throw host::HostError(host::kErrBadPassword, "cannot display " + name +
                                                     (password ? ": it is encrypted and the password is wrong"
                                                               : ": it is encrypted and needs a password"));
  }
  const int count = source->document_->pages();
  source->geometry_.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    const std::unique_ptr<poppler::page> page(source->document_->create_page(i));
    if (!page) {
      throw host::HostError(host::kErrBadPdf,
                            "cannot display " + name + ": page " + std::to_string(i + 1) + " cannot be read");
    }
    // poppler's crop box is already clipped to the media box, as it renders.
    // Its rectf keeps PDF's y upwards: top() is the lower edge, bottom() the upper.
    const poppler::rectf box = page->page_rect(poppler::crop_box);
    source->geometry_.push_back({box.left(), box.top(), box.right(), box.bottom(), Degrees(page->orientation())});
  }
  return source;
}

const PageGeometry& RenderSource::Geometry(int index) const {
  if (index < 0 || index >= PageCount()) {
    throw host::HostError(host::kErrBadParameter, "no page " + std::to_string(index) +
                                                      " to display (the document has " + std::to_string(PageCount()) +
                                                      " pages)");
  }
  return geometry_[static_cast<std::size_t>(index)];
}

Raster RenderSource::RenderPage(int index, double scale) const {
  const PageGeometry& geometry = Geometry(index);
  const double pixels = geometry.DisplayWidth() * scale * geometry.DisplayHeight() * scale;
  if (!(scale > 0) || !std::isfinite(scale) || pixels > kMaxPixels) {
    throw host::HostError(host::kErrBadParameter,
                          "cannot render page " + std::to_string(index + 1) + " at scale " + std::to_string(scale));
  }
  return Render(index, scale, -1, -1, -1, -1);
}

Raster RenderSource::RenderPart(int index, double scale, int x, int y, int width, int height) const {
  const PageGeometry& geometry = Geometry(index);
  const bool valid = scale > 0 && std::isfinite(scale) && x >= 0 && y >= 0 && width > 0 && height > 0 &&
                     static_cast<double>(width) * height <= kMaxPixels;
  // poppler wants the part inside the page.
  const double pageWidth = std::round(geometry.DisplayWidth() * scale);
  const double pageHeight = std::round(geometry.DisplayHeight() * scale);
  if (!valid || x >= pageWidth || y >= pageHeight) {
    throw host::HostError(host::kErrBadParameter, "cannot render that part of page " + std::to_string(index + 1) +
                                                      " at scale " + std::to_string(scale));
  }
  return Render(index, scale, x, y, static_cast<int>(std::min<double>(width, pageWidth - x)),
                static_cast<int>(std::min<double>(height, pageHeight - y)));
}

Raster RenderSource::Render(int index, double scale, int x, int y, int width, int height) const {
  const std::unique_ptr<poppler::page> page(document_->create_page(index));
  poppler::page_renderer renderer;
  renderer.set_paper_color(0xffffffff);
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_image_format(poppler::image::format_argb32);
  const double dpi = 72.0 * scale;
  const poppler::image image =
      page ? renderer.render_page(page.get(), dpi, dpi, x, y, width, height) : poppler::image();
  if (!image.is_valid() || image.format() != poppler::image::format_argb32) {
    throw host::HostError(host::kErrGeneral, "poppler could not render page " + std::to_string(index + 1));
  }

  Raster raster;
  raster.width = image.width();
  raster.height = image.height();
  raster.stride = raster.width * 4;
  raster.pixels.resize(static_cast<std::size_t>(raster.stride) * static_cast<std::size_t>(raster.height));
  for (int row = 0; row < raster.height; ++row) {
    std::memcpy(raster.pixels.data() + static_cast<std::ptrdiff_t>(row) * raster.stride,
                image.const_data() + static_cast<std::ptrdiff_t>(row) * image.bytes_per_row(),
                static_cast<std::size_t>(raster.stride));
  }
  return raster;
}

}  // namespace pdf
