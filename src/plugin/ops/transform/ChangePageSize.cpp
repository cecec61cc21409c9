#include "ops/transform/ChangePageSize.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/FixedMatrixOps.h"
#include "docmodel/Rects.h"
#include "ops/transform/ContentPageLoop.h"
#include "ops/transform/ScalePageContent.h"
#include "settings/PaperSizes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// The size turned as MediaRotation asks for the page shown at `rotation` whose
// crop box is `crop`.
void Orient(const OperationSettings& settings, int rotation, const ASFixedRect& crop, ASFixedRect& size) {
  switch (settings.MediaRotation) {
    case 1:
      MakeDisplayedPortrait(rotation, size);
      break;
    case 2:
      MakeDisplayedLandscape(rotation, size);
      break;
    case 0:
      // The new size is shown the way the page is shown now. Comparing the
      // orientations in page space instead would turn every page shown at 90
      // or 270 degrees the other way.
      if (settings.DeterminePageOrientationByPageSize) {
        if (IsRectDisplayedLandscape(rotation, crop)) {
          MakeDisplayedLandscape(rotation, size);
        } else {
          MakeDisplayedPortrait(rotation, size);
        }
      }
      break;
    default:
      break;
  }
}

// The crop box stretched about `anchor`, worked out in floating point: a
// fixed-point matrix would leave the result off the paper's size by its
// rounding times the page's extent.
ASFixedRect StretchAbout(const ASFixedRect& crop, double sx, double sy, const host::ASFixedPoint& anchor) {
  const double ax = host::FixedToDouble(anchor.h);
  const double ay = host::FixedToDouble(anchor.v);
  const auto x = [&](ASFixed value) { return host::FloatToFixed(ax + (host::FixedToDouble(value) - ax) * sx); };
  const auto y = [&](ASFixed value) { return host::FloatToFixed(ay + (host::FixedToDouble(value) - ay) * sy); };
  return {x(crop.left), y(crop.top), x(crop.right), y(crop.bottom)};
}

}  // namespace

host::ASFixedRect RequestedPageSize(const OperationSettings& settings) {
  ASFixedRect size{};
  const int position = settings.Paper == kCustomPaper ? -1 : PaperIndexOfCode(settings.Paper);
  if (position >= 0) {
    PaperRect(position, size);
    return size;
  }
  const ASFixedRect media = settings.MediaSize.AsRect();
  const auto extent = [](ASFixed a, ASFixed b) {
    return static_cast<ASFixed>(std::min<std::int64_t>(std::llabs(static_cast<std::int64_t>(a) - b), host::kFixedMax));
  };
  return {0, extent(media.top, media.bottom), extent(media.right, media.left), 0};
}

bool ChangePageSize(OperationSettings& settings, CAcrobatDoc& doc) {
  const ASFixedRect requested = RequestedPageSize(settings);
  return ChangeSelectedPages(settings, doc, "Resizing pages", [&](CAcrobatPage& page) {
    ASFixedRect crop{};
    page.GetCropBox(crop);
    ASFixedRect unused{};
    const bool hasTrim = page.GetTrimBox(unused);
    const bool hasBleed = page.GetBleedBox(unused);
    const bool hasArt = page.GetArtBox(unused);
    const std::int16_t rotation = page.GetRotation();

    ASFixedRect size = requested;
    Orient(settings, rotation, crop, size);
    const double width = host::FixedToDouble(RectWidth(size));
    const double height = host::FixedToDouble(RectHeight(size));
    const double cropWidth = host::FixedToDouble(RectWidth(crop));
    const double cropHeight = host::FixedToDouble(RectHeight(crop));
    // An empty crop box has no stretch that would give it the size.
    if (width < 1 || height < 1 || cropWidth <= 0 || cropHeight <= 0) {
      return true;
    }
    const double sx = width / cropWidth;
    const double sy = height / cropHeight;
    const host::ASFixedPoint anchor = AnchorPoint(crop, RotatedAnchor(rotation, settings.Alignment));
    const ASFixedRect box = StretchAbout(crop, sx, sy, anchor);
    page.SetCropBox(box);
    page.SetMediaBox(box);
    if (hasTrim) {
      page.SetTrimBox(box);
    }
    if (hasBleed) {
      page.SetBleedBox(box);
    }
    if (hasArt) {
      page.SetArtBox(box);
    }
    if (!settings.ScaleContent) {
      return true;
    }
    const double m = std::min(sx, sy);
    return page.TransformContent(ScalingAbout(m, m, host::FixedToDouble(anchor.h), host::FixedToDouble(anchor.v))) &&
           page.CommitContent();
  });
}
