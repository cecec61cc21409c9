/*
 * A spin box for lengths whose state is its text: Number parses it and SetNumber formats it. The
 * unit is asked for at every step, so the step size follows the current choice.
 */
#include "dialogs/UnitSpinEdit.h"

#include "settings/Units.h"

#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

double UnitSpinStep(int unit) {
  switch (unit) {
    case kUnitCentimetre:
      return 0.1;
    case kUnitInch:
      return 0.125;
    default:
      return 1.0;
  }
}

QString LengthText(double value) {
  QString text = QString::number(RoundToDecimals(value, 4), 'f', 4);
  // 2.5 goes from "2.5000" to "2.5". For 100 the point stops the loop at "100.", so the zeros
  // before it survive, and the point goes next.
  while (text.endsWith('0')) {
    text.chop(1);
  }
  if (text.endsWith('.')) {
    text.chop(1);
  }
  // A tiny negative value such as -0.00001 rounds to minus zero.
  return text == "-0" ? QStringLiteral("0") : text;
}

CUnitSpinEdit::CUnitSpinEdit(const char* objectName, double largest, std::function<int()> unit, QWidget* parent)
    : QAbstractSpinBox(parent), largest_(largest), unit_(std::move(unit)) {
  setObjectName(objectName);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setKeyboardTracking(true);
  // Wide enough for a length with its decimals.
  setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000.0000")) + 24);
  connect(lineEdit(), &QLineEdit::textChanged, this, &CUnitSpinEdit::TextChanged);
}

void CUnitSpinEdit::SetNumber(double value) {
  SetText(LengthText(value));
}

double CUnitSpinEdit::Number() const {
  bool ok = false;
  const double value = Text().trimmed().toDouble(&ok);
  // Unfinished input such as "-" reads as 0.
  return ok ? value : 0.0;
}

QString CUnitSpinEdit::Text() const {
  return lineEdit()->text();
}

void CUnitSpinEdit::SetText(const QString& text) {
  lineEdit()->setText(text);
}

void CUnitSpinEdit::stepBy(int steps) {
  const double value = Number() + steps * UnitSpinStep(unit_());
  // In inches, 1.25 steps up to 1.375. The limits apply to stepping; a typed number is not clamped
  // here.
  SetNumber(std::clamp(RoundToDecimals(value, 4), 0.0, largest_));
}

QValidator::State CUnitSpinEdit::validate(QString& input, int&) const {
  static const QRegularExpression partial(QStringLiteral(R"(^\s*-?\d*\.?\d*\s*$)"));
  // Unfinished text, even an empty one, must pass, or the user could not type through it.
  return partial.match(input).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled CUnitSpinEdit::stepEnabled() const {
  // Both arrows stay enabled at the limits, where stepBy clamps.
  return StepUpEnabled | StepDownEnabled;
}
