#pragma once

#include "host/ASTypes.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class CPaperSizeControl;
class QListWidget;
class QPushButton;

// "Custom Settings": the list of regions the input page is divided into, with
// a preview of them on the page. Regions are in the page's view space, points.
class CDlgCustomPageSizes : public QDialog {
  Q_OBJECT

public:
  CDlgCustomPageSizes(const host::ASFixedRect& inputSize, std::int16_t rotation, std::vector<host::ASFixedRect> regions,
                      QWidget* parent = nullptr);

  // The edited list (after OK).
  const std::vector<host::ASFixedRect>& Regions() const { return regions_; }

private:
  // The input page as displayed: width and height in points.
  double DisplayedWidth() const;
  double DisplayedHeight() const;
  // Rebuilds the list and the preview and selects line `selected` (none: -1).
  void Refill(int selected);
  // The page and the regions, the selected one marked; the buttons' enabling.
  void ShowPreview();
  void UpdateEnabling();
  void Add();
  void Edit();
  void Delete();
  void Move(int by);

  host::ASFixedRect inputSize_;
  std::int16_t rotation_;
  std::vector<host::ASFixedRect> regions_;
  int unit_;
  QListWidget* list_ = nullptr;
  CPaperSizeControl* preview_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
};
