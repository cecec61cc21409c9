#pragma once

#include <QComboBox>

#include <array>
#include <cstdint>

// A named colour of the colour list, as a Windows colour (0x00BBGGRR).
struct StandardColour {
  const char* name;
  std::uint32_t colour;
};
// "Black", "White", "Grey", "Red", "Orange", "Yellow", "Green", "Cyan", "Blue", "Fuchsia".
const std::array<StandardColour, 10>& StandardColours();

// The colour list of the dialogs: each entry shows a swatch and a name and holds
// its Windows colour; the last one, "Custom...", opens the colour dialog when
// the user picks it and from then on stands for the colour chosen there.
class CColourPickerCB : public QComboBox {
  Q_OBJECT

public:
  // The list filled with the standard colours and "Custom..." (white until a
  // colour is chosen), "Black" selected.
  explicit CColourPickerCB(QWidget* parent = nullptr);

  // The colour of the selected entry; kNoColour when none is selected.
  static constexpr std::uint32_t kNoColour = 0xFFFFFFFF;
  std::uint32_t GetSelectedColour() const;
  // Selects the first entry holding `colour`; when none does, appends a
  // "Current" entry with it and selects that.
  void SelectColour(std::uint32_t colour);

private:
  void AddColourEntry(const QString& name, std::uint32_t colour);
  void SetEntryColour(int index, std::uint32_t colour);
  void OnActivated(int index);
};
