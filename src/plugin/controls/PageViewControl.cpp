/*
 * Paints a scaled preview of one document page, or a text when that cannot be done. Each paint
 * looks up the document afresh, reads the page's boxes and rotation, and works out a scale and the
 * rectangle the crop box covers. The page is rendered only when document, index or scale differ
 * from those kept in drawn_; otherwise the kept image is drawn again. A false result from
 * PaintPage at any stage makes paintEvent fall back to PaintNoPreview.
 */
#include "controls/PageViewControl.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "host/HostError.h"
#include "shell/HostBinding.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Rounded as the host rounds fixed-point device coordinates, never negative.
int DevicePixel(double value) {
  return std::max(0, static_cast<int>(std::floor(value + 0.5)));
}

}  // namespace

CPageViewControl::CPageViewControl(QWidget* parent) : QWidget(parent) {}

void CPageViewControl::SetPageIndex(int index) {
  pageIndex_ = index;
  update();
}

void CPageViewControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  if (!PaintPage(painter)) {
    PaintNoPreview(painter);
  }
}

bool CPageViewControl::PaintPage(QPainter& painter) {
  if (pageIndex_ < 0 || width() <= 0 || height() <= 0) {
    return false;
  }
  CAcrobatDoc doc(true);
  if (doc.Document() == nullptr) {
    return false;
  }
  const int count = doc.GetPageCount();
  if (count <= 0) {
    return false;
  }
  // The count is at least 1 here, so clamping cannot produce a negative index.
  pageIndex_ = std::min(pageIndex_, count - 1);
  CAcrobatPage page;
  host::ASFixedRect media{}, crop{};
  if (!doc.AcquirePage(page, pageIndex_) || !page.GetMediaBox(media) || !page.GetCropBox(crop)) {
    return false;
  }
  const int rotation = page.GetRotation();
  const double l = host::FixedToDouble(media.left), r = host::FixedToDouble(media.right);
  const double b = host::FixedToDouble(media.bottom), t = host::FixedToDouble(media.top);
  // A quarter turn swaps the sides: a 612 by 792 media box is shown 792 wide and 612 high, so a
  // control of 396 by 306 gets the scale 0.5.
  const bool turned = rotation == 90 || rotation == 270;
  const double shownWidth = turned ? t - b : r - l;
  const double shownHeight = turned ? r - l : t - b;
  if (shownWidth <= 0 || shownHeight <= 0) {
    return false;
  }
  const double s = std::min(width() / shownWidth, height() / shownHeight);

  // The crop box through the display mapping: user space to pixels, y downwards,
  // the displayed top-left corner of the media box at (0, 0).
  const double kl = host::FixedToDouble(crop.left), kr = host::FixedToDouble(crop.right);
  const double kb = host::FixedToDouble(crop.bottom), kt = host::FixedToDouble(crop.top);
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  // At 90 the user-space bottom edge becomes the displayed left edge, so x comes from the vertical
  // coordinates and y from the horizontal ones. Rotations other than 90, 180 and 270 are drawn
  // upright.
  switch (rotation) {
    case 90:
      x0 = kb - b, x1 = kt - b, y0 = kl - l, y1 = kr - l;
      break;
    case 180:
      x0 = r - kr, x1 = r - kl, y0 = kb - b, y1 = kt - b;
      break;
    case 270:
      x0 = t - kt, x1 = t - kb, y0 = r - kr, y1 = r - kl;
      break;
    default:
      x0 = kl - l, x1 = kr - l, y0 = t - kt, y1 = t - kb;
      break;
  }
  // QRect takes its second corner as inclusive, hence the -1: edges at 5 and 55 give pixels 5 to
  // 54, a width of 50.
  const QRect shown(QPoint(DevicePixel(s * x0), DevicePixel(s * y0)),
                    QPoint(DevicePixel(s * x1) - 1, DevicePixel(s * y1) - 1));

  const void* key = doc.Document();
  if (drawn_.doc != key || drawn_.index != pageIndex_ || drawn_.scale != s) {
    // Cleared before rendering, so after a failure the next paint tries again instead of matching
    // an old key.
    drawn_ = {};
    const host::PDPage handle = page.Page();
    const bool rendered = host::Guarded(
        [&] {
          host::PDPageRaster raster = plugin::PDModel().DrawPage(handle, s);
          QImage image(raster.pixels.data(), raster.width, raster.height, raster.stride,
                       QImage::Format_ARGB32_Premultiplied);
          // The QImage above only wraps the raster's pixels, which go away with the raster at the
          // end of this lambda; copy() gives drawn_ pixels of its own.
          drawn_ = {key, pageIndex_, s, image.copy()};
          return true;
        },
        false);
    if (!rendered) {
      return false;
    }
  }
  painter.save();
  painter.setClipRect(shown);
  painter.drawImage(shown.topLeft(), drawn_.image);
  painter.restore();
  return true;
}

void CPageViewControl::PaintNoPreview(QPainter& painter) {
  const QString text = QStringLiteral("No Preview Available");
  const QFontMetrics metrics(font());
  const int left = (width() - metrics.horizontalAdvance(text)) / 2;
  // drawText positions the baseline, so the ascent is added below to turn this top edge into one.
  const int top = height() / 2 - 4;
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(left, top + metrics.ascent(), text);
}
