/*
 * Decides whether a page is blank by drawing it small and counting the pixels that are not white.
 * WhitenessDrawing sets up a raster of about an eighth of the media box with the crop box as its
 * clip, MeasureWhiteness has it drawn and passes it to WhitenessOfRaster, and IsBlank holds the
 * resulting ratio against the threshold.
 */
#include "docmodel/PageWhiteness.h"

#include "docmodel/AcrobatPage.h"
#include "docmodel/FixedMatrixOps.h"
#include "shell/HostBinding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Whole pixels: add one half and drop the fraction.
int RoundToPixel(host::ASFixed value) {
  return static_cast<int>(host::FixedToDouble(value) + 0.5);
}

// An eighth of a length in points rounded to whole points; at least 1.
int EighthOf(host::ASFixed length) {
  // 595 points give 74 pixels and 842 give 105. The minimum of 1 keeps the raster's area, a
  // divisor later, above zero.
  return std::max(RoundToPixel(length) / 8, 1);
}

// A component of exactly 235 still counts as white. The lowest byte is not looked at.
bool IsNotWhite(std::uint32_t pixel) {
  constexpr std::uint32_t kLimit = 235;
  return ((pixel >> 16) & 0xFF) < kLimit || ((pixel >> 8) & 0xFF) < kLimit;
}

}  // namespace

double WhitenessOfRaster(const host::PDPageDrawing& drawing, const host::PDPageRaster& raster) {
  // The bounds are exclusive, so width - 1 leaves out the last column: for 74 pixels the last x
  // read is 72. The raster's own size is a bound as well, in case it is smaller than the drawing
  // asked for.
  const int right = std::min({drawing.clipRight, drawing.width - 1, raster.width});
  const int bottom = std::min({drawing.clipBottom, drawing.height - 1, raster.height});
  const int left = std::max(drawing.clipLeft, 0);
  long count = 0;
  for (int y = std::max(drawing.clipTop, 0); y < bottom; ++y) {
    const std::uint8_t* row = raster.pixels.data() + static_cast<std::ptrdiff_t>(y) * raster.stride;
    for (int x = left; x < right; ++x) {
      std::uint32_t pixel = 0;
      // Copied out byte by byte because a row need not be aligned for 32-bit reads.
      std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof pixel);
      count += IsNotWhite(pixel) ? 1 : 0;
    }
  }
  // Divided by the whole raster, so everything outside the clip counts as white. At 74 x 105,
  // which is 7770 pixels, 777 dark ones give 0.9.
  return 1.0 - static_cast<double>(count) / (static_cast<double>(drawing.width) * drawing.height);
}

// With a threshold of 0.01, both 0.995 and 0.005 are blank. Above 0.5 every ratio from 0 to 1 is.
bool IsBlankWhiteness(double whiteness, double threshold) {
  return threshold > std::abs(1.0 - whiteness) || threshold > std::abs(whiteness);
}

bool CAcrobatPage::WhitenessDrawing(host::PDPageDrawing& drawing) const {
  host::ASFixedRect media;
  host::ASFixedRect crop;
  if (!GetMediaBox(media) || !GetCropBox(crop)) {
    return false;
  }
  const host::ASFixed cw = media.right - media.left;
  const host::ASFixed ch = media.top - media.bottom;
  const int w = EighthOf(cw);
  const int h = EighthOf(ch);
  // The smaller scale serves both axes, so the page keeps its shape. For 595 x 842 the choices are
  // 75/596 and 106/843, and the second, about 0.1257, is taken.
  const double g = std::min((w + 1) / (host::FixedToDouble(cw) + 1), (h + 1) / (host::FixedToDouble(ch) + 1));
  // User space to raster pixels, y downwards, the user-space origin at the
  // raster's lower-left corner (the media box's own origin plays no part).
  const FixedMatrix m{host::FloatToFixed(g), 0, 0, host::FloatToFixed(-g), 0, host::IntToFixed(h)};
  host::ASFixedRect clip;
  TransformRect(crop, clip, m);
  drawing.pageIndex = GetPageNumber();
  drawing.matrix = ToDoubleMatrix(m);
  drawing.width = w;
  drawing.height = h;
  // The mapped rectangle is normalised, so its "bottom" is the smaller y: the
  // raster's top edge.
  drawing.clipLeft = std::max(RoundToPixel(clip.left), 0);
  drawing.clipTop = std::max(RoundToPixel(clip.bottom), 0);
  drawing.clipRight = std::max(RoundToPixel(clip.right), 0);
  drawing.clipBottom = std::max(RoundToPixel(clip.top), 0);
  return true;
}

bool CAcrobatPage::MeasureWhiteness(double& ratio) const {
  // Set before anything can fail, so the ratio is defined even when the result is false.
  ratio = 1.0;
  host::PDPageDrawing drawing;
  if (!WhitenessDrawing(drawing)) {
    return false;
  }
  const std::vector<host::PDPageDrawn> drawn =
      plugin::PDModel().DrawPagesForAnalysis(plugin::PDModel().GetPageDoc(Page()), {drawing});
  if (drawn.empty() || !drawn.front().raster) {
    return false;
  }
  ratio = WhitenessOfRaster(drawing, *drawn.front().raster);
  return true;
}

// A page that could not be drawn is reported as not blank.
bool CAcrobatPage::IsBlank(double threshold) const {
  double ratio = 1.0;
  return MeasureWhiteness(ratio) && IsBlankWhiteness(ratio, threshold);
}
