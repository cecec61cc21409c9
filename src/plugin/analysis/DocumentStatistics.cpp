/*
 * Gathers figures about a document and turns them into label and value rows.
 * ComputeDocumentStatistics fills one record per document, and AddStatistics can sum such records
 * for a run over several files. The report functions only format what they are given and never
 * touch a document, and ReportText flattens any report into plain text. Page sizes are stored
 * already converted to the host's default unit, so the unit name given to CurrentFileReport must
 * belong to that same unit.
 */
#include "analysis/DocumentStatistics.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/FormField.h"
#include "host/HostError.h"
#include "settings/Units.h"
#include "shell/CommandCatalogue.h"
#include "shell/HostBinding.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <string_view>

using plugin::Core;
using plugin::PDModel;

namespace {

// The "major.minor" of a version text such as "1.7"; parts that are not
// numbers stay 0.
void ParseVersion(std::string_view text, std::int16_t& major, std::int16_t& minor) {
  // For "1.7" the dot is at 1, so "1" goes to major and "7" to minor. Without a dot the min takes
  // the whole text as major. from_chars leaves its target alone when it finds no number, so the
  // caller must pass in zeros.
  const std::size_t dot = text.find('.');
  std::from_chars(text.data(), text.data() + std::min(dot, text.size()), major);
  if (dot != std::string_view::npos) {
    std::from_chars(text.data() + dot + 1, text.data() + text.size(), minor);
  }
}

// A crop box side in whole units: whole points first, then the unit, cut again.
int WholeUnits(host::ASFixed length, int unit) {
  // The inner cast drops the fraction of a point and the outer one the fraction of the unit,
  // neither rounding: 612.9 points become 612, which is 8.5 inches and is reported as 8.
  const double points = static_cast<int>(host::FixedToDouble(length));
  return static_cast<int>(PointsToUnit(points, unit));
}

// Adds one page's annotations to the running totals, so it is called once per page on a record
// that was cleared beforehand.
void CountAnnotations(const CAcrobatPage& page, DocumentStatistics& stats) {
  host::PDModelTable& model = PDModel();
  host::CoreTable& core = Core();
  const int count = page.GetAnnotationCount();
  // The total includes invalid annotations and subtypes not listed below, so it can be larger than
  // the sum of the separate counts.
  stats.annotations += count;
  for (int i = 0; i < count; ++i) {
    const host::PDAnnot annot = page.GetAnnotation(i);
    if (!model.AnnotIsValid(annot)) {
      continue;
    }
    const std::string subtype = core.AtomToString(model.AnnotGetSubtype(annot));
    if (subtype == "Link") {
      ++stats.links;
    } else if (subtype == "Text" || subtype == "FreeText") {
      ++stats.textAnnotations;
    } else if (subtype == "Highlight") {
      ++stats.highlights;
    } else if (subtype == "StrikeOut") {
      ++stats.strikeouts;
    } else if (subtype == "Underline") {
      ++stats.underlines;
    } else if (subtype == "Stamp") {
      ++stats.rubberStamps;
    } else if (subtype == "FileAttachment") {
      // Adds to the embedded files that ComputeDocumentStatistics has already counted.
      ++stats.attachedFiles;
    }
  }
}

// The attribute lets the compiler check arguments against the format. The result holds at most 127
// characters and longer text is cut, so names and other text of open length are better kept out of
// it.
__attribute__((format(printf, 1, 2))) std::string Printf(const char* format, ...) {
  char text[128];
  va_list values;
  va_start(values, format);
  std::vsnprintf(text, sizeof text, format, values);
  va_end(values);
  return text;
}

std::string Number(int value) {
  return std::to_string(value);
}

}  // namespace

bool ComputeDocumentStatistics(const OperationSettings& /*settings*/, const CAcrobatDoc& doc,
                               DocumentStatistics& stats) {
  const host::PDDoc handle = doc.Document();
  // Without an open document the caller's record is left untouched; it is cleared only further
  // down.
  if (handle == nullptr) {
    return false;
  }
  const plugin::WaitCursor cursor;
  return host::Guarded(
      [&] {
        host::PDModelTable& model = PDModel();
        stats = {};
        stats.pages = doc.GetPageCount();
        doc.CountBookmarks(stats.bookmarks);
        stats.threads = model.GetNumThreads(handle);
        // A document without this name tree counts as having no entries.
        stats.destinations = model.CountNameTreeEntries(handle, "Dests").value_or(0);
        stats.fastWebView = (model.GetFlags(handle) & host::kPDDocIsLinearized) != 0;
        std::vector<CFormField> fields;
        doc.CollectFormFields(fields);
        stats.formFields = static_cast<int>(fields.size());
        ParseVersion(model.GetPdfVersion(handle), stats.versionMajor, stats.versionMinor);
        // Must be assigned before the page loop, which adds file attachment annotations to the
        // same counter.
        stats.attachedFiles = model.CountNameTreeEntries(handle, "EmbeddedFiles").value_or(0);
        stats.fileSize = doc.GetFileSize();
        for (const char* key : kInformationKeys) {
          // Indexing creates the entry, so each key is present in the map even when the document
          // has no text for it.
          std::string& text = stats.information[key];
          doc.GetInfoString(key, text);
        }
        const int unit = HostDefaultUnit();
        for (int i = 0; i < stats.pages; ++i) {
          CAcrobatPage page;
          // A page that cannot be acquired still counts in stats.pages, but its annotations are
          // missing from the totals.
          if (!doc.AcquirePage(page, i)) {
            continue;
          }
          // The first page stands for the whole document. If it cannot be acquired, the size stays
          // 0 x 0.
          if (i == 0) {
            host::ASFixedRect crop;
            page.GetCropBox(crop);
            // Differences of the edges are used because a crop box need not start at the origin.
            stats.pageWidth = WholeUnits(crop.right - crop.left, unit);
            stats.pageHeight = WholeUnits(crop.top - crop.bottom, unit);
          }
          CountAnnotations(page, stats);
        }
        return true;
      },
      false);
}

// Sums counts and file sizes only. Version, page size, fast web view and the information texts
// describe a single file, so whatever the total holds there is kept.
void AddStatistics(DocumentStatistics& total, const DocumentStatistics& one) {
  total.pages += one.pages;
  total.bookmarks += one.bookmarks;
  total.threads += one.threads;
  total.formFields += one.formFields;
  total.attachedFiles += one.attachedFiles;
  total.destinations += one.destinations;
  total.fileSize += one.fileSize;
  total.annotations += one.annotations;
  total.links += one.links;
  total.textAnnotations += one.textAnnotations;
  total.underlines += one.underlines;
  total.highlights += one.highlights;
  total.strikeouts += one.strikeouts;
  total.rubberStamps += one.rubberStamps;
}

std::string FormatFileSize(std::uint64_t bytes) {
  // A megabyte is a million bytes here: 1234567 bytes give "1.23 MB (1234567 bytes)".
  return Printf("%4.2f MB (%" PRIu64 " bytes)", static_cast<double>(bytes) * 0.000001, bytes);
}

Report CurrentFileReport(const DocumentStatistics& stats, const std::string& unitName) {
  // The Acrobat number is the minor version plus one, so version 1.4 is shown as "1.4 (Acrobat
  // 5.x)".
  Report report{
      {"Number of files:", "1"},
      {"File version:", Printf("%d.%d (Acrobat %d.x)", stats.versionMajor, stats.versionMinor, stats.versionMinor + 1)},
      {"File size:", FormatFileSize(stats.fileSize)},
      {"Fast web view:", stats.fastWebView ? "Yes" : "No"},
      {"Page size:", Printf("%d x %d %s", stats.pageWidth, stats.pageHeight, unitName.c_str())},
      {"Number of pages:", Number(stats.pages)},
      {"Number of threads:", Number(stats.threads)},
      {"Number of form fields:", Number(stats.formFields)},
      {"Number of bookmarks:", Number(stats.bookmarks)},
      {"Total number of annotations:", Number(stats.annotations)},
      {"Number of links:", Number(stats.links)},
      {"Number of text annotations:", Number(stats.textAnnotations)},
      {"Number of highlights:", Number(stats.highlights)},
      {"Number of strikeouts:", Number(stats.strikeouts)},
      {"Number of underlines:", Number(stats.underlines)},
      {"Number of rubber stamps:", Number(stats.rubberStamps)},
      {"Number of attached files:", Number(stats.attachedFiles)},
      {"Number of destinations:", Number(stats.destinations)},
  };
  for (const char* key : {"Title", "Keywords", "Subject", "Producer", "Author", "Creator"}) {
    // Uses find because the record is const; a key that was never filled gives an empty value, so
    // the row is still there.
    const auto entry = stats.information.find(key);
    report.push_back({std::string(key) + ":", entry != stats.information.end() ? entry->second : std::string()});
  }
  return report;
}

// The totals come from the summed record, while the file list supplies the number of files and one
// row per file below the "Page counts:" heading.
Report MultipleFilesReport(const DocumentStatistics& total, const std::vector<FileCount>& files) {
  Report report{
      {"Number of files:", Number(static_cast<int>(files.size()))},
      {"Total file size:", FormatFileSize(total.fileSize)},
      {"Number of pages:", Number(total.pages)},
      {"Number of threads:", Number(total.threads)},
      {"Number of form fields:", Number(total.formFields)},
      {"Number of bookmarks:", Number(total.bookmarks)},
      {"Number of annotations:", Number(total.annotations)},
      {"Number of attached files:", Number(total.attachedFiles)},
      {"Number of destinations:", Number(total.destinations)},
      {"Page counts:", ""},
  };
  for (const FileCount& file : files) {
    // Both formats take the same arguments in the same order, so they have to be changed together.
    // Three pages give "3 pages, 2048 bytes".
    report.push_back({file.name, Printf(file.pages > 1 ? "%d pages, %" PRIu64 " bytes" : "%d page, %" PRIu64 " bytes",
                                        file.pages, file.bytes)});
  }
  return report;
}

// Adds up the totals from the list itself and needs no DocumentStatistics.
Report WordCountReport(const std::vector<FileCount>& files) {
  int words = 0;
  int pages = 0;
  for (const FileCount& file : files) {
    words += file.words;
    pages += file.pages;
  }
  Report report{
      {"Number of files:", Number(static_cast<int>(files.size()))},
      {"Total word count:", Number(words)},
      {"Total page count:", Number(pages)},
      {"Input files:", ""},
  };
  for (const FileCount& file : files) {
    // A single word has its own format, which takes only the page count.
    report.push_back({file.name, file.words == 1 ? Printf("1 word, %d page(s)", file.pages)
                                                 : Printf("%d words, %d page(s)", file.words, file.pages)});
  }
  return report;
}

std::string ReportText(const Report& report) {
  std::string text;
  for (const ReportRow& row : report) {
    text += row.label;
    // Fixed labels already end in a colon, while file names do not and get one here: "a.pdf"
    // becomes "a.pdf: 3 pages, 2048 bytes". An empty label gets no colon, so its line starts with
    // the space.
    if (!row.label.empty() && !row.label.ends_with(':')) {
      text += ':';
    }
    text += ' ';
    text += row.value;
    text += "\r\n";
  }
  return text;
}
