// One page cut into several pages that show different regions of its content.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/FixedMatrixOps.h"
#include "docmodel/Rects.h"

namespace {

// The rectangles the page's boxes become, in order; none for an unknown mode
// or a custom division without regions.
std::optional<std::vector<ASFixedRect>> DivisionRegions(const CAcrobatPage& page,
                                                        const std::vector<ASFixedRect>& regions, int mode) {
  ASFixedRect crop;
  if (!page.GetCropBox(crop)) {
    return std::nullopt;
  }
  const bool landscape = page.IsLandscape();
  switch (mode) {
    case 1: {
      ASFixedRect first;
      ASFixedRect second;
      SplitRect(crop, first, second);
      // The halves as the user reads them: upper before lower, left before right.
      return landscape ? std::vector<ASFixedRect>{first, second} : std::vector<ASFixedRect>{second, first};
    }
    case 2: {
      ASFixedRect a;
      ASFixedRect b;
      ASFixedRect a1;
      ASFixedRect a2;
      ASFixedRect b1;
      ASFixedRect b2;
      SplitRect(crop, a, b);
      SplitRect(a, a1, a2);
      SplitRect(b, b1, b2);
      return landscape ? std::vector<ASFixedRect>{a2, a1, b2, b1} : std::vector<ASFixedRect>{b1, b2, a1, a2};
    }
    default:
      break;
  }
  if (mode > 0 || regions.empty()) {
    return std::nullopt;
  }
  // Regions are given as the user sees the page; boxes are in user space.
  FixedMatrix toView;
  FixedMatrix toUser;
  if (!page.GetDefaultMatrix(toView) || !Invert(toView, toUser)) {
    return std::nullopt;
  }
  std::vector<ASFixedRect> user(regions.size());
  for (std::size_t i = 0; i < regions.size(); ++i) {
    TransformRect(regions[i], user[i], toUser);
  }
  return user;
}

}  // namespace

bool CAcrobatDoc::DividePage(int index, int afterIndex, const std::vector<host::ASFixedRect>& regions, int mode) {
  if (doc_ == nullptr || index < 0 || index >= GetPageCount()) {
    return false;
  }
  CAcrobatPage page;
  if (!AcquirePage(page, index)) {
    return false;
  }
  ASFixedRect media;
  const std::optional<std::vector<ASFixedRect>> work = DivisionRegions(page, regions, mode);
  if (!work || !page.GetMediaBox(media)) {
    return false;
  }
  const std::int16_t rotation = page.GetRotation();
  // Read once for all the copies; the page's own content is not changed, and
  // the wrapper lets it go when it ends.
  if (work->size() > 1 && !page.AcquireContent()) {
    return false;
  }
  for (std::size_t i = 1; i < work->size(); ++i) {
    CAcrobatPage created;
    if (!CreatePage(created, afterIndex + static_cast<int>(i) - 1, media)) {
      return false;
    }
    created.SetRotation(rotation);
    created.SetAllBoxes((*work)[i]);
    if (page.HasTransition()) {
      created.SetTransition(page.GetTransition());
    }
    created.SetDuration(page.GetDuration());
    if (!created.CopyContentFrom(page)) {
      return false;
    }
  }
  page.SetAllBoxes(work->front());
  return true;
}
