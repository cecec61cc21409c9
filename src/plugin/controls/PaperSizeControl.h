#pragma once

#include <QRect>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

// One labelled rectangle of a paper size preview, in the caller's page
// coordinates (x to the right, y upwards: top >= bottom); all items of one
// preview share a unit, whatever it is. Colours are Windows colours
// (0x00BBGGRR).
struct PAPER_RECTANGLE {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  std::string label;  // drawn centred on the rectangle; may be empty
  std::uint32_t fillColour = 0xFFFFFF;
  std::uint32_t borderColour = 0;
  bool filled = true;  // paint the interior (and the shadow)
  bool shadow = false;
  std::uint32_t shadowColour = 0x7F7F7F;
};

// A preview of sheets, regions, grid cells or booklet frames: the items scaled
// uniformly to fit the control, centred, later items over earlier ones. It only
// paints; the owner refreshes it with ClearItems, AddItem per item and update().
class CPaperSizeControl : public QWidget {
  Q_OBJECT

public:
  explicit CPaperSizeControl(QWidget* parent = nullptr);

  void AddItem(const PAPER_RECTANGLE& item);
  void ClearItems();
  const std::vector<PAPER_RECTANGLE>& Items() const { return items_; }

  // The coordinate-axes icon in the lower-left corner (on by default).
  void SetAxesIcon(bool shown) { axesIcon_ = shown; }
  bool AxesIcon() const { return axesIcon_; }

  // The layout of the last paint (or of LayOut): pixels per unit and offsets.
  double Scale() const { return scale_; }
  int XOffset() const { return xOffset_; }
  int YOffset() const { return yOffset_; }
  // Fits the items to the control's present size, as every paint does first.
  void LayOut();
  // An item's rectangle on the control, in pixels (right and bottom exclusive,
  // as the outline is drawn), by the present layout.
  QRect ScreenRect(const PAPER_RECTANGLE& item) const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  std::vector<PAPER_RECTANGLE> items_;
  bool axesIcon_ = true;
  double scale_ = 1.0;
  int xOffset_ = 0;
  int yOffset_ = 0;
};
