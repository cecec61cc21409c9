/*
 * Builds a small modal about box from fixed texts and compile-time version constants.
 * AboutVersionLine() formats the constants into one line, the constructor puts that line under a
 * bold product name and above a wrapped description, and ShowAbout() runs the dialog on the stack
 * until it is closed.
 */
#include "dialogs/DlgAbout.h"

#include "dialogs/DialogControls.h"
#include "dialogs/PluginMessage.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 9;
constexpr int kVersionRelease = 5;
constexpr const char* kBuildDate = "Jan 25 2023";

}  // namespace

std::string AboutVersionLine() {
  char line[128];
  // snprintf cuts a longer text at 127 characters and still ends it with a zero, so the conversion
  // to std::string stays within the buffer.
  std::snprintf(line, sizeof line, "Version %d.%d.%d, Build date: %s, 64-bit", kVersionMajor, kVersionMinor,
                kVersionRelease, kBuildDate);
  return line;
}

CDlgAbout::CDlgAbout(QWidget* parent) : QDialog(parent) {
  setObjectName("CDlgAbout");
  setWindowTitle(QStringLiteral("About Leaforax Plug-in"));
  auto* layout = new QVBoxLayout(this);

  auto* name = new QLabel(QStringLiteral("Leaforax Plug-in for Adobe Acrobat"), this);
  name->setObjectName("name");
  // font() hands out a copy, so the bold version takes effect only through setFont().
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  layout->addWidget(name);

  auto* version = new QLabel(QString::fromStdString(AboutVersionLine()), this);
  version->setObjectName("version");
  layout->addWidget(version);

  auto* description = new QLabel(
      QStringLiteral("Advanced page content manipulation plug-in: divide, duplicate, scale, re-size, shift and rotate "
                     "page content."),
      this);
  description->setObjectName("description");
  description->setWordWrap(true);
  description->setMinimumWidth(TextWidth(*description, 55));
  layout->addSpacing(description->fontMetrics().height() / 2);
  layout->addWidget(description);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->setObjectName("buttons");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  // The window keeps to the size its layout asks for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ShowAbout() {
  if (!HasWidgetApplication()) {
    return;
  }
  CDlgAbout dialog(DialogOwner());
  dialog.exec();
}
