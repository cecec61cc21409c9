/*
 * Gathers statistics and a word count for each named document and prints them as one JSON object
 * or as text, followed by the sums. RunStats drives it: a document goes through opening,
 * statistics and word counting, and the first stage that fails moves it to the failed list. Sums
 * grow only after both counts succeed, so they match the documents printed. The report goes out
 * once, after the loop, and the reasons for failures then go to the error stream.
 */
#include "cli/StatsCommand.h"

#include "analysis/DocumentStatistics.h"
#include "analysis/FindDuplicatePages.h"
#include "cli/InputDocument.h"
#include "docmodel/AcrobatDoc.h"
#include "host/DocCloser.h"
#include "pdf/HeadlessHost.h"
#include "settings/OperationSettings.h"
#include "settings/Units.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <sstream>

namespace cli {
namespace {

using nlohmann::ordered_json;

// A document that passed each stage. RunStats creates it with zero words, then lets the two
// counting calls fill stats and words in place.
struct FileStatistics {
  std::string path;
  DocumentStatistics stats;
  int words = 0;
};

struct FailedFile {
  std::string path;
  std::string error;
};

// The counts a file and the total share, by their JSON names.
ordered_json Counts(const DocumentStatistics& stats, int words) {
  // ordered_json keeps insertion order, so the order of these pairs is the order in the output,
  // for a file and for the total alike.
  return {
      {"pages", stats.pages},
      {"file_size", stats.fileSize},
      {"bookmarks", stats.bookmarks},
      {"annotations", stats.annotations},
      {"links", stats.links},
      {"text_annotations", stats.textAnnotations},
      {"highlights", stats.highlights},
      {"strikeouts", stats.strikeouts},
      {"underlines", stats.underlines},
      {"rubber_stamps", stats.rubberStamps},
      {"form_fields", stats.formFields},
      {"threads", stats.threads},
      {"attached_files", stats.attachedFiles},
      {"destinations", stats.destinations},
      {"words", words},
  };
}

ordered_json FileJson(const FileStatistics& file, const std::string& unit) {
  const DocumentStatistics& stats = file.stats;
  ordered_json json = {{"file", file.path},
                       {"version", std::to_string(stats.versionMajor) + "." + std::to_string(stats.versionMinor)}};
  // The shared counts are merged in after file and version, which therefore stay the first two
  // keys.
  json.update(Counts(stats, file.words));
  json["fast_web_view"] = stats.fastWebView;
  json["page_size"] = {{"width", stats.pageWidth}, {"height", stats.pageHeight}, {"unit", unit}};
  ordered_json info = ordered_json::object();
  for (const char* key : kInformationKeys) {
    info[key] = stats.information.at(key);
  }
  json["info"] = info;
  return json;
}

void PrintJson(const std::vector<FileStatistics>& files, const DocumentStatistics& total, int totalWords,
               const std::vector<FailedFile>& failed, std::ostream& out) {
  const std::string unit = UnitName(HostDefaultUnit());
  ordered_json json;
  // Set to an empty array first, so that a run with no readable document prints [] here instead of
  // null. The failed list below starts the same way.
  json["files"] = ordered_json::array();
  for (const FileStatistics& file : files) {
    json["files"].push_back(FileJson(file, unit));
  }
  // Inside total, "files" is a number, while at the top level it is the array. Failed documents
  // are not in it: three inputs with one failure give 2.
  ordered_json sums = {{"files", files.size()}};
  sums.update(Counts(total, totalWords));
  json["total"] = sums;
  json["failed"] = ordered_json::array();
  for (const FailedFile& file : failed) {
    json["failed"].push_back({{"file", file.path}, {"error", file.error}});
  }
  out << json.dump(2) << "\n";
}

void PrintRows(const Report& report, std::ostream& out) {
  for (const ReportRow& row : report) {
    // A colon is added only where the label has none and isn't empty: "Pages" and "Pages:" both
    // print as "Pages: 3" for the value 3.
    out << "  " << row.label << (row.label.empty() || row.label.ends_with(':') ? "" : ":") << " " << row.value << "\n";
  }
}

void PrintText(const std::vector<FileStatistics>& files, const DocumentStatistics& total, int totalWords,
               std::ostream& out) {
  const std::string unit = UnitName(HostDefaultUnit());
  // MultipleFilesReport needs a row of figures per document besides the sums, so they are
  // collected while the documents are printed.
  std::vector<FileCount> counts;
  for (const FileStatistics& file : files) {
    out << file.path << "\n";
    PrintRows(CurrentFileReport(file.stats, unit), out);
    out << "  Number of words: " << file.words << "\n\n";
    counts.push_back({file.path, file.stats.pages, file.stats.fileSize, file.words});
  }
  out << "Total\n";
  PrintRows(MultipleFilesReport(total, counts), out);
  out << "  Total word count: " << totalWords << "\n";
}

// What OpenInput said, without its prefix and line end.
std::string OpenError(const std::string& said) {
  // Turns "leaforax: a.pdf: no access\n" into "a.pdf: no access", so that JSON gets the bare
  // reason and RunStats can add the prefix again without doubling it.
  std::string error = said;
  if (error.starts_with("leaforax: ")) {
    error.erase(0, std::string_view("leaforax: ").size());
  }
  while (!error.empty() && error.back() == '\n') {
    error.pop_back();
  }
  return error;
}

}  // namespace

int RunStats(pdf::HeadlessHost& host, const StatsOptions& options, std::ostream& out, std::ostream& err) {
  OperationSettings settings;
  std::vector<FileStatistics> files;
  std::vector<FailedFile> failed;
  DocumentStatistics total;
  int totalWords = 0;
  PasswordSource password(options.passwordFile);
  for (const std::string& path : options.files) {
    // A fresh stream per document catches what OpenInput reports, so the reason can be stored with
    // this path and not mixed with an earlier one.
    std::ostringstream said;
    const host::PDDoc handle = OpenInput(host, path, password, said);
    if (handle == nullptr) {
      failed.push_back({path, OpenError(said.str())});
      continue;
    }
    // Declared before doc, so it is destroyed after doc at the end of the pass, including the
    // passes that leave through continue.
    const host::DocCloser open(host.PDModel(), handle);
    CAcrobatDoc doc(handle, true);
    FileStatistics file{path, {}, 0};
    if (!ComputeDocumentStatistics(settings, doc, file.stats)) {
      failed.push_back({path, "Can't compute statistics for this document."});
      continue;
    }
    if (!CountWords(settings, doc, file.words)) {
      failed.push_back({path, "Can't count the words of this document."});
      continue;
    }
    // Reached only when both counts succeeded; adding the statistics any earlier would leave pages
    // in the total of a document listed as failed. The move comes last because the sums still read
    // from file.
    AddStatistics(total, file.stats);
    totalWords += file.words;
    files.push_back(std::move(file));
  }
  if (options.json) {
    PrintJson(files, total, totalWords, failed, out);
  } else {
    PrintText(files, total, totalWords, out);
  }
  for (const FailedFile& file : failed) {
    // The path is put in front only if the reason doesn't already contain it, so an opening error
    // that names the file isn't printed with the name twice.
    err << "leaforax: " << (file.error.find(file.path) == std::string::npos ? file.path + ": " : "") << file.error
        << "\n";
  }
  return failed.empty() ? 0 : 1;
}

}  // namespace cli
