/*
 * Builds page, size and word reports for the active document or for a set of picked files. The
 * menu commands check the host first, gather their input, and pass a finished Report to the
 * dialog. Both multiple-file reports run through ForEachOpenedFile, which holds one document at a
 * time, while their lambdas collect the rows. Settings come from one stored record that the
 * commands share.
 */
#include "shell/StatisticsCommands.h"

#include "analysis/FindDuplicatePages.h"
#include "dialogs/DlgStatReport.h"
#include "dialogs/PluginMessage.h"
#include "docmodel/AcrobatDoc.h"
#include "settings/Units.h"
#include "shell/CommandCatalogue.h"
#include "shell/HostBinding.h"
#include "shell/LeaforaApp.h"

#include <QFileDialog>
#include <QStringList>

#include <functional>

namespace plugin {
namespace {

constexpr const char* kSection = "Statistics";

// The PDF files the user picks; none on cancel or without a screen.
std::vector<std::string> PickPdfFiles() {
  if (!HasWidgetApplication()) {
    return {};
  }
  const QStringList picked = QFileDialog::getOpenFileNames(DialogOwner(), QStringLiteral("Open"), {},
                                                           QStringLiteral("Adobe Acrobat Files (*.pdf)"));
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(picked.size()));
  for (const QString& path : picked) {
    paths.push_back(path.toStdString());
  }
  return paths;
}

// Opens each file as a document of its own, hands it to `count` and closes it;
// files that do not open are skipped.
void ForEachOpenedFile(const std::vector<std::string>& paths, const std::function<void(CAcrobatDoc&)>& count) {
  for (const std::string& path : paths) {
    // The document is local to the loop body, so its destructor runs before the next file is
    // opened.
    CAcrobatDoc doc;
    if (doc.OpenFile(path)) {
      count(doc);
    }
  }
}

}  // namespace

Report StatisticsReportForFiles(const std::vector<std::string>& paths) {
  const OperationSettings& settings = TheApp().Settings().Record(kSection);
  DocumentStatistics total;
  std::vector<FileCount> files;
  ForEachOpenedFile(paths, [&](CAcrobatDoc& doc) {
    // Each file is counted into a fresh object and added after success, so a failed count leaves
    // neither a partial sum in the total nor a row.
    DocumentStatistics one;
    if (ComputeDocumentStatistics(settings, doc, one)) {
      AddStatistics(total, one);
      // The last field is the word count, which this report does not gather; the word report below
      // puts zero in the file size instead.
      files.push_back({doc.GetFileName(true), one.pages, one.fileSize, 0});
    }
  });
  return MultipleFilesReport(total, files);
}

Report WordCountReportForFiles(const std::vector<std::string>& paths) {
  // A copy, unlike the reference above: nothing done to it while counting reaches the stored
  // record.
  OperationSettings settings = TheApp().Settings().Record(kSection);
  std::vector<FileCount> files;
  ForEachOpenedFile(paths, [&](CAcrobatDoc& doc) {
    int words = 0;
    if (CountWords(settings, doc, words)) {
      files.push_back({doc.GetFileName(true), doc.GetPageCount(), 0, words});
    }
  });
  return WordCountReport(files);
}

void RunStatisticsCurrentFileCommand() {
  if (!CheckEditableDocument()) {
    return;
  }
  if (AcroView().GetActiveDoc() == nullptr) {
    return;
  }
  const CAcrobatDoc doc(true);
  DocumentStatistics stats;
  if (!ComputeDocumentStatistics(TheApp().Settings().Record(kSection), doc, stats)) {
    AcroView().Alert("Can't compute statistics for this document.");
    return;
  }
  ShowStatReport(CurrentFileReport(stats, UnitName(HostDefaultUnit())));
}

void RunStatisticsMultipleFilesCommand() {
  if (!CheckHostVersion()) {
    return;
  }
  const std::vector<std::string> paths = PickPdfFiles();
  if (paths.empty()) {
    return;
  }
  ShowStatReport(StatisticsReportForFiles(paths));
}

void RunCountWordsCommand() {
  if (!CheckHostVersion()) {
    return;
  }
  const std::vector<std::string> paths = PickPdfFiles();
  if (paths.empty()) {
    return;
  }
  Report report;
  {
    const WaitCursor busy;
    report = WordCountReportForFiles(paths);
  }
  ShowStatReport(report);
}

}  // namespace plugin
