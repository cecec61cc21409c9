/*
 * Places a source page into a frame on this sheet and draws the lines that go with it: a border,
 * crop marks and a fold line. ImposePage works on the source as displayed. It brings an anchor of
 * the page box to the same anchor of the frame, builds one placement matrix from turn, move and
 * scale, and hands that to PlacePageAsForm, which puts the source's own view matrix in front. The
 * lines become path objects or a polyline, drawn as separate additions to the page.
 */
#include "docmodel/AcrobatPage.h"
#include "docmodel/FixedMatrixOps.h"
#include "docmodel/PathObjects.h"
#include "settings/BookletSettings.h"
#include "shell/HostBinding.h"

#include <algorithm>
#include <memory>

using host::ASFixed;
using host::ASFixedPoint;
using host::ASFixedRect;

namespace {

// The sum is taken in 64 bits because two large 16.16 coordinates can exceed 32 bits before the
// halving.
ASFixed Mid(ASFixed a, ASFixed b) {
  return static_cast<ASFixed>((static_cast<std::int64_t>(a) + b) / 2);
}

// The point of `r` an alignment code anchors to.
ASFixedPoint Anchor(const ASFixedRect& r, int code) {
  switch (code) {
    case 1:
      return {Mid(r.left, r.right), Mid(r.top, r.bottom)};
    case 3:
    case 9:
      return {r.right, r.bottom};
    case 4:
    case 10:
      return {r.left, r.top};
    case 5:
      return {r.right, r.top};
    case 6:
      return {Mid(r.left, r.right), r.bottom};
    case 7:
      return {r.left, Mid(r.top, r.bottom)};
    // Every code not listed, 2 and 8 among them, anchors to the lower-left corner.
    default:
      return {r.left, r.bottom};
  }
}

// Absolute, so that a box with swapped sides still has a positive size.
double Width(const ASFixedRect& r) {
  return std::abs(host::FixedToDouble(r.right) - host::FixedToDouble(r.left));
}

double Height(const ASFixedRect& r) {
  return std::abs(host::FixedToDouble(r.top) - host::FixedToDouble(r.bottom));
}

}  // namespace

bool CAcrobatPage::ImposePage(CAcrobatPage& source, const CImpositionPage& f) {
  ASFixedRect box;
  // With either page missing there is nothing to place, and this counts as success.
  if (page_ == nullptr || !source.HasPage()) {
    return true;
  }
  if (!source.GetCropBox(box)) {
    return false;
  }
  // Without trimAndBleed both boxes stay the crop box. With it, each one falls back to the crop
  // box on its own when the source has no such box.
  ASFixedRect bleed = box;
  if (f.trimAndBleed) {
    ASFixedRect named;
    if (source.GetTrimBox(named)) {
      box = named;
    }
    if (source.GetBleedBox(named)) {
      bleed = named;
    }
  }
  // Kept in the source's user space for ComputeFitScale, while the anchors use the displayed box.
  const ASFixedRect raw = box;
  host::FixedMatrix view;
  ASFixedRect sheetBox;
  if (!source.GetDefaultMatrix(view) || !GetCropBox(sheetBox)) {
    return false;
  }
  ASFixedRect seenBox;
  ASFixedRect seenBleed;
  TransformRect(box, seenBox, view);
  TransformRect(bleed, seenBleed, view);
  // Frame and box are both as displayed, so the anchor is taken as chosen;
  // turning it by the source's rotation would put the page in another corner.
  const ASFixedPoint frameAnchor = Anchor(f.frame, f.alignment);
  const ASFixedPoint boxAnchor = Anchor(seenBox, f.alignment);
  // Moves the box anchor onto the frame anchor. With a sheet starting at 0, a frame anchor at 100,
  // a box anchor at 20 and dx 5, tx is 85, so the point at 20 lands at 105.
  const double tx = host::FixedToDouble(f.dx) - host::FixedToDouble(boxAnchor.h) + host::FixedToDouble(sheetBox.left) +
                    host::FixedToDouble(frameAnchor.h);
  const double ty = host::FixedToDouble(f.dy) - host::FixedToDouble(boxAnchor.v) +
                    host::FixedToDouble(sheetBox.bottom) + host::FixedToDouble(frameAnchor.v);
  host::FixedMatrix m;
  const double w = Width(seenBox);
  const double h = Height(seenBox);
  bool turned = true;
  switch (f.rotation) {
    case 0:
      break;
    case 90:
      // A quarter turn carries a box at the origin to the left of the y axis, so it is pushed
      // right by its displayed height. The other turns are brought back in the same way.
      Rotate(m, 90);
      Translate(m, h, 0);
      break;
    case 180:
      Rotate(m, 180);
      Translate(m, w, h);
      break;
    case 270:
      Rotate(m, 270);
      Translate(m, 0, w);
      break;
    default:
      turned = false;
      break;
  }
  // True for rotation 0 as well; only an angle outside the four cases skips the move.
  if (turned) {
    Translate(m, tx, ty);
  }
  if (f.fit) {
    double sx = 1;
    double sy = 1;
    source.ComputeFitScale(f.frame, raw, sx, sy);
    // One factor for both axes keeps the proportions: 0.5 and 0.7 give 0.5.
    const double s = std::min(sx, sy);
    ScaleAbout(m, s, s, frameAnchor.h, frameAnchor.v);
  }
  ASFixedRect clip = f.frame;
  // The displayed bleed box goes through the finished matrix, scaling included, so the clip
  // follows the copy and may reach beyond the frame.
  if (f.trimAndBleed) {
    TransformRect(seenBleed, clip, m);
  }
  if (!PlacePageAsForm(source, m, clip)) {
    return false;
  }
  if (f.border) {
    const ASFixedRect& r = f.frame;
    CPathContainer frameBox;
    frameBox.name = "PageFrame";
    frameBox.Add(std::make_unique<CPathLine>(r.left, r.bottom, r.left, r.top));
    frameBox.Add(std::make_unique<CPathLine>(r.left, r.top, r.right, r.top));
    frameBox.Add(std::make_unique<CPathLine>(r.right, r.top, r.right, r.bottom));
    frameBox.Add(std::make_unique<CPathLine>(r.right, r.bottom, r.left, r.bottom));
    AddPath(frameBox);
  }
  return true;
}

// The flags go in pairs, horizontal mark then vertical, for the corners lower left, upper left,
// upper right and lower right. With the left edge at 100, an offset of 9 and a length of 20, a
// left-hand mark runs from 91 to 71.
bool CAcrobatPage::DrawCropMarks(const ASFixedRect& r, ASFixed o, ASFixed n, const std::array<bool, 8>& flags) {
  const double l = host::FixedToDouble(r.left);
  const double t = host::FixedToDouble(r.top);
  const double rt = host::FixedToDouble(r.right);
  const double b = host::FixedToDouble(r.bottom);
  const double off = host::FixedToDouble(o);
  const double len = host::FixedToDouble(n);
  const std::array<std::array<double, 4>, 8> lines = {{
      {l - off, b, l - off - len, b},
      {l, b - off, l, b - off - len},
      {l - off, t, l - off - len, t},
      {l, t + off, l, t + off + len},
      {rt + off, t, rt + off + len, t},
      {rt, t + off, rt, t + off + len},
      {rt + off, b, rt + off + len, b},
      {rt, b - off, rt, b - off - len},
  }};
  CPathContainer marks;
  marks.name = "CropMarks";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (flags[i]) {
      const auto& p = lines[i];
      marks.Add(std::make_unique<CPathLine>(p[0], p[1], p[2], p[3]));
    }
  }
  AddPath(marks);
  return true;
}

// The fold lies at half the right edge, so the sheet is taken to start at x = 0: 842 gives 421.
bool CAcrobatPage::DrawFoldingLine(const ASFixedRect& sheet) {
  const ASFixed middle = static_cast<ASFixed>(sheet.right / 2);
  return AddPolyline("FoldingLine", RgbColour(200.0 / 255, 200.0 / 255, 200.0 / 255), 1.0,
                     {{middle, sheet.bottom}, {middle, sheet.top}}, 0, host::kFixedOne, {}, 0);
}
