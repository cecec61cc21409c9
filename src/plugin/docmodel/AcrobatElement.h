#pragma once

#include "host/ASTypes.h"
#include "host/PDEContent.h"

// One content element of a page's editable content. The movements change the
// element's matrix (text: every run's matrix), composed by the host in double
// precision; containers and groups are never moved themselves. Each returns
// false when no element is held or the host fails, so that a walk carries on
// with the next element.
class CAcrobatElement {
public:
  static constexpr int kNoElement = host::kPDENone;

  explicit CAcrobatElement(host::PDEElement element = nullptr) : element_(element) {}
  virtual ~CAcrobatElement() = default;
  CAcrobatElement(const CAcrobatElement&) = default;
  CAcrobatElement& operator=(const CAcrobatElement&) = default;

  virtual bool Shift(host::ASFixed dx, host::ASFixed dy);
  virtual bool Scale(double sx, double sy);
  virtual bool MoveTo(host::ASFixed x, host::ASFixed y);
  bool Transform(const host::FixedMatrix& m);
  bool Transform(const host::DoubleMatrix& m);

  host::PDEElement Element() const { return element_; }
  int GetType() const;
  // The element's bounds, mapped by `m` when given and normalised. False when
  // the element has no extent or the host fails.
  bool GetBounds(host::ASFixedRect& out, const host::FixedMatrix* m = nullptr) const;
  // The union of the bounds of the text's non-empty runs.
  bool GetTextBounds(host::ASFixedRect& out) const;

protected:
  host::PDEElement element_;
};

// A text element: moving it to a point puts the origin of every run there.
class CPDEText : public CAcrobatElement {
public:
  using CAcrobatElement::CAcrobatElement;

  bool MoveTo(host::ASFixed x, host::ASFixed y) override;

private:
  template <typename Change>
  bool ForEachRun(Change change);
};
