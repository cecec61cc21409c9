#include "batch/CommandDeclarations.h"

#include "dialogs/DlgAddGuides.h"
#include "dialogs/DlgReversePageOrder.h"
#include "dialogs/DlgScalePage.h"
#include "dialogs/SettingsDialog.h"
#include "ops/structure/ReversePageOrder.h"
#include "ops/transform/PersistentGuides.h"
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
      {"reverse-pages", "KRVO_LeaforaReversePageOrderCommand", "Reverse Page Order", "Reverse Page Order",
       "Reverse the order of all pages, or of one range of pages.", "Reverse", RangeKeys({}), &ReversePageOrder,
       &EditSettingsInDialog<CDlgReversePageOrder>, true},
      {"add-guides", "KRVO_LeaforaAddGuides", "Add Guides", "Add Guides",
       "Mark head, foot, front and back margins with line annotations titled \"Guide\"; content stays.", "Guides",
       RangeKeys({"PageSubset", "WhiteEdges.Left", "WhiteEdges.Top", "WhiteEdges.Right", "WhiteEdges.Bottom",
                  "DoubleSidePrinting", "ColorToUse.Space", "ColorToUse.Item0", "ColorToUse.Item1", "ColorToUse.Item2",
                  "ColorToUse.Item3"}),
       &AddPersistentGuides, &EditSettingsInDialog<CDlgAddGuides>, false, true},
      // No dialog and no stored record: every page, from a new record each time.
      {"remove-guides",
       "KRVO_LeaforaRemoveGuides",
       "Remove Guides",
       "Remove Guides",
       "Remove the guides Add Guides placed (line annotations titled \"Guide\") from every page.",
       "",
       {"PageSubset"},
       &RemoveGuidesFromAllPages,
       nullptr},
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
