/*
 * Places margin guides as line annotations and takes them away again. Adding prepares the colour
 * and the four contents texts once, then ChangeSelectedPages supplies the pages and each line is
 * positioned from that page's own crop box. Removal recognises a guide by subtype and title alone,
 * so adding and removing must go on sharing kGuideTitle.
 */
#include "ops/transform/PersistentGuides.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/PathObjects.h"
#include "host/HostError.h"
#include "ops/transform/ContentPageLoop.h"
#include "settings/PageSelection.h"
#include "shell/HostBinding.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

using host::ASFixed;

// Guides may lie beyond the page when the distances are large; their
// coordinates stop at the ends of the fixed-point range instead of wrapping.
ASFixed FixedSum(std::int64_t sum) {
  return static_cast<ASFixed>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                       std::numeric_limits<std::int32_t>::max()));
}

// The guide colour as the annotation takes it: gray and RGB as they are, CMYK
// through its RGB equivalent.
host::PDEColourValue GuideColour(const ColourValue& colour) {
  if (colour.Space == ColourValue::kGray) {
    host::PDEColourValue gray;
    gray.space = host::kPDEDeviceGray;
    gray.value[0] = colour.Items[0];
    return gray;
  }
  if (colour.Space == ColourValue::kRGB) {
    host::PDEColourValue rgb;
    rgb.space = host::kPDEDeviceRGB;
    std::copy_n(colour.Items.begin(), 3, rgb.value);
    return rgb;
  }
  return ColourFromRgbValue(colour.ToWindowsColour());
}

}  // namespace

std::string GuideContents(const char* which, ASFixed distance) {
  char text[64];
  // Adding 0x8000, half a point in 16.16, before the shift rounds to the nearest point: 36.5 pt is
  // 0x248000, becomes 0x250000 and prints as 37. The sum is done in 64 bits so that a distance
  // near the top of the range does not overflow.
  const auto points = static_cast<int>((static_cast<std::int64_t>(distance) + 0x8000) >> 16);
  std::snprintf(text, sizeof text, "%s Margin %d pt", which, points);
  return text;
}

bool AddPersistentGuides(OperationSettings& settings, CAcrobatDoc& doc) {
  const host::PDEColourValue colour = GuideColour(settings.ColorToUse);
  const MarginRect& edges = settings.WhiteEdges;
  const std::string head = GuideContents("Head", edges.top);
  const std::string foot = GuideContents("Foot", edges.bottom);
  const std::string front = GuideContents("Front", edges.right);
  const std::string back = GuideContents("Back", edges.left);
  return ChangeSelectedPages(settings, doc, "Adding persistent guides", [&](CAcrobatPage& page) {
    const int i = page.GetPageNumber();
    host::ASFixedRect crop;
    page.GetCropBox(crop);
    // Widened to 64 bits so that the sums below stay exact until FixedSum clamps them.
    const std::int64_t l = crop.left;
    const std::int64_t t = crop.top;
    const std::int64_t r = crop.right;
    const std::int64_t b = crop.bottom;
    ASFixed frontX = FixedSum(r - edges.right);
    ASFixed backX = FixedSum(l + edges.left);
    // Each distance stays with its guide when the sides change. On a crop box from 0 to 612 with
    // edges.right 36 and edges.left 72, front is at 576 and back at 72 for even i; for odd i front
    // is at 36 and back at 540.
    if (settings.DoubleSidePrinting && i % 2 == 1) {
      frontX = FixedSum(l + edges.right);
      backX = FixedSum(r - edges.left);
    }
    const ASFixed headY = FixedSum(t - edges.top);
    const ASFixed footY = FixedSum(b + edges.bottom);
    const auto add = [&](const std::string& contents, const host::ASFixedRect& rect) {
      // A guide already covered by a line annotation is simply not added.
      (void)page.AddAnnotation("Line", kGuideTitle, "", contents, colour, 0, rect, true);
    };
    // Each rectangle has no height or no width, which makes it a line from one edge of the crop
    // box to the other.
    add(head, {crop.left, headY, crop.right, headY});
    add(foot, {crop.left, footY, crop.right, footY});
    add(front, {frontX, crop.top, frontX, crop.bottom});
    add(back, {backX, crop.top, backX, crop.bottom});
    return true;
  });
}

bool RemovePersistentGuides(OperationSettings& settings, CAcrobatDoc& doc) {
  host::PDModelTable& model = plugin::PDModel();
  // Looked up once before the walk, so that the test on each annotation compares atoms rather than
  // strings.
  const host::ASAtom line = plugin::Core().AtomFromString("Line");
  const host::ASAtom popup = plugin::Core().AtomFromString("Popup");
  return ChangeSelectedPages(settings, doc, "Removing persistent guides", [&](CAcrobatPage& page) {
    // From the end, so that removing one keeps the indices still to visit.
    for (int j = page.GetAnnotationCount() - 1; j >= 0; --j) {
      const host::PDAnnot annot = page.GetAnnotation(j);
      // Checked before the subtype and title are read from the handle.
      if (!model.AnnotIsValid(annot)) {
        continue;
      }
      const host::ASAtom subtype = model.AnnotGetSubtype(annot);
      // Contents and position play no part: a line that someone drew by hand and titled "Guide" is
      // removed too.
      if ((subtype == line || subtype == popup) && model.AnnotGetTitle(annot) == kGuideTitle) {
        page.RemoveAnnotation(j);
      }
    }
    return true;
  });
}

bool RemoveGuidesFromAllPages(OperationSettings& settings, CAcrobatDoc& doc) {
  // Written into the caller's settings, so the selection is still all pages after the call
  // returns.
  settings.PageSelection = kSelectAllPages;
  return RemovePersistentGuides(settings, doc);
}
