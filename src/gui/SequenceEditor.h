#pragma once

#include "pdf/BatchSequence.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace pdf {
class BatchStep;
}

namespace gui {

class DesktopHost;

// The host's batch sequence editor (File > Batch Sequences...): the batch
// commands the plug-ins registered, the steps of a sequence built from them,
// each step's parameters edited in its command's own dialog, sequence files
// opened and saved (the JSON files `leaforax sequence` runs), and runs over
// documents. The steps are the batch host's, driven through their handlers'
// procedures as the host drives them.
class SequenceEditor final : public QDialog {
  Q_OBJECT

public:
  SequenceEditor(DesktopHost& host, QWidget* parent);
  ~SequenceEditor() override;

  // The steps as a sequence file holds them, parameters as each handler gives them.
  pdf::BatchSequence Sequence();
  // The file the sequence was last opened from or saved to; empty for a new one.
  const QString& FilePath() const { return path_; }

  // Replaces the steps with a file's; a file that cannot be used is reported
  // and changes nothing. False then.
  bool OpenFile(const QString& path);
  // Saves the steps to `path`; problems are reported, false then.
  bool SaveFile(const QString& path);
  // Runs the sequence over `inputs` into `outputFolder` with a progress dialog,
  // then shows the summary.
  void Run(const QStringList& inputs, const QString& outputFolder);

  // Steps that are not as the file last opened or saved holds them (none for
  // a new sequence without steps).
  bool HasUnsavedChanges();

  // Closing asks first when there are unsaved changes.
  void reject() override;

signals:
  // During a run: a document was written or refused and the next has not begun.
  void runDocumentFinished(int index);

private:
  void AddStep(const std::string& command);
  void RemoveStep();
  void MoveStep(int by);
  void EditStep();
  void OpenWithDialog();
  void Save();
  void SaveAsWithDialog();
  void RunWithDialog();
  void UpdateButtons();
  void ShowSteps(int current);
  void Warn(const QString& text);
  bool CanShowDialog(pdf::BatchStep& step);
  // Asks whether to save unsaved changes: true when they were saved or may be
  // dropped, false to keep the editor as it is.
  bool SaveOrDiscardChanges();
  // A new step of `command` as the host makes one: its handler's defaults
  // built, its global command ensured, its parameters reset.
  std::unique_ptr<pdf::BatchStep> NewStep(const std::string& command);

  DesktopHost& host_;
  std::vector<std::unique_ptr<pdf::BatchStep>> steps_;
  QString path_;
  std::string saved_;  // the sequence as last opened or saved, as its file holds it
  QListWidget* catalogue_ = nullptr;
  QListWidget* stepList_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QPushButton* removeButton_ = nullptr;
  QPushButton* upButton_ = nullptr;
  QPushButton* downButton_ = nullptr;
  QPushButton* editButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* saveAsButton_ = nullptr;
  QPushButton* runButton_ = nullptr;
};

// Where a run takes its documents from (files, or the PDF files of a folder)
// and where it writes them.
class SequenceRunDialog final : public QDialog {
  Q_OBJECT

public:
  explicit SequenceRunDialog(QWidget* parent);

  QStringList Inputs() const;
  QString OutputFolder() const;

private:
  void ChooseFiles();
  void ChooseFolder(QLineEdit* edit);
  void UpdateRunButton();

  QRadioButton* filesChoice_ = nullptr;
  QRadioButton* folderChoice_ = nullptr;
  QListWidget* files_ = nullptr;
  QLineEdit* folder_ = nullptr;
  QLineEdit* output_ = nullptr;
  QPushButton* runButton_ = nullptr;
};

// Opens the sequence editor over `parent` as a command of the host's (one at a
// time, nothing else starts while it is open).
void ShowSequenceEditor(DesktopHost& host, QWidget* parent);

}  // namespace gui
