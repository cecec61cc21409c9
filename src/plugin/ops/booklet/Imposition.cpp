/*
 * Lays source pages two to an output page for booklet printing. ComputeFrames must run first: it
 * derives the frame size and both sides' frames from the sheet, margins and gutter, and stores
 * them in the settings that everything else reads. ImposeBooklet then walks the output pages, even
 * ones using side 1 and odd ones side 2. For each it asks BookletSlots which source pages belong
 * left and right and CreepShift how far they move toward the fold, and FillFrame draws them.
 * OutputPageCount sets the length of that walk.
 */
#include "ops/booklet/Imposition.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/Rects.h"
#include "host/HostError.h"
#include "ops/EngineProgress.h"
#include "settings/Progress.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using host::ASFixed;
using host::ASFixedRect;

namespace {

// Fixed-point division as the host does it: truncating, saturating, and a
// division by zero saturates toward the dividend's sign.
ASFixed FixedDiv(ASFixed a, ASFixed b) {
  if (b == 0) {
    return a < 0 ? host::kFixedMin : host::kFixedMax;
  }
  // The product needs 64 bits: in 32 bits a dividend of 0.5 (32768) times 65536 would already
  // overflow. The quotient can still exceed 32 bits when the divisor is below 1, hence the clamp.
  const std::int64_t q = (static_cast<std::int64_t>(a) * host::kFixedOne) / b;
  return static_cast<ASFixed>(std::clamp<std::int64_t>(q, host::kFixedMin, host::kFixedMax));
}

ASFixed Half(ASFixed value) {
  return FixedDiv(value, host::IntToFixed(2));
}

ASFixed Width(const ASFixedRect& r) {
  return static_cast<ASFixed>(std::llabs(static_cast<std::int64_t>(r.right) - r.left));
}

ASFixed Height(const ASFixedRect& r) {
  return static_cast<ASFixed>(std::llabs(static_cast<std::int64_t>(r.top) - r.bottom));
}

// Copies the frame size and drawing flags out of the settings, so SinglePageFrameSize has to be
// final before the first call.
CImpositionPage MakeFrame(const BookletSettings& s, ASFixed dx, ASFixed dy) {
  CImpositionPage page;
  page.frame = s.SinglePageFrameSize;
  OffsetRect(page.frame, dx, dy);
  page.rotation = s.SourcePageRotation;
  page.fit = s.ScaleToFit;
  page.border = s.AddFrameBorder;
  page.trimAndBleed = s.UseTrimAndBleed;
  page.alignment = s.PageAlign;
  return page;
}

// The left frame's crop marks leave out the horizontal ones on the gutter side,
// the right frame's likewise.
constexpr std::array<bool, 8> kLeftFrameMarks = {true, true, true, true, false, true, false, true};
constexpr std::array<bool, 8> kRightFrameMarks = {false, true, false, true, true, true, true, true};

// Draws source page `index` into a copy of `frame` moved by `shift`; an index
// outside the document or a page that does not load leaves the frame empty.
// False when the page is there but its content cannot be drawn.
bool FillFrame(const BookletSettings& settings, CAcrobatDoc& source, CAcrobatPage& sheet,
               const std::optional<int>& index, CImpositionPage frame, ASFixed shift,
               const std::array<bool, 8>& marks) {
  if (!index || *index < 0 || *index >= source.GetPageCount()) {
    return true;
  }
  CAcrobatPage page;
  if (!source.AcquirePage(page, *index)) {
    return true;
  }
  // `frame` is a copy, so the shift does not build up in the stored frames, which later output
  // pages use again.
  OffsetRect(frame.frame, shift, 0);
  if (!sheet.ImposePage(page, frame)) {
    return false;
  }
  if (settings.AddCropMarks) {
    sheet.DrawCropMarks(frame.frame, settings.CropMarkOffset, settings.CropMarkLength, marks);
  }
  return true;
}

}  // namespace

bool ComputeFrames(BookletSettings& s) {
  s.side1.frames.clear();
  s.side2.frames.clear();
  s.side1.sheet = s.OutputSheetSize;
  s.side2.sheet = s.OutputSheetSize;
  const ASFixed width = Width(s.OutputSheetSize);
  const ASFixed height = Height(s.OutputSheetSize);
  const ASFixedRect& m = s.OutputSheetMargins;
  // Two frames share what the margins and the gutter leave. A 792 point wide sheet with margins of
  // 54 left and 18 right and a gutter of 36 gives (792 - 36 - 18 - 54) / 2 = 342 points each.
  const ASFixed frameWidth = Half(static_cast<ASFixed>(static_cast<std::int64_t>(width) - s.Gutter - m.right - m.left));
  const ASFixed frameHeight = static_cast<ASFixed>(static_cast<std::int64_t>(height) - m.bottom - m.top);
  s.SinglePageFrameSize = {0, frameHeight, frameWidth, 0};
  const ASFixed across = frameWidth + s.Gutter;
  const CImpositionPage a = MakeFrame(s, m.left, m.bottom);
  const CImpositionPage b = MakeFrame(s, m.left + across, m.bottom);
  // The back of a duplex sheet is seen turned over, so its frames start at the right margin. With
  // the numbers above, the front frames cover 54-396 and 432-774, the back ones 18-360 and
  // 396-738, and the two gutters lie on the same strip of paper.
  const CImpositionPage c = MakeFrame(s, m.right, m.bottom);
  const CImpositionPage d = MakeFrame(s, m.right + across, m.bottom);
  s.side1.frames = {a, b};
  switch (s.BindingMethod) {
    case BookletSettings::kContinuous:
      s.side2.frames = {a, b};
      break;
    case BookletSettings::kSaddle:
    case BookletSettings::kSaddleAlias:
    case BookletSettings::kCutStacks:
      s.side2.frames = s.DuplexPrint ? std::vector{c, d} : std::vector{a, b};
      break;
    // An unknown binding leaves side 2 without frames, which HasLayout and ImposeBooklet both
    // answer with false.
    default:
      break;
  }
  return true;
}

int OutputPageCount(const BookletSettings& s, int n) {
  if (n <= 0) {
    return 0;
  }
  if (s.IsSaddle() && s.SignatureSize > 0) {
    const int size = s.SignatureSize;
    // Rounds the input up to whole signatures and puts two pages on each output page. 10 pages
    // with a signature of 8 count as 16: (10 + 8 - 1 - 2) / 2 + 1 = 8.
    return (n + size - ((n - 1) % size) - 2) / 2 + 1;
  }
  return (n - 1) / 2 + 1;
}

ASFixed MaxCreep(const BookletSettings& s) {
  // A duplex sheet carries four pages, a single-sided one two. A signature of 16 with a gutter of
  // 36 allows 36 / 8 = 4.5 points in duplex. A signature too small for one sheet divides by zero
  // and gets the largest fixed value.
  const int sheets = s.DuplexPrint ? s.SignatureSize / 4 : s.SignatureSize / 2;
  return FixedDiv(s.Gutter, host::IntToFixed(2 * sheets));
}

bool HasLayout(const BookletSettings& s) {
  const ASFixedRect& sheet = s.OutputSheetSize;
  if (sheet.left == sheet.right || sheet.top == sheet.bottom || s.side2.frames.empty()) {
    return false;
  }
  return !s.side1.frames.empty();
}

SheetSlots BookletSlots(const BookletSettings& s, int n, int t) {
  SheetSlots slots;
  const bool front = t % 2 == 0;
  // Signatures are padded to full size, so an index past the last source page is normal and
  // becomes an empty slot.
  const auto slot = [n](long long index) -> std::optional<int> {
    return index >= 0 && index < n ? std::optional(static_cast<int>(index)) : std::nullopt;
  };
  // Pairs pages from both ends of the signature inward, swapping sides on the back. A signature of
  // 8 gives (7, 0), (1, 6), (5, 2), (3, 4) as left and right. The signature size must be at least
  // 2, or the divisions here have a zero divisor.
  if (s.IsSaddle()) {
    const long long size = s.SignatureSize;
    const long long o = 2LL * t;
    const long long start = (o / size) * size;
    const long long end = start + size - 1;
    const long long j = t % (size / 2);
    slots.left = slot(front ? end - j : start + j);
    slots.right = slot(front ? start + j : end - j);
  } else if (s.BindingMethod == BookletSettings::kCutStacks) {
    // The first half of the pages forms one stack and the rest the other, so the cut stacks can be
    // laid on each other. With 10 pages, output page 0 takes 0 and 5; a duplex back swaps the
    // sides.
    const int h = n / 2;
    const bool mirrored = !front && s.DuplexPrint;
    slots.left = slot(mirrored ? h + t : t);
    slots.right = slot(mirrored ? t : h + t);
    // An odd count makes the second stack one page longer. With 5 pages, output page 2 would
    // repeat page 2, which output page 0 already shows on the right, so that slot is emptied.
    if (t >= h) {
      (mirrored ? slots.right : slots.left).reset();
    }
  } else {
    slots.left = slot(2LL * t);
    slots.right = slot(2LL * t + 1);
  }
  return slots;
}

ASFixed CreepShift(const BookletSettings& s, int t) {
  const ASFixed limit = Half(s.Gutter);
  if (!s.IsSaddle() || host::FixedToDouble(s.Creep) <= 0.01 || limit <= 0 || s.SignatureSize < 2) {
    return 0;
  }
  // Counts the sheets from the outside of the signature inward; in duplex both sides of a sheet
  // share one shift. A signature of 16 with a creep of 4.5 gives 0, 0, 4.5, 4.5, 9, 9 and so on,
  // capped at half the gutter.
  int k = t % (s.SignatureSize / 2);
  if (s.DuplexPrint) {
    k /= 2;
  }
  return std::min(host::FloatToFixed(k * host::FixedToDouble(s.Creep)), limit);
}

bool ImposeBooklet(BookletSettings& s, CAcrobatDoc& source, CAcrobatDoc& destination) {
  if (source.Document() == nullptr || s.side1.frames.size() != 2 || s.side2.frames.size() != 2 || s.SignatureSize < 2) {
    return false;
  }
  void* clientData = s.ProgressClientData;
  const host::ProgressMonitor* monitor = EngineProgressMonitor(s.ProgressMonitor, clientData);
  s.ProgressClientData = clientData;
  // Records failures that end the loop early; the lambda returns true for them, so the final
  // result needs both flags.
  bool made = true;
  const bool finished = host::Guarded(
      [&] {
        const int n = source.GetPageCount();
        const int outputs = n < 1 ? 0 : OutputPageCount(s, n);
        const int total = outputs + 1;
        const ProgressOperation progress(monitor, clientData, std::max(total, 1), "Processing pages...");
        for (int t = 0; t < outputs; ++t) {
          ProgressKeepPainting(monitor);
          if (t % 2 == 0) {
            ProgressStep(monitor, t + 1, clientData);
            char text[96];
            std::snprintf(text, sizeof text, "Creating booklet: %d out of %d pages ", t + 1, total);
            ProgressSetText(monitor, text, clientData);
          }
          const ImpositionSide& side = t % 2 == 0 ? s.side1 : s.side2;
          CAcrobatPage sheet;
          // The page count is read again each time, so every new page goes behind the one before
          // it.
          if (!destination.CreatePage(sheet, destination.GetPageCount() - 1, s.side1.sheet)) {
            made = false;
            return true;
          }
          const SheetSlots slots = BookletSlots(s, n, t);
          const ASFixed shift = CreepShift(s, t);
          // Opposite signs move both frames toward the fold between them.
          if (!FillFrame(s, source, sheet, slots.left, side.frames[0], shift, kLeftFrameMarks) ||
              !FillFrame(s, source, sheet, slots.right, side.frames[1], -shift, kRightFrameMarks)) {
            made = false;
            return true;
          }
          if (s.AddFoldingLine) {
            sheet.DrawFoldingLine(s.side1.sheet);
          }
        }
        return true;
      },
      false);
  return finished && made;
}
