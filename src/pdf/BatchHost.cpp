/*
 * Keeps the registered batch command handlers and runs steps through them. A handler is a record
 * of callback slots; the host finds it by the step's command name and calls a slot with the record
 * and the step. While it runs, the callback can come back through the GetStep, PutStepDict and
 * RecordStepResult calls, which read or change that same step. RunSequence ties this together: for
 * each planned step it creates the step, attaches the document and sinks, sets parameters, works
 * if the handler is ready, and resets, stopping at the first failure.
 */
#include "pdf/BatchHost.h"

#include "host/HostError.h"
#include "pdf/AtomTable.h"
#include "pdf/BatchSequence.h"
#include "pdf/HeadlessView.h"
#include "pdf/RaisedErrors.h"

#include <algorithm>

namespace pdf {
namespace {

using host::CallbackCast;
using host::CommandHandlerRecord;

// A step's monitor gets the step as its client data and forwards to the
// step's progress sink.
ProgressSink* SinkOf(void* clientData) {
  // The pointer must have become void* as an AVCommandObject*, so it is cast back to that type
  // before going down to BatchStep. There is no null check on the sink: GetStepProgressMonitor
  // hands out the monitor only when the step has one.
  return static_cast<BatchStep*>(static_cast<host::AVCommandObject*>(clientData))->Progress();
}

// One constant monitor serves every step, because the client data says which step is meant.
const host::ProgressMonitor kStepMonitor{
    [](void* data) { SinkOf(data)->Begin(); },
    [](void* data) { SinkOf(data)->End(); },
    [](int steps, void* data) { SinkOf(data)->SetDuration(steps); },
    [](int value, void* data) { SinkOf(data)->SetValue(value); },
    [](const std::string& text, void* data) { SinkOf(data)->SetText(text); },
};

// The runner's error-report procedure: keeps the reported code in the outcome.
void RecordReport(int /*severity*/, int errorCode, std::string_view text, void* clientData) {
  // The client data is the outcome RunSequence registered with the step. A later report overwrites
  // an earlier one.
  auto& outcome = *static_cast<StepOutcome*>(clientData);
  outcome.errorCode = errorCode;
  outcome.message = std::string(text);
}

}  // namespace

// The pointer leads into the step's own storage, so it must not be kept past a change to that
// entry.
const host::ParamDict* BatchStep::Dict(std::string_view key) const {
  const auto found = dicts_.find(key);
  return found == dicts_.end() ? nullptr : &found->second;
}

BatchHost::BatchHost(AtomTable& atoms) : atoms_(atoms) {}

BatchHost::~BatchHost() {
  // Each entry leaves the map before its callback runs, so a callback that unregisters its own
  // name finds nothing and is not called twice. Starting again from begin() keeps the loop valid
  // when a callback changes the map.
  while (!handlers_.empty()) {
    const auto first = handlers_.begin();
    CommandHandlerRecord* record = first->second.record;
    handlers_.erase(first);
    if (const auto unregister = record->Slot(host::kSlotUnregister)) {
      CallbackCast<host::UnregisterProc>(unregister)(record);
    }
  }
}

void BatchHost::RegisterCommandHandler(host::ASAtom name, CommandHandlerRecord* handler) {
  // The size check refuses a record laid out differently before any slot is read from it.
  if (handler == nullptr || handler->size != host::kCommandHandlerRecordSize) {
    throw host::HostError(host::kErrBadParameter, "a command handler record must be 144 bytes");
  }
  const std::string& command = atoms_.ToString(name);
  if (handlers_.contains(command)) {
    throw host::HostError(host::kErrBadParameter, "a command handler is already registered as " + command);
  }
  // Only the pointer is stored, so the record must stay valid until it is unregistered. Its
  // defaults are not built until the first CreateStep.
  handlers_.emplace(command, Handler{handler, false});
  registered_.push_back(command);
}

// A name with no handler is ignored, but an atom the table does not know still raises.
void BatchHost::UnregisterCommandHandler(host::ASAtom name) {
  const auto found = handlers_.find(atoms_.ToString(name));
  if (found == handlers_.end()) {
    return;
  }
  CommandHandlerRecord* record = found->second.record;
  // This has to come before the map erase, which destroys the key that found->first refers to. The
  // record pointer was taken out beforehand for the same reason.
  std::erase(registered_, found->first);
  handlers_.erase(found);
  if (const auto unregister = record->Slot(host::kSlotUnregister)) {
    CallbackCast<host::UnregisterProc>(unregister)(record);
  }
}

// Searches registered commands only, so one made by NewCommand stays unfound until
// RegisterGlobalCommand gets it. If two share a name, the one registered first is returned.
host::AVCommand BatchHost::FindGlobalCommand(host::ASAtom name) {
  const std::string& command = atoms_.ToString(name);
  const auto found =
      std::ranges::find_if(registeredGlobals_, [&](const BatchStep* global) { return global->Command() == command; });
  return found == registeredGlobals_.end() ? nullptr : *found;
}

host::AVCommand BatchHost::NewCommand(host::ASAtom name) {
  // The host owns the command and the caller gets a plain pointer. Holding it by unique_ptr keeps
  // that address steady as the container grows.
  return globalCommands_.emplace_back(std::make_unique<BatchStep>(atoms_.ToString(name))).get();
}

void BatchHost::RegisterGlobalCommand(host::AVCommand command) {
  BatchStep& global = StepOf(command);
  // Registering the same command again changes nothing.
  if (std::ranges::find(registeredGlobals_, &global) == registeredGlobals_.end()) {
    registeredGlobals_.push_back(&global);
  }
}

// Returns a copy, so later changes to the step's dictionary do not reach the caller.
std::optional<host::ParamDict> BatchHost::GetStepDict(host::AVCommand step, std::string_view key) {
  if (const host::ParamDict* dict = StepOf(step).Dict(key)) {
    return *dict;
  }
  return std::nullopt;
}

void BatchHost::PutStepDict(host::AVCommand step, std::string_view key, const host::ParamDict& dict) {
  // An existing dictionary under this key is replaced whole, not merged.
  StepOf(step).Dicts().insert_or_assign(std::string(key), dict);
}

void BatchHost::RemoveStepDict(host::AVCommand step, std::string_view key) {
  auto& dicts = StepOf(step).Dicts();
  if (const auto found = dicts.find(key); found != dicts.end()) {
    dicts.erase(found);
  }
}

int BatchHost::SetStepParams(host::AVCommand step, const host::ParamDict& params) {
  BatchStep& target = StepOf(step);
  CommandHandlerRecord* record = HandlerOf(target.Command()).record;
  const auto proc = record->Slot(host::kSlotSetParams);
  // A handler without this slot counts as an error, which makes RunSequence skip the work.
  return proc == nullptr ? host::kCommandInError : CallbackCast<host::SetParamsProc>(proc)(record, step, &params);
}

host::PDDoc BatchHost::GetStepDoc(host::AVCommand step) {
  return StepOf(step).Document();
}

host::AVDoc BatchHost::GetStepWindow(host::AVCommand step) {
  return StepOf(step).Window();
}

const host::ProgressMonitor* BatchHost::GetStepProgressMonitor(host::AVCommand step) {
  return StepOf(step).Progress() == nullptr ? nullptr : &kStepMonitor;
}

int BatchHost::GetStepUIPolicy(host::AVCommand step) {
  return StepOf(step).UIPolicy();
}

host::ErrorReportProc BatchHost::GetStepReportProc(host::AVCommand step, void** clientData) {
  return StepOf(step).ReportProc(clientData);
}

void BatchHost::RecordStepResult(host::AVCommand step, bool succeeded) {
  StepOf(step).SetResult(succeeded);
}

bool BatchHost::IsRegistered(std::string_view command) const {
  return handlers_.contains(command);
}

// Names come in the order they were registered.
std::vector<std::string> BatchHost::Commands() const {
  return registered_;
}

// Defaults are built once per handler, when its first step is created. The flag is set only after
// success, so a failed build is tried again for the next step. The caller owns the step.
std::unique_ptr<BatchStep> BatchHost::CreateStep(std::string_view command) {
  Handler& handler = HandlerOf(command);
  if (!handler.defaultsBuilt) {
    const auto build = handler.record->Slot(host::kSlotBuildDefaultParams);
    if (build == nullptr || !CallbackCast<host::BuildDefaultParamsProc>(build)(handler.record)) {
      throw host::HostError(host::kErrGeneral, "the command " + std::string(command) + " cannot build its parameters");
    }
    handler.defaultsBuilt = true;
  }
  return std::make_unique<BatchStep>(std::string(command));
}

void BatchHost::EnsureGlobalCommand(std::string_view command) {
  CommandHandlerRecord* record = HandlerOf(command).record;
  // The slot is optional; a handler without it is passed over silently.
  if (const auto proc = record->Slot(host::kSlotEnsureGlobalCommand)) {
    CallbackCast<host::EnsureGlobalCommandProc>(proc)(record);
  }
}

// The handler fills an empty dictionary, which is returned empty when it has no such slot.
host::ParamDict BatchHost::GetParams(BatchStep& step) {
  host::ParamDict params;
  CommandHandlerRecord* record = HandlerOf(step.Command()).record;
  if (const auto proc = record->Slot(host::kSlotGetParams)) {
    CallbackCast<host::GetParamsProc>(proc)(record, &step, &params);
  }
  return params;
}

// The query is the host's own copy: the handler writes its answers into it, and without the slot
// it comes back unchanged.
host::ParamDict BatchHost::GetProps(BatchStep& step, host::ParamDict query) {
  CommandHandlerRecord* record = HandlerOf(step.Command()).record;
  if (const auto proc = record->Slot(host::kSlotGetProps)) {
    CallbackCast<host::GetPropsProc>(proc)(record, &step, &query);
  }
  return query;
}

void BatchHost::ResetParams(BatchStep& step) {
  CommandHandlerRecord* record = HandlerOf(step.Command()).record;
  if (const auto proc = record->Slot(host::kSlotResetParams)) {
    CallbackCast<host::ResetParamsProc>(proc)(record, &step);
  }
}

int BatchHost::ShowDialog(BatchStep& step) {
  return CallStep(step, host::kSlotShowDialog);
}

int BatchHost::Work(BatchStep& step) {
  // Clears the result of an earlier run, so that what is read afterwards can only come from this
  // one.
  step.SetResult(std::nullopt);
  return CallStep(step, host::kSlotWork);
}

int BatchHost::Cancel(BatchStep& step) {
  return CallStep(step, host::kSlotCancel);
}

int BatchHost::Reset(BatchStep& step) {
  return CallStep(step, host::kSlotReset);
}

// The returned vector ends with the step that failed: if the second of three steps fails, it holds
// two outcomes.
std::vector<StepOutcome> BatchHost::RunSequence(const BatchSequence& sequence, host::PDDoc doc,
                                                const SequenceRunOptions& options) {
  std::vector<StepOutcome> outcomes;
  outcomes.reserve(sequence.steps.size());
  for (const BatchSequence::Step& planned : sequence.steps) {
    // The outcome is added before anything can fail, so a step that cannot even be created still
    // has an entry.
    StepOutcome& outcome = outcomes.emplace_back();
    outcome.command = planned.command;
    std::unique_ptr<BatchStep> step;
    try {
      step = CreateStep(planned.command);
    } catch (const host::HostError& error) {
      // With no step made there is nothing to reset, so this path leaves at once.
      outcome.errorCode = error.Code();
      outcome.message = error.Message();
      break;
    }
    step->SetDocument(doc, options.window);
    step->SetUIPolicy(options.uiPolicy);
    step->SetProgressSink(options.progress);
    step->SetReportProc(&RecordReport, &outcome);
    // Drops errors left from earlier work, so that LastRaisedError below cannot blame this step
    // for them.
    ForgetRaisedError();
    // A step given no parameters runs with its command's defaults, as a step
    // newly added in an editor does; set-parameters merges them in.
    outcome.status = SetStepParams(step.get(), planned.params.value_or(host::ParamDict()));
    // For any status other than ready the step does not work, and that status stays in the
    // outcome.
    if (outcome.status == host::kCommandReady) {
      outcome.status = Work(*step);
      outcome.succeeded = step->Result();
    }
    // Reset is called whether the work succeeded, failed or was skipped, and its status is
    // ignored.
    Reset(*step);
    if (!outcome.Succeeded()) {
      // The handler reports a code at most; the host knows what it refused.
      if (const std::optional<host::HostError> raised = LastRaisedError(); raised && outcome.message.empty()) {
        outcome.message = raised->Message();
        outcome.pageIndex = raised->PageIndex();
      }
      break;
    }
  }
  return outcomes;
}

BatchHost::Handler& BatchHost::HandlerOf(std::string_view command) {
  const auto found = handlers_.find(command);
  if (found == handlers_.end()) {
    throw host::HostError(host::kErrBadParameter, "no batch command is registered as " + std::string(command));
  }
  return found->second;
}

BatchStep& BatchHost::StepOf(host::AVCommand step) {
  // The cast gives null both for a null pointer and for a command object of another type, so
  // either one raises instead of being used.
  auto* batchStep = dynamic_cast<BatchStep*>(step);
  if (batchStep == nullptr) {
    throw host::HostError(host::kErrBadParameter, "not a step of this host");
  }
  return *batchStep;
}

// Passes the handler's status through unchanged; an empty slot reads as kCommandInError, so
// callers need no separate check for it.
int BatchHost::CallStep(BatchStep& step, int slot) {
  CommandHandlerRecord* record = HandlerOf(step.Command()).record;
  const auto proc = record->Slot(slot);
  return proc == nullptr ? host::kCommandInError : CallbackCast<host::StepProc>(proc)(record, &step);
}

}  // namespace pdf
