#pragma once

#include "host/Batch.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// An operation offered to the host's batch sequences. One global instance per
// command implements the host's handler procedures once; a subclass adds its
// default parameters, its dialog and its work.
class CBatchCommand {
public:
  // The block handed to the host: the record, followed by the command the
  // procedures forward to.
  struct HandlerBlock;

  // Commands without a dialog leave the host's show-dialog slot empty.
  enum class Dialog { kOffered, kNone };

  virtual ~CBatchCommand();
  CBatchCommand(const CBatchCommand&) = delete;
  CBatchCommand& operator=(const CBatchCommand&) = delete;

  // The virtual operations in the order of the handler's table.
  // Frees the default parameters and the handler record.
  virtual void Release();
  // Release; true.
  virtual bool Unregister();
  // Fills what `params` lacks from the default parameters, when there are some.
  virtual host::ParamDict& MergeDefaults(host::ParamDict& params) const;
  virtual void GetParams(host::AVCommand step, host::ParamDict& out);
  virtual int SetParams(host::AVCommand step, const host::ParamDict& params);
  // Fills every property when `props` is empty, else only the keys it holds.
  virtual void GetProps(host::AVCommand step, host::ParamDict& props);
  virtual void ResetParams(host::AVCommand step);
  virtual void EnsureGlobalCommand();
  virtual int ShowDialog(host::AVCommand step);
  virtual int Work(host::AVCommand step);
  virtual int CancelOrReset(host::AVCommand step, int status);
  // Writes a newly constructed settings record into the (emptied) defaults.
  virtual void BuildDefaultParams(host::ParamDict& defaults) = 0;
  // False refuses the parameters: the step keeps those it had.
  virtual bool ValidateParams(const host::ParamDict& params);
  virtual void DescribeParams(const host::ParamDict& params, host::ParamDict& description);
  // Edits `params` in the command's dialog; 1 when the user chose OK.
  virtual int EditParamsInDialog(host::ParamDict& params) = 0;
  // Runs the operation on `doc` with the step's parameters (empty when the step
  // has none); progress goes to `monitor` with the step as its client data.
  // Answers the operation's own result.
  virtual bool RunOnDocument(host::AVCommand step, host::PDDoc doc, const host::ParamDict& params,
                             const host::ProgressMonitor* monitor) = 0;
  // Why the operation, having failed without a host error, found nothing to
  // do on `doc` with `params`, when its settings say; empty otherwise.
  virtual std::string FailureCause(const host::ParamDict& params, host::PDDoc doc);

  const std::string& Name() const { return name_; }
  const std::string& Title() const { return title_; }
  const std::string& GenericTitle() const { return genericTitle_; }
  const std::string& GroupTitle() const { return groupTitle_; }
  bool CanShowDialog() const { return canShowDialog_; }
  const host::ParamDict* DefaultParams() const { return defaults_ ? &*defaults_ : nullptr; }
  // The record the host holds while the command is registered; nullptr otherwise.
  const host::CommandHandlerRecord* Handler() const;

  // The handler's build-default-parameters procedure: empties (or creates) the
  // defaults and lets the subclass write them. False when that fails.
  bool BuildDefaults();

  friend bool RegisterBatchCommand(CBatchCommand& command, std::string_view name, std::string_view title,
                                   std::string_view genericTitle);

protected:
  explicit CBatchCommand(Dialog dialog = Dialog::kOffered);

  void SetGroupTitle(std::string title) { groupTitle_ = std::move(title); }
  void SetTitles(std::string title, std::string genericTitle);
  void SetCanShowDialog(bool can) { canShowDialog_ = can; }

private:
  void RestoreSavedCursor(host::AVCommand step);

  bool canDescribeParams_ = true;
  bool canBatch_ = true;
  bool canShowDialog_ = true;
  Dialog dialog_;
  std::string groupTitle_ = "Document";
  std::string genericTitle_ = "Unknown";
  std::string title_ = "Undefined";
  std::string name_ = "KRVO:NoName";
  std::unique_ptr<HandlerBlock> handler_;
  std::optional<host::ParamDict> defaults_;
};

// Registers `command` with the host's batch services under `name` with its
// titles (the plug-in's initialisation calls it once per command). False when
// the host offers no batch services or refuses the handler.
bool RegisterBatchCommand(CBatchCommand& command, std::string_view name, std::string_view title,
                          std::string_view genericTitle);
// Unregisters every command registered, in registration order; each frees its
// parameters and handler record. The plug-in's unload calls it.
void UnregisterBatchCommands();
