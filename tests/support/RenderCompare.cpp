/*
 * Pages are rasterised through poppler into tightly packed pixel buffers, and two buffers count as
 * alike when few enough pixels lack a close match nearby. PagesRenderAlike renders both pages and
 * hands them to ImagesAlike, which has CompareImages measure them and saves pictures on failure.
 * CompareImages and DifferenceImage both run CountMisses once in each direction, so the figures
 * and the coloured marks rest on the same test. Rendering and saving throw on trouble; the two
 * functions that return assertion results turn those exceptions into message text. A separate qpdf
 * helper writes copies without annotations.
 */
#include "support/RenderCompare.h"

#include "support/TestPaths.h"

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {

// Compares all four bytes, alpha included, and one channel out of range is enough to fail. With
// tolerance 64, 0x80 against 0xc0 (64 levels) is close, against 0xc1 it is not.
bool Close(std::uint32_t p, std::uint32_t q, int tolerance) {
  if (p == q) {
    return true;
  }
  for (int shift = 0; shift < 32; shift += 8) {
    // Both bytes become int before the subtraction, since an unsigned difference would wrap
    // instead of going negative.
    const int d = static_cast<int>((p >> shift) & 0xffU) - static_cast<int>((q >> shift) & 0xffU);
    if (d > tolerance || d < -tolerance) {
      return false;
    }
  }
  return true;
}

// Counts the pixels of `from` that no pixel of the 3x3 neighbourhood in
// `against` comes close to, calling onMiss(index) for each. Same sizes only.
template <typename OnMiss>
std::size_t CountMisses(const Image& from, const Image& against, int tolerance, OnMiss&& onMiss) {
  std::size_t misses = 0;
  const int w = from.width;
  const int h = from.height;
  for (int y = 0; y < h; ++y) {
    // Clips the neighbourhood to the image: row 0 looks at rows 0 and 1 only, and a corner pixel
    // has four candidates instead of nine.
    const int y0 = std::max(0, y - 1);
    const int y1 = std::min(h - 1, y + 1);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = from.At(x, y);
      // The same position first: in alike images it nearly always matches.
      if (Close(p, against.At(x, y), tolerance)) {
        continue;
      }
      const int x0 = std::max(0, x - 1);
      const int x1 = std::min(w - 1, x + 1);
      bool found = false;
      for (int yy = y0; yy <= y1 && !found; ++yy) {
        for (int xx = x0; xx <= x1 && !found; ++xx) {
          found = Close(p, against.At(xx, yy), tolerance);
        }
      }
      if (!found) {
        ++misses;
        // The index is row-major, as in Image::pixels, so a callback can use it directly on a
        // buffer of the same size.
        onMiss(static_cast<std::size_t>(y) * w + x);
      }
    }
  }
  return misses;
}

// Without std::fixed the precision means three significant digits, so small shares stay readable:
// 0.00123456 becomes "0.123 %" and 1.0 becomes "100 %".
std::string Percent(double share) {
  std::ostringstream out;
  out << std::setprecision(3) << share * 100.0 << " %";
  return out.str();
}

std::string Size(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height) + " px";
}

std::string Describe(const ImageDifference& d, const RenderCompareOptions& options) {
  std::ostringstream out;
  out << Percent(d.worstShare) << " of pixels differ (A against B " << Percent(d.shareAtoB) << ", B against A "
      << Percent(d.shareBtoA) << "; allowed " << Percent(options.maxDifferingShare) << ", tolerance "
      << options.tolerance << " per channel, " << Size(d.widthA, d.heightA) << ")";
  return out.str();
}

std::string PageLabel(const std::filesystem::path& pdf, int page) {
  return pdf.filename().string() + " page index " + std::to_string(page);
}

}  // namespace

// poppler hands over a raw pointer that document_ then owns, null when loading failed. A file that
// still needs its password gets through here and is turned down in Render.
PdfRenderer::PdfRenderer(const std::filesystem::path& pdf)
    : file_(pdf), document_(poppler::document::load_from_file(pdf.string())) {
  if (document_ == nullptr) {
    throw std::runtime_error("poppler cannot load " + pdf.string());
  }
}

// Defaulted here rather than in the header, where poppler::document is only declared: deleting
// through the unique_ptr needs the complete type.
PdfRenderer::~PdfRenderer() = default;
PdfRenderer::PdfRenderer(PdfRenderer&&) noexcept = default;
PdfRenderer& PdfRenderer::operator=(PdfRenderer&&) noexcept = default;

bool PdfRenderer::Locked() const {
  return document_->is_locked();
}

int PdfRenderer::PageCount() const {
  return document_->pages();
}

bool PdfRenderer::CanLoadPage(int page) const {
  // create_page returns a page the caller owns, so the temporary unique_ptr frees it again after
  // the null test.
  return std::unique_ptr<poppler::page>(document_->create_page(page)) != nullptr;
}

Image PdfRenderer::Render(int page, double dpi) const {
  const std::string where = file_.string() + " page index " + std::to_string(page);
  // Checked before the page is requested, so that a locked file is reported as needing a password
  // and not as having a page that cannot be loaded.
  if (Locked()) {
    throw std::runtime_error("cannot render " + where + ": the file needs a password");
  }
  if (!poppler::page_renderer::can_render()) {
    throw std::runtime_error("cannot render " + where + ": poppler was built without a renderer");
  }
  const std::unique_ptr<poppler::page> source(document_->create_page(page));
  if (source == nullptr) {
    throw std::runtime_error("cannot render " + where + ": poppler cannot load that page (the file has " +
                             std::to_string(PageCount()) + ")");
  }
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  // The format must be 32-bit ARGB because the rows are copied below as whole std::uint32_t
  // pixels; the result is checked for it again after rendering.
  renderer.set_image_format(poppler::image::format_argb32);
  const poppler::image rendered = renderer.render_page(source.get(), dpi, dpi);
  if (!rendered.is_valid() || rendered.format() != poppler::image::format_argb32) {
    throw std::runtime_error("cannot render " + where + ": poppler returned no image");
  }

  Image image;
  image.width = rendered.width();
  image.height = rendered.height();
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  // Counts only the visible pixels of a row. The source advances by bytes_per_row and the target
  // by width, which drops any padding.
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * sizeof(std::uint32_t);
  for (int y = 0; y < image.height; ++y) {
    // poppler rows may be padded, and its argb32 is native-endian 0xAARRGGBB.
    std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * image.width,
                rendered.const_data() + static_cast<std::ptrdiff_t>(y) * rendered.bytes_per_row(), rowBytes);
  }
  return image;
}

Image RenderPage(const std::filesystem::path& pdf, int page, double dpi) {
  return PdfRenderer(pdf).Render(page, dpi);
}

void SavePng(const Image& image, const std::filesystem::path& file) {
  if (image.Empty()) {
    throw std::runtime_error("cannot write an empty image to " + file.string());
  }
  // poppler chooses the row stride of its image, so the packed rows are copied one by one to the
  // offsets it reports.
  poppler::image out(image.width, image.height, poppler::image::format_argb32);
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * sizeof(std::uint32_t);
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(out.data() + static_cast<std::ptrdiff_t>(y) * out.bytes_per_row(),
                image.pixels.data() + static_cast<std::size_t>(y) * image.width, rowBytes);
  }
  if (!out.save(file.string(), "png")) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

ImageDifference CompareImages(const Image& a, const Image& b, int tolerance) {
  ImageDifference d;
  d.widthA = a.width;
  d.heightA = a.height;
  d.widthB = b.width;
  d.heightB = b.height;
  d.sameSize = a.width == b.width && a.height == b.height;
  if (!d.sameSize) {
    // The miss counts stay 0 here; only the shares and sameSize tell that the images do not match.
    d.shareAtoB = d.shareBtoA = d.worstShare = 1.0;
    return d;
  }
  // Two empty images of equal size come out with all shares 0, hence alike, and the division by a
  // pixel count of 0 is avoided.
  if (a.Empty()) {
    return d;
  }
  const auto ignore = [](std::size_t) {};
  d.differingInA = CountMisses(a, b, tolerance, ignore);
  d.differingInB = CountMisses(b, a, tolerance, ignore);
  // One count serves both directions because the sizes are known to be equal by now.
  const auto count = static_cast<double>(a.pixels.size());
  d.shareAtoB = static_cast<double>(d.differingInA) / count;
  d.shareBtoA = static_cast<double>(d.differingInB) / count;
  d.worstShare = std::max(d.shareAtoB, d.shareBtoA);
  return d;
}

Image DifferenceImage(const Image& a, const Image& b, int tolerance) {
  if (a.width != b.width || a.height != b.height) {
    throw std::invalid_argument("cannot draw the difference of a " + Size(a.width, a.height) + " and a " +
                                Size(b.width, b.height) + " image");
  }
  Image out = a;
  // Faded grey keeps the page recognisable without competing with the marks.
  for (std::uint32_t& p : out.pixels) {
    const std::uint32_t r = (p >> 16) & 0xffU;
    const std::uint32_t g = (p >> 8) & 0xffU;
    const std::uint32_t bl = p & 0xffU;
    // The weights add up to 1000, so white stays exactly 255 and the sum fits easily in 32 bits.
    const std::uint32_t grey = (r * 299 + g * 587 + bl * 114) / 1000;
    // Keeps a quarter of the distance from white: black gives 255 - 63 = 192 and white stays 255,
    // so the page lies between 192 and 255.
    const std::uint32_t faded = 255 - (255 - grey) / 4;
    p = 0xff000000U | (faded << 16) | (faded << 8) | faded;
  }
  std::vector<std::uint8_t> marks(a.pixels.size(), 0);
  // Each direction sets its own bit, so a mark is 1 (A only), 2 (B only) or 3 (both) and serves as
  // the index into kColours. Marks are collected first because out is painted only after both
  // passes.
  CountMisses(a, b, tolerance, [&](std::size_t i) { marks[i] |= 1U; });
  CountMisses(b, a, tolerance, [&](std::size_t i) { marks[i] |= 2U; });
  constexpr std::uint32_t kColours[] = {0, 0xffff0000U, 0xff0000ffU, 0xffa000a0U};
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (marks[i] != 0) {
      out.pixels[i] = kColours[marks[i]];
    }
  }
  return out;
}

::testing::AssertionResult ImagesAlike(const Image& a, const Image& b, const RenderCompareOptions& options,
                                       const std::string& name) {
  const ImageDifference d = CompareImages(a, b, options.tolerance);
  // The limit itself still passes. A page of 288 x 288 has 82944 pixels, so with a share of 0.001,
  // 82 misses pass and 83 fail.
  if (d.sameSize && d.worstShare <= options.maxDifferingShare) {
    return ::testing::AssertionSuccess() << Describe(d, options);
  }

  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (d.sameSize) {
    failure << Describe(d, options);
  } else {
    failure << "the images differ in size: A is " << Size(d.widthA, d.heightA) << ", B is " << Size(d.widthB, d.heightB)
            << "; not compared pixel by pixel";
  }
  // A failed write only adds a note to the message; the verdict is already a failure and keeps its
  // explanation.
  try {
    const std::filesystem::path dir = TestOutputDir(name);
    std::vector<std::filesystem::path> written;
    if (!a.Empty()) {
      SavePng(a, written.emplace_back(dir / "A.png"));
    }
    if (!b.Empty()) {
      SavePng(b, written.emplace_back(dir / "B.png"));
    }
    // DifferenceImage throws for unequal sizes, which would replace the list of files already
    // written with an error note.
    if (d.sameSize && !a.Empty()) {
      SavePng(DifferenceImage(a, b, options.tolerance), written.emplace_back(dir / "difference.png"));
    }
    failure << "\nwritten for a look:";
    for (const auto& file : written) {
      failure << "\n  " << file.string();
    }
    if (d.sameSize) {
      failure << "\n(difference.png: A in faded grey; red = in A with no match in B, blue = in B with no match in "
                 "A, purple = both)";
    }
  } catch (const std::exception& e) {
    failure << "\n(could not write the images: " << e.what() << ")";
  }
  return failure;
}

::testing::AssertionResult PagesRenderAlike(const std::filesystem::path& pdfA, int pageA,
                                            const std::filesystem::path& pdfB, int pageB,
                                            const RenderCompareOptions& options, const std::string& name) {
  std::ostringstream context;
  context << "A = " << PageLabel(pdfA, pageA) << ", B = " << PageLabel(pdfB, pageB) << ", at " << options.dpi
          << " dpi: ";
  Image a;
  Image b;
  // Covers loading as well as rendering, so a bad file or page index becomes a failed assertion
  // that names both pages.
  try {
    a = RenderPage(pdfA, pageA, options.dpi);
    b = RenderPage(pdfB, pageB, options.dpi);
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure() << context.str() << e.what();
  }
  // The result is rebuilt below so that the page names and dpi come before the verdict, on success
  // too.
  const ::testing::AssertionResult result = ImagesAlike(a, b, options, name);
  if (result) {
    return ::testing::AssertionSuccess() << context.str() << result.message();
  }
  return ::testing::AssertionFailure() << context.str() << result.message();
}

// Copies pixel by pixel through At, which does not check its range: the rectangle must lie inside
// the image, as a column past the right edge would land in the next row.
Image Crop(const Image& image, int left, int top, int width, int height) {
  Image part;
  part.width = width;
  part.height = height;
  part.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      part.pixels.push_back(image.At(left + x, top + y));
    }
  }
  return part;
}

std::filesystem::path FirstPagesWithoutAnnotations(const std::filesystem::path& pdf,
                                                   const std::filesystem::path& copy) {
  QPDF qpdf;
  qpdf.processFile(pdf.c_str());
  const std::vector<QPDFObjectHandle> pages = qpdf.getAllPages();
  bool removed = false;
  for (std::size_t i = 0; i < std::min<std::size_t>(pages.size(), 2); ++i) {
    // A handle refers to the shared object, so removing the key through this copy changes the
    // document that is written later.
    QPDFObjectHandle page = pages[i];
    if (page.hasKey("/Annots")) {
      page.removeKey("/Annots");
      removed = true;
    }
  }
  // Nothing is written to copy in this case, so callers must go on with the returned path rather
  // than assume that copy exists.
  if (!removed) {
    return pdf;
  }
  QPDFWriter writer(qpdf, copy.c_str());
  writer.write();
  return copy;
}

}  // namespace testing_support
