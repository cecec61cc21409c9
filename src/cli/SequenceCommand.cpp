/*
 * Runs a batch sequence from a file over many documents and writes each result into an output
 * folder. RunSequence first settles what concerns all documents: the plan with its checked steps,
 * the output folder and the password. Then ProcessDocument handles the documents singly, called in
 * turn by RunHere or inside worker processes by RunInParallel. Both fill `statuses` at the index
 * of the input, so a failed document does not stop the others. The command's exit status is the
 * highest among them.
 */
#include "cli/SequenceCommand.h"

#include "batch/CommandDeclarations.h"
#include "cli/DocumentChecks.h"
#include "cli/FailureReport.h"
#include "cli/InputDocument.h"
#include "cli/OutputTarget.h"
#include "cli/PageRange.h"
#include "cli/ProgressBar.h"
#include "cli/WorkerProcesses.h"
#include "host/AtomicFile.h"
#include "host/DocCloser.h"
#include "host/HostError.h"
#include "host/OutputFiles.h"
#include "host/ParamDict.h"
#include "pdf/BatchHost.h"
#include "pdf/BatchSequence.h"
#include "pdf/HeadlessHost.h"
#include "settings/OperationSettings.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <system_error>
#include <utility>

namespace cli {
namespace {

namespace fs = std::filesystem;

// The sequence to run, each step with its operation (none for a batch command
// of another plug-in) and the settings it runs with.
struct SequencePlan {
  // Goes to the batch host as it is. Its steps and those in `steps` below match by index, and
  // ProcessDocument depends on that to find the operation behind an outcome.
  pdf::BatchSequence sequence;
  // The pointer is null for a command without a declaration, so test it before use. For an
  // operation with a record the settings are only defaults; its real parameters stay in the
  // sequence's step.
  std::vector<std::pair<const CommandDeclaration*, OperationSettings>> steps;

  // Keeps the null entries, so the list is as long as the sequence and whoever receives it has to
  // allow for them.
  std::vector<const CommandDeclaration*> Operations() const {
    std::vector<const CommandDeclaration*> operations;
    for (const auto& [operation, settings] : steps) {
      operations.push_back(operation);
    }
    return operations;
  }
};

// The one place that decides where an input's result goes; saving and the clean-up after a lost
// worker must agree on the path.
fs::path OutputOf(const SequenceOptions& options, const std::string& input) {
  return host::OutputInFolder(input, options.outDir);
}

// Reads the sequence and checks each step's settings as the command line
// checks KEY=VALUE. Returns the exit status that refuses it, or 0.
int PlanSequence(pdf::BatchHost& batch, const SequenceOptions& options, SequencePlan& plan, std::ostream& err) {
  try {
    // A command is known if the host has it registered or a declaration is found for it. The
    // second test lets short operation names through, which are replaced below.
    plan.sequence = pdf::LoadBatchSequence(options.sequenceFile, [&batch](std::string_view command) {
      return batch.IsRegistered(command) || FindCommandDeclaration(command) != nullptr;
    });
  } catch (const std::exception& e) {
    err << "leaforax: " << e.what() << "\n";
    return 2;
  }
  for (std::size_t i = 0; i < plan.sequence.steps.size(); ++i) {
    pdf::BatchSequence::Step& step = plan.sequence.steps[i];
    const CommandDeclaration* operation = FindCommandDeclaration(step.command);
    if (operation == nullptr) {
      // There is no declaration to check the parameters against, but an entry is still added:
      // leaving it out would shift the later steps and break the match by index.
      plan.steps.emplace_back(nullptr, OperationSettings());
      continue;
    }
    if (!operation->InBatchCatalogue()) {
      err << "leaforax: " << options.sequenceFile << ": step " << i + 1 << " (" << operation->runName
          << "): not a batch command, since its result may be a new document; run it with 'leaforax run "
          << operation->runName << "'\n";
      return 2;
    }
    // Steps may name operations by their short names too.
    step.command = operation->batchName;
    OperationSettings settings;
    std::optional<std::string> problem;
    if (operation->record != nullptr) {
      // A scratch copy for the check only: defaults with the step's values over them, as they
      // would run. It is dropped afterwards, and the step keeps the parameters it was loaded with.
      host::ParamDict params;
      operation->record->writeDefaults(params);
      if (step.params) {
        params.Merge(*step.params, host::ParamDict::kMergeReplace);
      }
      problem = operation->record->paramsProblem(params);
      if (!problem) {
        problem = operation->record->selectionProblem(params, std::nullopt);
      }
    } else {
      // A step without parameters runs with the default settings, which still go through the
      // selection check below.
      if (step.params) {
        problem = SettingsDictProblem(*step.params);
        if (!problem) {
          settings.ReadFromDict(&*step.params);
        }
      }
      // The page count is unknown while planning, and differs between documents, so only what can
      // be judged without it is refused here.
      if (!problem) {
        problem = SelectionProblem(settings, std::nullopt);
      }
    }
    if (problem) {
      err << "leaforax: " << options.sequenceFile << ": step " << i + 1 << " (" << operation->runName
          << "): " << *problem << "\n";
      return 2;
    }
    plan.steps.emplace_back(operation, settings);
  }
  return 0;
}

// The output folder, and an output for each input that no other input writes
// and that may be replaced. Returns the exit status that refuses them, or 0.
int CheckOutputs(const SequenceOptions& options, std::ostream& err) {
  std::error_code error;
  // The folder is looked for first because create_directories returns false for one that already
  // exists. Taking an error_code makes both calls report failure instead of throwing.
  if (options.outDir.empty() ||
      (!fs::is_directory(options.outDir, error) && !fs::create_directories(options.outDir, error))) {
    err << "leaforax: cannot use the output folder '" << options.outDir << "'\n";
    return 2;
  }
  // Comes after the folder is known to exist. It looks at all inputs together, since two of them,
  // such as a/x.pdf and b/x.pdf, could lead to one output name.
  if (const auto problem = host::FolderOutputsProblem(options.inputs, options.outDir)) {
    err << "leaforax: " << *problem << "\n";
    return 2;
  }
  return 0;
}

// Runs the sequence on one document and writes the result. Returns the
// document's exit status, having said why it is not 0.
int ProcessDocument(pdf::HeadlessHost& host, pdf::BatchHost& batch, const SequencePlan& plan,
                    const SequenceOptions& options, const std::string& input, PasswordSource& password,
                    ProgressBar* progress, std::ostream& err) {
  // A null document ends only this input; its status goes back to the caller, which carries on
  // with the next.
  const host::PDDoc doc = OpenInput(host, input, password, err);
  if (doc == nullptr) {
    return 2;
  }
  const host::DocCloser open(host.PDModel(), doc);
  // One check covers the operations of the whole sequence, so a document that a later step would
  // refuse is turned away before the first one changes it.
  if (const int refused = CheckDocument(host, doc, plan.Operations(), input, options.quiet, err)) {
    return refused;
  }
  std::optional<std::string> geometry;
  // Stops at the first problem. The steps are all measured against the document as opened, before
  // any of them has run.
  for (std::size_t i = 0; i < plan.steps.size() && !geometry; ++i) {
    if (plan.steps[i].first != nullptr) {
      geometry = GeometryProblem(*host.DocumentOf(doc), *plan.steps[i].first, plan.steps[i].second);
    }
  }
  if (geometry) {
    err << "leaforax: " << input << ": " << *geometry << "; nothing written\n";
    return 1;
  }
  const fs::path output = OutputOf(options, input);
  try {
    pdf::SequenceRunOptions run;
    run.progress = progress;
    const std::vector<pdf::StepOutcome> outcomes = batch.RunSequence(plan.sequence, doc, run);
    // The bar is null in a worker, where only the parent process draws one.
    if (progress) {
      progress->End();
    }
    // Fewer outcomes than steps means the sequence stopped early. A sequence without steps would
    // pass, since 0 equals 0 and all_of holds for an empty range, and the document would be saved
    // unchanged.
    if (outcomes.size() != plan.sequence.steps.size() ||
        !std::all_of(outcomes.begin(), outcomes.end(), [](const pdf::StepOutcome& o) { return o.Succeeded(); })) {
      // The last outcome is taken as the step that failed. With 2 outcomes from 4 steps the
      // message says step 2, and plan.steps[1] gives its operation. With no outcomes it says step
      // 0 and "?", and no operation is looked up.
      const pdf::StepOutcome* failed = outcomes.empty() ? nullptr : &outcomes.back();
      const CommandDeclaration* declaration = outcomes.empty() ? nullptr : plan.steps[outcomes.size() - 1].first;
      const char* alert =
          declaration != nullptr && declaration->failureAlert != nullptr ? declaration->failureAlert : kProgramError;
      err << "leaforax: " << input << ": step " << outcomes.size() << " ("
          << (failed != nullptr ? failed->command : std::string("?")) << "): " << alert << "; nothing written\n";
      std::optional<FailureHint> hint;
      // Advice about pages makes sense only if the step is a declared operation that reads a
      // range; here the range belongs to the step, hence the form kStepRange.
      if (declaration != nullptr && !PagesOperationProblem(*declaration)) {
        hint = FailureHint{host.PDModel().GetNumPages(doc), FailureHint::Form::kStepRange};
      }
      std::optional<FailureCause> cause = failed != nullptr ? CauseOf(*failed) : std::nullopt;
      // The step gave no cause of its own, so its settings are tried against the page count as it
      // now stands. A step may ask for a page that an earlier one deleted, which the planning
      // could not know.
      if (!cause && declaration != nullptr) {
        // The page count the step found, which the earlier steps decided.
        if (auto problem = PageCountProblem(*declaration, plan.steps[outcomes.size() - 1].second,
                                            host.PDModel().GetNumPages(doc))) {
          cause = FailureCause{std::move(*problem), std::nullopt};
        }
      }
      PrintCause(err, "leaforax: " + input + ": ", cause, hint);
      return 1;
    }
    // Saved only when all steps succeeded. A HostError from saving is caught below and becomes
    // this document's status 1.
    host.PDModel().SaveDoc(doc, output.string());
    if (!options.quiet) {
      err << "leaforax: wrote " << output.string() << "\n";
    }
    return 0;
  } catch (const host::HostError& e) {
    err << "leaforax: " << input << ": " << e.Message() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "leaforax: " << input << ": " << e.what() << "\n";
    return 1;
  }
}

// "N documents: W written, F failed".
std::string Summary(const std::vector<int>& statuses) {
  // Only status 0 counts as written; 1 and 2 are both failures. Statuses 0, 2, 0 give "3
  // documents: 2 written, 1 failed".
  const auto written = static_cast<std::size_t>(std::count(statuses.begin(), statuses.end(), 0));
  return std::to_string(statuses.size()) + (statuses.size() == 1 ? " document: " : " documents: ") +
         std::to_string(written) + " written, " + std::to_string(statuses.size() - written) + " failed";
}

// The documents one after the other in this process.
void RunHere(pdf::HeadlessHost& host, pdf::BatchHost& batch, const SequencePlan& plan, const SequenceOptions& options,
             PasswordSource& password, std::vector<int>& statuses, std::ostream& err) {
  // One bar serves all documents; ProcessDocument ends it after each run of the sequence. It may
  // be null, and the code that uses it tests for that.
  const std::unique_ptr<ProgressBar> progress = MakeProgress(options.quiet, options.progress);
  for (std::size_t i = 0; i < options.inputs.size(); ++i) {
    statuses[i] = ProcessDocument(host, batch, plan, options, options.inputs[i], password, progress.get(), err);
  }
}

// The documents in `workers` processes at once. Only this process writes to
// `err`, each document's messages at once as it ends, so lines never mix; the
// bar counts the documents done.
void RunInParallel(pdf::HeadlessHost& host, pdf::BatchHost& batch, const SequencePlan& plan,
                   const SequenceOptions& options, PasswordSource& password, std::size_t workers,
                   std::vector<int>& statuses, std::ostream& err) {
  const std::unique_ptr<ProgressBar> progress = MakeProgress(options.quiet, options.progress);
  std::size_t done = 0;
  // Draws the present state of the bar from `done`, which it captures by reference, so `done` must
  // be raised before the call.
  const auto count = [&] {
    if (progress) {
      progress->SetValue(static_cast<int>(done));
      progress->SetText(std::to_string(done) + " of " + std::to_string(statuses.size()) + " documents");
    }
  };
  // The single path by which a document's end reaches the user, whether it finished or its worker
  // was lost. The bar is ended before the messages are printed and drawn anew by count() after
  // them, so the two do not share a line.
  const auto report = [&](std::size_t index, int status, const std::string& messages) {
    statuses[index] = status;
    if (progress) {
      progress->End();
    }
    err << messages << std::flush;
    ++done;
    count();
  };
  if (progress) {
    progress->Begin();
    progress->SetDuration(static_cast<int>(statuses.size()));
    count();
  }
  Jobs jobs;
  jobs.count = options.inputs.size();
  // The messages are collected in a string and returned with the status, because a worker must not
  // write to `err` itself. For the same reason ProcessDocument gets `said` as its stream and no
  // bar.
  jobs.run = [&](std::size_t index) {
    std::ostringstream said;
    // The host's alerts for this document join its other messages.
    host.View().SetMessageSink([&said](const std::string& message) { said << "leaforax: " << message << "\n"; });
    const int status = ProcessDocument(host, batch, plan, options, options.inputs[index], password, nullptr, said);
    // The sink refers to the local `said`, so it has to be taken away before this function
    // returns.
    host.View().SetMessageSink(nullptr);
    return JobResult{status, said.str()};
  };
  jobs.finished = [&](std::size_t index, const JobResult& result) { report(index, result.status, result.messages); };
  // A lost worker returned no result, so status and message are made up here; status 1 marks the
  // document as failed in the summary.
  jobs.lost = [&](std::size_t index, const std::string& why) {
    const std::string& input = options.inputs[index];
    // A worker killed while it wrote leaves its temporary file.
    host::AtomicFile::RemoveLeftovers(OutputOf(options, input));
    report(index, 1, "leaforax: " + input + ": " + why + "; nothing written\n");
  };
  // The callbacks above refer to locals of this function and can be used only while it is running.
  RunInWorkers(jobs, workers);
  if (progress) {
    progress->End();
  }
}

}  // namespace

// Takes the command from the sequence file to the summary. What would fail for all documents is
// checked first and returns 2 before any of them is opened.
int RunSequence(pdf::HeadlessHost& host, pdf::BatchHost& batch, const SequenceOptions& options, std::ostream& err) {
  SequencePlan plan;
  if (const int refused = PlanSequence(batch, options, plan, err)) {
    return refused;
  }
  if (const int refused = CheckOutputs(options, err)) {
    return refused;
  }
  // Read before the documents, so that standard input is read once and every
  // worker has the password.
  PasswordSource password(options.passwordFile);
  try {
    password.Get();
  } catch (const host::HostError& e) {
    err << "leaforax: " << e.Message() << "; nothing written\n";
    return 2;
  }
  std::vector<int> statuses(options.inputs.size(), 0);
  // At least one worker is asked for and no more than there are inputs: jobs 0 gives 1, and jobs 8
  // with 3 inputs gives 3. Without inputs the result is 0, which takes the in-process branch,
  // where the loop does nothing.
  const std::size_t workers =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(options.jobs, 1)), options.inputs.size());
  if (workers <= 1) {
    RunHere(host, batch, plan, options, password, statuses, err);
  } else {
    // A system_error ends the command without a summary: documents not yet reported still have
    // their initial status 0 and would be counted as written.
    try {
      RunInParallel(host, batch, plan, options, password, workers, statuses, err);
    } catch (const std::system_error& e) {
      // The workers are stopped; what they had not reported is unknown.
      err << "leaforax: " << e.what() << "\n";
      return 1;
    }
  }
  if (!options.quiet) {
    err << "leaforax: " << Summary(statuses) << "\n";
  }
  // The worst status wins: 0, 2, 1 gives 2. max_element returns the end iterator for an empty
  // vector, which must not be dereferenced, hence the test.
  return statuses.empty() ? 0 : *std::max_element(statuses.begin(), statuses.end());
}

}  // namespace cli
