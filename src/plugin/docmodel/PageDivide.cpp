// One page cut into several pages that show different regions of its content.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/FixedMatrixOps.h"
#include "docmodel/Rects.h"

#include <algorithm>

namespace {

// The rectangles the page's boxes become, in order; none for an unknown mode
// or a custom division without regions.
// Halves of a view-space rectangle in reading order: left and right when it
// is wider than tall, otherwise upper and lower.
void AppendHalves(const ASFixedRect& r, std::vector<ASFixedRect>& out) {
  const ASFixed left = std::min(r.left, r.right), right = std::max(r.left, r.right);
  const ASFixed bottom = std::min(r.bottom, r.top), top = std::max(r.bottom, r.top);
  if (right - left > top - bottom) {
    const ASFixed middle = left + (right - left) / 2;
    out.push_back({left, top, middle, bottom});
    out.push_back({middle, top, right, bottom});
  } else {
    const ASFixed middle = bottom + (top - bottom) / 2;
    out.push_back({left, top, right, middle});
    out.push_back({left, middle, right, bottom});
  }
}

// The rectangles the page's boxes become, in order; none for an unknown mode
// or a custom division without regions. Halves and quarters are cut from the
// crop box as the page is displayed, so that they come in reading order
// whatever the page's rotation.
std::optional<std::vector<ASFixedRect>> DivisionRegions(const CAcrobatPage& page,
                                                        const std::vector<ASFixedRect>& regions, int mode) {
  FixedMatrix toView;
  FixedMatrix toUser;
  ASFixedRect crop;
  if (!page.GetCropBox(crop) || !page.GetDefaultMatrix(toView) || !Invert(toView, toUser)) {
    return std::nullopt;
  }
  std::vector<ASFixedRect> view;
  if (mode == 1 || mode == 2) {
    ASFixedRect shown;
    TransformRect(crop, shown, toView);
    view = {shown};
    for (int round = 0; round < mode; ++round) {
      std::vector<ASFixedRect> halves;
      for (const ASFixedRect& r : view) {
        AppendHalves(r, halves);
      }
      view = std::move(halves);
    }
  } else if (mode <= 0 && !regions.empty()) {
    // Regions are given as the user sees the page.
    view = regions;
  } else {
    return std::nullopt;
  }
  std::vector<ASFixedRect> user(view.size());
  for (std::size_t i = 0; i < view.size(); ++i) {
    TransformRect(view[i], user[i], toUser);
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
