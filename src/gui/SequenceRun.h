#pragma once

#include "pdf/BatchHost.h"
#include "pdf/BatchSequence.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace gui {

class DesktopHost;

// The title the host lists a batch command under, as its handler reports it.
QString CommandTitle(pdf::BatchHost& batch, const std::string& command);

// The documents of a folder a run takes: its PDF files, sorted by name.
QStringList PdfFilesIn(const QString& folder);

// How a run over many documents went.
struct SequenceRunSummary {
  struct Failure {
    QString input;
    QString why;  // the step that failed and its message, or why the file could not be read or written
  };
  QStringList written;  // the outputs, in the order they were written
  std::vector<Failure> failed;
  int notRun = 0;  // documents left out because the user cancelled
  bool cancelled = false;
};

// The summary as the user reads it: how many were written and failed, then
// each failed file and why.
QString SummaryText(const SequenceRunSummary& summary);

// Applies a sequence to documents one after another, each opened with the
// engine (not in a window), run through the batch host's sequence runner and
// saved under its own file name in the output folder; a progress dialog shows
// the documents done and can cancel between documents.
class SequenceRun final : public QObject {
  Q_OBJECT

public:
  SequenceRun(DesktopHost& host, pdf::BatchSequence sequence, QStringList inputs, QString outputFolder);

  // Why the run must not start: no inputs, an output folder that cannot be
  // made, or outputs that would replace an input or each other. Nothing has
  // been written then.
  std::optional<QString> Problem();

  // Runs over the inputs with the progress dialog on `parent`.
  SequenceRunSummary Run(QWidget* parent);

signals:
  // A document's result was written or refused; the next has not begun.
  void documentFinished(int index);

private:
  // The result of one document: empty when it was written, else why not.
  std::optional<QString> RunOne(const std::string& input, const std::string& output, pdf::ProgressSink& progress);
  // Why the last of `outcomes` failed, on a document of `pageCount` pages by then.
  QString StepFailure(const std::vector<pdf::StepOutcome>& outcomes, int pageCount) const;

  DesktopHost& host_;
  pdf::BatchSequence sequence_;
  QStringList inputs_;
  QString outputFolder_;
};

}  // namespace gui
