#pragma once

#include <QDialog>

#include <array>
#include <optional>

class QComboBox;
class QLineEdit;

// "Add / Edit Output Page": one region of the input page, its lower-left
// corner and its size, typed in any unit; handed over and returned in points.
class CDlgAddOutputPage : public QDialog {
  Q_OBJECT

public:
  CDlgAddOutputPage(double x, double y, double width, double height, QWidget* parent = nullptr);

  // The values in points (after OK).
  double X() const { return points_[0]; }
  double Y() const { return points_[1]; }
  double Width() const { return points_[2]; }
  double Height() const { return points_[3]; }

  // Stays open while a value is not a number; no range is checked.
  void accept() override;

private:
  // The four values as typed; none when one is not a number (that edit then has the focus).
  std::optional<std::array<double, 4>> Typed();

  std::array<QLineEdit*, 4> edits_{};
  QComboBox* units_ = nullptr;
  int unit_ = 0;
  std::array<double, 4> points_{};
};
