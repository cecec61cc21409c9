/*
 * Runs the search of the delete-blank-pages operation without deleting anything and prints what it
 * finds. Arguments are sorted into settings and one input file, the settings are read against that
 * operation's declaration, and the page range joins them once the open document gives its page
 * count. FindBlankPages then calls back for each blank page, and the callback only records the
 * page number. The numbers go to `out` as plain lines or one JSON line, while messages go to
 * `err`.
 */
#include "cli/BlankPagesCommand.h"

#include "batch/CommandDeclarations.h"
#include "cli/DocumentChecks.h"
#include "cli/FailureReport.h"
#include "cli/InputDocument.h"
#include "cli/OneLineJson.h"
#include "cli/PageRange.h"
#include "cli/RunCommand.h"
#include "docmodel/AcrobatDoc.h"
#include "host/DocCloser.h"
#include "ops/analysis/BlankPages.h"
#include "pdf/HeadlessHost.h"
#include "pdf/RaisedErrors.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>

namespace cli {
namespace {

// The fixed field order scripts read: file, pages, threshold, blank.
void PrintJson(std::ostream& out, const std::string& file, int pages, double threshold, const std::vector<int>& blank) {
  out << OneLineJson({{"file", file}, {"pages", pages}, {"threshold", threshold}, {"blank", blank}}) << "\n";
}

}  // namespace

int RunBlankPages(pdf::HeadlessHost& host, const BlankPagesOptions& options, std::ostream& out, std::ostream& err) {
  std::vector<std::string> assignments;
  std::vector<std::string> inputs;
  for (const std::string& argument : options.arguments) {
    (LooksLikeFile(argument) ? inputs : assignments).push_back(argument);
  }
  if (inputs.size() != 1) {
    err << "leaforax: blank-pages needs exactly one input file, got " << inputs.size() << "\n";
    return 2;
  }
  // The settings the deletion reads, as `run delete-blank-pages` takes them.
  const CommandDeclaration& deletion = *FindCommandDeclaration("delete-blank-pages");
  // Parsed before the file is opened, so a malformed range is refused early; turning it into
  // selection settings has to wait for the page count.
  PageRange range;
  if (options.pages) {
    if (const auto problem = ParsePageRange(*options.pages, range)) {
      err << "leaforax: " << *problem << "\n";
      return 2;
    }
  }
  RunOptions run;
  run.pages = options.pages;
  OperationSettings settings;
  if (const int refused = SettingsFromArguments(deletion, run, assignments, settings, err)) {
    return refused;
  }
  const host::PDDoc handle = OpenInput(host, inputs[0], options.passwordFile, err);
  if (handle == nullptr) {
    return 2;
  }
  const host::DocCloser open(host.PDModel(), handle);
  const int pageCount = host.PDModel().GetNumPages(handle);
  if (options.pages) {
    const auto problem = SetPageRange(
        deletion, range, pageCount,
        [&settings](std::string_view key, std::string_view value) { return SetSettingFromText(settings, key, value); });
    if (problem) {
      err << "leaforax: " << inputs[0] << ": " << *problem << "\n";
      return 2;
    }
  }
  if (const auto problem = SelectionProblem(settings, pageCount)) {
    err << "leaforax: " << inputs[0] << ": " << *problem << "\n";
    return 2;
  }
  CAcrobatDoc doc(handle, true);
  std::vector<int> blank;
  bool found = false;
  {
    HostProgressBar progress(host, options.quiet, options.progress);
    // Clears an error left by earlier work, so that RaisedCause below can only report one raised
    // by this search.
    pdf::ForgetRaisedError();
    // A report changes nothing, so a one-page document's page is reported
    // too (the deletion would keep it).
    found = FindBlankPages(settings, doc, [&blank](int index, CAcrobatDoc&) {
      blank.push_back(index + 1);
      return true;
    });
    progress.End();
  }
  // False means the search itself failed; a document without blank pages is a success with an
  // empty list.
  if (!found) {
    PrintFailure(err, "leaforax: " + inputs[0] + ": ", kProgramError, RaisedCause());
    return 1;
  }
  // The search reports from the last page to the first: blank pages 2 and 5 arrive as 5, 2 and are
  // printed as 2, 5.
  std::reverse(blank.begin(), blank.end());
  if (options.json) {
    PrintJson(out, inputs[0], pageCount, settings.BlankPageThreshold, blank);
    return 0;
  }
  for (const int page : blank) {
    out << page << "\n";
  }
  // The summary goes to `err`, so a script reading `out` gets page numbers and nothing else.
  if (!options.quiet) {
    err << "leaforax: " << blank.size() << " of " << pageCount
        << " pages blank at BlankPageThreshold=" << nlohmann::json(settings.BlankPageThreshold).dump() << "\n";
  }
  return 0;
}

}  // namespace cli
