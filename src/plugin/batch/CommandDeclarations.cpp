#include "batch/CommandDeclarations.h"

#include "dialogs/DlgResizePages.h"
#include "dialogs/DlgReversePageOrder.h"
#include "dialogs/DlgScalePage.h"
#include "dialogs/SettingsDialog.h"
#include "ops/structure/ReversePageOrder.h"
#include "ops/transform/ChangePageSize.h"
#include "ops/transform/ScalePageContent.h"

namespace {

// The keys of the page range every command offers.
std::vector<std::string> RangeKeys(std::initializer_list<std::string> more) {
  std::vector<std::string> keys = {"PageSelection", "StartPage", "LastPage"};
  keys.insert(keys.end(), more);
  return keys;
}

}  // namespace

const std::vector<CommandDeclaration>& CommandDeclarations() {
  static const std::vector<CommandDeclaration> declarations = {
      {"scale-content", "KRVO_LeaforaScaleCommand", "Scale Page Content", "Scale Page Content",
       "Enlarge or reduce everything drawn on the pages about an anchor point; page sizes stay.", "ScaleSettings",
       RangeKeys({"PageSubset", "ScaleX", "Alignment"}), &ScalePageContent, &EditSettingsInDialog<CDlgScalePage>, false,
       true, true},
      {"change-page-size", "KRVO_LeaforaChangePageSizeCommand", "Change Page Size", "Change Page Size",
       "Give the pages a standard paper size (Paper) or, with Paper=9, the size of MediaSize; the content can follow.",
       "SetSize",
       RangeKeys({"PageSubset", "Paper", "MediaSize.Left", "MediaSize.Right", "MediaSize.Top", "MediaSize.Bottom",
                  "MediaRotation", "DeterminePageOrientationByPageSize", "ScaleContent", "Alignment"}),
       &ChangePageSize, &EditSettingsInDialog<CDlgResizePages>, false, true},
      {"reverse-pages", "KRVO_LeaforaReversePageOrderCommand", "Reverse Page Order", "Reverse Page Order",
       "Reverse the order of all pages, or of one range of pages.", "Reverse", RangeKeys({}), &ReversePageOrder,
       &EditSettingsInDialog<CDlgReversePageOrder>, true},
  };
  return declarations;
}

const CommandDeclaration* FindCommandDeclaration(std::string_view name) {
  for (const CommandDeclaration& declaration : CommandDeclarations()) {
    if (declaration.runName == name || declaration.batchName == name) {
      return &declaration;
    }
  }
  return nullptr;
}

namespace plugin {

void RunDeclaredCommand(std::string_view runName) {
  if (const CommandDeclaration* declaration = FindCommandDeclaration(runName)) {
    RunSettingsCommand(declaration->section, declaration->editor, declaration->engine);
  }
}

}  // namespace plugin
