/*
 * Runs one probe command through the batch framework of a headless host: registration, parameters,
 * dialog, work and whole sequences. The fixture loads the plug-in, registers the probe and makes a
 * document; tests then create steps by command name and call the host's batch service, which leads
 * back into the probe's overrides. The probe logs its runs, so a test can compare what the host
 * was told with what the command saw. Parameters, saved cursor and description travel in the
 * step's named dictionaries. A command has to be registered before its steps are created and has
 * to outlive the loaded plug-in.
 */
#include "batch/BatchCommand.h"
#include "host/HostError.h"
#include "pdf/BatchHost.h"
#include "pdf/BatchSequence.h"
#include "pdf/HeadlessView.h"
#include "shell/HostBinding.h"
#include "shell/PlugInMain.h"

#include "support/PluginSession.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using host::ParamDict;
using namespace host::batch_keys;

// The sequence test spells this name out again inside its JSON text, so a change here has to be
// made there too.
constexpr const char* kProbeName = "KRVO_LeaforaProbeCommand";

// A command as the catalogue's subclasses build them: defaults, a dialog that
// edits one key, and work driven by its parameters ("Fail" makes the operation
// answer false, "Throw" raises a host error inside it).
class CBatchProbeCommand : public CBatchCommand {
public:
  explicit CBatchProbeCommand(Dialog dialog = Dialog::kOffered) : CBatchCommand(dialog) {
    SetTitles("Probe Page Content", "Probe Page Content");
  }

  // MediaSize is nested so that merging can be checked below the top level: a step given only Top
  // there still has to end up with Left 36.0.
  void BuildDefaultParams(ParamDict& defaults) override {
    defaults.PutInt("PageSelection", 0);
    defaults.PutInt("Copies", 1);
    defaults.PutDict("MediaSize").PutDouble("Left", 36.0);
  }

  // The mere presence of the key refuses the parameters, whatever its value, so an integer entry
  // serves as well as a flag.
  bool ValidateParams(const ParamDict& params) override { return !params.Has("Invalid"); }

  int EditParamsInDialog(ParamDict& params) override {
    // Copied before the edit below, so dialogSaw holds the parameters as they came in. Answer 1
    // confirms; with another answer the dictionary is returned as it was.
    dialogSaw = params;
    if (dialogAnswer == 1) {
      params.PutInt("Copies", 5);
    }
    return dialogAnswer;
  }

  bool RunOnDocument(host::AVCommand step, host::PDDoc doc, const ParamDict& params,
                     const host::ProgressMonitor* monitor) override {
    // Logged before the throw and the failing return, so those runs count as well. The cursor and
    // kCommandState are captured here because the framework puts the cursor back once the work is
    // done; a test could not see the wait cursor afterwards. Without a batch pointer the log gets
    // -1 and no state.
    runs.push_back({params, doc, monitor, batch != nullptr ? batch->GetCursor() : -1,
                    batch != nullptr ? batch->GetStepDict(step, kCommandState) : std::nullopt});
    if (params.GetBool("Throw").value_or(false)) {
      throw host::HostError(host::kErrPermission, "the document may not be changed");
    }
    return !params.GetBool("Fail").value_or(false);
  }

  struct Run {
    ParamDict params;
    host::PDDoc doc;
    const host::ProgressMonitor* monitor;
    host::AVCursor cursor;
    std::optional<ParamDict> commandState;
  };
  std::vector<Run> runs;
  int dialogAnswer = 1;
  ParamDict dialogSaw;
  pdf::BatchHost* batch = nullptr;
};

class RecordingSink : public pdf::ProgressSink {
public:
  void End() override { ended = true; }
  bool ended = false;
};

// -1 in both fields means that nothing was reported.
struct Report {
  int severity = -1;
  int code = -1;
};

// The data pointer has to be the Report given to SetReportProc along with this function. A second
// report would overwrite the first.
void RecordReport(int severity, int code, std::string_view /*text*/, void* data) {
  *static_cast<Report*>(data) = {severity, code};
}

// The plug-in loaded into a headless host with the probe command registered.
// The command outlives the plug-in, as the library's global commands do.
class BatchFramework : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_->plugin, nullptr) << session_->whyNot;
    ASSERT_TRUE(RegisterBatchCommand(command_, kProbeName, "Probe Page Content", "Probe Page Content"));
    command_.batch = &Batch();
    doc_ = session_->host.PDModel().CreateDoc();
  }
  void TearDown() override {
    // A test that unloads early has reset session_, and there is no host left to close the
    // document with.
    if (session_) {
      session_->host.PDModel().CloseDoc(doc_);
    }
  }

  pdf::BatchHost& Batch() { return session_->host.Batch(); }

  // Passing false makes a step without a document, which Work refuses. The window stays null here;
  // tests that need one call SetDocument again.
  std::unique_ptr<pdf::BatchStep> Step(bool withDocument = true) {
    auto step = Batch().CreateStep(kProbeName);
    if (withDocument) {
      step->SetDocument(doc_, nullptr);
    }
    return step;
  }

  // Integer entries only: Throw and Fail are read with GetBool and are set through PutBool
  // instead.
  static ParamDict Dict(std::initializer_list<std::pair<const char*, int>> entries) {
    ParamDict dict;
    for (const auto& [key, value] : entries) {
      dict.PutInt(key, value);
    }
    return dict;
  }

  CBatchProbeCommand command_;
  // Declared after command_ and so destroyed before it, which unloads the plug-in while the
  // command still exists. It is optional so that a test can unload midway with reset().
  std::optional<testing_support::PluginSession> session_{std::in_place};
  host::PDDoc doc_ = nullptr;
};

// Registration and release ---------------------------------------------------

TEST_F(BatchFramework, RegistrationHandsTheHostA144ByteRecordWithSlotsOneToTwelve) {
  const host::CommandHandlerRecord* record = command_.Handler();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->size, 144u);
  for (int slot = 1; slot <= 17; ++slot) {
    // Slot 5 stays empty along with 13 to 17, which leaves eleven filled.
    const bool filled = slot <= 12 && slot != 5;
    EXPECT_EQ(record->Slot(slot) != nullptr, filled) << "slot " << slot;
  }
  EXPECT_TRUE(Batch().IsRegistered(kProbeName));
  EXPECT_EQ(command_.Name(), kProbeName);
  EXPECT_EQ(command_.GroupTitle(), "Leaforax Plug-in");
}

TEST_F(BatchFramework, ACommandWithoutDialogLeavesTheShowDialogSlotEmpty) {
  CBatchProbeCommand silent(CBatchCommand::Dialog::kNone);
  ASSERT_TRUE(RegisterBatchCommand(silent, "KRVO_LeaforaSilentCommand", "Silent", "Silent"));
  EXPECT_EQ(silent.Handler()->Slot(host::kSlotShowDialog), nullptr);
  EXPECT_NE(silent.Handler()->Slot(host::kSlotWork), nullptr);
  auto step = Batch().CreateStep("KRVO_LeaforaSilentCommand");
  EXPECT_EQ(Batch().ShowDialog(*step), host::kCommandInError);
  // The local command ends with this body, whereas the fixture would keep session_ until after
  // TearDown.
  session_.reset();  // unload before `silent` goes
}

TEST_F(BatchFramework, ARefusedRegistrationFreesTheRecord) {
  CBatchProbeCommand twin;
  EXPECT_FALSE(RegisterBatchCommand(twin, kProbeName, "Twin", "Twin"));
  EXPECT_EQ(twin.Handler(), nullptr);
  EXPECT_NE(command_.Handler(), nullptr);
}

TEST_F(BatchFramework, UnloadUnregistersAndFreesParametersAndRecord) {
  auto step = Step();
  ASSERT_NE(command_.DefaultParams(), nullptr);
  session_.reset();
  EXPECT_EQ(command_.Handler(), nullptr);
  EXPECT_EQ(command_.DefaultParams(), nullptr);
}

TEST_F(BatchFramework, TheHostUnregisteringTheHandlerFreesIt) {
  auto step = Step();
  // Here the host ends the registration while the plug-in stays loaded, and record and defaults
  // have to go just as they do on unload.
  Batch().UnregisterCommandHandler(plugin::Core().AtomFromString(kProbeName));
  EXPECT_FALSE(Batch().IsRegistered(kProbeName));
  EXPECT_EQ(command_.Handler(), nullptr);
  EXPECT_EQ(command_.DefaultParams(), nullptr);
}

TEST_F(BatchFramework, EnsureGlobalCommandCreatesTheCommandOnce) {
  const host::ASAtom name = plugin::Core().AtomFromString(kProbeName);
  EXPECT_EQ(Batch().FindGlobalCommand(name), nullptr);
  Batch().EnsureGlobalCommand(kProbeName);
  const host::AVCommand global = Batch().FindGlobalCommand(name);
  ASSERT_NE(global, nullptr);
  Batch().EnsureGlobalCommand(kProbeName);
  EXPECT_EQ(Batch().FindGlobalCommand(name), global);
}

TEST(BatchWithoutHostServices, ThePlugInLoadsAndRegistersNoCommand) {
  CBatchProbeCommand command;
  pdf::HostConfig config;
  // Takes the batch services out of what the host offers. The fixture cannot be used for this,
  // since its SetUp insists on a successful registration.
  config.offered.erase(host::table_names::kBatch);
  pdf::HeadlessHost host(config);
  std::string whyNot;
  const auto plugin = pdf::LoadedPlugin::Load(host.Runtime(), {&PlugInMain, &PlugInLibraryExit}, whyNot);
  ASSERT_NE(plugin, nullptr) << whyNot;
  EXPECT_FALSE(RegisterBatchCommand(command, kProbeName, "Probe", "Probe"));
  EXPECT_EQ(command.Handler(), nullptr);
}

// Parameters -----------------------------------------------------------------

TEST_F(BatchFramework, SetParametersStoresADuplicateMergedWithTheDefaults) {
  auto step = Step();
  // A planted description of older parameters; storing new ones has to drop it, or it would
  // describe values the step no longer has.
  step->Dicts()[kParamsDesc] = Dict({{"Stale", 1}});
  ParamDict given = Dict({{"Copies", 3}});
  given.PutDict("MediaSize").PutDouble("Top", 10.0);

  EXPECT_EQ(Batch().SetStepParams(step.get(), given), host::kCommandReady);
  given.PutInt("Copies", 9);  // the caller's dictionary is not the step's

  const ParamDict* stored = step->Dict(kParams);
  ASSERT_NE(stored, nullptr);
  // Given values win and defaults fill the gaps: Copies is 3 rather than 1, PageSelection is the
  // default 0, and MediaSize holds both Top 10.0 and Left 36.0 because nested dictionaries are
  // merged key by key.
  EXPECT_EQ(stored->GetInt("Copies"), 3);
  EXPECT_EQ(stored->GetInt("PageSelection"), 0);
  EXPECT_EQ(stored->GetDict("MediaSize")->GetDouble("Top"), 10.0);
  EXPECT_EQ(stored->GetDict("MediaSize")->GetDouble("Left"), 36.0);
  EXPECT_EQ(step->Dict(kParamsDesc), nullptr);
  EXPECT_EQ(Batch().GetParams(*step), *stored);
}

TEST_F(BatchFramework, ParametersTheCommandRefusesAreNotStored) {
  auto step = Step();
  // Valid parameters go in first, so that a refusal which cleared them would show.
  Batch().SetStepParams(step.get(), Dict({{"Copies", 3}}));
  const ParamDict before = *step->Dict(kParams);
  EXPECT_EQ(Batch().SetStepParams(step.get(), Dict({{"Invalid", 1}})), host::kCommandInError);
  EXPECT_EQ(*step->Dict(kParams), before);
}

TEST_F(BatchFramework, GetParametersOfAFreshStepIsEmptyAndCreatesThem) {
  auto step = Step();
  // The answer is empty, yet asking leaves a kParams dictionary in the step, so the query changes
  // it.
  EXPECT_TRUE(Batch().GetParams(*step).Empty());
  ASSERT_NE(step->Dict(kParams), nullptr);
}

TEST_F(BatchFramework, ResetParametersGivesTheStepTheDefaults) {
  auto step = Step();
  Batch().SetStepParams(step.get(), Dict({{"Copies", 3}}));
  Batch().ResetParams(*step);
  EXPECT_EQ(*step->Dict(kParams), *command_.DefaultParams());
}

TEST_F(BatchFramework, PropertiesAnswerWhatWasAskedOrEverything) {
  struct Case {
    const char* name;
    std::vector<const char*> asked;
    std::vector<const char*> answered;
  };
  // Key lists are compared in order, so this one and the answered lists below have to follow the
  // order of Keys().
  const std::vector<const char*> all = {kGroupTitle, kCanBatch, kCanDescribeParams, kCanShowDialog, kGenericTitle,
                                        kScreenName, kTitle,    kParamsDesc};
  const Case cases[] = {
      {"empty asks for all", {}, all},
      {"only the title", {kTitle}, {kTitle}},
      {"two flags", {kCanShowDialog, kScreenName}, {kCanShowDialog, kScreenName}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto step = Step();
    ParamDict query;
    for (const char* key : c.asked) {
      // Presence alone makes the request; the false is not an answer, as kCanShowDialog comes back
      // true.
      query.PutBool(key, false);
    }
    const ParamDict props = Batch().GetProps(*step, query);
    std::vector<std::string> keys = props.Keys();
    EXPECT_EQ(keys, std::vector<std::string>(c.answered.begin(), c.answered.end()));
    if (props.Has(kTitle)) {
      EXPECT_EQ(props.GetText(kTitle), "Probe Page Content");
    }
    if (props.Has(kCanShowDialog)) {
      EXPECT_EQ(props.GetBool(kCanShowDialog), true);
    }
  }
  auto step = Step();
  const ParamDict props = Batch().GetProps(*step, {});
  EXPECT_EQ(props.GetText(kGroupTitle), "Leaforax Plug-in");
  EXPECT_EQ(props.GetText(kScreenName), "Probe Page Content");
  EXPECT_EQ(props.GetBool(kCanBatch), true);
  // The description is made once and kept in the step.
  ASSERT_NE(step->Dict(kParamsDesc), nullptr);
  EXPECT_EQ(*props.GetDict(kParamsDesc), *step->Dict(kParamsDesc));
}

// Dialog ---------------------------------------------------------------------

TEST_F(BatchFramework, CancellingTheDialogLeavesTheParameters) {
  auto step = Step();
  Batch().SetStepParams(step.get(), Dict({{"Copies", 3}}));
  const ParamDict before = *step->Dict(kParams);
  command_.dialogAnswer = 2;
  EXPECT_EQ(Batch().ShowDialog(*step), host::kCommandCancelled);
  EXPECT_EQ(*step->Dict(kParams), before);
  EXPECT_EQ(command_.dialogSaw, before);
}

TEST_F(BatchFramework, ConfirmingTheDialogStoresTheEditedParameters) {
  auto step = Step();
  EXPECT_EQ(Batch().ShowDialog(*step), host::kCommandReady);
  EXPECT_EQ(step->Dict(kParams)->GetInt("Copies"), 5);
  // Never set on this step, so it comes from the defaults beneath the edit.
  EXPECT_EQ(step->Dict(kParams)->GetInt("PageSelection"), 0);
}

// Work -----------------------------------------------------------------------

TEST_F(BatchFramework, WorkStatusesAndTheOperationsOwnResult) {
  struct Case {
    const char* name;
    bool document;
    std::optional<ParamDict> params;
    int status;
    std::optional<bool> result;  // what the step recorded
    int reportedCode;            // -1: nothing reported
  };
  ParamDict fail;
  fail.PutBool("Fail", true);
  ParamDict raise;
  raise.PutBool("Throw", true);
  // A failing operation still ends as kCommandDone, and just the recorded result tells. No result
  // is recorded when the operation threw or had no document to run on.
  const Case cases[] = {
      {"parameters never set", true, std::nullopt, host::kCommandDone, true, -1},
      {"operation fails", true, fail, host::kCommandDone, false, -1},
      {"host error in the operation", true, raise, host::kCommandInError, std::nullopt, host::kErrPermission},
      {"no document", false, std::nullopt, host::kCommandInError, std::nullopt, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    command_.runs.clear();
    auto step = Step(c.document);
    // Storing parameters merges in the defaults, so the case of parameters never set has to skip
    // the call.
    if (c.params) {
      Batch().SetStepParams(step.get(), *c.params);
    }
    Report report;
    step->SetReportProc(&RecordReport, &report);
    EXPECT_EQ(Batch().Work(*step), c.status);
    EXPECT_EQ(step->Result(), c.result);
    EXPECT_EQ(report.code, c.reportedCode);
    EXPECT_EQ(report.severity, c.reportedCode == -1 ? -1 : host::kReportError);
    EXPECT_EQ(command_.runs.empty(), !c.document);
  }
}

TEST_F(BatchFramework, AStepWithoutParametersRunsOnEmptyParametersAndTheStepsDocument) {
  auto step = Step();
  RecordingSink sink;
  step->SetProgressSink(&sink);
  ASSERT_EQ(Batch().Work(*step), host::kCommandDone);
  ASSERT_FALSE(command_.runs.empty());
  // Work does not fill in the defaults by itself; RunSequence, by contrast, runs a step given no
  // parameters on them.
  EXPECT_TRUE(command_.runs.front().params.Empty());
  EXPECT_EQ(command_.runs.front().doc, doc_);
  EXPECT_EQ(command_.runs.front().monitor, Batch().GetStepProgressMonitor(step.get()));
  EXPECT_NE(command_.runs.front().monitor, nullptr);
}

TEST_F(BatchFramework, AnInteractiveStepShowsTheWaitCursorAndRestoresIt) {
  const host::AVDoc window = session_->host.View().OpenWindow(doc_);
  Batch().SetCursor(7);
  auto step = Step();
  step->SetDocument(doc_, window);
  step->SetUIPolicy(host::kUIInteractive);

  ASSERT_EQ(Batch().Work(*step), host::kCommandDone);
  ASSERT_FALSE(command_.runs.empty());
  EXPECT_EQ(command_.runs.front().cursor, host::kCursorWait);
  ASSERT_TRUE(command_.runs.front().commandState);
  // 7 was on show, was saved under kCursor and gave way to the wait cursor; after the work it is
  // shown again and the key is removed, while the dictionary itself stays until Reset.
  EXPECT_EQ(command_.runs.front().commandState->GetInt(kCursor), 7);
  EXPECT_EQ(Batch().GetCursor(), 7);
  ASSERT_NE(step->Dict(kCommandState), nullptr);
  EXPECT_FALSE(step->Dict(kCommandState)->Has(kCursor));

  EXPECT_EQ(Batch().Reset(*step), host::kCommandReady);
  EXPECT_EQ(step->Dict(kCommandState), nullptr);
  session_->host.View().CloseWindow(window);
}

TEST_F(BatchFramework, AStepThatIsNotInteractiveLeavesTheCursor) {
  const host::AVDoc window = session_->host.View().OpenWindow(doc_);
  Batch().SetCursor(7);
  auto step = Step();
  step->SetDocument(doc_, window);
  ASSERT_EQ(Batch().Work(*step), host::kCommandDone);
  // Same step as in the interactive test except for the UI policy, so the policy decides about the
  // cursor.
  EXPECT_EQ(command_.runs.front().cursor, 7);
  EXPECT_FALSE(command_.runs.front().commandState->Has(kCursor));
  session_->host.View().CloseWindow(window);
}

TEST_F(BatchFramework, CancelAfterAFailedStepRestoresTheCursorAndEndsProgress) {
  const host::AVDoc window = session_->host.View().OpenWindow(doc_);
  Batch().SetCursor(7);
  auto step = Step();
  step->SetDocument(doc_, window);
  step->SetUIPolicy(host::kUIInteractive);
  RecordingSink sink;
  step->SetProgressSink(&sink);
  ParamDict raise;
  raise.PutBool("Throw", true);
  Batch().SetStepParams(step.get(), raise);

  ASSERT_EQ(Batch().Work(*step), host::kCommandInError);
  EXPECT_EQ(Batch().GetCursor(), host::kCursorWait);  // kept in "CommandState" until the clean-up
  // Cancel does the clean-up that the throw skipped: cursor back to 7, progress ended, command
  // state dropped.
  EXPECT_EQ(Batch().Cancel(*step), host::kCommandCancelled);
  EXPECT_EQ(Batch().GetCursor(), 7);
  EXPECT_TRUE(sink.ended);
  EXPECT_EQ(step->Dict(kCommandState), nullptr);
  session_->host.View().CloseWindow(window);
}

// Sequences ------------------------------------------------------------------

TEST_F(BatchFramework, ASequenceRunsEachStepAndStopsAtTheFirstFailure) {
  const auto known = [&](std::string_view name) { return Batch().IsRegistered(name); };
  const pdf::BatchSequence sequence = pdf::ParseBatchSequence(
      R"({"steps": [{"command": "KRVO_LeaforaProbeCommand"},
                    {"command": "KRVO_LeaforaProbeCommand", "Params": {"Copies": 2}},
                    {"command": "KRVO_LeaforaProbeCommand", "Params": {"Fail": true}},
                    {"command": "KRVO_LeaforaProbeCommand"}]})",
      known);

  // Four steps go in and three outcomes come back, as the failing third step keeps the fourth from
  // being started.
  const std::vector<pdf::StepOutcome> outcomes = Batch().RunSequence(sequence, doc_);
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_TRUE(outcomes[0].Succeeded());
  EXPECT_TRUE(outcomes[1].Succeeded());
  EXPECT_EQ(outcomes[2].status, host::kCommandDone);
  EXPECT_EQ(outcomes[2].succeeded, false);
  // Succeeded() wants more than the status: this step is done, but its operation answered false.
  EXPECT_FALSE(outcomes[2].Succeeded());

  // The first step, given no parameters, ran with the command's defaults (a
  // command whose record reads missing keys otherwise than its defaults would
  // do something else); the second had its own over the defaults.
  ASSERT_EQ(command_.runs.size(), 3u);
  ASSERT_NE(command_.DefaultParams(), nullptr);
  EXPECT_EQ(command_.runs[0].params, *command_.DefaultParams());
  EXPECT_EQ(command_.runs[1].params.GetInt("Copies"), 2);
  EXPECT_EQ(command_.runs[1].params.GetInt("PageSelection"), 0);
}

TEST_F(BatchFramework, ASequenceReportsAHostErrorInAStep) {
  pdf::BatchSequence sequence;
  ParamDict raise;
  raise.PutBool("Throw", true);
  sequence.steps.push_back({kProbeName, raise});
  const std::vector<pdf::StepOutcome> outcomes = Batch().RunSequence(sequence, doc_);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].status, host::kCommandInError);
  EXPECT_EQ(outcomes[0].errorCode, host::kErrPermission);
  EXPECT_FALSE(outcomes[0].Succeeded());
}

TEST_F(BatchFramework, ASequenceWithACommandNoLongerRegisteredFailsThatStep) {
  pdf::BatchSequence sequence;
  // Built by hand, as the parser is given a check for registered names; this stands for a command
  // that disappeared between parsing and running.
  sequence.steps.push_back({"KRVO_LeaforaGoneCommand", std::nullopt});
  const std::vector<pdf::StepOutcome> outcomes = Batch().RunSequence(sequence, doc_);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].status, host::kCommandInError);
  EXPECT_NE(outcomes[0].message.find("KRVO_LeaforaGoneCommand"), std::string::npos);
}

}  // namespace
