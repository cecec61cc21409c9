#pragma once

#include "host/ASTypes.h"
#include "host/Cos.h"
#include "host/PDModel.h"

#include <cstdint>
#include <optional>

// One loaded page of a host document: owns the page handle while it holds it
// and answers the page's geometry. Accessors of a wrapper without page return
// false, -1 or none without calling the host; otherwise host errors pass to the
// caller, who runs them in a guarded section.
class CAcrobatPage {
public:
  CAcrobatPage() = default;
  virtual ~CAcrobatPage();
  CAcrobatPage(const CAcrobatPage&) = delete;
  CAcrobatPage& operator=(const CAcrobatPage&) = delete;

  // Releases the held page, then holds `page` (already acquired from the host).
  void Attach(host::PDPage page);
  // Releases the page; the wrapper is empty afterwards even when the host fails.
  void Detach();
  bool HasPage() const { return page_ != nullptr; }
  host::PDPage Page() const { return page_; }

  bool GetMediaBox(host::ASFixedRect& rect) const;
  bool SetMediaBox(host::ASFixedRect rect);
  bool GetCropBox(host::ASFixedRect& rect) const;
  bool SetCropBox(host::ASFixedRect rect);
  // True only when the page has the box.
  bool GetTrimBox(host::ASFixedRect& rect) const;
  bool SetTrimBox(host::ASFixedRect rect);
  bool GetBleedBox(host::ASFixedRect& rect) const;
  bool SetBleedBox(host::ASFixedRect rect);
  bool GetArtBox(host::ASFixedRect& rect) const;
  bool SetArtBox(host::ASFixedRect rect);
  // Media, crop, trim, art and bleed box, in that order.
  bool SetAllBoxes(host::ASFixedRect rect);

  std::int16_t GetRotation() const;
  void SetRotation(std::int16_t degrees);
  host::CosObj GetTransition() const;
  void SetTransition(host::CosObj transition);
  bool HasTransition() const;
  std::optional<double> GetDuration() const;
  void SetDuration(std::optional<double> seconds);

  int GetPageNumber() const;
  int GetAnnotationCount() const;
  host::PDAnnot GetAnnotation(int index) const;
  host::CosDoc GetCosDoc() const;
  bool GetDefaultMatrix(host::FixedMatrix& matrix) const;

  // The page as displayed: wider than tall after its rotation. A square page is
  // landscape only when turned by 90 or 270 degrees.
  bool IsLandscape() const;
  // A rectangle measured from the displayed top-left corner of the crop box (y
  // downwards) in user space.
  bool ViewRectToUserRect(const host::ASFixedRect& view, host::ASFixedRect& user) const;
  // The scale that maps `source` onto `target` with the page's rotation in mind.
  bool ComputeFitScale(const host::ASFixedRect& target, const host::ASFixedRect& source, double& sx, double& sy) const;

private:
  bool GetNamedBox(const char* name, host::ASFixedRect& rect) const;
  bool SetNamedBox(const char* name, const host::ASFixedRect& rect);

  host::PDPage page_ = nullptr;
};
