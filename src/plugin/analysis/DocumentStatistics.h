#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CAcrobatDoc;
struct OperationSettings;

// What the statistics report says about one document. Counts start at 0.
struct DocumentStatistics {
  int pages = 0;
  int bookmarks = 0;
  int threads = 0;
  std::int16_t versionMajor = 0;
  std::int16_t versionMinor = 0;
  int formFields = 0;
  // "Author", "Title", "Keywords", "Subject", "Creator", "Producer": the
  // document information entries, empty when missing.
  std::map<std::string, std::string> information;
  int attachedFiles = 0;
  int destinations = 0;
  std::uint64_t fileSize = 0;
  bool fastWebView = false;
  // The first page's crop box in whole units of the current display unit.
  int pageWidth = 0;
  int pageHeight = 0;
  int annotations = 0;
  int links = 0;
  int textAnnotations = 0;
  int underlines = 0;
  int highlights = 0;
  int strikeouts = 0;
  int rubberStamps = 0;
};

// The information keys in the order the statistics read them.
inline constexpr const char* kInformationKeys[] = {"Author", "Title", "Keywords", "Subject", "Creator", "Producer"};

// Fills `stats` for the document of `doc`; `settings` is not read. False
// without document or when the host fails while reading.
bool ComputeDocumentStatistics(const OperationSettings& settings, const CAcrobatDoc& doc, DocumentStatistics& stats);

// A report: rows of a label and a value.
struct ReportRow {
  std::string label;
  std::string value;
  friend bool operator==(const ReportRow&, const ReportRow&) = default;
};
using Report = std::vector<ReportRow>;

// One file of a multiple-file report: its name and what was counted.
struct FileCount {
  std::string name;
  int pages = 0;
  std::uint64_t bytes = 0;
  int words = 0;
};

// "%4.2f MB (%llu bytes)".
std::string FormatFileSize(std::uint64_t bytes);
// The report of "For Current File...", with the unit name the page size is in.
Report CurrentFileReport(const DocumentStatistics& stats, const std::string& unitName);
// The report of "For Multiple Files...": the sums of `total` over `files`, then
// each file's pages and bytes.
Report MultipleFilesReport(const DocumentStatistics& total, const std::vector<FileCount>& files);
// The report of "Count Words in Multiple Files...".
Report WordCountReport(const std::vector<FileCount>& files);
// Adds the counts of `one` to `total` (the sums the multiple-file report shows).
void AddStatistics(DocumentStatistics& total, const DocumentStatistics& one);

// The lines a saved report holds: the label, a colon unless it is empty or
// ends with one, a blank and the value, each line ended by CR LF.
std::string ReportText(const Report& report);
