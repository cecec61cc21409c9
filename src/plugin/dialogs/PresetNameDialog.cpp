/*
 * Asks for a preset name in a single line edit that starts with a proposal. OK goes through
 * accept, which refuses an empty name, and the caller then fetches the text with Name.
 */
#include "dialogs/PresetNameDialog.h"

#include "dialogs/DialogControls.h"
#include "dialogs/PluginMessage.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

CDlgEnterPresetName::CDlgEnterPresetName(const std::string& proposed, QWidget* parent) : QDialog(parent) {
  setObjectName("CDlgEnterPresetName");
  setWindowTitle(QStringLiteral("Add To Presets"));
  auto* layout = new QVBoxLayout(this);
  auto* frame = new QGroupBox(QStringLiteral("Enter configuration settings name"), this);
  frame->setObjectName("presetNameFrame");
  name_ = new QLineEdit(QString::fromStdString(proposed), frame);
  name_->setObjectName("presetName");
  name_->setMinimumWidth(TextWidth(*name_, 50));
  // With the proposal selected, the first key typed replaces it.
  name_->selectAll();
  (new QVBoxLayout(frame))->addWidget(name_);
  layout->addWidget(frame);
  AddOkCancel(*this, *layout);
}

std::string CDlgEnterPresetName::Name() const {
  return name_->text().toStdString();
}

void CDlgEnterPresetName::accept() {
  // Tests for emptiness alone: a name made of spaces is accepted.
  if (name_->text().isEmpty()) {
    ShowPluginMessage("Please enter settings name.");
    name_->setFocus();
    return;
  }
  QDialog::accept();
}
