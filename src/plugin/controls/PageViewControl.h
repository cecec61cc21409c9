#pragma once

#include "host/ASTypes.h"

#include <QImage>
#include <QWidget>

// One page of the active document window's document, drawn to fit the control
// for a dialog: the media box sets the scale and position (the page's
// displayed top-left corner at the control's top-left), only the crop box
// shows the page, and the rest stays in the button colour. Without a document,
// or with a negative index, it shows "No Preview Available". It does not react
// to the mouse.
class CPageViewControl : public QWidget {
  Q_OBJECT

public:
  explicit CPageViewControl(QWidget* parent = nullptr);

  // Zero-based; an index beyond the last page is clamped to it when painting,
  // and the clamped value is kept.
  int PageIndex() const { return pageIndex_; }
  void SetPageIndex(int index);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  // False when there is no page to draw.
  bool PaintPage(QPainter& painter);
  void PaintNoPreview(QPainter& painter);

  int pageIndex_ = 0;
  // The last drawing, kept because owners repaint on every change of a field.
  struct Drawn {
    const void* doc = nullptr;
    int index = -1;
    double scale = 0.0;
    QImage image;
  };
  Drawn drawn_;
};
