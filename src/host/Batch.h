#pragma once

#include "host/ASTypes.h"
#include "host/AcroView.h"
#include "host/Core.h"
#include "host/HostTable.h"
#include "host/PDModel.h"
#include "host/ParamDict.h"
#include "host/Progress.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

// A command of the host's batch sequences: a step of a sequence, or a global
// command the host keeps by name.
class AVCommandObject {
public:
  virtual ~AVCommandObject() = default;

protected:
  AVCommandObject() = default;
};
using AVCommand = AVCommandObject*;

// Statuses a handler procedure answers the host.
enum CommandStatus : int {
  kCommandReady = 0,
  kCommandDone = 2,
  kCommandCancelled = 3,
  kCommandInError = 4,
};

// A cursor the host knows by number, so that a saved cursor can be kept in a
// parameter dictionary.
using AVCursor = std::int32_t;
inline constexpr int kCursorWait = 1112;

// How a step runs: only kUIInteractive lets a handler touch the screen.
inline constexpr int kUIInteractive = 0;

// Severity of an error reported through a step's error-report procedure.
inline constexpr int kReportError = 2;
using ErrorReportProc = void (*)(int severity, int errorCode, std::string_view text, void* clientData);

// The callback record a command handler gives the host: 18 pointer-size slots,
// the first holding the record's size, the rest the handler's procedures.
struct CommandHandlerRecord {
  std::uintptr_t size = 0;
  std::array<HostCallback, 17> procs{};

  HostCallback& Slot(int slot) { return procs.at(static_cast<std::size_t>(slot - 1)); }
  HostCallback Slot(int slot) const { return procs.at(static_cast<std::size_t>(slot - 1)); }
};
inline constexpr std::uintptr_t kCommandHandlerRecordSize = 144;
static_assert(sizeof(CommandHandlerRecord) == kCommandHandlerRecordSize);

// What each slot holds, with the procedure type CallbackCast recovers. Slot 5
// and slots 13 to 17 are reserved and stay empty.
enum CommandHandlerSlot : int {
  kSlotBuildDefaultParams = 1,   // BuildDefaultParamsProc
  kSlotUnregister = 2,           // UnregisterProc
  kSlotEnsureGlobalCommand = 3,  // EnsureGlobalCommandProc
  kSlotResetParams = 4,          // ResetParamsProc
  kSlotSetParams = 6,            // SetParamsProc
  kSlotGetParams = 7,            // GetParamsProc
  kSlotGetProps = 8,             // GetPropsProc
  kSlotShowDialog = 9,           // StepProc; may be empty
  kSlotWork = 10,                // StepProc
  kSlotCancel = 11,              // StepProc
  kSlotReset = 12,               // StepProc
};
using BuildDefaultParamsProc = bool (*)(CommandHandlerRecord* handler);
using UnregisterProc = bool (*)(CommandHandlerRecord* handler);
using EnsureGlobalCommandProc = void (*)(CommandHandlerRecord* handler);
using ResetParamsProc = void (*)(CommandHandlerRecord* handler, AVCommand step);
using SetParamsProc = int (*)(CommandHandlerRecord* handler, AVCommand step, const ParamDict* params);
using GetParamsProc = void (*)(CommandHandlerRecord* handler, AVCommand step, ParamDict* out);
using GetPropsProc = void (*)(CommandHandlerRecord* handler, AVCommand step, ParamDict* props);
using StepProc = int (*)(CommandHandlerRecord* handler, AVCommand step);

// Keys of the dictionaries a step keeps for its handler, and of the
// properties a handler reports.
namespace batch_keys {
inline constexpr const char* kParams = "Params";
inline constexpr const char* kParamsDesc = "ParamsDesc";
inline constexpr const char* kCommandState = "CommandState";
inline constexpr const char* kCursor = "AVCursor";
inline constexpr const char* kGroupTitle = "GroupTitle";
inline constexpr const char* kCanBatch = "CanBatch";
inline constexpr const char* kCanDescribeParams = "CanDescribeParams";
inline constexpr const char* kCanShowDialog = "CanShowDialog";
inline constexpr const char* kGenericTitle = "GenericTitle";
inline constexpr const char* kScreenName = "ScreenName";
inline constexpr const char* kTitle = "Title";
}  // namespace batch_keys

// "Batch": the host's batch sequences as a command handler sees them.
class BatchTable : public HostTable {
public:
  // The host keeps `handler` (which stays the caller's) under `name` until it is
  // unregistered. Raises HostError when the record's size is not 144 or the name
  // is taken.
  virtual void RegisterCommandHandler(ASAtom name, CommandHandlerRecord* handler) = 0;
  // The host forgets the handler under `name` and calls its unregister procedure.
  virtual void UnregisterCommandHandler(ASAtom name) = 0;

  // Global commands, kept and owned by the host.
  virtual AVCommand FindGlobalCommand(ASAtom name) = 0;
  virtual AVCommand NewCommand(ASAtom name) = 0;
  virtual void RegisterGlobalCommand(AVCommand command) = 0;

  // Dictionaries a step keeps for its handler, by key; returned and stored as
  // copies.
  virtual std::optional<ParamDict> GetStepDict(AVCommand step, std::string_view key) = 0;
  virtual void PutStepDict(AVCommand step, std::string_view key, const ParamDict& dict) = 0;
  virtual void RemoveStepDict(AVCommand step, std::string_view key) = 0;
  // Gives the step new parameters through its handler's set-parameters
  // procedure; answers that procedure's status.
  virtual int SetStepParams(AVCommand step, const ParamDict& params) = 0;

  // The document the step works on and its window; nullptr when it has none.
  virtual PDDoc GetStepDoc(AVCommand step) = 0;
  virtual AVDoc GetStepWindow(AVCommand step) = 0;
  // The step's progress monitor (its client data is the step); nullptr when none.
  virtual const ProgressMonitor* GetStepProgressMonitor(AVCommand step) = 0;
  // kUIInteractive when the user watches the step.
  virtual int GetStepUIPolicy(AVCommand step) = 0;
  // The step's error-report procedure and its client data; nullptr when none.
  virtual ErrorReportProc GetStepReportProc(AVCommand step, void** clientData) = 0;
  // What the command's own operation answered: work reports "done" to the
  // sequence either way, so a host that must tell failures apart asks the step.
  virtual void RecordStepResult(AVCommand step, bool succeeded) = 0;

  virtual AVCursor GetCursor() = 0;
  virtual void SetCursor(AVCursor cursor) = 0;
  virtual AVCursor GetStdCursor(int number) = 0;
};

}  // namespace host
