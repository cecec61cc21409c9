/*
 * Carries out the page changes behind the interactive tools, on the active document and by
 * zero-based page number. Single-page actions go through WithActivePage, which loads the page and
 * passes on the result of the change; range actions loop over the pages themselves. White
 * rectangles carry a tag with an action number, so undo can find and remove exactly what one
 * action added. Rotations and shifts keep no old content and are reverted by the opposite
 * transform.
 */
#include "tools/PageToolActions.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/FixedMatrixOps.h"
#include "shell/CommandCatalogue.h"
#include "shell/HostBinding.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr const char* kCoverAreaTag = "KRVO:CoverArea-Object";

// Loads page `index` of the active document and hands it to `change`; false
// when there is no active document or the page does not load.
bool WithActivePage(int index, const std::function<bool(CAcrobatPage&)>& change) {
  CAcrobatDoc doc(true);
  CAcrobatPage page;
  if (doc.Document() == nullptr || !doc.AcquirePage(page, index)) {
    return false;
  }
  return change(page);
}

// The range's last page on a document of `pageCount` pages.
int LastOf(const ToolPageRange& range, int pageCount) {
  // On 10 pages, a last page of -1 or 12 both give 9, while 4 stays 4.
  return range.last < 0 || range.last >= pageCount ? pageCount - 1 : range.last;
}

// Redraws the page view of the active window, which also drops a tool's marker
// and rubber line.
void RedrawActiveView() {
  host::AcroViewTable& view = plugin::AcroView();
  if (host::AVDoc window = view.GetActiveDoc()) {
    if (host::AVPageView pages = view.GetPageView(window)) {
      view.PageViewRedraw(pages);
    }
  }
}

}  // namespace

bool SetPageCropBox(int page, const host::ASFixedRect& box) {
  return WithActivePage(page, [&](CAcrobatPage& p) {
    p.SetCropBox(box);
    return true;
  });
}

bool TransformPageByMatrix(int page, const host::FixedMatrix& m) {
  return WithActivePage(page, [&](CAcrobatPage& p) {
    p.TransformContent(m);
    // The transformed content is committed while the page is still loaded; the page object goes
    // away when WithActivePage returns.
    p.CommitContent();
    return true;
  });
}

std::string CoverAreaTag(int action) {
  // Action 3 gives "KRVO:CoverArea-Object-3".
  return std::string(kCoverAreaTag) + "-" + std::to_string(action);
}

std::string MarginsTag(int action) {
  return "KRVO:Margins-Object-" + std::to_string(action);
}

bool CoverPageAreas(const ToolPageRange& range, int action, const host::ASFixedRect& area) {
  CAcrobatDoc doc(true);
  if (doc.Document() == nullptr) {
    return false;
  }
  const plugin::WaitCursor wait;
  const std::string tag = CoverAreaTag(action);
  // MarkRect takes a corner and a size, not two corners: left 50, right 150, bottom 20, top 60
  // becomes 50, 20, 100, 40.
  const CAcrobatPage::MarkRect mark{area.left, area.bottom, area.right - area.left, area.top - area.bottom};
  const int last = LastOf(range, doc.GetPageCount());
  for (int i = range.first; i <= last; ++i) {
    if (!range.Admits(i)) {
      continue;
    }
    CAcrobatPage page;
    if (!doc.AcquirePage(page, i)) {
      break;
    }
    page.AddTaggedWhiteRects(tag, {mark});
  }
  return true;
}

bool RemoveCoverAreas(const ToolPageRange& range, std::optional<int> action) {
  CAcrobatDoc doc(true);
  if (doc.Document() == nullptr) {
    return false;
  }
  const std::string tag = action ? CoverAreaTag(*action) : std::string(kCoverAreaTag);
  // With an action the whole tag must be equal, so removing action 1 leaves action 12 alone;
  // without one, the common part is enough and the marks of all actions go.
  const auto matches = [&](const std::string& t) { return action ? t == tag : t.find(tag) != std::string::npos; };
  const int last = LastOf(range, doc.GetPageCount());
  for (int i = range.first; i <= last; ++i) {
    CAcrobatPage page;
    if (!doc.AcquirePage(page, i)) {
      return false;
    }
    if (range.Admits(i)) {
      page.RemoveTaggedContainers(matches);
    }
  }
  return true;
}

bool AddMarginRectangles(int page, int action, const host::ASFixedRect& area) {
  return WithActivePage(page, [&](CAcrobatPage& p) {
    host::ASFixedRect c;
    if (!p.GetCropBox(c)) {
      return false;
    }
    const host::ASFixed height = c.top - c.bottom;
    const host::ASFixed width = area.right - area.left;
    // The side strips take the full crop height and the other two just the area's width, so the
    // corners are covered once. For a crop box of 600 by 800 at the origin and an area from (50,
    // 100) to (550, 700), they are 50 by 800 at each side and 500 by 100 at bottom and top.
    return p.AddTaggedWhiteRects(MarginsTag(action), {{c.left, c.bottom, area.left - c.left, height},
                                                      {area.right, c.bottom, c.right - area.right, height},
                                                      {area.left, c.bottom, width, area.bottom - c.bottom},
                                                      {area.left, area.top, width, c.top - area.top}});
  });
}

bool RemoveMarginRectangles(int page, int action) {
  const std::string tag = MarginsTag(action);
  return WithActivePage(
      page, [&](CAcrobatPage& p) { return p.RemoveTaggedContainers([&](const std::string& t) { return t == tag; }); });
}

std::optional<EnlargeMatrices> EnlargeMatricesFor(const host::ASFixedRect& crop, const host::ASFixedRect& area) {
  const double wR = host::FixedToDouble(area.right - area.left);
  const double hR = host::FixedToDouble(area.top - area.bottom);
  // An area under one point in either direction is refused, which also keeps the divisions below
  // away from zero.
  if (wR < 1 || hR < 1) {
    return std::nullopt;
  }
  const double wC = host::FixedToDouble(crop.right - crop.left);
  const double hC = host::FixedToDouble(crop.top - crop.bottom);
  // The smaller ratio keeps the whole area inside the crop box without distortion.
  const double s = std::min(wC / wR, hC / hR);
  // Computed on the 16.16 values and cut to a 16.16 value: exact to 1/65536 point.
  const auto offset = [s](host::ASFixed to, host::ASFixed from) {
    return host::FixedToDouble(static_cast<host::ASFixed>(std::trunc(to - from * s)));
  };
  // The offsets pin the area's top left corner to that of the crop box. With a crop of 600 by 800
  // at the origin and an area of 300 by 200 whose left is 100 and top 500, the scale is 2 and both
  // offsets are -200: 100 * 2 - 200 = 0 and 500 * 2 - 200 = 800.
  const double tx = offset(crop.left, area.left);
  const double ty = offset(crop.top, area.top);
  EnlargeMatrices m;
  SetIdentity(m.redo);
  Scale(m.redo, s, s);
  Translate(m.redo, tx, ty);
  SetIdentity(m.undo);
  // The inverse takes the steps in reverse order, first the offset and then the scale; in the
  // example above, (0 + 200) / 2 gives back 100.
  Translate(m.undo, -tx, -ty);
  Scale(m.undo, 1 / s, 1 / s);
  return m;
}

double DeskewCorrection(double theta) {
  // Radians to degrees. The line is then measured from the nearest horizontal or vertical: 3 stays
  // 3, 92 gives 2, -88 gives 2 and 178 gives -2. At -177 the result is -357, the same turn as 3.
  const double x = theta * 57.29577951308232;
  if (x >= 135 || x <= -135) {
    return x - 180;
  }
  if (x >= -45 && x < 45) {
    return x;
  }
  if (x >= 45 && x < 135) {
    return x - 90;
  }
  return x + 90;
}

bool DeskewPage(int page, double theta, bool undo) {
  const double c = DeskewCorrection(theta);
  if (!WithActivePage(page, [&](CAcrobatPage& p) {
        // The sign is changed after the correction; negating the angle first could choose another
        // branch at a limit such as 45 degrees.
        p.RotateContent(undo ? -c : c, 0);
        return true;
      })) {
    return false;
  }
  RedrawActiveView();
  return true;
}

bool ShiftPage(int page, host::ASFixed dx, host::ASFixed dy) {
  return WithActivePage(page, [&](CAcrobatPage& p) {
    FixedMatrix m;
    SetIdentity(m);
    // The shift arrives in 16.16 values and the matrix helper takes points, so 65536 becomes 1.0.
    Translate(m, host::FixedToDouble(dx), host::FixedToDouble(dy));
    p.TransformContent(m);
    p.CommitContent();
    return true;
  });
}
