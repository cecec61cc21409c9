/*
 * Connects batch commands written as C++ classes to the table of procedures the host calls.
 * RegisterBatchCommand fills a record with the procedures below and hands it over; the host calls
 * them with that record, CommandOf finds its owner, and the matching method does the work. What a
 * run needs lives in dictionaries kept per step: the parameters, their cached description, and a
 * state that marks a started run and holds the cursor to put back. Failures turn into status
 * values before control returns to the host. The record belongs to the command and must live until
 * the host has withdrawn it.
 */
#include "batch/BatchCommand.h"

#include "host/HostError.h"
#include "settings/Progress.h"
#include "shell/FailureLog.h"
#include "shell/HostBinding.h"

#include <cstddef>
#include <type_traits>
#include <vector>

struct CBatchCommand::HandlerBlock {
  host::CommandHandlerRecord record;
  CBatchCommand* owner = nullptr;
};

namespace {

using namespace host::batch_keys;
using plugin::Batch;

constexpr const char* kPluginGroupTitle = "Leaforax Plug-in";

// The procedures get the record back; the command follows it in its block.
static_assert(std::is_standard_layout_v<CBatchCommand::HandlerBlock>);
// The cast in CommandOf holds only while the record is the first member; a field placed before it
// would shift the address.
static_assert(offsetof(CBatchCommand::HandlerBlock, record) == 0);

// Works only for records made by RegisterBatchCommand, since any other has no block around it.
CBatchCommand& CommandOf(host::CommandHandlerRecord* record) {
  return *reinterpret_cast<CBatchCommand::HandlerBlock*>(record)->owner;
}

// The pointer form of dynamic_cast yields null for other exceptions instead of throwing; those get
// the general code.
int ErrorCodeOf(const std::exception& error) {
  const auto* hostError = dynamic_cast<const host::HostError*>(&error);
  return hostError != nullptr ? hostError->Code() : host::kErrGeneral;
}

// The host's entry points. Each forwards to the command and lets no exception
// back into the host, whatever a subclass's override does.
bool BuildDefaultParamsProc(host::CommandHandlerRecord* record) noexcept {
  // Needs no guard of its own because BuildDefaults already runs under one.
  return CommandOf(record).BuildDefaults();
}

// Frees the block that `record` points into, so the pointer is dead once this returns.
bool UnregisterProc(host::CommandHandlerRecord* record) noexcept {
  return host::Guarded([&] { return CommandOf(record).Unregister(); }, false);
}

// The comma expression gives the guard a value to return for a method that has none, as in the
// other procedures without a result.
void EnsureGlobalCommandProc(host::CommandHandlerRecord* record) noexcept {
  host::Guarded([&] { return (CommandOf(record).EnsureGlobalCommand(), true); }, false);
}

void ResetParamsProc(host::CommandHandlerRecord* record, host::AVCommand step) noexcept {
  host::Guarded([&] { return (CommandOf(record).ResetParams(step), true); }, false);
}

int SetParamsProc(host::CommandHandlerRecord* record, host::AVCommand step, const host::ParamDict* params) noexcept {
  // Refused here because the reference taken below must not come from a null pointer.
  if (params == nullptr) {
    return host::kCommandInError;
  }
  return host::Guarded([&] { return CommandOf(record).SetParams(step, *params); }, int{host::kCommandInError});
}

void GetParamsProc(host::CommandHandlerRecord* record, host::AVCommand step, host::ParamDict* out) noexcept {
  if (out != nullptr) {
    host::Guarded([&] { return (CommandOf(record).GetParams(step, *out), true); }, false);
  }
}

void GetPropsProc(host::CommandHandlerRecord* record, host::AVCommand step, host::ParamDict* props) noexcept {
  if (props != nullptr) {
    host::Guarded([&] { return (CommandOf(record).GetProps(step, *props), true); }, false);
  }
}

int ShowDialogProc(host::CommandHandlerRecord* record, host::AVCommand step) noexcept {
  return host::Guarded([&] { return CommandOf(record).ShowDialog(step); }, int{host::kCommandInError});
}

int WorkProc(host::CommandHandlerRecord* record, host::AVCommand step) noexcept {
  return host::Guarded([&] { return CommandOf(record).Work(step); }, int{host::kCommandInError});
}

// Cancel and reset undo the same things and differ only in the status they answer.
int CancelProc(host::CommandHandlerRecord* record, host::AVCommand step) noexcept {
  return host::Guarded([&] { return CommandOf(record).CancelOrReset(step, host::kCommandCancelled); },
                       int{host::kCommandInError});
}

int ResetProc(host::CommandHandlerRecord* record, host::AVCommand step) noexcept {
  return host::Guarded([&] { return CommandOf(record).CancelOrReset(step, host::kCommandReady); },
                       int{host::kCommandInError});
}

// Commands registered with the host, in registration order, for unload.
std::vector<CBatchCommand*>& Registered() {
  // Built on first use, so it is ready whenever a command registers, whatever the order of static
  // initialisation.
  static std::vector<CBatchCommand*> commands;
  return commands;
}

host::HostCallback Callback(host::HostCallback proc) {
  return plugin::Core().CreateCallback(plugin::Binding().extension, proc);
}

}  // namespace

// Sets a default group title that a subclass may replace. The host learns of the command only
// through RegisterBatchCommand.
CBatchCommand::CBatchCommand(Dialog dialog) : dialog_(dialog) {
  SetGroupTitle(kPluginGroupTitle);
}

// Defined here because destroying the handler needs the full HandlerBlock, which this source file
// defines.
CBatchCommand::~CBatchCommand() = default;

void CBatchCommand::SetTitles(std::string title, std::string genericTitle) {
  title_ = std::move(title);
  genericTitle_ = std::move(genericTitle);
}

// Null means that the command holds no record: never registered, or released since.
const host::CommandHandlerRecord* CBatchCommand::Handler() const {
  return handler_ ? &handler_->record : nullptr;
}

// May be called repeatedly. Call it only when the host no longer holds the record; the name and
// titles are kept.
void CBatchCommand::Release() {
  defaults_.reset();
  handler_.reset();
}

bool CBatchCommand::Unregister() {
  Release();
  return true;
}

// Values already present win: defaults a=1, b=2 merged into b=5 give a=1, b=5. Before any defaults
// are built the parameters stay as they are.
host::ParamDict& CBatchCommand::MergeDefaults(host::ParamDict& params) const {
  if (defaults_) {
    params.Merge(*defaults_, host::ParamDict::kMergeKeepExisting);
  }
  return params;
}

// A step without parameters gets an empty dictionary stored, so later reads find one. On failure
// the caller receives an empty result, not a partial one.
void CBatchCommand::GetParams(host::AVCommand step, host::ParamDict& out) {
  out.Clear();
  try {
    host::BatchTable& batch = Batch();
    std::optional<host::ParamDict> params = batch.GetStepDict(step, kParams);
    if (!params) {
      params.emplace();
      batch.PutStepDict(step, kParams, *params);
    }
    out.Merge(*params, host::ParamDict::kMergeReplace);
  } catch (const std::exception&) {
    out.Clear();
  }
}

int CBatchCommand::SetParams(host::AVCommand step, const host::ParamDict& params) {
  return host::Guarded(
      [&] {
        // The step keeps its own copy: the caller's dictionary stays the caller's.
        host::ParamDict copy = params;
        // Validation sees exactly what the caller passed, before defaults are added, and a refusal
        // leaves the step unchanged.
        if (!ValidateParams(copy)) {
          return int{host::kCommandInError};
        }
        MergeDefaults(copy);
        host::BatchTable& batch = Batch();
        batch.PutStepDict(step, kParams, copy);
        // The cached description belongs to the old parameters; with it gone, GetProps builds a
        // new one when next asked.
        batch.RemoveStepDict(step, kParamsDesc);
        return int{host::kCommandReady};
      },
      int{host::kCommandInError});
}

void CBatchCommand::GetProps(host::AVCommand step, host::ParamDict& props) {
  // An empty dictionary asks for every property, a filled one only for the keys it holds. This is
  // decided before the first Put, after which the dictionary would no longer be empty and the
  // remaining properties would be skipped.
  const bool all = props.Empty();
  const auto wanted = [&](const char* key) { return all || props.Has(key); };
  host::Guarded(
      [&] {
        if (wanted(kGroupTitle)) {
          props.PutText(kGroupTitle, groupTitle_);
        }
        if (wanted(kCanBatch)) {
          props.PutBool(kCanBatch, canBatch_);
        }
        if (wanted(kCanDescribeParams)) {
          props.PutBool(kCanDescribeParams, canDescribeParams_);
        }
        if (wanted(kCanShowDialog)) {
          props.PutBool(kCanShowDialog, canShowDialog_);
        }
        if (wanted(kGenericTitle)) {
          props.PutText(kGenericTitle, genericTitle_);
        }
        // The screen name has no text of its own and repeats the generic title.
        if (wanted(kScreenName)) {
          props.PutText(kScreenName, genericTitle_);
        }
        if (wanted(kTitle)) {
          props.PutText(kTitle, title_);
        }
        if (wanted(kParamsDesc)) {
          host::BatchTable& batch = Batch();
          std::optional<host::ParamDict> description = batch.GetStepDict(step, kParamsDesc);
          // The description is built on first request and stored with the step, so DescribeParams
          // runs again only after SetParams has dropped it.
          if (!description) {
            description.emplace();
            DescribeParams(batch.GetStepDict(step, kParams).value_or(host::ParamDict{}), *description);
            batch.PutStepDict(step, kParamsDesc, *description);
          }
          props.PutDict(kParamsDesc, *description);
        }
        return true;
      },
      false);
}

void CBatchCommand::ResetParams(host::AVCommand step) {
  // The status is dropped, as the caller has no way to receive one.
  host::Guarded([&] { return Batch().SetStepParams(step, host::ParamDict{}); }, int{host::kCommandInError});
}

void CBatchCommand::EnsureGlobalCommand() {
  host::Guarded(
      [&] {
        host::BatchTable& batch = Batch();
        const host::ASAtom name = plugin::Core().AtomFromString(name_);
        // An existing command of that name is left alone, so repeated calls register nothing
        // twice. The name is set during registration, which must therefore come first.
        if (batch.FindGlobalCommand(name) == nullptr) {
          batch.RegisterGlobalCommand(batch.NewCommand(name));
        }
        return true;
      },
      false);
}

int CBatchCommand::ShowDialog(host::AVCommand step) {
  return host::Guarded(
      [&] {
        host::BatchTable& batch = Batch();
        // The dialog edits a copy, so cancelling leaves the step's parameters untouched. Any
        // answer other than 1 counts as cancelled.
        host::ParamDict params = batch.GetStepDict(step, kParams).value_or(host::ParamDict{});
        if (EditParamsInDialog(params) != 1) {
          return int{host::kCommandCancelled};
        }
        // The edits count only when the step took them.
        return batch.SetStepParams(step, params);
      },
      int{host::kCommandInError});
}

int CBatchCommand::Work(host::AVCommand step) {
  return host::Guarded(
      [&] {
        host::BatchTable& batch = Batch();
        const host::ParamDict params = batch.GetStepDict(step, kParams).value_or(host::ParamDict{});
        const host::PDDoc doc = batch.GetStepDoc(step);
        const host::ProgressMonitor* monitor = batch.GetStepProgressMonitor(step);
        host::ParamDict state = batch.GetStepDict(step, kCommandState).value_or(host::ParamDict{});
        // Stored before anything can go wrong with the document: its presence tells CancelOrReset
        // that there is a run to clean up.
        batch.PutStepDict(step, kCommandState, state);
        if (doc == nullptr) {
          return int{host::kCommandInError};
        }
        // The cursor is touched only when a user is watching; unattended runs save none and so
        // have none to restore.
        if (batch.GetStepUIPolicy(step) == host::kUIInteractive && batch.GetStepWindow(step) != nullptr) {
          state.PutInt(kCursor, batch.GetCursor());
          // `state` is a local copy, so the cursor must be written back to the step. This happens
          // before the cursor changes, so the old one is already on record if a later call fails.
          batch.PutStepDict(step, kCommandState, state);
          batch.SetCursor(batch.GetStdCursor(host::kCursorWait));
        }
        bool succeeded = false;
        // Only exceptions from the operation itself are logged and reported to the step here; a
        // failing host call goes to the outer guard and yields just the error status.
        try {
          succeeded = RunOnDocument(step, doc, params, monitor);
        } catch (const std::exception& error) {
          plugin::LogFailure(name_ + " did not complete:");
          void* reportData = nullptr;
          // The report procedure is optional. The error code comes from the exception, or is the
          // general one if it carries none.
          if (const host::ErrorReportProc report = batch.GetStepReportProc(step, &reportData)) {
            report(host::kReportError, ErrorCodeOf(error), {}, reportData);
          }
          // The saved cursor stays in the step's state, where CancelOrReset finds it.
          return int{host::kCommandInError};
        }
        // The sequence goes on whatever the operation answered; the step keeps
        // the answer for hosts that report it.
        if (!succeeded) {
          plugin::LogFailure(name_ + " did not complete:", FailureCause(params, doc));
        }
        batch.RecordStepResult(step, succeeded);
        RestoreSavedCursor(step);
        return int{host::kCommandDone};
      },
      int{host::kCommandInError});
}

int CBatchCommand::CancelOrReset(host::AVCommand step, int status) {
  return host::Guarded(
      [&] {
        host::BatchTable& batch = Batch();
        // Without a state no run was started, or it has been cleaned up already, so a second call
        // changes nothing.
        if (batch.GetStepDict(step, kCommandState)) {
          ProgressEnd(batch.GetStepProgressMonitor(step), step);
          // Must come before the state is removed, since the saved cursor is read from it.
          RestoreSavedCursor(step);
          batch.RemoveStepDict(step, kCommandState);
        }
        return status;
      },
      int{host::kCommandInError});
}

// By default any parameters are accepted; an override that returns false makes SetParams answer
// with an error.
bool CBatchCommand::ValidateParams(const host::ParamDict& /*params*/) {
  return true;
}

// By default the description stays empty, and GetProps stores and returns it like that.
void CBatchCommand::DescribeParams(const host::ParamDict& /*params*/, host::ParamDict& /*description*/) {}

std::string CBatchCommand::FailureCause(const host::ParamDict& /*params*/, host::PDDoc /*doc*/) {
  return {};
}

bool CBatchCommand::BuildDefaults() {
  return host::Guarded(
      [&] {
        // The dictionary is reused on a second call but emptied first, so that no key of the
        // earlier defaults lingers.
        if (defaults_) {
          defaults_->Clear();
        } else {
          defaults_.emplace();
        }
        BuildDefaultParams(*defaults_);
        return true;
      },
      false);
}

void CBatchCommand::RestoreSavedCursor(host::AVCommand step) {
  host::BatchTable& batch = Batch();
  std::optional<host::ParamDict> state = batch.GetStepDict(step, kCommandState);
  if (!state) {
    return;
  }
  if (const std::optional<std::int32_t> cursor = state->GetInt(kCursor)) {
    batch.SetCursor(*cursor);
    // Taking the key out makes the restore happen once. Otherwise a reset after a finished run
    // would bring back an outdated cursor.
    state->Remove(kCursor);
    batch.PutStepDict(step, kCommandState, *state);
  }
}

bool RegisterBatchCommand(CBatchCommand& command, std::string_view name, std::string_view title,
                          std::string_view genericTitle) {
  if (!plugin::IsBatchBound()) {
    return false;
  }
  // Registering again must not list the command twice, and a failed attempt must leave it off the
  // list.
  std::erase(Registered(), &command);
  const bool registered = host::Guarded(
      [&] {
        // A command registered before is withdrawn first, so the host never
        // keeps a record the command has freed.
        if (command.Handler() != nullptr) {
          // Uses the name of the earlier registration, so it has to run before name_ is
          // overwritten below.
          plugin::Batch().UnregisterCommandHandler(plugin::Core().AtomFromString(command.name_));
        }
        // Frees the old record if the host's unregister call did not, and drops defaults built for
        // the earlier registration.
        command.Release();
        command.handler_ = std::make_unique<CBatchCommand::HandlerBlock>();
        command.handler_->record.size = host::kCommandHandlerRecordSize;
        // CommandOf follows this pointer in every procedure, so it must be set before the host
        // sees the record.
        command.handler_->owner = &command;
        command.name_ = std::string(name);
        command.SetTitles(std::string(title), std::string(genericTitle));

        // The record sits in a heap block owned by the command, so its address stays the same
        // until Release.
        host::CommandHandlerRecord& record = command.handler_->record;
        record.Slot(host::kSlotBuildDefaultParams) = Callback(host::MakeHostCallback(&BuildDefaultParamsProc));
        record.Slot(host::kSlotUnregister) = Callback(host::MakeHostCallback(&UnregisterProc));
        record.Slot(host::kSlotEnsureGlobalCommand) = Callback(host::MakeHostCallback(&EnsureGlobalCommandProc));
        record.Slot(host::kSlotResetParams) = Callback(host::MakeHostCallback(&ResetParamsProc));
        record.Slot(host::kSlotSetParams) = Callback(host::MakeHostCallback(&SetParamsProc));
        record.Slot(host::kSlotGetParams) = Callback(host::MakeHostCallback(&GetParamsProc));
        record.Slot(host::kSlotGetProps) = Callback(host::MakeHostCallback(&GetPropsProc));
        // For a command without a dialog the slot is left unfilled.
        if (command.dialog_ == CBatchCommand::Dialog::kOffered) {
          record.Slot(host::kSlotShowDialog) = Callback(host::MakeHostCallback(&ShowDialogProc));
        }
        record.Slot(host::kSlotWork) = Callback(host::MakeHostCallback(&WorkProc));
        record.Slot(host::kSlotCancel) = Callback(host::MakeHostCallback(&CancelProc));
        record.Slot(host::kSlotReset) = Callback(host::MakeHostCallback(&ResetProc));
        // Comes last, when the slots are filled and the name is set, because the host may call the
        // procedures from here on.
        plugin::Batch().RegisterCommandHandler(plugin::Core().AtomFromString(command.name_), &record);
        return true;
      },
      false);
  if (!registered) {
    // The host did not keep the record: it is the command's to free.
    command.Release();
    return false;
  }
  // The list holds plain pointers, so the command must outlive its entry, which
  // UnregisterBatchCommands clears.
  Registered().push_back(&command);
  return true;
}

void UnregisterBatchCommands() {
  auto& registered = Registered();
  for (CBatchCommand* command : registered) {
    // The host calls the command's unregister procedure, which frees its record;
    // a host that fails to leaves the freeing to the command itself.
    if (command->Handler() != nullptr) {
      // Guarded per command, so one failure does not keep the others registered.
      host::Guarded(
          [&] {
            plugin::Batch().UnregisterCommandHandler(plugin::Core().AtomFromString(command->Name()));
            return true;
          },
          false);
    }
    // Does nothing more if the host's call has already released the command.
    command->Release();
  }
  // A second call finds nothing to do, and the commands can be registered anew.
  registered.clear();
}
