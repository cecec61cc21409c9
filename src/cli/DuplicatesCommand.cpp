/*
 * Compares the text of the chosen pages, lists the pairs found and, on request, deletes the later
 * page of each identical pair and writes the result. The list is printed before any deletion, so
 * its page numbers refer to the input document. Listing alone skips the document and permission
 * checks, which run only when pages will be deleted. Deletion changes the opened document in
 * memory, and WriteOutput then saves that same document.
 */
#include "cli/DuplicatesCommand.h"

#include "analysis/FindDuplicatePages.h"
#include "cli/FailureReport.h"
#include "cli/InputDocument.h"
#include "cli/OneLineJson.h"
#include "cli/OutputTarget.h"
#include "cli/PageRange.h"
#include "docmodel/AcrobatDoc.h"
#include "host/DocCloser.h"
#include "pdf/HeadlessHost.h"
#include "pdf/RaisedErrors.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <map>
#include <vector>

namespace cli {
namespace {

// The same limit the menu command uses.
constexpr int kMaxDifference = 10;

void PrintText(const std::vector<DuplicatePageEntryX>& list, std::ostream& out) {
  for (const DuplicatePageEntryX& entry : list) {
    out << "page " << entry.page + 1 << ": ";
    if (entry.difference == 0) {
      out << "duplicate page " << entry.duplicate + 1 << "\n";
    } else {
      out << "near-duplicate page " << entry.duplicate + 1 << " (" << entry.difference << " character(s) difference)\n";
    }
  }
}

void PrintJson(const std::string& file, int pages, const std::vector<DuplicatePageEntryX>& list, std::ostream& out) {
  // The ordered JSON type keeps keys in the order they are inserted, so page, duplicate and
  // difference come out in that order.
  nlohmann::ordered_json pairs = nlohmann::ordered_json::array();
  for (const DuplicatePageEntryX& entry : list) {
    pairs.push_back({{"page", entry.page + 1}, {"duplicate", entry.duplicate + 1}, {"difference", entry.difference}});
  }
  const nlohmann::ordered_json report = {{"file", file}, {"pages", pages}, {"pairs", pairs}};
  out << OneLineJson(report) << "\n";
}

// The later page of every identical pair: what the duplicate tree checks
// before the user changes anything.
std::map<int, int> IdenticalPages(const std::vector<DuplicatePageEntryX>& list) {
  // Keyed by the later page, so a page found in several pairs is marked once: pairs 1-3 and 2-3
  // mark page 3 alone, and the reported count is 1. Near-duplicates are never marked.
  std::map<int, int> marked;
  for (const DuplicatePageEntryX& entry : list) {
    if (entry.difference == 0) {
      marked[entry.duplicate] = entry.duplicate;
    }
  }
  return marked;
}

}  // namespace

int RunDuplicates(pdf::HeadlessHost& host, const DuplicatesOptions& options, std::ostream& out, std::ostream& err) {
  // True when exactly one of the two was given, which covers both deleting with nowhere to write
  // and an output with nothing to delete.
  if (options.deleteIdentical != !options.output.empty()) {
    err << "leaforax: --delete and -o/--output go together: give both to write the document without its duplicate "
           "pages, or neither to list them\n";
    return 2;
  }
  if (options.deleteIdentical) {
    if (const auto problem = OutputProblem(options.input, options.output)) {
      err << "leaforax: " << *problem << "\n";
      return 2;
    }
  }
  PageRange range;
  if (options.pages) {
    if (const auto problem = ParsePageRange(*options.pages, range)) {
      err << "leaforax: " << *problem << "\n";
      return 2;
    }
  }
  const host::PDDoc handle = OpenInput(host, options.input, options.passwordFile, err);
  if (handle == nullptr) {
    return 2;
  }
  const host::DocCloser open(host.PDModel(), handle);
  // Without --pages the choice runs from the first page to the last, as zero-based indexes.
  PageChoice choice{0, host.PDModel().GetNumPages(handle) - 1, 0};
  if (options.pages) {
    if (const auto problem = ResolvePageRange(range, host.PDModel().GetNumPages(handle), choice)) {
      err << "leaforax: " << options.input << ": " << *problem << "\n";
      return 2;
    }
  }
  if (options.deleteIdentical) {
    if (const int refused = CheckDocument(host, handle, {}, options.input, options.quiet, err)) {
      return refused;
    }
  }
  CAcrobatDoc doc(handle, true);
  // Any nonzero answer is a refusal. It is asked before the comparison, so a protected document is
  // refused without that work.
  if (options.deleteIdentical && doc.RequestPagePermission(host::kPermOprDelete) != 0) {
    // Refused as every other command refuses a document's security: status 1.
    err << "leaforax: " << options.input << ": Security settings do not permit deleting pages from this document.\n";
    return 1;
  }
  std::vector<DuplicatePageEntryX> list;
  {
    HostProgressBar progress(host, options.quiet, options.progress);
    OperationSettings settings;
    FindDuplicatePages(settings, doc, kMaxDifference, ChosenPages(choice), list);
    progress.End();
  }
  // A document written to standard output leaves the list to stderr.
  std::ostream& listing = options.output == "-" ? err : out;
  if (options.json) {
    PrintJson(options.input, doc.GetPageCount(), list, listing);
  } else {
    PrintText(list, listing);
  }
  if (!options.deleteIdentical) {
    return 0;
  }
  const std::map<int, int> marked = IdenticalPages(list);
  return WriteResult(
      [&] {
        // Drops errors raised during the comparison, so a failed deletion is not blamed on one of
        // them.
        pdf::ForgetRaisedError();
        // With nothing marked the deletion is skipped, but the document is still written and the
        // message says 0 pages were deleted.
        if (!marked.empty() && !doc.DeleteMarkedPages(marked, false)) {
          PrintFailure(err, "leaforax: ", kProgramError, RaisedCause());
          return false;
        }
        WriteOutput(host.PDModel(), handle, options.output);
        return true;
      },
      options.output, options.quiet, err, "deleted " + std::to_string(marked.size()) + " page(s); ");
}

}  // namespace cli
