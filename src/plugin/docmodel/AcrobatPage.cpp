/*
 * Holds one acquired page handle and reads or changes the page's boxes, rotation, transition and
 * duration through PDModel. Attach and Detach control the handle's lifetime, and the destructor
 * ends it. Apart from the release in Detach, the host calls here are unguarded, so their errors
 * reach the caller. The geometry methods at the end combine the crop box or given rectangles with
 * the rotation to convert between the page as displayed and its user space.
 */
#include "docmodel/AcrobatPage.h"

#include "docmodel/Rects.h"
#include "host/HostError.h"
#include "shell/HostBinding.h"

using plugin::PDModel;

CAcrobatPage::~CAcrobatPage() {
  Detach();
}

void CAcrobatPage::Attach(host::PDPage page) {
  Detach();
  page_ = page;
}

void CAcrobatPage::Detach() {
  if (page_ == nullptr) {
    return;
  }
  // Content goes first, while page_ is still set and the page is still held.
  ReleaseContent();
  const host::PDPage page = page_;
  // Cleared before the host call, so a failing release cannot leave a handle behind that would be
  // released again.
  page_ = nullptr;
  host::Guarded(
      [page] {
        PDModel().ReleasePage(page);
        return true;
      },
      false);
}

bool CAcrobatPage::GetMediaBox(host::ASFixedRect& rect) const {
  if (page_ == nullptr) {
    return false;
  }
  rect = PDModel().GetMediaBox(page_);
  return true;
}

bool CAcrobatPage::SetMediaBox(host::ASFixedRect rect) {
  if (page_ == nullptr) {
    return false;
  }
  PDModel().SetMediaBox(page_, rect);
  return true;
}

bool CAcrobatPage::GetCropBox(host::ASFixedRect& rect) const {
  if (page_ == nullptr) {
    return false;
  }
  rect = PDModel().GetCropBox(page_);
  return true;
}

bool CAcrobatPage::SetCropBox(host::ASFixedRect rect) {
  if (page_ == nullptr) {
    return false;
  }
  PDModel().SetCropBox(page_, rect);
  return true;
}

bool CAcrobatPage::GetNamedBox(const char* name, host::ASFixedRect& rect) const {
  // Without a page the host is not asked. Otherwise the host's answer tells whether the page has
  // the box, unlike the media and crop box getters, which succeed for any held page.
  return page_ != nullptr && PDModel().GetBox(page_, plugin::Core().AtomFromString(name), rect);
}

bool CAcrobatPage::SetNamedBox(const char* name, const host::ASFixedRect& rect) {
  if (page_ == nullptr) {
    return false;
  }
  PDModel().SetBox(page_, plugin::Core().AtomFromString(name), rect);
  return true;
}

bool CAcrobatPage::GetTrimBox(host::ASFixedRect& rect) const {
  return GetNamedBox("TrimBox", rect);
}

bool CAcrobatPage::SetTrimBox(host::ASFixedRect rect) {
  return SetNamedBox("TrimBox", rect);
}

bool CAcrobatPage::GetBleedBox(host::ASFixedRect& rect) const {
  return GetNamedBox("BleedBox", rect);
}

bool CAcrobatPage::SetBleedBox(host::ASFixedRect rect) {
  return SetNamedBox("BleedBox", rect);
}

bool CAcrobatPage::GetArtBox(host::ASFixedRect& rect) const {
  return GetNamedBox("ArtBox", rect);
}

bool CAcrobatPage::SetArtBox(host::ASFixedRect rect) {
  return SetNamedBox("ArtBox", rect);
}

bool CAcrobatPage::SetAllBoxes(host::ASFixedRect rect) {
  // Stops at the first failure. A host error part way leaves the boxes set so far changed.
  return SetMediaBox(rect) && SetCropBox(rect) && SetTrimBox(rect) && SetArtBox(rect) && SetBleedBox(rect);
}

std::int16_t CAcrobatPage::GetRotation() const {
  return page_ == nullptr ? 0 : static_cast<std::int16_t>(PDModel().GetRotate(page_));
}

void CAcrobatPage::SetRotation(std::int16_t degrees) {
  if (page_ != nullptr) {
    PDModel().SetRotate(page_, degrees);
  }
}

host::CosObj CAcrobatPage::GetTransition() const {
  return page_ == nullptr ? host::CosObj{} : PDModel().GetTransition(page_);
}

void CAcrobatPage::SetTransition(host::CosObj transition) {
  if (page_ != nullptr) {
    PDModel().SetTransition(page_, transition);
  }
}

bool CAcrobatPage::HasTransition() const {
  // Slot 0 is the null object, whichever document it comes from.
  return page_ != nullptr && PDModel().GetTransition(page_).slot != 0;
}

std::optional<double> CAcrobatPage::GetDuration() const {
  return page_ == nullptr ? std::nullopt : PDModel().GetDuration(page_);
}

void CAcrobatPage::SetDuration(std::optional<double> seconds) {
  if (page_ != nullptr) {
    PDModel().SetDuration(page_, seconds);
  }
}

int CAcrobatPage::GetPageNumber() const {
  return page_ == nullptr ? -1 : PDModel().GetPageNumber(page_);
}

int CAcrobatPage::GetAnnotationCount() const {
  return page_ == nullptr ? -1 : PDModel().GetNumAnnots(page_);
}

host::PDAnnot CAcrobatPage::GetAnnotation(int index) const {
  return page_ == nullptr ? host::PDAnnot{} : PDModel().GetAnnot(page_, index);
}

host::CosDoc CAcrobatPage::GetCosDoc() const {
  return page_ == nullptr ? nullptr : PDModel().GetCosDoc(PDModel().GetPageDoc(page_));
}

bool CAcrobatPage::GetDefaultMatrix(host::FixedMatrix& matrix) const {
  if (page_ == nullptr) {
    return false;
  }
  matrix = PDModel().GetDefaultMatrix(page_);
  return true;
}

bool CAcrobatPage::IsLandscape() const {
  host::ASFixedRect crop;
  if (!GetCropBox(crop)) {
    return false;
  }
  const int rotation = GetRotation();
  const bool turned = rotation == 90 || rotation == 270;
  // A quarter turn swaps the sides: a 612 x 792 page is portrait at 0 degrees and landscape at 90.
  return RectWidth(crop) > RectHeight(crop) ? !turned : turned;
}

bool CAcrobatPage::ViewRectToUserRect(const host::ASFixedRect& view, host::ASFixedRect& user) const {
  host::ASFixedRect m;
  if (!GetCropBox(m)) {
    return false;
  }
  // The displayed top-left corner is a different corner of the crop box for each rotation: top
  // left at 0, bottom left at 90, bottom right at 180 and top right at 270. Offsets are measured
  // from that corner.
  switch (GetRotation()) {
    case 90:
      // View x runs up the page and view y runs to the right. With a crop box from (0, 0) to (612,
      // 792), the view rectangle left 10, top 20, right 110, bottom 70 becomes left 20, top 110,
      // right 70, bottom 10: 100 x 50 displayed is 50 x 100 in user space.
      user = {m.left + view.top, m.bottom + view.right, m.left + view.bottom, m.bottom + view.left};
      break;
    case 180:
      user = {m.right - view.right, m.bottom + view.bottom, m.right - view.left, m.bottom + view.top};
      break;
    case 270:
      user = {m.right - view.bottom, m.top - view.left, m.right - view.top, m.top - view.right};
      break;
    default:
      user = {m.left + view.left, m.top - view.top, m.left + view.right, m.top - view.bottom};
      break;
  }
  return true;
}

bool CAcrobatPage::ComputeFitScale(const host::ASFixedRect& target, const host::ASFixedRect& source, double& sx,
                                   double& sy) const {
  sx = sy = 1.0;
  if (page_ == nullptr) {
    return false;
  }
  const double ws = host::FixedToDouble(RectWidth(source));
  const double hs = host::FixedToDouble(RectHeight(source));
  const double wt = host::FixedToDouble(RectWidth(target));
  const double ht = host::FixedToDouble(RectHeight(target));
  // Sides under one point are refused, which also keeps zero out of the divisions below; both
  // scales are then still 1.0.
  if (ws < 1.0 || hs < 1.0) {
    return false;
  }
  switch (GetRotation()) {
    case 0:
    case 180:
      sx = wt / ws;
      sy = ht / hs;
      break;
    case 90:
    case 270:
      // Displayed width comes from the source's height here. A 612 x 792 source turned by 90
      // degrees fits a 792 x 612 target with 1.0 both ways; unswapped sides would give about 1.29
      // and 0.77. The two scales are independent, so proportions may change.
      sx = wt / hs;
      sy = ht / ws;
      break;
    default:
      break;
  }
  return true;
}
