#pragma once

#include "host/ASTypes.h"
#include "host/PDEContent.h"

// One content element of a page's editable content. The four movements change
// the element's matrix (text: every run's matrix); containers and groups are
// never moved themselves. Each returns false when no element is held or the host
// fails, so that a walk carries on with the next element.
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
  virtual bool Transform(const host::FixedMatrix& m);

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

// A text element: the movements apply to the matrix of every run.
class CPDEText : public CAcrobatElement {
public:
  using CAcrobatElement::CAcrobatElement;

  bool Shift(host::ASFixed dx, host::ASFixed dy) override;
  bool Scale(double sx, double sy) override;
  bool MoveTo(host::ASFixed x, host::ASFixed y) override;
  bool Transform(const host::FixedMatrix& m) override;

private:
  template <typename Change>
  bool ForEachRun(Change change);
};
