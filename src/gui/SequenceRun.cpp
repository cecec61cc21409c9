/*
 * Applies one batch sequence to a list of documents in turn and collects what was written and what
 * failed. Problem is to be called first: it checks the inputs and creates the output folder, and
 * Run does not check again. Run works on the calling thread and handles pending events between
 * documents, which is where a cancel takes effect. For each document RunOne opens, checks,
 * processes and saves, and turns failures into text, so one bad file does not stop the others.
 */
#include "gui/SequenceRun.h"

#include "batch/CommandDeclarations.h"
#include "gui/DesktopHost.h"
#include "host/Batch.h"
#include "host/DocCloser.h"
#include "host/HostError.h"
#include "host/OutputFiles.h"
#include "pdf/BatchHost.h"
#include "pdf/HeadlessView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QProgressDialog>

#include <algorithm>
#include <filesystem>

namespace gui {
namespace {

namespace fs = std::filesystem;

std::string Path(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// The steps' own progress on a document, as a percentage after its name: the
// bar counts documents.
class DocumentProgress final : public pdf::ProgressSink {
public:
  explicit DocumentProgress(QProgressDialog& dialog) : dialog_(dialog) {}

  void StartDocument(const QString& name) {
    name_ = name;
    // Forgets the previous document's duration, so values are ignored until SetDuration is called
    // again.
    duration_ = 0;
    Show(QCoreApplication::translate("SequenceRun", "Processing %1").arg(name_));
  }
  void SetDuration(int steps) override { duration_ = steps; }
  void SetValue(int value) override {
    if (duration_ > 0) {
      // Out-of-range values are clamped: 3 of 8 shows 3 * 100 / 8 = 37, and 12 of 8 shows 100. The
      // check above also keeps a zero duration out of the division.
      Show(QCoreApplication::translate("SequenceRun", "Processing %1 (%2 %)")
               .arg(name_)
               .arg(std::clamp(value, 0, duration_) * 100 / duration_));
    }
  }

private:
  void Show(const QString& text) {
    // Many values share a percentage (500 and 509 of 1000 both show 50), so an unchanged label is
    // left alone.
    if (dialog_.labelText() != text) {
      dialog_.setLabelText(text);
    }
  }

  QProgressDialog& dialog_;
  QString name_;
  int duration_ = 0;
};

}  // namespace

// Makes a temporary step just to ask its handler for the title, and falls back to the command's
// name when none is given. Making the step can throw, which StepFailure allows for.
QString CommandTitle(pdf::BatchHost& batch, const std::string& command) {
  const std::unique_ptr<pdf::BatchStep> step = batch.CreateStep(command);
  host::ParamDict query;
  query.PutText(host::batch_keys::kTitle, {});
  return Text(batch.GetProps(*step, query).GetText(host::batch_keys::kTitle).value_or(command));
}

// Qt matches the name filter without regard to case, so "A.PDF" is found too. Subfolders are not
// searched, and a folder that does not exist gives an empty list.
QStringList PdfFilesIn(const QString& folder) {
  QStringList files;
  const QDir dir(folder);
  for (const QString& name : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
    files << dir.filePath(name);
  }
  return files;
}

QString SummaryText(const SequenceRunSummary& summary) {
  QString text = QCoreApplication::translate("SequenceRun", "%1 written, %2 failed.")
                     .arg(summary.written.size())
                     .arg(summary.failed.size());
  if (summary.cancelled) {
    text += QLatin1Char(' ') + QCoreApplication::translate("SequenceRun", "Cancelled: %n document(s) not processed.",
                                                           nullptr, summary.notRun);
  }
  for (const SequenceRunSummary::Failure& failure : summary.failed) {
    // Both values go in with one arg call, so a file name containing "%2" is not taken for a
    // placeholder.
    text += QStringLiteral("\n\n%1:\n%2").arg(failure.input, failure.why);
  }
  return text;
}

SequenceRun::SequenceRun(DesktopHost& host, pdf::BatchSequence sequence, QStringList inputs, QString outputFolder)
    : host_(host), sequence_(std::move(sequence)), inputs_(std::move(inputs)), outputFolder_(std::move(outputFolder)) {}

std::optional<QString> SequenceRun::Problem() {
  if (sequence_.steps.empty()) {
    return tr("The sequence has no steps.");
  }
  if (inputs_.isEmpty()) {
    return tr("There are no documents to run the sequence on.");
  }
  // mkpath also succeeds for a folder that already exists. A folder made here remains even if the
  // check below refuses the run.
  if (outputFolder_.isEmpty() || !QDir().mkpath(outputFolder_)) {
    return tr("Cannot use the output folder \"%1\".").arg(outputFolder_);
  }
  std::vector<std::string> inputs;
  for (const QString& input : inputs_) {
    inputs.push_back(Path(input));
  }
  if (const auto problem = host::FolderOutputsProblem(inputs, Path(outputFolder_))) {
    return Text(*problem);
  }
  return std::nullopt;
}

SequenceRunSummary SequenceRun::Run(QWidget* parent) {
  const int total = static_cast<int>(inputs_.size());
  QProgressDialog progress(parent);
  progress.setObjectName(QStringLiteral("SequenceProgress"));
  progress.setWindowTitle(tr("Run Sequence"));
  auto* bar = new QProgressBar(&progress);
  bar->setFormat(tr("%v of %m documents"));
  progress.setBar(bar);
  progress.setCancelButtonText(tr("Cancel"));
  progress.setRange(0, total);
  progress.setMinimumDuration(0);
  // Without these two settings the dialog would reset and hide itself on reaching its maximum.
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.setWindowModality(Qt::WindowModal);
  progress.show();

  DocumentProgress steps(progress);
  SequenceRunSummary summary;
  for (int index = 0; index < total; ++index) {
    const QString& input = inputs_[index];
    steps.StartDocument(QFileInfo(input).fileName());
    progress.setValue(index);
    // A click on Cancel while the last document ran arrives here; the
    // document in hand is done or refused by now, never half-written.
    QCoreApplication::processEvents();
    if (progress.wasCanceled()) {
      summary.cancelled = true;
      // The document at index has not been started, so it counts as not run: cancelling before
      // index 2 of 5 leaves 3.
      summary.notRun = total - index;
      break;
    }
    const std::string output = host::OutputInFolder(Path(input), Path(outputFolder_)).string();
    if (const auto problem = RunOne(Path(input), output, steps)) {
      summary.failed.push_back({input, *problem});
    } else {
      summary.written << QFile::decodeName(QByteArray::fromStdString(output));
    }
    // Sent for failed documents as well as written ones, but not for those left out by a cancel.
    emit documentFinished(index);
  }
  progress.setValue(summary.cancelled ? progress.value() : total);
  return summary;
}

// Saves only after every step has succeeded, so a document that fails midway leaves no output.
std::optional<QString> SequenceRun::RunOne(const std::string& input, const std::string& output,
                                           pdf::ProgressSink& progress) {
  host::PDModelTable& model = host_.PDModel();
  host::PDDoc doc = nullptr;
  try {
    // Absolute, as a window opens it: the engine keeps the path it was given.
    doc = model.OpenDoc(fs::absolute(input).string(), std::nullopt);
  } catch (const std::exception& e) {
    return Text(e.what());
  }
  // Created once the open has succeeded, so its scope covers every return below.
  const host::DocCloser open(model, doc);
  // The batch steps do not ask; the host does, as the command line does.
  const host::DocPermissions permissions = model.GetPermissions(doc);
  // Both permissions are required, whatever the steps do; a document that allows changes to its
  // content but not assembly is refused.
  if (!permissions.modifyContent || !permissions.assemble) {
    return QStringLiteral("Security settings do not permit document editing.");
  }
  try {
    pdf::SequenceRunOptions options;
    options.progress = &progress;
    const std::vector<pdf::StepOutcome> outcomes = host_.Batch().RunSequence(sequence_, doc, options);
    // The count matters as much as the outcomes: all_of is true for an empty list, so a run that
    // stopped before its first step would otherwise pass as a success.
    if (outcomes.size() != sequence_.steps.size() ||
        !std::ranges::all_of(outcomes, [](const pdf::StepOutcome& outcome) { return outcome.Succeeded(); })) {
      return StepFailure(outcomes, model.GetNumPages(doc));
    }
    // The engine writes a temporary file beside the output and renames it into place.
    model.SaveDoc(doc, output);
  } catch (const std::exception& e) {
    return Text(e.what());
  }
  return std::nullopt;
}

// Takes the last outcome as the failed one and looks for the most telling reason: its own message,
// then a page count problem, the host's error code, the status, and at last a general sentence.
QString SequenceRun::StepFailure(const std::vector<pdf::StepOutcome>& outcomes, int pageCount) const {
  if (outcomes.empty()) {
    return tr("The sequence did not run.");
  }
  const pdf::StepOutcome& failed = outcomes.back();
  QString why = Text(failed.message);
  const CommandDeclaration* declaration = FindCommandDeclaration(failed.command);
  if (why.isEmpty() && declaration != nullptr) {
    // Outcomes line up with the steps from the first on, so three outcomes point to index 2, which
    // the message below calls step 3.
    const std::optional<host::ParamDict>& params = sequence_.steps[outcomes.size() - 1].params;
    why = Text(PageCountProblem(*declaration, params.value_or(host::ParamDict()), pageCount).value_or(std::string()));
  }
  if (why.isEmpty() && failed.errorCode) {
    why = tr("host error %1").arg(*failed.errorCode);
  } else if (why.isEmpty() && failed.status != host::kCommandDone) {
    why = tr("the command could not run (status %1)").arg(failed.status);
  } else if (why.isEmpty()) {
    why = tr("the command reported that it did not complete");
  }
  QString title = Text(failed.command);
  try {
    title = CommandTitle(host_.Batch(), failed.command);
  } catch (const host::HostError&) {
    // An unknown command is named as the sequence names it.
  }
  return tr("step %1 (%2): %3").arg(outcomes.size()).arg(title, why);
}

}  // namespace gui
