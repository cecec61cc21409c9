#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

// "Add To Presets": asks for the name of a preset, proposing one.
class CDlgEnterPresetName : public QDialog {
  Q_OBJECT

public:
  CDlgEnterPresetName(const std::string& proposed, QWidget* parent = nullptr);

  // The name typed (after OK).
  std::string Name() const;

  // Stays open, saying why, while the name is empty.
  void accept() override;

private:
  QLineEdit* name_ = nullptr;
};
