#pragma once

#include "settings/DivideSettings.h"

#include <QDialog>

#include <optional>

class CPageViewControl;
class CPaperSizeControl;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "Divide Pages": the sample page of the active document, how its pages are
// divided (automatic halves or quarters, or custom regions), which pages, and
// "*.apd" files to keep the settings in.
class CDlgDividePages : public QDialog {
  Q_OBJECT

public:
  // `samplePage`: the one-based page the dialog samples first (the menu
  // command's shown page; 1 when not given).
  CDlgDividePages(const DivideSettings& settings, std::optional<int> samplePage, QWidget* parent = nullptr);

  // The edited record (after OK).
  const DivideSettings& Settings() const { return settings_; }

  // Without an active document says so and ends as cancelled.
  int exec() override;
  // Stays open on page numbers outside the document.
  void accept() override;
  // What "Load..." does with the file the user chose.
  void LoadFile(const std::string& path);
  // What "Save..." does with the file the user chose: the dialog's record
  // (read from the controls by Save), an alert when it cannot be written.
  void SaveFile(const std::string& path);

private:
  // Shows the record in the controls.
  void ShowRecord();
  // The labels and both previews from the record; in "Automatic" the region
  // list is worked out anew first.
  void UpdateDisplay();
  void UpdateEnabling();
  void SamplePageChanged(int number);
  void DefineCustomPages();
  void Load();
  void Save();
  // Checks the page numbers and puts the controls into the record; false,
  // after saying why, when a number is out of range.
  bool ReadDialog();

  DivideSettings settings_;
  bool hasDocument_ = false;
  int pageCount_ = 0;
  int samplePage_ = 1;
  QSpinBox* sample_ = nullptr;
  QLabel* dimensions_ = nullptr;
  QLabel* orientation_ = nullptr;
  QLabel* paper_ = nullptr;
  CPageViewControl* pagePreview_ = nullptr;
  QComboBox* mode_ = nullptr;
  QComboBox* count_ = nullptr;
  QPushButton* custom_ = nullptr;
  CPaperSizeControl* outputPreview_ = nullptr;
  QRadioButton* all_ = nullptr;
  QRadioButton* current_ = nullptr;
  QRadioButton* range_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QComboBox* filter_ = nullptr;
};

// Lets the user edit `settings` in the dialog; true on OK with the record
// replaced. False without a screen, without an active document (after the
// alert) and on any answer other than OK.
bool EditDivideSettings(DivideSettings& settings, std::optional<int> samplePage);
