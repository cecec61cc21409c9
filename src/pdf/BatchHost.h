#pragma once

#include "host/Batch.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pdf {

class AtomTable;
class ProgressSink;
struct BatchSequence;

// A step of a sequence (or a global command): its handler, the dictionaries the
// handler keeps in it, and what it works on.
class BatchStep final : public host::AVCommandObject {
public:
  explicit BatchStep(std::string command) : command_(std::move(command)) {}

  const std::string& Command() const { return command_; }

  void SetDocument(host::PDDoc doc, host::AVDoc window) {
    doc_ = doc;
    window_ = window;
  }
  void SetUIPolicy(int policy) { uiPolicy_ = policy; }
  // Progress of the step goes to `sink`; without one the step has no monitor.
  void SetProgressSink(ProgressSink* sink) { progressSink_ = sink; }
  void SetReportProc(host::ErrorReportProc proc, void* clientData) {
    report_ = proc;
    reportData_ = clientData;
  }

  host::PDDoc Document() const { return doc_; }
  host::AVDoc Window() const { return window_; }
  int UIPolicy() const { return uiPolicy_; }
  ProgressSink* Progress() const { return progressSink_; }
  host::ErrorReportProc ReportProc(void** clientData) const {
    *clientData = reportData_;
    return report_;
  }

  std::map<std::string, host::ParamDict, std::less<>>& Dicts() { return dicts_; }
  const host::ParamDict* Dict(std::string_view key) const;

  // What the handler's operation answered during the last work; empty when it
  // did not say.
  std::optional<bool> Result() const { return result_; }
  void SetResult(std::optional<bool> result) { result_ = result; }

private:
  std::string command_;
  std::map<std::string, host::ParamDict, std::less<>> dicts_;
  host::PDDoc doc_ = nullptr;
  host::AVDoc window_ = nullptr;
  int uiPolicy_ = 1;
  ProgressSink* progressSink_ = nullptr;
  host::ErrorReportProc report_ = nullptr;
  void* reportData_ = nullptr;
  std::optional<bool> result_;
};

// How one step of a sequence ended on a document.
struct StepOutcome {
  std::string command;
  int status = host::kCommandInError;  // what the handler answered (set parameters, then work)
  std::optional<bool> succeeded;       // the command's own operation, when it said
  std::optional<int> errorCode;        // a host error the handler reported
  std::string message;                 // why the step failed, when the host knows
  std::optional<int> pageIndex;        // the page (zero-based) the message is about, when it is about one

  // Done, and the operation did not fail.
  bool Succeeded() const { return status == host::kCommandDone && succeeded.value_or(true); }
};

// What the user interface of a sequence run looks like.
struct SequenceRunOptions {
  int uiPolicy = 1;
  host::AVDoc window = nullptr;
  ProgressSink* progress = nullptr;
};

// The host's batch services: the registered command handlers by name, the
// steps they work on, the cursor, and the runner that applies a sequence to a
// document through the handlers.
class BatchHost final : public host::BatchTable {
public:
  explicit BatchHost(AtomTable& atoms);
  // Unregisters the handlers still registered, which lets their commands free
  // what they hold.
  ~BatchHost() override;
  BatchHost(const BatchHost&) = delete;
  BatchHost& operator=(const BatchHost&) = delete;

  void RegisterCommandHandler(host::ASAtom name, host::CommandHandlerRecord* handler) override;
  void UnregisterCommandHandler(host::ASAtom name) override;
  host::AVCommand FindGlobalCommand(host::ASAtom name) override;
  host::AVCommand NewCommand(host::ASAtom name) override;
  void RegisterGlobalCommand(host::AVCommand command) override;
  std::optional<host::ParamDict> GetStepDict(host::AVCommand step, std::string_view key) override;
  void PutStepDict(host::AVCommand step, std::string_view key, const host::ParamDict& dict) override;
  void RemoveStepDict(host::AVCommand step, std::string_view key) override;
  int SetStepParams(host::AVCommand step, const host::ParamDict& params) override;
  host::PDDoc GetStepDoc(host::AVCommand step) override;
  host::AVDoc GetStepWindow(host::AVCommand step) override;
  const host::ProgressMonitor* GetStepProgressMonitor(host::AVCommand step) override;
  int GetStepUIPolicy(host::AVCommand step) override;
  host::ErrorReportProc GetStepReportProc(host::AVCommand step, void** clientData) override;
  void RecordStepResult(host::AVCommand step, bool succeeded) override;
  host::AVCursor GetCursor() override { return cursor_; }
  void SetCursor(host::AVCursor cursor) override { cursor_ = cursor; }
  host::AVCursor GetStdCursor(int number) override { return number; }

  bool IsRegistered(std::string_view command) const;
  // The registered commands in the order they were registered, which is the
  // order a sequence editor offers them in.
  std::vector<std::string> Commands() const;

  // A new step of a registered command; its handler builds its default
  // parameters first when it has not yet. Raises HostError for an unknown
  // command or when the defaults cannot be built.
  std::unique_ptr<BatchStep> CreateStep(std::string_view command);

  // The handler's procedures for a step, as a sequence editor or runner calls
  // them. A procedure the handler lacks answers kCommandInError (false, nothing).
  void EnsureGlobalCommand(std::string_view command);
  host::ParamDict GetParams(BatchStep& step);
  host::ParamDict GetProps(BatchStep& step, host::ParamDict query);
  void ResetParams(BatchStep& step);
  int ShowDialog(BatchStep& step);
  int Work(BatchStep& step);
  int Cancel(BatchStep& step);
  int Reset(BatchStep& step);

  // Applies the steps in order to `doc`: each step is created, given its
  // parameters (when the sequence has some), worked and reset. Stops after the
  // first step that does not succeed; the outcomes list the steps that ran.
  std::vector<StepOutcome> RunSequence(const BatchSequence& sequence, host::PDDoc doc,
                                       const SequenceRunOptions& options = {});

private:
  struct Handler {
    host::CommandHandlerRecord* record = nullptr;
    bool defaultsBuilt = false;
  };

  Handler& HandlerOf(std::string_view command);
  static BatchStep& StepOf(host::AVCommand step);
  int CallStep(BatchStep& step, int slot);

  AtomTable& atoms_;
  std::map<std::string, Handler, std::less<>> handlers_;
  std::vector<std::string> registered_;
  std::vector<std::unique_ptr<BatchStep>> globalCommands_;
  std::vector<BatchStep*> registeredGlobals_;
  host::AVCursor cursor_ = 0;
};

}  // namespace pdf
