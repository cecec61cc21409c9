#include "batch/BatchCatalogue.h"

#include "batch/BatchCommand.h"
#include "batch/CommandDeclarations.h"
#include "docmodel/AcrobatDoc.h"
#include "settings/OperationSettings.h"

#include <deque>

namespace {

constexpr const char* kGroupTitle = "Leaforax Plug-in";

// The pattern every settings-record command follows: defaults from a new
// record, the command's dialog on the step's record, and the engine run on the
// step's document with the step's record.
class CSettingsBatchCommand : public CBatchCommand {
public:
  explicit CSettingsBatchCommand(const CommandDeclaration& declaration)
      : CBatchCommand(declaration.editor != nullptr || declaration.record != nullptr ? Dialog::kOffered
                                                                                     : Dialog::kNone),
        declaration_(declaration),
        engine_(declaration.engine),
        editor_(declaration.editor),
        record_(declaration.record) {
    SetGroupTitle(kGroupTitle);
    SetTitles(declaration.title, declaration.title);
  }

  void BuildDefaultParams(host::ParamDict& defaults) override {
    if (record_ != nullptr) {
      record_->writeDefaults(defaults);
      return;
    }
    OperationSettings().WriteToDict(&defaults);
  }

  // A command without a dialog says so once its parameters are reset.
  void ResetParams(host::AVCommand step) override {
    CBatchCommand::ResetParams(step);
    if (editor_ == nullptr && record_ == nullptr) {
      SetCanShowDialog(false);
    }
  }

  // The dialog in batch mode: no current page, no document to check page
  // numbers against. Without a screen it answers as if cancelled.
  int EditParamsInDialog(host::ParamDict& params) override {
    if (record_ != nullptr) {
      return record_->edit(params) ? 1 : 0;
    }
    if (editor_ == nullptr) {
      return 1;
    }
    OperationSettings settings;
    settings.ReadFromDict(&params);
    if (!editor_(settings, true)) {
      return 0;
    }
    settings.WriteToDict(&params);
    return 1;
  }

  bool RunOnDocument(host::AVCommand step, host::PDDoc doc, const host::ParamDict& params,
                     const host::ProgressMonitor* monitor) override {
    if (record_ != nullptr) {
      CAcrobatDoc wrapper(doc, false);
      wrapper.SetProgressMonitor(monitor, step);
      return record_->run(params, wrapper, monitor, step);
    }
    OperationSettings settings;
    settings.ReadFromDict(&params);
    CAcrobatDoc wrapper(doc, false);
    wrapper.SetProgressMonitor(monitor, step);
    settings.ProgressMonitor = monitor;
    settings.ProgressClientData = step;
    return engine_(settings, wrapper);
  }

  std::string FailureCause(const host::ParamDict& params, host::PDDoc doc) override {
    return PageCountProblem(declaration_, params, CAcrobatDoc(doc, false).GetPageCount()).value_or(std::string());
  }

private:
  const CommandDeclaration& declaration_;
  plugin::SettingsEngine engine_;
  plugin::SettingsEditor editor_;
  const SettingsRecordForm* record_;
};

// One command per declaration, made once for the life of the library: the host
// keeps pointers to them, and a deque never moves what it holds.
std::deque<CSettingsBatchCommand>& Commands() {
  static std::deque<CSettingsBatchCommand> commands;
  if (commands.empty()) {
    for (const CommandDeclaration& declaration : CommandDeclarations()) {
      if (declaration.InBatchCatalogue()) {
        commands.emplace_back(declaration);
      }
    }
  }
  return commands;
}

}  // namespace

bool RegisterBatchCatalogue() {
  std::deque<CSettingsBatchCommand>& commands = Commands();
  bool all = true;
  std::size_t next = 0;
  for (const CommandDeclaration& declaration : CommandDeclarations()) {
    if (declaration.InBatchCatalogue()) {
      all =
          RegisterBatchCommand(commands[next++], declaration.batchName, declaration.title, declaration.genericTitle) &&
          all;
    }
  }
  return all;
}
