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

// Runs `change` on the element's matrix in a guarded section.
template <typename Change>
bool ChangeMatrix(host::PDEElement element, Change change) {
  return host::Guarded(
      [&] {
        host::FixedMatrix m = PDFEditRead().GetMatrix(element);
        change(m);
        PDFEditWrite().SetMatrix(element, m);
        return true;
      },
      false);
}

}  // namespace

int CAcrobatElement::GetType() const {
  if (element_ == nullptr) {
    return kNoElement;
  }
  return host::Guarded([this] { return PDFEditRead().GetType(element_); }, static_cast<int>(kNoElement));
}

bool CAcrobatElement::Shift(host::ASFixed dx, host::ASFixed dy) {
  const int type = GetType();
  if (type == kNoElement) {
    return false;
  }
  if (type == host::kPDEText) {
    return CPDEText(element_).Shift(dx, dy);
  }
  if (IsContainer(type)) {
    return true;
  }
  return ChangeMatrix(element_, [&](host::FixedMatrix& m) {
    m.h += dx;
    m.v += dy;
  });
}

bool CAcrobatElement::Scale(double sx, double sy) {
  const int type = GetType();
  if (type == kNoElement) {
    return false;
  }
  if (type == host::kPDEText) {
    return CPDEText(element_).Scale(sx, sy);
  }
  if (IsContainer(type)) {
    return true;
  }
  return ChangeMatrix(element_, [&](host::FixedMatrix& m) { ::Scale(m, sx, sy); });
}

bool CAcrobatElement::MoveTo(host::ASFixed x, host::ASFixed y) {
  const int type = GetType();
  if (type == kNoElement) {
    return false;
  }
  if (type == host::kPDEText) {
    return CPDEText(element_).MoveTo(x, y);
  }
  if (IsContainer(type)) {
    return true;
  }
  return ChangeMatrix(element_, [&](host::FixedMatrix& m) {
    m.h = x;
    m.v = y;
  });
}

bool CAcrobatElement::Transform(const host::FixedMatrix& matrix) {
  const int type = GetType();
  if (type == kNoElement) {
    return false;
  }
  if (type == host::kPDEText) {
    return CPDEText(element_).Transform(matrix);
  }
  if (IsContainer(type)) {
    return true;
  }
  return ChangeMatrix(element_, [&](host::FixedMatrix& m) { Concat(matrix, host::FixedMatrix(m), m); });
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
          PDFEditWrite().TextSetRunMatrix(element_, i, m);
        }
        return true;
      },
      false);
}

bool CPDEText::Shift(host::ASFixed dx, host::ASFixed dy) {
  return ForEachRun([&](host::FixedMatrix& m) {
    m.h += dx;
    m.v += dy;
  });
}

bool CPDEText::Scale(double sx, double sy) {
  return ForEachRun([&](host::FixedMatrix& m) { ::Scale(m, sx, sy); });
}

bool CPDEText::MoveTo(host::ASFixed x, host::ASFixed y) {
  return ForEachRun([&](host::FixedMatrix& m) {
    m.h = x;
    m.v = y;
  });
}

bool CPDEText::Transform(const host::FixedMatrix& matrix) {
  return ForEachRun([&](host::FixedMatrix& m) { Concat(matrix, host::FixedMatrix(m), m); });
}
