#pragma once

#include <QAbstractSpinBox>

#include <functional>

// A length in a dialog's unit: a number edit with spin buttons. A click on the
// buttons changes the number by one step of the unit the dialog has selected
// (1 for mm and pt, 0.1 for cm, 0.125 for in); downwards it stops at 0, upwards
// at the edit's largest value. Typing is free within numbers, a minus sign
// included, so that the dialog can say what it refuses.
class CUnitSpinEdit : public QAbstractSpinBox {
  Q_OBJECT

public:
  // `unit` answers the unit code the dialog has selected when a button is clicked.
  CUnitSpinEdit(const char* objectName, double largest, std::function<int()> unit, QWidget* parent);

  // Shows the number with the decimals it has (at most four), "0" for zero.
  void SetNumber(double value);
  // The number of the text; 0 when the text holds none.
  double Number() const;

  QString Text() const;
  void SetText(const QString& text);

  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;

signals:
  void TextChanged(const QString& text);

protected:
  StepEnabled stepEnabled() const override;

private:
  double largest_;
  std::function<int()> unit_;
};

// One step of the spin buttons in a unit; 1 for a code that is no unit.
double UnitSpinStep(int unit);
// The text a dialog shows for a length: at most four decimals, no trailing zeros.
QString LengthText(double value);
