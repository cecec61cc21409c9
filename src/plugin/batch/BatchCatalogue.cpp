#include "batch/BatchCatalogue.h"

#include "batch/BatchCommand.h"
#include "dialogs/DlgReversePageOrder.h"
#include "dialogs/DlgScalePage.h"
#include "dialogs/SettingsDialog.h"
#include "docmodel/AcrobatDoc.h"
#include "ops/structure/ReversePageOrder.h"
#include "ops/transform/ScalePageContent.h"
#include "settings/OperationSettings.h"

namespace {

constexpr const char* kGroupTitle = "Leaforax Plug-in";

// The pattern every settings-record command follows: defaults from a new
// record, the command's dialog on the step's record, and the engine run on the
// step's document with the step's record.
class CSettingsBatchCommand : public CBatchCommand {
public:
  using Engine = bool (*)(OperationSettings&, CAcrobatDoc&);
  using Editor = bool (*)(OperationSettings&, bool batchMode);

  CSettingsBatchCommand(const char* title, Engine engine, Editor editor) : engine_(engine), editor_(editor) {
    SetGroupTitle(kGroupTitle);
    SetTitles(title, title);
  }

  void BuildDefaultParams(host::ParamDict& defaults) override { OperationSettings().WriteToDict(&defaults); }

  // The dialog in batch mode: no current page, no document to check page
  // numbers against. Without a screen it answers as if cancelled.
  int EditParamsInDialog(host::ParamDict& params) override {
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
    OperationSettings settings;
    settings.ReadFromDict(&params);
    CAcrobatDoc wrapper(doc, false);
    wrapper.SetProgressMonitor(monitor, step);
    settings.ProgressMonitor = monitor;
    settings.ProgressClientData = step;
    return engine_(settings, wrapper);
  }

private:
  Engine engine_;
  Editor editor_;
};

CSettingsBatchCommand& ScaleContentCommand() {
  static CSettingsBatchCommand command("Scale Page Content", &ScalePageContent, &EditSettingsInDialog<CDlgScalePage>);
  return command;
}

CSettingsBatchCommand& ReverseOrderCommand() {
  static CSettingsBatchCommand command("Reverse Page Order", &ReversePageOrder,
                                       &EditSettingsInDialog<CDlgReversePageOrder>);
  return command;
}

}  // namespace

bool RegisterBatchCatalogue() {
  const struct {
    CSettingsBatchCommand& command;
    const char* name;
    const char* title;
  } kCatalogue[] = {
      {ScaleContentCommand(), "KRVO_LeaforaScaleCommand", "Scale Page Content"},
      {ReverseOrderCommand(), "KRVO_LeaforaReversePageOrderCommand", "Reverse Page Order"},
  };
  bool all = true;
  for (const auto& entry : kCatalogue) {
    all = RegisterBatchCommand(entry.command, entry.name, entry.title, entry.title) && all;
  }
  return all;
}
