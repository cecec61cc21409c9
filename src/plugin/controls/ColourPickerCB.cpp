/*
 * Fills a combo box with colour entries, keeping an entry's colour as item data and drawing a
 * matching swatch beside its name. Both are written by SetEntryColour, so the number
 * GetSelectedColour returns and the picture the user sees stay in step. Callers choose by colour
 * with SelectColour and read back with GetSelectedColour. QComboBox::activated fires on a user's
 * pick but not on setCurrentIndex, so selecting from code does not open the colour dialog.
 */
#include "controls/ColourPickerCB.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr const char* kCustom = "Custom...";

// Red sits in the low byte: 0x007FFF (Orange) gives red 255, green 127, blue 0.
QColor FromWindowsColour(std::uint32_t colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

std::uint32_t ToWindowsColour(const QColor& colour) {
  return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
         (static_cast<std::uint32_t>(colour.blue()) << 16);
}

// The swatch shown before an entry's name: the colour in a one-pixel black frame.
QIcon Swatch(std::uint32_t colour, QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.fillRect(pixmap.rect(), FromWindowsColour(colour));
  painter.setPen(Qt::black);
  // With a one-pixel pen, drawRect paints one pixel beyond the rectangle's width and height;
  // without the -1 the right and bottom edges would fall outside the pixmap.
  painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
  return QIcon(pixmap);
}

}  // namespace

const std::array<StandardColour, 10>& StandardColours() {
  static const std::array<StandardColour, 10> colours = {{{"Black", 0x000000},
                                                          {"White", 0xFFFFFF},
                                                          {"Grey", 0x7F7F7F},
                                                          {"Red", 0x0000FF},
                                                          {"Orange", 0x007FFF},
                                                          {"Yellow", 0x00FFFF},
                                                          {"Green", 0x00FF00},
                                                          {"Cyan", 0xFFFF00},
                                                          {"Blue", 0xFF0000},
                                                          {"Fuchsia", 0xFF00FF}}};
  return colours;
}

CColourPickerCB::CColourPickerCB(QWidget* parent) : QComboBox(parent) {
  // Swatches a little wider than tall, as tall as the text.
  const int height = fontMetrics().height() - 2;
  // Must come before the entries are added, because SetEntryColour draws their swatches at
  // iconSize().
  setIconSize(QSize(height * 2, height));
  for (const StandardColour& entry : StandardColours()) {
    AddColourEntry(QString::fromLatin1(entry.name), entry.colour);
  }
  AddColourEntry(QString::fromLatin1(kCustom), 0xFFFFFF);
  setCurrentIndex(0);
  connect(this, &QComboBox::activated, this, &CColourPickerCB::OnActivated);
}

void CColourPickerCB::AddColourEntry(const QString& name, std::uint32_t colour) {
  addItem(name);
  SetEntryColour(count() - 1, colour);
}

void CColourPickerCB::SetEntryColour(int index, std::uint32_t colour) {
  setItemData(index, QVariant::fromValue(colour));
  setItemIcon(index, Swatch(colour, iconSize()));
}

std::uint32_t CColourPickerCB::GetSelectedColour() const {
  const int index = currentIndex();
  return index < 0 ? kNoColour : itemData(index).value<std::uint32_t>();
}

void CColourPickerCB::SelectColour(std::uint32_t colour) {
  for (int i = 0; i < count(); ++i) {
    // The search runs in list order, so 0xFFFFFF selects "White" and not "Custom...", which starts
    // with the same value.
    if (itemData(i).value<std::uint32_t>() == colour) {
      setCurrentIndex(i);
      return;
    }
  }
  AddColourEntry(QStringLiteral("Current"), colour);
  setCurrentIndex(count() - 1);
}

void CColourPickerCB::OnActivated(int index) {
  // Matched by text and not by position, since SelectColour can append entries after "Custom...".
  if (itemText(index) != QLatin1String(kCustom)) {
    return;
  }
  const QColor chosen = QColorDialog::getColor(Qt::black, this);
  // Cancelling the dialog yields an invalid colour; the entry then keeps its earlier colour and
  // stays selected.
  if (chosen.isValid()) {
    SetEntryColour(index, ToWindowsColour(chosen));
  }
}
