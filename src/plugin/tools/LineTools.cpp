/*
 * Turns two clicks, or an arrow key, into a page rotation or a content shift that can be undone.
 * TwoClickTool holds the gesture: the first click stores the start and draws a marker, pointer
 * moves drag an inverted line, and the second click calls the subclass's Finish. Finish computes
 * the change in its own units, records it with AddUndoEntry, and then applies it through the page
 * actions. Undo and Redo replay the recorded numbers, so they need neither the clicks nor the zoom
 * of that moment.
 */
#include "tools/LineTools.h"

#include "shell/HostBinding.h"
#include "shell/LeaforaApp.h"
#include "tools/PageToolActions.h"

#include <cmath>
#include <memory>

namespace {

const PageToolDescriptor kDeskew{"KRVO:LeveloraManualTool",
                                 2035,
                                 "Draw an alignment line to deskew a current page",
                                 "Deskew Page Tool",
                                 "Deskew Tool",
                                 "KRVO:LeveloraManual",
                                 2042,
                                 "Deskew Tool Undo Handler",
                                 "Undo Deskewing Page %d",
                                 "Redo Deskewing Page %d"};
const PageToolDescriptor kShift{
    "KRVO:LeaforaShiftTool",    2036, "Shift page content tool", "Shift Content Tool",    "Shift Content Tool",
    "KRVO:LeaforaShiftContent", 2047, "Shift Tool Undo Handler", "Undo Shifting Page %d", "Redo Shifting Page %d"};

// The icon the shift tool marks its first click with.
constexpr int kShiftMarkerIcon = 2048;

struct DeskewUndoData final : ToolUndoData {
  double angle = 0;  // radians, as measured from the clicks
};

struct ShiftUndoData final : ToolUndoData {
  host::ASFixed dx = 0;
  host::ASFixed dy = 0;
};

bool ViewHasDocument(host::AVPageView view) {
  host::AcroViewTable& av = plugin::AcroView();
  host::AVDoc window = av.PageViewGetAVDoc(view);
  return window != nullptr && av.GetPDDoc(window) != nullptr;
}

}  // namespace

bool TwoClickTool::OnClick(host::AVPageView view, int x, int y) {
  if (!pending_) {
    pending_ = true;
    // The line starts with zero length, so the first pointer move has a defined old line to
    // invert.
    start_ = last_ = {x, y};
    DrawStartMarker(view, start_);
    return true;
  }
  // Cleared before Finish, which may switch to another tool; the gesture is over whatever Finish
  // decides.
  pending_ = false;
  Finish(view, start_, {x, y});
  // The marker and the line go with the gesture, changed page or not.
  plugin::AcroView().PageViewRedraw(view);
  return true;
}

void TwoClickTool::OnPointer(host::AVPageView view, int x, int y) {
  const host::AVDevPoint at{x, y};
  // An unmoved pointer needs no drawing: inverting the same line twice would leave the screen as
  // it was.
  if (!pending_ || at == last_) {
    return;
  }
  host::AcroViewTable& av = plugin::AcroView();
  // Drawing the old line again inverts it away.
  av.PageViewInvertLine(view, start_, last_);
  av.PageViewInvertLine(view, start_, at);
  last_ = at;
}

bool TwoClickTool::OnLeave(host::AVPageView view) {
  pending_ = false;
  plugin::AcroView().PageViewRedraw(view);
  return true;
}

DeskewTool::DeskewTool() : TwoClickTool(kDeskew) {}

void DeskewTool::DrawStartMarker(host::AVPageView view, host::AVDevPoint at) {
  // The box reaches 3 pixels before the click and 4 past it: a click at (100, 50) gives 97 to 104
  // across and 47 to 54 down.
  plugin::AcroView().PageViewDrawRect(view, {at.h - 3, at.v - 3, at.h + 4, at.v + 4});
}

void DeskewTool::Finish(host::AVPageView view, host::AVDevPoint from, host::AVDevPoint to) {
  const int dx = from.h - to.h;
  const int dy = from.v - to.v;
  // Two clicks on the same point have no direction, so they leave the page and the undo list
  // alone.
  if ((dx == 0 && dy == 0) || !ViewHasDocument(view)) {
    return;
  }
  const int page = plugin::AcroView().PageViewGetPageNum(view);
  // The raw angle is kept, and DeskewCorrection folds it to the nearest axis later, so the drawing
  // direction does not matter. From (100, 200) to (200, 205) the differences are -100 and -5,
  // about -177.1 degrees; drawn the other way they give 2.9, and both lead to the same rotation.
  const double angle = std::atan2(dy, dx);
  auto data = std::make_unique<DeskewUndoData>();
  data->page = page;
  data->angle = angle;
  AddUndoEntry(view, std::move(data));
  if (DeskewPage(page, angle)) {
    ReturnToDefaultToolUnlessPersistent();
  }
}

void DeskewTool::Undo(ToolUndoData& data) {
  const auto& deskew = static_cast<const DeskewUndoData&>(data);
  // The recorded angle is passed unchanged; the flag reverses the rotation after the correction is
  // computed, so both directions use the same amount.
  DeskewPage(deskew.page, deskew.angle, true);
}

void DeskewTool::Redo(ToolUndoData& data) {
  const auto& deskew = static_cast<const DeskewUndoData&>(data);
  DeskewPage(deskew.page, deskew.angle);
}

ShiftTool::ShiftTool() : TwoClickTool(kShift) {}

void ShiftTool::DrawStartMarker(host::AVPageView view, host::AVDevPoint at) {
  if (TheApp().IsInitialised()) {
    plugin::AcroView().PageViewDrawIcon(view, kShiftMarkerIcon, at.h - 16, at.v - 16);
  }
}

void ShiftTool::Finish(host::AVPageView view, host::AVDevPoint from, host::AVDevPoint to) {
  host::AcroViewTable& av = plugin::AcroView();
  // Both points are converted to page space before subtracting, so the stored shift is in page
  // units and holds at another zoom.
  const host::ASFixedPoint p0 = av.PageViewDevicePointToPage(view, from.h, from.v);
  const host::ASFixedPoint p1 = av.PageViewDevicePointToPage(view, to.h, to.v);
  if (ShiftWithUndo(view, p1.h - p0.h, p1.v - p0.v)) {
    ReturnToDefaultToolUnlessPersistent();
  }
}

bool ShiftTool::OnKeyDown(int key, int modifiers) {
  host::AcroViewTable& av = plugin::AcroView();
  host::AVDoc window = av.GetActiveDoc();
  if (window == nullptr) {
    return false;
  }
  host::AVPageView view = av.GetPageView(window);
  // One screen pixel at the current zoom, in points.
  const host::ASFixedRect pixel = av.PageViewDeviceRectToPage(view, {0, 0, 1, 1});
  // The step is a 16.16 value: where a pixel covers half a point it is 32768, and Shift raises it
  // to 327680, five points.
  host::ASFixed step = pixel.right - pixel.left;
  if ((modifiers & host::kAVShift) != 0) {
    step *= 10;
  }
  host::ASFixed dx = 0;
  host::ASFixed dy = 0;
  switch (key) {
    case host::kAVKeyLeft:
      dx = -step;
      break;
    case host::kAVKeyRight:
      dx = step;
      break;
    case host::kAVKeyUp:
      // Page coordinates grow upwards, so Up is positive here although device rows grow downwards.
      dy = step;
      break;
    case host::kAVKeyDown:
      dy = -step;
      break;
    default:
      // Unhandled keys are reported as such, before an undo entry is made.
      return false;
  }
  // Unlike Finish, this does not go back to the default tool, so the arrows can be pressed
  // repeatedly; each press gets its own undo entry.
  ShiftWithUndo(view, dx, dy);
  return true;
}

bool ShiftTool::ShiftWithUndo(host::AVPageView view, host::ASFixed dx, host::ASFixed dy) {
  if (!ViewHasDocument(view)) {
    return false;
  }
  const int page = plugin::AcroView().PageViewGetPageNum(view);
  auto data = std::make_unique<ShiftUndoData>();
  data->page = page;
  data->dx = dx;
  data->dy = dy;
  AddUndoEntry(view, std::move(data));
  ShiftPage(page, dx, dy);
  return true;
}

void ShiftTool::Undo(ToolUndoData& data) {
  const auto& shift = static_cast<const ShiftUndoData&>(data);
  // A shift is reverted by the opposite shift, with no copy of the old content.
  ShiftPage(shift.page, -shift.dx, -shift.dy);
}

void ShiftTool::Redo(ToolUndoData& data) {
  const auto& shift = static_cast<const ShiftUndoData&>(data);
  ShiftPage(shift.page, shift.dx, shift.dy);
}
