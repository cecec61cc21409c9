#pragma once

#include <QDialog>

#include <string>

// "About Leaforax Plug-in": what the plug-in does, its name and its version.
class CDlgAbout : public QDialog {
  Q_OBJECT

public:
  explicit CDlgAbout(QWidget* parent = nullptr);
};

// "Version 1.9.5, Build date: Jan 25 2023, 64-bit".
std::string AboutVersionLine();

// Shows the about dialog modally; nothing without a screen.
void ShowAbout();
