/*
 * Turns a movement and a crop box into a matrix, and applies such matrices to the pages of a
 * document. Each page passes through acquiring, transforming and committing its content; the
 * document is then saved and closed, and the annotations are removed from the saved file. Failures
 * are collected by page index, so one bad page does not stop the rest.
 */
#include "support/ContentTransforms.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/FixedMatrixOps.h"
#include "docmodel/Rects.h"
#include "host/HostError.h"
#include "shell/HostBinding.h"
#include "support/TransformOracle.h"

#include <algorithm>

namespace testing_support {

std::string MovementName(Movement movement) {
  switch (movement) {
    case Movement::kHalfSizeAboutCentre:
      return "half-size";
    case Movement::kTurn30AboutCentre:
      return "turn-30";
    case Movement::kShift100Down50:
      return "shift";
  }
  return "?";
}

// The centre is the lower left corner plus half the size, so a crop box that does not start at the
// origin works too.
host::FixedMatrix MovementMatrix(Movement movement, const host::ASFixedRect& crop) {
  const double cx = host::FixedToDouble(crop.left) + host::FixedToDouble(RectWidth(crop)) / 2;
  const double cy = host::FixedToDouble(crop.bottom) + host::FixedToDouble(RectHeight(crop)) / 2;
  host::FixedMatrix m;
  switch (movement) {
    case Movement::kHalfSizeAboutCentre:
      ScaleAbout(m, 0.5, 0.5, host::FloatToFixed(cx), host::FloatToFixed(cy));
      break;
    case Movement::kTurn30AboutCentre: {
      host::FixedMatrix toOrigin, turn, back, turned;
      Translate(toOrigin, -cx, -cy);
      Rotate(turn, 30);
      Translate(back, cx, cy);
      // The product is back * turn * toOrigin: the centre is brought to the origin, turned there
      // and taken back, so it stays where it was.
      Concat(back, turn, turned);
      Concat(turned, toOrigin, m);
      break;
    }
    case Movement::kShift100Down50:
      Translate(m, 100, -50);
      break;
  }
  return m;
}

TransformResult TransformPages(const std::filesystem::path& in, const std::filesystem::path& out, Movement movement,
                               const std::vector<int>& pages) {
  TransformResult result;
  CAcrobatDoc doc;
  if (!doc.OpenFile(in.string())) {
    return result;
  }
  result.opened = true;
  const int count = doc.GetPageCount();
  for (int i = 0; i < count; ++i) {
    CAcrobatPage page;
    host::ASFixedRect crop{};
    if (!doc.AcquirePage(page, i) || !page.GetCropBox(crop)) {
      result.failedPages.push_back(i);
      // Keeps the matrices aligned with the page indices.
      result.matrices.emplace_back();
      continue;
    }
    const host::FixedMatrix m = MovementMatrix(movement, crop);
    result.matrices.push_back(m);
    if (!pages.empty() && std::find(pages.begin(), pages.end(), i) == pages.end()) {
      continue;
    }
    if (!page.AcquireContent()) {
      // The operation refuses such a page and must leave it as it was.
      result.undecodablePages.push_back(i);
      // The page stays unmoved, so its matrix must say so too; a transform that reports success
      // here counts as a failure.
      result.matrices.back() = host::FixedMatrix{};
      if (page.TransformContent(m)) {
        result.failedPages.push_back(i);
      }
      continue;
    }
    // Content is committed only after a successful transform.
    if (!page.TransformContent(m) || !page.CommitContent()) {
      result.failedPages.push_back(i);
    }
  }
  plugin::PDModel().SaveDoc(doc.Document(), out.string());
  doc.Close();
  // Works on the written file, so it has to follow the save.
  RemoveAnnotations(out);
  return result;
}

}  // namespace testing_support
