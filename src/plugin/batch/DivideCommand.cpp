/*
 * Connects dividing pages to its two ways of being run. Batch steps go through a table of
 * functions that rebuild a DivideSettings from a parameter dictionary on each call, so the
 * dictionary is the only state passed between editing, checking and running. The menu command
 * instead edits a copy of the application's stored record and writes it back on OK. Both paths end
 * in DividePageRange.
 */
#include "batch/DivideCommand.h"

#include "dialogs/DlgDividePages.h"
#include "docmodel/AcrobatDoc.h"
#include "ops/structure/DividePages.h"
#include "settings/DivideSettings.h"
#include "settings/PageSelection.h"
#include "shell/CommandCatalogue.h"
#include "shell/LeaforaApp.h"

#include <cstdio>

namespace {

DivideSettings RecordOf(const host::ParamDict& params) {
  DivideSettings settings;
  settings.ReadDivideSettings(&params);
  return settings;
}

void WriteDefaults(host::ParamDict& params) {
  DivideSettings().WriteDivideSettings(&params);
}

// The dialog without the batch-mode flag: it samples the active document as
// the menu command does.
bool Edit(host::ParamDict& params) {
  DivideSettings settings = RecordOf(params);
  if (!EditDivideSettings(settings, std::nullopt)) {
    return false;
  }
  // A shorter region list must not leave the keys of the longer one behind.
  params.Clear();
  settings.WriteDivideSettings(&params);
  return true;
}

bool Run(const host::ParamDict& params, CAcrobatDoc& doc, const host::ProgressMonitor* monitor, void* clientData) {
  DivideSettings settings = RecordOf(params);
  // Set after the dictionary is read, on a local record, so the monitor and its client data serve
  // this run alone and never reach the parameters.
  settings.ProgressMonitor = monitor;
  settings.ProgressClientData = clientData;
  return DividePageRange(settings, doc);
}

std::optional<std::string> FromFile(const host::ParamDict& file, host::ParamDict& params) {
  // Until the root dictionary is found, params stays untouched, so a refused file leaves the
  // caller's settings as they were; success replaces them whole, without merging.
  const host::ParamDict* record = file.GetDict(kDivideFileRoot);
  if (record == nullptr) {
    return "Corrupted or incorrect file format. Can't load settings. (It holds no \"" + std::string(kDivideFileRoot) +
           "\".)";
  }
  params = *record;
  return std::nullopt;
}

std::string OutsideRange(const char* which, int pageCount) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%s page number is outside of the valid range (1...%d).", which, pageCount);
  return buffer;
}

// The dialog's checks of the one-based page numbers, against the document.
std::optional<std::string> SelectionProblem(const host::ParamDict& params, std::optional<int> pageCount) {
  const DivideSettings settings = RecordOf(params);
  if (settings.PageSelection == 1) {
    return std::string(
        "PageSelection=1 (the current page) needs a document window; give a range instead: "
        "PageSelection=2 StartPage=N EndPage=N");
  }
  if (settings.PageSelection != 2) {
    return std::nullopt;
  }
  // Zero stands for an unknown page count and switches off the upper bound, leaving only the check
  // for numbers below 1.
  const int count = pageCount.value_or(0);
  // Takes the record's zero-based index: 9 means page 10, refused in a 9-page document but
  // accepted with 10 pages or an unknown count, while -1 gives page 0 and is always refused. The
  // wide type keeps the + 1 from overflowing at the largest int.
  const auto outside = [count](long long index) {
    const long long number = index + 1;
    return number < 1 || (count > 0 && number > count);
  };
  if (outside(settings.StartPage)) {
    return "StartPage=" + std::to_string(settings.StartPage) + ": " + OutsideRange("Starting", count);
  }
  if (outside(settings.EndPage)) {
    return "EndPage=" + std::to_string(settings.EndPage) + ": " + OutsideRange("Ending", count);
  }
  return std::nullopt;
}

}  // namespace

const SettingsRecordForm& DivideRecordForm() {
  // Built once, on the first call, so the returned reference stays valid afterwards. The entries
  // are matched by position and must keep the order SettingsRecordForm expects.
  static const SettingsRecordForm form = {&WriteDefaults,
                                          &Edit,
                                          &Run,
                                          &plugin::RunDividePagesCommand,
                                          &IsDivideSettingKey,
                                          &SetDivideSettingFromText,
                                          &DivideSettingsDictProblem,
                                          &ListDivideSettingKeys,
                                          &FromFile,
                                          &SelectionProblem};
  return form;
}

std::vector<std::string> DivideCommandKeys() {
  std::vector<std::string> keys;
  for (const SettingKeyInfo& info : ListDivideSettingKeys()) {
    keys.push_back(info.key);
  }
  return keys;
}

namespace plugin {

void RunDividePagesCommand() {
  if (!CheckEditableDocument()) {
    return;
  }
  // A copy, so that cancelling the dialog leaves the stored record unchanged.
  DivideSettings edited = TheApp().Settings().Divide();
  std::optional<int> samplePage;
  const CAcrobatDoc active(true);
  if (const std::optional<int> shown = CurrentPageOf(active.Document())) {
    // The dialog gets the one-based number, SampleInputPage the zero-based index: the first page
    // is 1 here and 0 below.
    samplePage = *shown + 1;
    edited.SampleInputPage(active, *shown);
  }
  // Selected thumbnails override the stored page choice; without a selection it stands.
  if (const std::optional<host::AVPageRange> selected = ActiveThumbnailSelection()) {
    edited.PageSelection = kSelectPageRange;
    edited.StartPage = selected->first;
    edited.EndPage = selected->last;
  }
  if (!EditDivideSettings(edited, samplePage)) {
    return;
  }
  DivideSettings& stored = TheApp().Settings().Divide();
  stored = edited;
  // The operation works on its own copy, so nothing it changes there reaches the stored settings.
  DivideSettings run = stored;
  (void)RunOnActiveDocument([&run](CAcrobatDoc& doc) { return DividePageRange(run, doc); });
}

}  // namespace plugin
