#pragma once

#include <string>

class QWidget;

// How the plug-in talks to the user outside the host's own alerts: its dialogs
// and message boxes need a Qt widget application, which the desktop host runs
// and the command-line host does not.

// True when the process runs a Qt widget application.
bool HasWidgetApplication();

// The window a plug-in dialog or message box belongs to: the modal dialog in
// front, else the application's active window; nullptr when there is neither.
QWidget* DialogOwner();

// A message box titled with the plug-in's application name, with an OK button.
// Without a widget application the text goes to the host's alert service, so a
// headless host still reports it.
void ShowPluginMessage(const std::string& text);
