#pragma once

#include <QAbstractSpinBox>

#include <functional>
#include <optional>

// A number edit with a spin button for a length in the dialog's unit. The
// arrows add or subtract the step the owner gives for the unit selected at
// that moment, and never go below 0; typed numbers are taken as they are (the
// owner checks them on OK).
class CLengthSpinEdit : public QAbstractSpinBox {
  Q_OBJECT

public:
  explicit CLengthSpinEdit(std::function<double()> step, QWidget* parent = nullptr);

  void SetValue(double value);
  // The number typed; none when the text is not a number.
  std::optional<double> Value() const;
  // Puts the focus on the edit with its text selected, for the user to correct it.
  void FocusForCorrection();

  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;
  // Room for a length such as "10000.0625" beside the arrows.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  StepEnabled stepEnabled() const override;

private:
  std::function<double()> step_;
};
