// Pages drawn onto other pages as form XObjects: one placed copy, or a grid of
// copies with crop marks around it.

#include "docmodel/AcrobatPage.h"
#include "docmodel/ContentEdit.h"
#include "docmodel/CreatedElements.h"
#include "docmodel/FixedMatrixOps.h"
#include "docmodel/PathObjects.h"
#include "docmodel/Rects.h"
#include "host/HostError.h"
#include "shell/HostBinding.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Scales closer to 1 than this leave the source's boxes and matrix as they are.
constexpr double kUnscaled = 0.000001;
// Crop marks start this far outside the grid, so that they stay clear of the cut.
constexpr double kMarkGap = 9;

// The rectangle of `width` x `height` points whose lower-left corner is (x, y).
host::ASFixedRect RectAt(double x, double y, double width, double height) {
  return {host::FloatToFixed(x), host::FloatToFixed(y + height), host::FloatToFixed(x + width), host::FloatToFixed(y)};
}

// Draws `form` under `matrix`, clipped to `clip`, after the last element of
// `content`. The clip goes on before the insertion, which puts a copy in place.
void InsertClippedForm(host::PDEContent content, const host::PDEContentStream& form, const host::FixedMatrix& matrix,
                       const host::ASFixedRect& clip) {
  host::PDFEditWriteTable& write = plugin::PDFEditWrite();
  const plugin::CreatedElement element(write.CreateForm(form.stream, matrix));
  write.ClipWithRect(element.get(), clip);
  write.InsertElem(content, host::kPDEInsertAtEnd, element.get());
}

// One copy of the grid in this page's user space: the form's matrix and the
// cell it is clipped to.
struct Tile {
  host::FixedMatrix matrix;
  double x, y, width, height;
};

// Marks at both ends of every cell edge of the grid: vertical ones above and
// below it at the column edges, horizontal ones left and right of it at the
// row edges.
void AddCropMarks(CPathContainer& marks, const std::vector<double>& columnEdges, const std::vector<double>& rowEdges,
                  double length) {
  // On a turned page the cells along the x axis run from right to left.
  const auto [xmin, xmax] = std::minmax_element(columnEdges.begin(), columnEdges.end());
  const auto [ymin, ymax] = std::minmax_element(rowEdges.begin(), rowEdges.end());
  marks.name = "CropMarks";
  for (const double x : columnEdges) {
    marks.Add(std::make_unique<CPathLine>(x, *ymax + kMarkGap, x, *ymax + kMarkGap + length));
    marks.Add(std::make_unique<CPathLine>(x, *ymin - kMarkGap, x, *ymin - kMarkGap - length));
  }
  for (const double y : rowEdges) {
    marks.Add(std::make_unique<CPathLine>(*xmin - kMarkGap, y, *xmin - kMarkGap - length, y));
    marks.Add(std::make_unique<CPathLine>(*xmax + kMarkGap, y, *xmax + kMarkGap + length, y));
  }
}

}  // namespace

bool CAcrobatPage::PlacePageAsForm(CAcrobatPage& source, const host::FixedMatrix& placement,
                                   const host::ASFixedRect& clip) {
  host::FixedMatrix view;
  if (page_ == nullptr || !source.GetDefaultMatrix(view)) {
    return false;
  }
  const std::optional<host::PDEContentStream> form = ConvertContentOf(source, true);
  if (!form) {
    return false;
  }
  host::FixedMatrix matrix;
  Concat(placement, view, matrix);
  ContentEdit edit(*this);
  if (!edit.Acquired()) {
    return false;
  }
  // A page that lacks its copy must not pass for a placed one.
  const bool placed = host::Guarded(
      [&] {
        InsertClippedForm(Content(), *form, matrix, clip);
        return true;
      },
      false);
  return placed && edit.Commit();
}

bool CAcrobatPage::TilePageAsForms(CAcrobatPage& source, double scale, double x0, double y0, double gapX, double gapY,
                                   int rows, int columns, bool cropMarks, double markLength) {
  host::ASFixedRect crop;
  host::FixedMatrix view;
  host::ASFixedRect media;
  if (page_ == nullptr || !source.GetCropBox(crop) || !source.GetDefaultMatrix(view) || !GetMediaBox(media)) {
    return false;
  }
  if (std::abs(scale - 1) > kUnscaled) {
    ScaleRect(crop, scale, scale);
    Scale(view, scale, scale);
  }
  const std::optional<host::PDEContentStream> form = ConvertContentOf(source, true);
  if (!form) {
    return false;
  }
  // A cell holds the source as displayed: turned sources swap its sides.
  const std::int16_t sourceRotation = source.GetRotation();
  const bool sourceTurned = sourceRotation == 90 || sourceRotation == 270;
  const double cellWidth = host::FixedToDouble(sourceTurned ? RectHeight(crop) : RectWidth(crop));
  const double cellHeight = host::FixedToDouble(sourceTurned ? RectWidth(crop) : RectHeight(crop));
  const double pitchX = cellWidth + gapX;
  const double pitchY = cellHeight + gapY;
  const std::int16_t rotation = GetRotation();
  const bool turned = rotation == 90 || rotation == 270;
  const host::ASFixed targetWidth = RectWidth(media);

  // The grid is laid out on this page as displayed. On a page shown turned a
  // quarter, a displayed cell at (cx, ry) is the user-space cell at
  // (Tw - ch - ry, cx), its sides swapped, and each copy is turned a quarter
  // back so that it reads upright.
  const auto tileAt = [&](int row, int column) {
    const double ry = pitchY * row + y0;
    const double cx = pitchX * column + x0;
    host::FixedMatrix placement;
    SetIdentity(placement);
    Tile tile{};
    if (!turned) {
      Translate(placement, cx, ry);
      tile = {{}, cx, ry, cellWidth, cellHeight};
    } else {
      Rotate(placement, 90);
      Translate(placement, cellHeight, 0);
      const double u = host::FixedToDouble(targetWidth - host::FloatToFixed(cellHeight)) - ry;
      Translate(placement, u, cx);
      tile = {{}, u, cx, cellHeight, cellWidth};
    }
    Concat(placement, view, tile.matrix);
    return tile;
  };

  std::vector<double> columnEdges;
  std::vector<double> rowEdges;
  {
    ContentEdit edit(*this);
    if (!edit.Acquired()) {
      return false;
    }
    for (int i = 0; i < rows; ++i) {
      for (int j = 0; j < columns; ++j) {
        const Tile tile = tileAt(i, j);
        InsertClippedForm(Content(), *form, tile.matrix, RectAt(tile.x, tile.y, tile.width, tile.height));
        // Edges across the page's x axis come from the cells along it: the
        // first row, or on a turned page the first column.
        if ((turned ? j : i) == 0) {
          columnEdges.push_back(tile.x);
          columnEdges.push_back(tile.x + tile.width);
        }
        if ((turned ? i : j) == 0) {
          rowEdges.push_back(tile.y);
          rowEdges.push_back(tile.y + tile.height);
        }
      }
    }
    if (!edit.Commit()) {
      return false;
    }
  }
  if (cropMarks && !columnEdges.empty() && !rowEdges.empty()) {
    CPathContainer marks;
    AddCropMarks(marks, columnEdges, rowEdges, markLength);
    return AddPath(marks);
  }
  return true;
}
