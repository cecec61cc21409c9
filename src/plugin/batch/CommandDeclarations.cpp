#include "batch/CommandDeclarations.h"

#include "dialogs/DlgAddWhiteMargins.h"
#include "dialogs/DlgReversePageOrder.h"
#include "dialogs/DlgScalePage.h"
#include "dialogs/DlgScaleToMargins.h"
#include "dialogs/SettingsDialog.h"
#include "ops/structure/ReversePageOrder.h"
#include "ops/transform/AddWhiteMargins.h"
#include "ops/transform/ScalePageContent.h"
#include "ops/transform/ScaleToMargins.h"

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
      {"scale-to-margins", "KRVO_LeaforaScaleToMarginsCommand", "Scale To Margins", "Scale To Margins",
       "Scale and move the content of each page into the area its margins leave inside the media box.", "ScaleToMargin",
       RangeKeys({"PageSubset", "MediaSize.Left", "MediaSize.Right", "MediaSize.Top", "MediaSize.Bottom",
                  "ScaleProportionally", "Alignment"}),
       &ScaleContentToMargins, &EditSettingsInDialog<CDlgScaleToMargins>, false, true},
      {"add-white-margins", "KRVO_LeaforaAddWhiteMargins", "Add White Margins", "Add White Margins",
       "Paint white bands of the given widths along the edges of the crop box, over the content.", "WhitesEdges",
       RangeKeys({"PageSubset", "WhiteEdges.Left", "WhiteEdges.Right", "WhiteEdges.Top", "WhiteEdges.Bottom"}),
       &AddWhiteEdges, &EditSettingsInDialog<CDlgAddWhiteMargins>, false, true},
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
