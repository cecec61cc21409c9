#include "controls/PaperSizeControl.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

QColor FromWindowsColour(std::uint32_t colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

// Truncation toward zero of a product that may exceed an int's range in
// unusual units; pixel coordinates stay far inside it for any sensible scale.
int Trunc(double value) {
  return static_cast<int>(std::clamp(std::trunc(value), -1e9, 1e9));
}

constexpr int kIconSize = 32;

// Two arrows, right and up, labelled x and y: the preview's y grows upwards.
QPixmap AxesPicture(const QFont& font) {
  QPixmap icon(kIconSize, kIconSize);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1.5));
  const QPointF origin(6, 26);
  painter.drawLine(origin, QPointF(28, 26));
  painter.drawLine(origin, QPointF(6, 4));
  QPainterPath heads;
  heads.addPolygon(QPolygonF({QPointF(29, 26), QPointF(24, 23.5), QPointF(24, 28.5)}));
  heads.addPolygon(QPolygonF({QPointF(6, 3), QPointF(3.5, 8), QPointF(8.5, 8)}));
  painter.fillPath(heads, Qt::black);
  QFont small(font);
  small.setPixelSize(10);
  painter.setFont(small);
  painter.drawText(QRectF(20, 12, 12, 12), Qt::AlignCenter, QStringLiteral("x"));
  painter.drawText(QRectF(10, 0, 12, 12), Qt::AlignCenter, QStringLiteral("y"));
  return icon;
}

}  // namespace

CPaperSizeControl::CPaperSizeControl(QWidget* parent) : QWidget(parent) {
  // Everything is painted each time: the background belongs to the picture.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPaperSizeControl::AddItem(const PAPER_RECTANGLE& item) {
  items_.push_back(item);
}

void CPaperSizeControl::ClearItems() {
  items_.clear();
}

void CPaperSizeControl::LayOut() {
  if (items_.empty()) {
    scale_ = 1.0;
    xOffset_ = 0;
    yOffset_ = 0;
    return;
  }
  // 64-bit sums and differences: items may use units far finer than points.
  const PAPER_RECTANGLE& first = items_.front();
  std::int64_t left = std::min(first.left, first.right);
  std::int64_t top = std::max(first.top, first.bottom);
  std::int64_t right = first.right;
  std::int64_t bottom = first.bottom;
  for (const PAPER_RECTANGLE& item : items_) {
    left = std::min<std::int64_t>(left, item.left);
    top = std::max<std::int64_t>(top, item.top);
    right = std::max<std::int64_t>(right, item.right);
    bottom = std::min<std::int64_t>(bottom, item.bottom);
  }
  const int width = this->width();
  const int height = this->height();
  // About 5 pixels stay free on each side in the tighter direction; the + 1
  // keeps an item without width or height from dividing by zero.
  const double sx = static_cast<double>(std::abs(width) - 10) / static_cast<double>(std::llabs(right - left) + 1);
  const double sy = static_cast<double>(std::abs(height) - 10) / static_cast<double>(std::llabs(bottom - top) + 1);
  scale_ = std::min(sx, sy);
  xOffset_ = width / 2 - Trunc(static_cast<double>((left + right) / 2) * scale_);
  yOffset_ = height - height / 2 - Trunc(static_cast<double>((top + bottom) / 2) * scale_);
}

QRect CPaperSizeControl::ScreenRect(const PAPER_RECTANGLE& item) const {
  const auto x = [this](std::int32_t value) { return xOffset_ + Trunc(value * scale_); };
  const auto y = [this](std::int32_t value) { return height() - Trunc(value * scale_) - yOffset_; };
  const int left = std::min(x(item.left), x(item.right));
  const int right = std::max(x(item.left), x(item.right));
  const int top = std::min(y(item.top), y(item.bottom));
  const int bottom = std::max(y(item.top), y(item.bottom));
  return QRect(left, top, right - left, bottom - top);
}

void CPaperSizeControl::paintEvent(QPaintEvent*) {
  LayOut();
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  for (const PAPER_RECTANGLE& item : items_) {
    const QRect r = ScreenRect(item);
    if (item.filled) {
      if (item.shadow) {
        painter.fillRect(r.translated(2, 2), FromWindowsColour(item.shadowColour));
      }
      painter.fillRect(r, FromWindowsColour(item.fillColour));
    }
    painter.setPen(QPen(FromWindowsColour(item.borderColour), 0));
    painter.setBrush(Qt::NoBrush);
    // The outline covers the rectangle's own pixels, right and bottom excluded;
    // a rectangle without width or height is a line.
    if (r.width() <= 1 || r.height() <= 1) {
      painter.drawLine(r.left(), r.top(), std::max(r.left(), r.right()), std::max(r.top(), r.bottom()));
    } else {
      painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (!item.label.empty()) {
      const QString label = QString::fromStdString(item.label);
      painter.setPen(palette().color(QPalette::WindowText));
      const int cx = (r.left() + r.left() + r.width()) / 2;
      const int cy = (r.top() + r.top() + r.height()) / 2 + 5;
      painter.drawText(QPoint(cx - painter.fontMetrics().horizontalAdvance(label) / 2, cy), label);
    }
  }
  if (axesIcon_) {
    painter.drawPixmap(0, height() - kIconSize, AxesPicture(font()));
  }
}
