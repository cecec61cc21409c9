/*
 * Runs one named operation on one PDF and lists the operations there are. Settings are gathered
 * first, either into OperationSettings or, for an operation with a record of its own, into a
 * parameter dictionary; the input is opened only when they hold. Once the page count is known a
 * --pages range becomes ordinary settings and the selection is checked again. The work then goes
 * to the operation's direct run or to the batch host as a sequence of one step, and output is
 * written only after success. Refused usage or input gives status 2, a failure of the work itself
 * 1.
 */
#include "cli/RunCommand.h"

#include "batch/CommandDeclarations.h"
#include "cli/CommandHelp.h"
#include "cli/DocumentChecks.h"
#include "cli/FailureReport.h"
#include "cli/InfoCommand.h"
#include "cli/InputDocument.h"
#include "cli/OutputTarget.h"
#include "cli/PageRange.h"
#include "cli/ProgressBar.h"
#include "docmodel/AcrobatDoc.h"
#include "host/DocCloser.h"
#include "host/HostError.h"
#include "host/ParamDict.h"
#include "pdf/BatchHost.h"
#include "pdf/BatchSequence.h"
#include "pdf/Document.h"
#include "pdf/HeadlessHost.h"
#include "pdf/RaisedErrors.h"
#include "settings/OperationSettings.h"
#include "settings/PaperSizes.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <set>

namespace cli {
namespace {

// The separator goes in only once `out` holds something, so {"a", "b"} with ", " gives "a, b" and
// an empty list gives an empty string.
std::string Join(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (const std::string& item : items) {
    out += (out.empty() ? "" : separator) + item;
  }
  return out;
}

// A settings file that gives a key of the operation's that --pages sets; the
// message, or nothing.
std::optional<std::string> PagesFileConflict(const CommandDeclaration& operation, const RunOptions& options,
                                             const host::ParamDict& dict) {
  // Without --pages the file may give these keys freely. The caller must have a settings file,
  // since its name is dereferenced for the message.
  if (options.pages) {
    // Only keys the operation reads are looked up; a page key in the file that it does not read
    // raises no conflict here.
    for (const std::string& key : operation.keys) {
      if (!dict.Has(key)) {
        continue;
      }
      if (auto problem = PagesKeyConflict(key, key + " in " + *options.settingsFile)) {
        return problem;
      }
    }
  }
  return std::nullopt;
}

// A KEY=VALUE that gives a key --pages sets; the message, or nothing.
std::optional<std::string> PagesAssignmentConflict(const RunOptions& options, std::string_view key,
                                                   const std::string& assignment) {
  // The whole KEY=VALUE text is passed as the source, so that the message can quote what was
  // typed.
  return options.pages ? PagesKeyConflict(key, assignment) : std::nullopt;
}

}  // namespace

// The OperationSettings an operation runs with: a settings file's, then each
// KEY=VALUE. Returns the exit status that refuses them, or 0.
int SettingsFromArguments(const CommandDeclaration& operation, const RunOptions& options,
                          const std::vector<std::string>& assignments, OperationSettings& settings, std::ostream& err) {
  if (options.settingsFile) {
    try {
      const host::ParamDict dict = host::ReadParamDictFile(*options.settingsFile);
      // The dictionary is checked before ReadFromDict, so a refused file leaves `settings`
      // untouched.
      if (const auto problem = SettingsDictProblem(dict)) {
        err << "leaforax: " << *options.settingsFile << ": " << *problem << "\n";
        return 2;
      }
      if (const auto problem = PagesFileConflict(operation, options, dict)) {
        err << "leaforax: " << *problem << "\n";
        return 2;
      }
      settings.ReadFromDict(&dict);
    } catch (const host::HostError& e) {
      // The reader's messages name the file.
      err << "leaforax: " << e.Message() << "\n";
      return 2;
    } catch (const std::exception& e) {
      err << "leaforax: " << *options.settingsFile << ": " << e.what() << "\n";
      return 2;
    }
  }
  // Holds the keys from the command line only. A key that is also in the settings file is
  // therefore no duplicate: the KEY=VALUE, applied later, replaces the file's value.
  std::set<std::string, std::less<>> given;
  for (const std::string& assignment : assignments) {
    // The split is at the first '=', so a value may hold more of them: K=a=b gives the key K and
    // the value a=b.
    const std::size_t equals = assignment.find('=');
    const std::string key = assignment.substr(0, equals);
    if (std::find(operation.keys.begin(), operation.keys.end(), key) == operation.keys.end()) {
      err << "leaforax: " << operation.runName << " does not read '" << key << "'; it reads "
          << Join(operation.keys, ", ") << "\n";
      return 2;
    }
    // insert reports false in `second` when the key is already there, which catches K=1 K=2
    // instead of letting the last one win.
    if (!given.insert(key).second) {
      err << "leaforax: " << key << " is given twice; give each setting once\n";
      return 2;
    }
    if (const auto problem = PagesAssignmentConflict(options, key, assignment)) {
      err << "leaforax: " << *problem << "\n";
      return 2;
    }
    if (const auto problem = SetSettingFromText(settings, key, assignment.substr(equals + 1))) {
      err << "leaforax: " << *problem << "\n";
      return 2;
    }
  }
  // No document is open yet, so the selection is checked without a page count. RunOperation
  // repeats the check with the real count.
  if (const auto problem = SelectionProblem(settings, std::nullopt)) {
    err << "leaforax: " << *problem << "\n";
    return 2;
  }
  // A standard paper brings its own size: MediaSize would be ignored unseen.
  const bool readsPaper = std::find(operation.keys.begin(), operation.keys.end(), "Paper") != operation.keys.end();
  // Looks at the command line alone; a size that comes from the settings file does not count as
  // given. `settings.Paper`, in contrast, may come from either, so this test has to follow both
  // sources.
  const bool sizeGiven =
      std::any_of(given.begin(), given.end(), [](const std::string& key) { return key.starts_with("MediaSize."); });
  if (readsPaper && sizeGiven && settings.Paper != kCustomPaper) {
    err << "leaforax: MediaSize gives a custom size, which needs Paper=" << kCustomPaper << " (Paper=" << settings.Paper
        << " is a standard paper with its own size)\n";
    return 2;
  }
  return 0;
}

namespace {

// The parameters of an operation with a record of its own: a new record, what
// a settings file holds of it, then each KEY=VALUE, checked as a whole.
// Returns the exit status that refuses them, or 0.
int RecordFromArguments(const CommandDeclaration& operation, const RunOptions& options,
                        const std::vector<std::string>& assignments, host::ParamDict& params, std::ostream& err) {
  // Dereferenced unchecked: the caller takes this path only when `record` is not null.
  const SettingsRecordForm& form = *operation.record;
  // Defaults go in first, and the file and then the assignments replace them, so a later source
  // wins and a key in neither keeps its default.
  form.writeDefaults(params);
  if (options.settingsFile) {
    try {
      const host::ParamDict file = host::ReadParamDictFile(*options.settingsFile);
      // What the file holds is collected apart from `params`, so it can be checked alone and a
      // problem reported with the file's name before anything is merged.
      host::ParamDict given;
      std::optional<std::string> problem = form.fromFile(file, given);
      if (!problem) {
        problem = form.paramsProblem(given);
      }
      if (problem) {
        err << "leaforax: " << *options.settingsFile << ": " << *problem << "\n";
        return 2;
      }
      // Checks `given`, the form's reading of the file, rather than the file's raw dictionary.
      if (const auto conflict = PagesFileConflict(operation, options, given)) {
        err << "leaforax: " << *conflict << "\n";
        return 2;
      }
      params.Merge(given, host::ParamDict::kMergeReplace);
    } catch (const host::HostError& e) {
      err << "leaforax: " << e.Message() << "\n";
      return 2;
    } catch (const std::exception& e) {
      err << "leaforax: " << *options.settingsFile << ": " << e.what() << "\n";
      return 2;
    }
  }
  // Repeated keys are refused among the assignments only, as in SettingsFromArguments; replacing a
  // value from the file is allowed.
  std::set<std::string, std::less<>> given;
  for (const std::string& assignment : assignments) {
    const std::size_t equals = assignment.find('=');
    const std::string key = assignment.substr(0, equals);
    // The form decides which keys are accepted; `operation.keys` serves only to list them in the
    // message.
    if (!form.readsKey(key)) {
      err << "leaforax: " << operation.runName << " does not read '" << key << "'; it reads "
          << Join(operation.keys, ", ") << "\n";
      return 2;
    }
    if (!given.insert(key).second) {
      err << "leaforax: " << key << " is given twice; give each setting once\n";
      return 2;
    }
    if (const auto problem = PagesAssignmentConflict(options, key, assignment)) {
      err << "leaforax: " << *problem << "\n";
      return 2;
    }
    if (const auto problem = form.setFromText(params, key, assignment.substr(equals + 1))) {
      err << "leaforax: " << *problem << "\n";
      return 2;
    }
  }
  // The file's part was checked by itself, but defaults, file and assignments together may still
  // not fit, so the merged whole is checked too. The selection comes second and has no page count
  // yet.
  std::optional<std::string> problem = form.paramsProblem(params);
  if (!problem) {
    problem = form.selectionProblem(params, std::nullopt);
  }
  if (problem) {
    err << "leaforax: " << *problem << "\n";
    return 2;
  }
  return 0;
}

// The text that heads a failure message: the operation's own alert, or the general program error
// when it declares none.
const char* FailureAlert(const CommandDeclaration& operation) {
  return operation.failureAlert != nullptr ? operation.failureAlert : kProgramError;
}

// How to leave out a page that stops `operation`, when it reads a page range.
// A range the command was given (--pages, its keys, or a settings file that
// may hold them) is the user's to narrow; otherwise the --pages runs.
std::optional<FailureHint> PagesHint(const CommandDeclaration& operation, const RunOptions& options,
                                     const std::vector<std::string>& assignments, int pageCount) {
  // A problem here means that the operation reads no page range, so advice on leaving out a page
  // would be of no use.
  if (PagesOperationProblem(operation)) {
    return std::nullopt;
  }
  // Any settings file counts as a given range, without a look inside. Assignments are compared by
  // the part before '=', as a view into the string, so nothing is copied.
  const bool rangeGiven =
      options.pages || options.settingsFile || std::ranges::any_of(assignments, [](const std::string& assignment) {
        return IsPageRangeKey(std::string_view(assignment).substr(0, assignment.find('=')));
      });
  return FailureHint{pageCount, rangeGiven ? FailureHint::Form::kRangeGiven : FailureHint::Form::kPagesRuns};
}

// A command that may make a new document runs by itself on `doc`: its own
// check refuses settings it cannot follow (status 2), and what it makes, the
// new document or the changed input, is the output.
int RunDirectly(pdf::HeadlessHost& host, const CommandDeclaration& operation, OperationSettings& settings,
                host::PDDoc doc, const std::string& input, const RunOptions& options,
                const std::optional<FailureHint>& hint, std::ostream& err) {
  CAcrobatDoc source(doc, true);
  // Asked before the progress bar exists and before anything runs, so a refusal here is status 2,
  // not a failed run.
  if (const auto problem = operation.directRun->problem(settings, source)) {
    err << "leaforax: " << input << ": " << *problem << "\n";
    return 2;
  }
  // The engine reports to the host's own monitor, which draws on the bar.
  HostProgressBar progress(host, options.quiet, options.progress);
  return WriteResult(
      [&] {
        CAcrobatDoc created;
        // Clears an error left from earlier work, so that RaisedCause below can only report one
        // raised by this run.
        pdf::ForgetRaisedError();
        const bool done = operation.directRun->run(settings, source, created);
        // The bar ends before the outcome is looked at, so a failure message does not land on a
        // bar still being drawn.
        progress.End();
        if (!done) {
          PrintFailure(err, "leaforax: ", FailureAlert(operation), RaisedCause(), hint);
          return false;
        }
        // `created` holds a document only if the run made one; otherwise the operation changed
        // `doc` in place, and that is what gets written.
        WriteOutput(host.PDModel(), created.Document() != nullptr ? created.Document() : doc, options.output);
        return true;
      },
      options.output, options.quiet, err);
}

}  // namespace

// Writes the list to `out`, an entry for each declaration with its run name, title, summary and
// keys.
void PrintOperations(std::ostream& out) {
  out << "Operations (leaforax run OPERATION [KEY=VALUE ...] IN.pdf -o OUT.pdf; "
         "leaforax run OPERATION --help shows one with an example):\n";
  for (const CommandDeclaration& operation : CommandDeclarations()) {
    out << "\n  " << operation.runName;
    // The batch name is shown only for operations that a sequence can use; PlanSequence refuses
    // the others.
    if (operation.InBatchCatalogue()) {
      out << "  (" << operation.batchName << ")";
    }
    out << "\n";
    out << "    " << operation.genericTitle << ": " << operation.summary << "\n";
    PrintOperationKeys(out, operation, "      ");
  }
}

// Carries out the whole command: arguments, settings, output, then the document, from the cheap
// checks to the costly ones. The steps up to OpenInput need no document, and those after it rely
// on the page count.
int RunOperation(pdf::HeadlessHost& host, pdf::BatchHost& batch, const RunOptions& options, std::ostream& err) {
  const CommandDeclaration* operation = FindCommandDeclaration(options.operation);
  if (operation == nullptr) {
    std::vector<std::string> names;
    for (const CommandDeclaration& o : CommandDeclarations()) {
      names.push_back(o.runName);
    }
    err << "leaforax: unknown operation '" << options.operation << "'; the operations are " << Join(names, ", ")
        << " (see 'leaforax list')\n";
    return 2;
  }
  // Settings and input file may come in any order on the command line; LooksLikeFile sorts them,
  // and the settings keep their order.
  std::vector<std::string> assignments;
  std::vector<std::string> inputs;
  for (const std::string& argument : options.arguments) {
    (LooksLikeFile(argument) ? inputs : assignments).push_back(argument);
  }
  if (inputs.size() != 1) {
    err << "leaforax: " << operation->runName << " needs exactly one input file, got " << inputs.size() << "\n";
    return 2;
  }
  // Only the text of the range is read here, so a malformed one is refused before any document is
  // opened. `pages` stays at its defaults and unused without --pages.
  PageRange pages;
  if (options.pages) {
    std::optional<std::string> problem = PagesOperationProblem(*operation);
    if (!problem) {
      problem = ParsePageRange(*options.pages, pages);
    }
    if (problem) {
      err << "leaforax: " << *problem << "\n";
      return 2;
    }
  }

  // One of these two carries the settings: `params` for an operation with a record, `settings`
  // otherwise. With a record, `settings` stays as constructed through the rest of the function.
  OperationSettings settings;
  host::ParamDict params;
  if (const int refused = operation->record != nullptr
                              ? RecordFromArguments(*operation, options, assignments, params, err)
                              : SettingsFromArguments(*operation, options, assignments, settings, err)) {
    return refused;
  }
  // The output is checked before the input is opened, so an unusable target is refused without
  // work on the document.
  if (const auto problem = OutputProblem(inputs[0], options.output)) {
    err << "leaforax: " << *problem << "\n";
    return 2;
  }

  const host::PDDoc doc = OpenInput(host, inputs[0], options.passwordFile, err);
  // OpenInput is handed `err` and nothing more is said here, only the status is returned.
  if (doc == nullptr) {
    return 2;
  }
  // Declared right after the null check, so the returns below all leave through this guard.
  const host::DocCloser open(host.PDModel(), doc);
  const int pageCount = host.PDModel().GetNumPages(doc);
  if (options.pages) {
    // The range is set through the same text setters as KEY=VALUE, in whichever store the
    // operation uses. In a ten-page document, pages 2 to 5 with `:odd` choose pages 2 and 4, which
    // is startPage 1, lastPage 3 and the even subset.
    const auto problem = SetPageRange(*operation, pages, pageCount, [&](std::string_view key, std::string_view value) {
      return operation->record != nullptr ? operation->record->setFromText(params, key, value)
                                          : SetSettingFromText(settings, key, value);
    });
    if (problem) {
      err << "leaforax: " << inputs[0] << ": " << *problem << "\n";
      return 2;
    }
  }
  // Must follow SetPageRange, so that the pages it set are checked as well, now against the real
  // page count.
  if (const auto problem = operation->record != nullptr ? operation->record->selectionProblem(params, pageCount)
                                                        : SelectionProblem(settings, pageCount)) {
    err << "leaforax: " << inputs[0] << ": " << *problem << "\n";
    return 2;
  }
  if (const int refused = CheckDocument(host, doc, {operation}, inputs[0], options.quiet, err)) {
    return refused;
  }
  if (operation->settingsProblem != nullptr) {
    if (const auto problem = operation->settingsProblem(settings, host.PDModel().GetNumPages(doc))) {
      err << "leaforax: " << inputs[0] << ": " << *problem << "\n";
      return 2;
    }
  }
  // Status 1 here, unlike the refusals above: the settings are in order, but the work cannot be
  // done on this document.
  if (const auto problem = GeometryProblem(*host.DocumentOf(doc), *operation, settings)) {
    err << "leaforax: " << inputs[0] << ": " << *problem << "; nothing written\n";
    return 1;
  }
  // Such an operation may make a new document, which a batch step, working on `doc` itself, has no
  // place for. RunDirectly then writes the output, so nothing below applies.
  if (operation->directRun != nullptr) {
    return RunDirectly(host, *operation, settings, doc, inputs[0], options,
                       PagesHint(*operation, options, assignments, pageCount), err);
  }
  // The batch host takes its settings as a dictionary. With a record `params` is already complete,
  // and writing the unused `settings` over it would mix in foreign values.
  if (operation->record == nullptr) {
    settings.WriteToDict(&params);
  }
  const std::unique_ptr<ProgressBar> progress = MakeProgress(options.quiet, options.progress);
  try {
    pdf::BatchSequence sequence;
    sequence.steps.push_back({operation->batchName, params});
    pdf::SequenceRunOptions run;
    run.progress = progress.get();
    const std::vector<pdf::StepOutcome> outcomes = batch.RunSequence(sequence, doc, run);
    if (progress) {
      progress->End();
    }
    // No outcome at all counts as failure too. The test for empty comes first because back() on an
    // empty vector is undefined.
    if (outcomes.empty() || !outcomes.back().Succeeded()) {
      PrintFailure(err, "leaforax: ", FailureAlert(*operation),
                   outcomes.empty() ? std::nullopt : CauseOf(outcomes.back()),
                   PagesHint(*operation, options, assignments, pageCount));
      return 1;
    }
    // Reached only after the step succeeded, and inside the try, so an exception while writing
    // also gives status 1 and skips the "wrote" line.
    WriteOutput(host.PDModel(), doc, options.output);
  } catch (const std::exception& e) {
    err << "leaforax: " << e.what() << "\n";
    return 1;
  }
  if (!options.quiet) {
    err << "leaforax: wrote " << DescribeOutput(options.output) << "\n";
  }
  return 0;
}

}  // namespace cli
