#pragma once

// Rendering comparison: pages are rendered with poppler and compared pixel by
// pixel, forgiving anti-aliasing and one-pixel placement rounding but not
// moved, missing or recoloured content. Tests of anything that rewrites page
// content use it as their oracle.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace poppler {
class document;
}

namespace testing_support {

// A rendered page: opaque 32-bit pixels 0xAARRGGBB, row by row from the top,
// without row padding.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  bool Empty() const { return width <= 0 || height <= 0; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// One PDF opened with poppler, for rendering several of its pages without
// parsing the file again for each.
class PdfRenderer {
public:
  // Throws std::runtime_error, naming the file, when poppler cannot load it.
  explicit PdfRenderer(const std::filesystem::path& pdf);
  ~PdfRenderer();
  PdfRenderer(PdfRenderer&&) noexcept;
  PdfRenderer& operator=(PdfRenderer&&) noexcept;

  // True when the file needs a password that was not given; such a file has
  // pages but renders none of them.
  bool Locked() const;
  int PageCount() const;
  // Whether poppler can load the page (a damaged page tree may lose pages).
  bool CanLoadPage(int page) const;

  // Renders one page (zero-based) at `dpi`, anti-aliased (paths and text), on
  // white paper, honouring the page's /Rotate and crop box. Throws
  // std::runtime_error naming file and page when that is not possible.
  Image Render(int page, double dpi) const;

private:
  std::filesystem::path file_;
  std::unique_ptr<poppler::document> document_;
};

// Shorthand for rendering a single page of a file.
Image RenderPage(const std::filesystem::path& pdf, int page, double dpi);

// Writes `image` as a PNG file; throws std::runtime_error when that fails.
void SavePng(const Image& image, const std::filesystem::path& file);

// How far two images are apart. A pixel of A counts as differing when, in at
// least one channel, it is more than the tolerance away from every pixel of
// B's 3x3 neighbourhood around the same position (clipped at the image
// border); B is measured against A the same way. Checking both directions
// matters: content only B has is invisible from A's side wherever A is blank.
struct ImageDifference {
  int widthA = 0;
  int heightA = 0;
  int widthB = 0;
  int heightB = 0;
  // Images of different sizes are not compared at all: a size change means
  // a different page box or resolution, which no pixel share should hide.
  // The shares are then 1.
  bool sameSize = false;
  std::size_t differingInA = 0;  // pixels of A with no close pixel near them in B
  std::size_t differingInB = 0;  // pixels of B with no close pixel near them in A
  double shareAtoB = 0.0;        // differingInA / pixel count
  double shareBtoA = 0.0;        // differingInB / pixel count
  double worstShare = 0.0;       // the larger of the two
};

// Linear in the pixel count (at most nine pixel tests per pixel and
// direction). `tolerance` is per channel, 0 to 255.
ImageDifference CompareImages(const Image& a, const Image& b, int tolerance);

// A picture of the differences for a person to look at: A faded to a light
// grey, pixels of A with no match in B in red, pixels of B with no match in A
// in blue (purple where both). The images must have the same size; throws
// std::invalid_argument otherwise.
Image DifferenceImage(const Image& a, const Image& b, int tolerance);

struct RenderCompareOptions {
  // 144 dpi makes a one-point move two pixels, beyond the one-pixel
  // neighbourhood; at 72 dpi a one-point move would pass as rounding.
  double dpi = 144.0;
  // Per channel. poppler places glyphs horizontally at quarter-pixel steps,
  // so a rounding-sized move of text can shift a glyph by a quarter pixel and
  // change its edge pixels by up to a quarter of full contrast (64 levels);
  // at 48 such moves alone flagged a third of a percent of a dense text page.
  // Black against mid grey (128 levels) or a changed primary is far beyond.
  int tolerance = 64;
  // Share of pixels (in the worse direction) allowed to differ. Moving whole
  // corpus pages by 0.0001 to 0.01 pt differed in at most 0.03 % of their
  // pixels at 144 dpi; moving them by 1 pt differed in more than 0.1 % on two
  // thirds of the pages with content. The share is of the whole page: on a
  // letter page a seam must exceed about 1900 pixels, so fixtures that test
  // the move of a single shape use small pages.
  double maxDifferingShare = 0.001;
};

// Whether two images are alike under `options` (dpi is not used). On failure
// writes A.png, B.png and (same size only) difference.png into
// TestOutputDir(name) and names them in the message.
::testing::AssertionResult ImagesAlike(const Image& a, const Image& b, const RenderCompareOptions& options,
                                       const std::string& name);

// Whether page `pageA` of `pdfA` renders like page `pageB` of `pdfB`
// (zero-based). On failure, also when a page cannot be rendered, the message
// says why; differing renderings are written out as by ImagesAlike.
::testing::AssertionResult PagesRenderAlike(const std::filesystem::path& pdfA, int pageA,
                                            const std::filesystem::path& pdfB, int pageB,
                                            const RenderCompareOptions& options, const std::string& name);

// The part of `image` from (left, top), `width` x `height` pixels, all inside it.
Image Crop(const Image& image, int left, int top, int width, int height);

// `pdf` with the annotations of its first two pages removed, written to `copy`;
// `pdf` itself when they have none. Commands that copy or place pages take
// only some annotations, so drawings compared leave them out.
std::filesystem::path FirstPagesWithoutAnnotations(const std::filesystem::path& pdf, const std::filesystem::path& copy);

}  // namespace testing_support
