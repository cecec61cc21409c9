/*
 * Holds a length purely as the text of a spin box's line edit: SetValue writes the text and Value
 * parses it afresh, with no separate number to keep in step. An arrow click runs stepBy, which
 * reads the text, adds the owner's step and writes the result back. The check made while typing is
 * looser than the one in Value.
 */
#include "controls/LengthSpinEdit.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>

CLengthSpinEdit::CLengthSpinEdit(std::function<double()> step, QWidget* parent)
    : QAbstractSpinBox(parent), step_(std::move(step)) {
  setKeyboardTracking(false);
}

void CLengthSpinEdit::SetValue(double value) {
  // Ten significant digits: sums of steps such as 0.95 + 0.1 show as 1.05.
  lineEdit()->setText(QString::number(value, 'g', 10));
}

std::optional<double> CLengthSpinEdit::Value() const {
  bool ok = false;
  const double value = text().trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

void CLengthSpinEdit::FocusForCorrection() {
  setFocus();
  selectAll();
}

void CLengthSpinEdit::stepBy(int steps) {
  // Text that is not a number counts as 0: a step of 0.5 up from an empty edit gives 0.5.
  const double value = Value().value_or(0) + steps * step_();
  SetValue(std::max(value, 0.0));
}

QValidator::State CLengthSpinEdit::validate(QString& input, int&) const {
  // Empty text, "-" and "." pass here, so a number can be typed key by key; Value returns none for
  // them.
  static const QRegularExpression number(QStringLiteral("^\\s*[-+]?[0-9]*\\.?[0-9]*\\s*$"));
  return number.match(input).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled CLengthSpinEdit::stepEnabled() const {
  return StepUpEnabled | StepDownEnabled;
}

QSize CLengthSpinEdit::sizeHint() const {
  ensurePolished();
  const QSize text(fontMetrics().horizontalAdvance(QStringLiteral("10000.0625")) + 4, lineEdit()->sizeHint().height());
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  return style()->sizeFromContents(QStyle::CT_SpinBox, &option, text, this);
}

QSize CLengthSpinEdit::minimumSizeHint() const {
  return sizeHint();
}
