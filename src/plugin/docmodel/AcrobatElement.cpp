/*
 * Moves and measures single content elements through the host's PDFEdit tables. Shift and Scale
 * only build a matrix and leave the type checks and the host call to Transform, while MoveTo works
 * out its own translation or, for text, rewrites the run matrices through CPDEText. GetBounds
 * takes text from GetTextBounds and other elements from the host's box. Host errors end in
 * host::Guarded and come back as false or kNoElement.
 */
#include "docmodel/AcrobatElement.h"

#include "docmodel/FixedMatrixOps.h"
#include "docmodel/Rects.h"
#include "host/HostError.h"
#include "shell/HostBinding.h"

using plugin::PDFEditRead;
using plugin::PDFEditWrite;

namespace {

bool IsContainer(int type) {
  return type == host::kPDEContainer || type == host::kPDEGroup;
}

}  // namespace

int CAcrobatElement::GetType() const {
  if (element_ == nullptr) {
    return kNoElement;
  }
  return host::Guarded([this] { return PDFEditRead().GetType(element_); }, static_cast<int>(kNoElement));
}

bool CAcrobatElement::Shift(host::ASFixed dx, host::ASFixed dy) {
  return Transform(TranslationMatrix(host::FixedToDouble(dx), host::FixedToDouble(dy)));
}

bool CAcrobatElement::Scale(double sx, double sy) {
  // The matrix has no offset, so the scaling is about the origin of the coordinate space and the
  // element's distance from it scales too.
  return Transform(DoubleMatrix{sx, 0, 0, sy, 0, 0});
}

bool CAcrobatElement::MoveTo(host::ASFixed x, host::ASFixed y) {
  const int type = GetType();
  if (type == kNoElement) {
    return false;
  }
  if (type == host::kPDEText) {
    // The held object may be a plain CAcrobatElement, so virtual dispatch alone would miss the
    // text version; a temporary CPDEText on the same handle supplies it.
    return CPDEText(element_).MoveTo(x, y);
  }
  if (IsContainer(type)) {
    return true;
  }
  // Only the origin moves: the rest of the mapping is left as the host keeps it.
  return host::Guarded(
      [&] {
        const host::FixedMatrix m = PDFEditRead().GetMatrix(element_);
        // The shift is target minus current origin: from 30 to 100 it is 70. Subtracting as
        // doubles avoids overflow of the 16.16 fixed-point range.
        PDFEditWrite().TransformElement(element_, TranslationMatrix(host::FixedToDouble(x) - host::FixedToDouble(m.h),
                                                                    host::FixedToDouble(y) - host::FixedToDouble(m.v)));
        return true;
      },
      false);
}

bool CAcrobatElement::Transform(const host::FixedMatrix& matrix) {
  return Transform(ToDoubleMatrix(matrix));
}

bool CAcrobatElement::Transform(const host::DoubleMatrix& matrix) {
  const int type = GetType();
  if (type == kNoElement) {
    return false;
  }
  if (IsContainer(type)) {
    // Counts as success although nothing moves, so that a walk does not take a container for a
    // failure.
    return true;
  }
  return host::Guarded(
      [&] {
        PDFEditWrite().TransformElement(element_, matrix);
        return true;
      },
      false);
}

bool CAcrobatElement::GetBounds(host::ASFixedRect& out, const host::FixedMatrix* m) const {
  out = {};
  if (element_ == nullptr) {
    return false;
  }
  const bool found = host::Guarded(
      [&] {
        if (PDFEditRead().GetType(element_) == host::kPDEText) {
          return GetTextBounds(out);
        }
        out = PDFEditRead().GetBBox(element_);
        return true;
      },
      false);
  // An element that paints nothing (a path ended by "n") has no extent; letting
  // its empty box through would pull every union towards the origin.
  if (!found || IsRectEmpty(out)) {
    return false;
  }
  if (m != nullptr) {
    // The source is a copy because `out` is also the destination. `out` can hold a box even when
    // the result is false, so callers must go by the result.
    TransformRect(host::ASFixedRect(out), out, *m);
  }
  return IsRectValid(out);
}

bool CAcrobatElement::GetTextBounds(host::ASFixedRect& out) const {
  if (element_ == nullptr) {
    return false;
  }
  return host::Guarded(
      [&] {
        bool found = false;
        const int runs = PDFEditRead().TextNumRuns(element_);
        for (int i = 0; i < runs; ++i) {
          const host::ASFixedRect box = PDFEditRead().TextGetRunBBox(element_, i);
          if (IsRectEmpty(box)) {
            continue;
          }
          if (found) {
            UnionRect(host::ASFixedRect(out), box, out);
          } else {
            // The first non-empty run starts the union; joining it with a zero rectangle would
            // stretch the bounds to the origin.
            out = box;
            found = true;
          }
        }
        return found;
      },
      false);
}

template <typename Change>
bool CPDEText::ForEachRun(Change change) {
  if (element_ == nullptr) {
    return false;
  }
  return host::Guarded(
      [&] {
        const int runs = PDFEditRead().TextNumRuns(element_);
        for (int i = 0; i < runs; ++i) {
          host::FixedMatrix m = PDFEditRead().TextGetRunMatrix(element_, i);
          change(m);
          // Each run is written back before the next is read, so after a host error the earlier
          // runs stay changed and the result is false.
          PDFEditWrite().TextSetRunMatrix(element_, i, m);
        }
        return true;
      },
      false);
}

bool CPDEText::MoveTo(host::ASFixed x, host::ASFixed y) {
  return ForEachRun([&](host::FixedMatrix& m) {
    // Only the offset is replaced; the run's scale and rotation stay.
    m.h = x;
    m.v = y;
  });
}
