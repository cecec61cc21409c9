/*
 * Runs two dialogs: an editor that puts registered batch commands together into a sequence, and a
 * smaller one that asks for a run's documents and output folder. The vector of live steps is the
 * model; the step list is rebuilt from it after a step is added, removed or moved or a file is
 * opened, and its rows serve as indexes into the vector, so the vector must change first. Opening
 * and saving each take a JSON snapshot of the steps, and the check for unsaved changes compares
 * the current steps with it. For a run the live steps are turned into a plain sequence and handed
 * to SequenceRun, which must be asked for problems before it starts.
 */
#include "gui/SequenceEditor.h"

#include "gui/DesktopHost.h"
#include "gui/SequenceRun.h"
#include "host/Batch.h"
#include "host/HostError.h"
#include "pdf/BatchHost.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace gui {
namespace {

const QString kTitle = QStringLiteral("Leaforax");
const QString kSequenceFilter = QStringLiteral("Sequence files (*.json);;All files (*)");
// Catalogue rows show a command's title, while its name travels under this role; AddStep needs the
// name, not the text on screen.
constexpr int kCommandRole = Qt::UserRole;

QPushButton* Button(const QString& text, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  // Push buttons in a dialog are auto-default in Qt, so Enter pressed in a list or text field
  // could click one of them, such as Remove or Close.
  button->setAutoDefault(false);
  return button;
}

// The window system's file dialog may be a separate process; the host's own
// is a widget like any other, the same on every desktop.
QStringList AskForPaths(QWidget* parent, const QString& caption, QFileDialog::FileMode mode,
                        QFileDialog::AcceptMode accept, const QString& filter = {}) {
  QFileDialog dialog(parent, caption);
  // Set ahead of the other properties, since Qt wants this option in place before the dialog is
  // configured.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(mode);
  dialog.setAcceptMode(accept);
  if (mode == QFileDialog::Directory) {
    dialog.setOption(QFileDialog::ShowDirsOnly);
  }
  if (!filter.isEmpty()) {
    dialog.setNameFilter(filter);
  }
  if (accept == QFileDialog::AcceptSave) {
    // Typing "plan" gives "plan.json"; a name that already has a suffix keeps it.
    dialog.setDefaultSuffix(QStringLiteral("json"));
  }
  // Cancelling gives an empty list, which the callers take as "leave things as they are".
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

// Encodes the path as Qt encodes file names on this platform, so standard library and engine calls
// name the same file as Qt's own.
std::string Path(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

}  // namespace

// Builds the widgets, fills the catalogue and wires the signals. The widgets and layouts belong to
// the dialog through Qt's parent chain, so the raw pointers kept as members are not deleted by
// hand.
SequenceEditor::SequenceEditor(DesktopHost& host, QWidget* parent) : QDialog(parent), host_(host) {
  setObjectName(QStringLiteral("SequenceEditor"));
  setWindowTitle(tr("Batch Sequences"));

  catalogue_ = new QListWidget(this);
  catalogue_->setObjectName(QStringLiteral("catalogue"));
  pdf::BatchHost& batch = host_.Batch();
  for (const std::string& command : batch.Commands()) {
    auto* item = new QListWidgetItem(CommandTitle(batch, command), catalogue_);
    item->setData(kCommandRole, QString::fromStdString(command));
  }
  stepList_ = new QListWidget(this);
  stepList_->setObjectName(QStringLiteral("steps"));

  addButton_ = Button(tr("Add"), QStringLiteral("add"), this);
  removeButton_ = Button(tr("Remove"), QStringLiteral("remove"), this);
  upButton_ = Button(tr("Move Up"), QStringLiteral("moveUp"), this);
  downButton_ = Button(tr("Move Down"), QStringLiteral("moveDown"), this);
  editButton_ = Button(tr("Edit..."), QStringLiteral("edit"), this);
  auto* openButton = Button(tr("Open..."), QStringLiteral("open"), this);
  saveButton_ = Button(tr("Save"), QStringLiteral("save"), this);
  saveAsButton_ = Button(tr("Save As..."), QStringLiteral("saveAs"), this);
  runButton_ = Button(tr("Run..."), QStringLiteral("run"), this);
  auto* closeButton = Button(tr("Close"), QStringLiteral("close"), this);

  auto* commandsBox = new QGroupBox(tr("Commands"), this);
  auto* commandsLayout = new QVBoxLayout(commandsBox);
  commandsLayout->addWidget(catalogue_);
  commandsLayout->addWidget(addButton_);

  auto* stepsBox = new QGroupBox(tr("Steps"), this);
  auto* stepButtons = new QVBoxLayout;
  for (QPushButton* button : {removeButton_, upButton_, downButton_, editButton_}) {
    stepButtons->addWidget(button);
  }
  stepButtons->addStretch();
  auto* stepsLayout = new QHBoxLayout(stepsBox);
  stepsLayout->addWidget(stepList_, 1);
  stepsLayout->addLayout(stepButtons);

  auto* lists = new QHBoxLayout;
  lists->addWidget(commandsBox, 2);
  lists->addWidget(stepsBox, 3);

  auto* fileButtons = new QHBoxLayout;
  for (QPushButton* button : {openButton, saveButton_, saveAsButton_}) {
    fileButtons->addWidget(button);
  }
  fileButtons->addStretch();
  fileButtons->addWidget(runButton_);
  fileButtons->addWidget(closeButton);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists, 1);
  layout->addLayout(fileButtons);

  connect(addButton_, &QPushButton::clicked, this, [this] {
    if (const QListWidgetItem* item = catalogue_->currentItem()) {
      AddStep(item->data(kCommandRole).toString().toStdString());
    }
  });
  // A double click in the catalogue does what Add does, for the row clicked.
  connect(catalogue_, &QListWidget::itemDoubleClicked, this,
          [this](const QListWidgetItem* item) { AddStep(item->data(kCommandRole).toString().toStdString()); });
  connect(removeButton_, &QPushButton::clicked, this, [this] { RemoveStep(); });
  connect(upButton_, &QPushButton::clicked, this, [this] { MoveStep(-1); });
  connect(downButton_, &QPushButton::clicked, this, [this] { MoveStep(1); });
  connect(editButton_, &QPushButton::clicked, this, [this] { EditStep(); });
  connect(stepList_, &QListWidget::itemDoubleClicked, this, [this] {
    // A double click reaches the list whatever the Edit button's state, so that state is checked
    // here; otherwise a step without a dialog would end in EditStep's warning.
    if (editButton_->isEnabled()) {
      EditStep();
    }
  });
  connect(openButton, &QPushButton::clicked, this, [this] { OpenWithDialog(); });
  connect(saveButton_, &QPushButton::clicked, this, [this] { Save(); });
  connect(saveAsButton_, &QPushButton::clicked, this, [this] { SaveAsWithDialog(); });
  connect(runButton_, &QPushButton::clicked, this, [this] { RunWithDialog(); });
  // The call is virtual, so Close goes through this class's reject and its question about unsaved
  // changes.
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(catalogue_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  connect(stepList_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });

  // Selecting the first command fires currentRowChanged. With an empty catalogue nothing is
  // selected and no signal comes, so the call below sets the buttons for that case.
  catalogue_->setCurrentRow(0);
  UpdateButtons();
  resize(720, 460);
}

// Defined here because the header only forward-declares pdf::BatchStep, and destroying the vector
// of unique_ptr needs the complete type.
SequenceEditor::~SequenceEditor() = default;

// The reset is the last thing done to the step, so parameters from a file have to be set on the
// returned step, as OpenFile does. Exceptions are left to the callers, which turn them into
// warnings.
std::unique_ptr<pdf::BatchStep> SequenceEditor::NewStep(const std::string& command) {
  pdf::BatchHost& batch = host_.Batch();
  std::unique_ptr<pdf::BatchStep> step = batch.CreateStep(command);
  batch.EnsureGlobalCommand(command);
  batch.ResetParams(*step);
  return step;
}

// Asks the step's handler through a property query. An answer without the key counts as no, which
// keeps Edit disabled for that step.
bool SequenceEditor::CanShowDialog(pdf::BatchStep& step) {
  host::ParamDict query;
  query.PutBool(host::batch_keys::kCanShowDialog, false);
  return host_.Batch().GetProps(step, query).GetBool(host::batch_keys::kCanShowDialog).value_or(false);
}

// Reads the parameters from the live steps at each call, so the result includes edits made in the
// commands' dialogs. Saving, running and the check for unsaved changes all take the steps from
// here.
pdf::BatchSequence SequenceEditor::Sequence() {
  pdf::BatchSequence sequence;
  for (const std::unique_ptr<pdf::BatchStep>& step : steps_) {
    sequence.steps.push_back({step->Command(), host_.Batch().GetParams(*step)});
  }
  return sequence;
}

// The step is made before the vector is touched, so a command the host refuses leaves the sequence
// as it was.
void SequenceEditor::AddStep(const std::string& command) {
  std::unique_ptr<pdf::BatchStep> step;
  try {
    step = NewStep(command);
  } catch (const host::HostError& e) {
    Warn(tr("Cannot add the step:\n%1").arg(QString::fromStdString(e.Message())));
    return;
  }
  // The new step goes after the selected one, or to the end when none is selected: with three
  // steps and row 0 selected, at is 1; with no selection it is 3. Adding several in turn keeps
  // their order, since each new step becomes the selected one.
  const int at = stepList_->currentRow() < 0 ? static_cast<int>(steps_.size()) : stepList_->currentRow() + 1;
  steps_.insert(steps_.begin() + at, std::move(step));
  ShowSteps(at);
}

void SequenceEditor::RemoveStep() {
  const int row = stepList_->currentRow();
  if (row < 0) {
    return;
  }
  steps_.erase(steps_.begin() + row);
  // The selection stays on the same row, now the following step, or moves to the new last one.
  // Removing row 2 of three steps selects min(2, 1) = 1; removing the only step gives min(0, -1) =
  // -1, no selection.
  ShowSteps(std::min(row, static_cast<int>(steps_.size()) - 1));
}

// Exchanges the selected step with the one `by` rows away and keeps it selected. This is a move
// only for -1 and 1; a larger distance would swap two steps rather than shift those between them.
void SequenceEditor::MoveStep(int by) {
  const int row = stepList_->currentRow();
  const int to = row + by;
  // Without a selection row is -1, and moving down would give to = 0, a valid index, so row needs
  // its own check.
  if (row < 0 || to < 0 || to >= static_cast<int>(steps_.size())) {
    return;
  }
  std::swap(steps_[static_cast<std::size_t>(row)], steps_[static_cast<std::size_t>(to)]);
  ShowSteps(to);
}

void SequenceEditor::EditStep() {
  const int row = stepList_->currentRow();
  if (row < 0) {
    return;
  }
  // Cancelled leaves the step's parameters; OK has given it the edited ones.
  if (host_.Batch().ShowDialog(*steps_[static_cast<std::size_t>(row)]) == host::kCommandInError) {
    Warn(tr("The parameters of \"%1\" cannot be edited.").arg(stepList_->item(row)->text()));
  }
}

// Builds the steps in a local vector and moves it into place only after the whole file has been
// accepted. Each early return therefore leaves steps_, path_ and saved_ untouched.
bool SequenceEditor::OpenFile(const QString& path) {
  pdf::BatchHost& batch = host_.Batch();
  std::vector<std::unique_ptr<pdf::BatchStep>> steps;
  try {
    const pdf::BatchSequence sequence =
        pdf::LoadBatchSequence(Path(path), [&batch](std::string_view command) { return batch.IsRegistered(command); });
    for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
      const pdf::BatchSequence::Step& planned = sequence.steps[i];
      std::unique_ptr<pdf::BatchStep> step = NewStep(planned.command);
      // Parameters are optional in a file; a step without them keeps the defaults NewStep gave it.
      // One refused step rejects the whole file.
      if (planned.params && batch.SetStepParams(step.get(), *planned.params) != host::kCommandReady) {
        Warn(tr("Cannot open \"%1\":\nstep %2 (%3) refuses its parameters.")
                 .arg(path)
                 .arg(i + 1)
                 .arg(CommandTitle(batch, planned.command)));
        return false;
      }
      steps.push_back(std::move(step));
    }
  } catch (const std::exception& e) {
    Warn(tr("Cannot open the sequence:\n%1").arg(QString::fromStdString(e.what())));
    return false;
  }
  steps_ = std::move(steps);
  path_ = path;
  // The snapshot is read back from the live steps, not copied from the file's text. Layout
  // differences, or defaults filled in for a step that had no parameters, thus do not count as
  // unsaved changes. It must follow the move above, since Sequence reads steps_.
  saved_ = pdf::BatchSequenceToJson(Sequence());
  ShowSteps(steps_.empty() ? -1 : 0);
  return true;
}

// path_ and saved_ change only after the write has succeeded. After a failure HasUnsavedChanges
// still answers true, and SaveOrDiscardChanges relies on that.
bool SequenceEditor::SaveFile(const QString& path) {
  if (steps_.empty()) {
    // A sequence file holds at least one step; an empty one would not open again.
    Warn(tr("Add a step before saving the sequence."));
    return false;
  }
  try {
    pdf::WriteBatchSequence(Path(path), Sequence());
  } catch (const std::exception& e) {
    Warn(tr("Cannot save the sequence:\n%1").arg(QString::fromStdString(e.what())));
    return false;
  }
  path_ = path;
  saved_ = pdf::BatchSequenceToJson(Sequence());
  UpdateButtons();
  return true;
}

// Compares JSON text, so a step edited and then set back to its former values is no change.
bool SequenceEditor::HasUnsavedChanges() {
  if (steps_.empty()) {
    // A new editor has an empty snapshot, but JSON text is never empty, so comparing would report
    // a change before anything was added. A non-empty snapshot here means that all the steps of an
    // opened or saved sequence were removed.
    return !saved_.empty();
  }
  return pdf::BatchSequenceToJson(Sequence()) != saved_;
}

bool SequenceEditor::SaveOrDiscardChanges() {
  if (!HasUnsavedChanges()) {
    return true;
  }
  QMessageBox box(QMessageBox::Question, tr("Batch Sequences"), tr("The sequence has changes that are not saved."),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box.setInformativeText(tr("Save them before going on?"));
  box.setDefaultButton(QMessageBox::Save);
  box.setObjectName(QStringLiteral("UnsavedSequence"));
  switch (box.exec()) {
    case QMessageBox::Save:
      Save();
      // Save reports nothing back: the user may cancel the file dialog or the write may fail, so
      // the state is checked again. When all the steps of a saved sequence were removed, SaveFile
      // refuses, this gives false, and Discard is the way on.
      return !HasUnsavedChanges();
    case QMessageBox::Discard:
      return true;
    // Cancel, which Escape in the box also gives.
    default:
      return false;
  }
}

// Escape and the window's close button arrive here as well as Close. When the base class is not
// called the dialog stays visible, and Qt then ignores the close event.
void SequenceEditor::reject() {
  if (SaveOrDiscardChanges()) {
    QDialog::reject();
  }
}

// Runs the steps as they stand in the editor, saved or not. Problem comes first because
// SequenceRun::Run does not repeat its checks, and it also creates the output folder.
void SequenceEditor::Run(const QStringList& inputs, const QString& outputFolder) {
  SequenceRun run(host_, Sequence(), inputs, outputFolder);
  if (const auto problem = run.Problem()) {
    Warn(tr("The sequence was not run:\n%1").arg(*problem));
    return;
  }
  // Passes the signal on under the editor's own name. The run is a local object, so the connection
  // ends with it.
  connect(&run, &SequenceRun::documentFinished, this, &SequenceEditor::runDocumentFinished);
  const SequenceRunSummary summary = run.Run(this);
  // A single failed document turns the summary into a warning; a cancelled run without failures
  // stays informational.
  QMessageBox box(summary.failed.empty() ? QMessageBox::Information : QMessageBox::Warning, tr("Run Sequence"),
                  SummaryText(summary), QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("SequenceSummary"));
  box.exec();
}

// The question about unsaved changes comes before the file dialog. Choosing Discard and then
// cancelling the file dialog still loses nothing, since OpenFile is what replaces the steps.
void SequenceEditor::OpenWithDialog() {
  if (!SaveOrDiscardChanges()) {
    return;
  }
  const QStringList paths =
      AskForPaths(this, tr("Open Sequence"), QFileDialog::ExistingFile, QFileDialog::AcceptOpen, kSequenceFilter);
  if (!paths.isEmpty()) {
    OpenFile(paths.front());
  }
}

// A sequence without a file yet takes the Save As path; a successful save there sets path_, so the
// next Save writes straight to that file.
void SequenceEditor::Save() {
  if (path_.isEmpty()) {
    SaveAsWithDialog();
  } else {
    SaveFile(path_);
  }
}

void SequenceEditor::SaveAsWithDialog() {
  const QStringList paths =
      AskForPaths(this, tr("Save Sequence"), QFileDialog::AnyFile, QFileDialog::AcceptSave, kSequenceFilter);
  if (!paths.isEmpty()) {
    SaveFile(paths.front());
  }
}

// The choices are read after the dialog has closed but while it still exists. A chosen folder is
// listed at this point, so one without PDF files is reported by Run, not by the dialog.
void SequenceEditor::RunWithDialog() {
  SequenceRunDialog dialog(this);
  if (dialog.exec() == QDialog::Accepted) {
    Run(dialog.Inputs(), dialog.OutputFolder());
  }
}

// Expects steps_ to be up to date already. Clearing and selecting can fire currentRowChanged, so
// UpdateButtons may run while the list is half rebuilt; the call at the end covers a row that did
// not change. A current of -1 selects nothing.
void SequenceEditor::ShowSteps(int current) {
  stepList_->clear();
  for (const std::unique_ptr<pdf::BatchStep>& step : steps_) {
    stepList_->addItem(CommandTitle(host_.Batch(), step->Command()));
  }
  stepList_->setCurrentRow(current);
  UpdateButtons();
}

// Derives each button's state from the selection and the number of steps. With three steps and row
// 2 selected, Move Up is enabled and Move Down is not, as 2 + 1 < 3 fails.
void SequenceEditor::UpdateButtons() {
  const int row = stepList_->currentRow();
  const int count = static_cast<int>(steps_.size());
  addButton_->setEnabled(catalogue_->currentItem() != nullptr);
  removeButton_->setEnabled(row >= 0 && row < count);
  upButton_->setEnabled(row > 0);
  downButton_->setEnabled(row >= 0 && row + 1 < count);
  // The bounds must be tested before the step is indexed: row is -1 without a selection, and the
  // list may be in the middle of a rebuild.
  editButton_->setEnabled(row >= 0 && row < count && CanShowDialog(*steps_[static_cast<std::size_t>(row)]));
  saveButton_->setEnabled(count > 0);
  saveAsButton_->setEnabled(count > 0);
  runButton_->setEnabled(count > 0);
}

void SequenceEditor::Warn(const QString& text) {
  QMessageBox::warning(this, kTitle, text);
}

// Lays out the choice of documents and the output folder. Run starts disabled, as there are
// neither documents nor an output folder yet.
SequenceRunDialog::SequenceRunDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SequenceRunDialog"));
  setWindowTitle(tr("Run Sequence"));

  filesChoice_ = new QRadioButton(tr("These files:"), this);
  filesChoice_->setObjectName(QStringLiteral("inputFiles"));
  filesChoice_->setChecked(true);
  files_ = new QListWidget(this);
  files_->setObjectName(QStringLiteral("inputList"));
  auto* chooseFiles = Button(tr("Choose Files..."), QStringLiteral("chooseFiles"), this);

  folderChoice_ = new QRadioButton(tr("The PDF files in this folder:"), this);
  folderChoice_->setObjectName(QStringLiteral("inputFolder"));
  folder_ = new QLineEdit(this);
  folder_->setObjectName(QStringLiteral("folder"));
  auto* chooseFolder = Button(tr("Choose Folder..."), QStringLiteral("chooseFolder"), this);

  output_ = new QLineEdit(this);
  output_->setObjectName(QStringLiteral("outputFolder"));
  auto* chooseOutput = Button(tr("Choose..."), QStringLiteral("chooseOutput"), this);

  auto* inputs = new QGroupBox(tr("Documents"), this);
  auto* inputsLayout = new QGridLayout(inputs);
  inputsLayout->addWidget(filesChoice_, 0, 0, 1, 2);
  inputsLayout->addWidget(files_, 1, 0);
  inputsLayout->addWidget(chooseFiles, 1, 1, Qt::AlignTop);
  inputsLayout->addWidget(folderChoice_, 2, 0, 1, 2);
  inputsLayout->addWidget(folder_, 3, 0);
  inputsLayout->addWidget(chooseFolder, 3, 1);

  auto* outputs = new QGroupBox(tr("Output folder"), this);
  auto* outputsLayout = new QHBoxLayout(outputs);
  outputsLayout->addWidget(output_, 1);
  outputsLayout->addWidget(chooseOutput);
  auto* note = new QLabel(tr("Each result is saved under its document's own file name."), outputs);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("buttons"));
  runButton_ = buttons->addButton(tr("Run"), QDialogButtonBox::AcceptRole);
  runButton_->setObjectName(QStringLiteral("start"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(inputs, 1);
  layout->addWidget(outputs);
  layout->addWidget(note);
  layout->addWidget(buttons);

  connect(chooseFiles, &QPushButton::clicked, this, [this] { ChooseFiles(); });
  connect(chooseFolder, &QPushButton::clicked, this, [this] { ChooseFolder(folder_); });
  connect(chooseOutput, &QPushButton::clicked, this, [this] { ChooseFolder(output_); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Typing a folder or picking one selects the folder option. The explicit update is needed when
  // that option was already selected, because then no toggled signal follows.
  connect(folder_, &QLineEdit::textChanged, this, [this] {
    folderChoice_->setChecked(true);
    UpdateRunButton();
  });
  connect(output_, &QLineEdit::textChanged, this, [this] { UpdateRunButton(); });
  // The two radio buttons exclude each other, so this one toggles on a switch in either direction
  // and a single connection is enough.
  connect(filesChoice_, &QRadioButton::toggled, this, [this] { UpdateRunButton(); });
  UpdateRunButton();
  resize(560, 420);
}

// The list's items hold the paths themselves, so their texts are the inputs. A folder is read anew
// at each call.
QStringList SequenceRunDialog::Inputs() const {
  if (folderChoice_->isChecked()) {
    return PdfFilesIn(folder_->text());
  }
  QStringList files;
  for (int i = 0; i < files_->count(); ++i) {
    files << files_->item(i)->text();
  }
  return files;
}

QString SequenceRunDialog::OutputFolder() const {
  return output_->text();
}

void SequenceRunDialog::ChooseFiles() {
  const QStringList files = AskForPaths(this, tr("Documents to Run the Sequence On"), QFileDialog::ExistingFiles,
                                        QFileDialog::AcceptOpen, QStringLiteral("PDF files (*.pdf);;All files (*)"));
  if (files.isEmpty()) {
    return;
  }
  // A new choice replaces the earlier files instead of adding to them; a cancelled dialog has
  // already returned and keeps them.
  files_->clear();
  files_->addItems(files);
  filesChoice_->setChecked(true);
  UpdateRunButton();
}

// Serves both the input and the output folder. Setting the text fires textChanged, whose handlers
// update the Run button.
void SequenceRunDialog::ChooseFolder(QLineEdit* edit) {
  const QStringList folders = AskForPaths(this, tr("Choose a Folder"), QFileDialog::Directory, QFileDialog::AcceptOpen);
  if (!folders.isEmpty()) {
    edit->setText(folders.front());
  }
}

// Checks only that something was entered. Whether the output folder can be made, or the input
// folder holds PDF files, is left to SequenceRun::Problem.
void SequenceRunDialog::UpdateRunButton() {
  const bool haveInputs = folderChoice_->isChecked() ? !folder_->text().isEmpty() : files_->count() > 0;
  runButton_->setEnabled(haveInputs && !output_->text().isEmpty());
}

// exec blocks until the editor closes, so the host's command lasts as long as the editor is open.
void ShowSequenceEditor(DesktopHost& host, QWidget* parent) {
  host.RunCommand([&host, parent] {
    SequenceEditor editor(host, parent);
    editor.exec();
  });
}

}  // namespace gui
