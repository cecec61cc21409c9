#include "cli/SequenceCommand.h"

#include "batch/CommandDeclarations.h"
#include "cli/DocumentChecks.h"
#include "cli/InputDocument.h"
#include "cli/OutputTarget.h"
#include "cli/ProgressBar.h"
#include "host/HostError.h"
#include "host/ParamDict.h"
#include "pdf/BatchHost.h"
#include "pdf/BatchSequence.h"
#include "pdf/HeadlessHost.h"
#include "settings/OperationSettings.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

namespace cli {
namespace {

namespace fs = std::filesystem;

}  // namespace

int RunSequence(pdf::HeadlessHost& host, pdf::BatchHost& batch, const SequenceOptions& options, std::ostream& err) {
  pdf::BatchSequence sequence;
  try {
    sequence = pdf::LoadBatchSequence(options.sequenceFile, [&batch](std::string_view command) {
      return batch.IsRegistered(command) || FindCommandDeclaration(command) != nullptr;
    });
  } catch (const std::exception& e) {
    err << "leaforax: " << e.what() << "\n";
    return 2;
  }
  // Each step's operation and the settings it will run with, checked as the
  // command line checks KEY=VALUE.
  std::vector<std::pair<const CommandDeclaration*, OperationSettings>> planned;
  for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
    pdf::BatchSequence::Step& step = sequence.steps[i];
    const CommandDeclaration* operation = FindCommandDeclaration(step.command);
    if (operation == nullptr) {
      planned.emplace_back(nullptr, OperationSettings());
      continue;
    }
    // Steps may name operations by their short names too.
    step.command = operation->batchName;
    OperationSettings settings;
    std::optional<std::string> problem;
    if (operation->record != nullptr) {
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
      if (step.params) {
        problem = SettingsDictProblem(*step.params);
        if (!problem) {
          settings.ReadFromDict(&*step.params);
        }
      }
      if (!problem) {
        problem = SelectionProblem(settings, std::nullopt);
      }
    }
    if (problem) {
      err << "leaforax: " << options.sequenceFile << ": step " << i + 1 << " (" << operation->runName
          << "): " << *problem << "\n";
      return 2;
    }
    planned.emplace_back(operation, settings);
  }
  std::vector<const CommandDeclaration*> operations;
  for (const auto& [operation, settings] : planned) {
    operations.push_back(operation);
  }
  std::error_code error;
  if (options.outDir.empty() ||
      (!fs::is_directory(options.outDir, error) && !fs::create_directories(options.outDir, error))) {
    err << "leaforax: cannot use the output folder '" << options.outDir << "'\n";
    return 2;
  }
  std::map<fs::path, std::string> writers;  // output file -> the input that writes it
  for (const std::string& input : options.inputs) {
    const fs::path output = fs::path(options.outDir) / fs::path(input).filename();
    if (SameFile(input, output)) {
      err << "leaforax: the output folder holds the input " << input << ", which would be overwritten\n";
      return 2;
    }
    if (const auto problem = CheckOutputFile(output)) {
      err << "leaforax: " << *problem << "\n";
      return 2;
    }
    const auto [previous, added] = writers.try_emplace(output, input);
    if (!added) {
      err << "leaforax: " << previous->second << " and " << input << " would both be written as " << output.string()
          << "; give inputs distinct file names (nothing written)\n";
      return 2;
    }
  }
  int status = 0;
  const std::unique_ptr<ProgressBar> progress = MakeProgress(options.quiet, options.progress);
  for (const std::string& input : options.inputs) {
    const host::PDDoc doc = OpenInput(host, input, options.passwordFile, err);
    if (doc == nullptr) {
      status = std::max(status, 2);
      continue;
    }
    const OpenDocument open{host, doc};
    if (const int refused = CheckDocument(host, doc, operations, input, options.quiet, err)) {
      status = std::max(status, refused);
      continue;
    }
    std::optional<std::string> geometry;
    for (std::size_t i = 0; i < planned.size() && !geometry; ++i) {
      if (planned[i].first != nullptr) {
        geometry = GeometryProblem(*host.DocumentOf(doc), *planned[i].first, planned[i].second);
      }
    }
    if (geometry) {
      err << "leaforax: " << input << ": " << *geometry << "; nothing written\n";
      status = std::max(status, 1);
      continue;
    }
    const fs::path output = fs::path(options.outDir) / fs::path(input).filename();
    try {
      pdf::SequenceRunOptions run;
      run.progress = progress.get();
      const std::vector<pdf::StepOutcome> outcomes = batch.RunSequence(sequence, doc, run);
      if (progress) {
        progress->End();
      }
      if (outcomes.size() != sequence.steps.size() ||
          !std::all_of(outcomes.begin(), outcomes.end(), [](const pdf::StepOutcome& o) { return o.Succeeded(); })) {
        const pdf::StepOutcome* failed = outcomes.empty() ? nullptr : &outcomes.back();
        const CommandDeclaration* declaration = outcomes.empty() ? nullptr : planned[outcomes.size() - 1].first;
        const char* alert =
            declaration != nullptr && declaration->failureAlert != nullptr ? declaration->failureAlert : kProgramError;
        err << "leaforax: " << input << ": step " << outcomes.size() << " ("
            << (failed != nullptr ? failed->command : std::string("?"))
            << "): " << (failed != nullptr && !failed->message.empty() ? failed->message : alert)
            << "; nothing written\n";
        status = std::max(status, 1);
        continue;
      }
      host.PDModel().SaveDoc(doc, output.string());
      if (!options.quiet) {
        err << "leaforax: wrote " << output.string() << "\n";
      }
    } catch (const host::HostError& e) {
      err << "leaforax: " << input << ": " << e.Message() << "\n";
      status = std::max(status, 1);
    } catch (const std::exception& e) {
      err << "leaforax: " << input << ": " << e.what() << "\n";
      status = std::max(status, 1);
    }
  }
  return status;
}

}  // namespace cli
