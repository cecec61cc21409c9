/*
 * Holds one table of page commands and answers questions from it: which entry a name belongs to,
 * whether its settings can apply to a document of a given page count, and how to run it from the
 * menu. The table is built on the first call that needs it and then shared by reference, so
 * lookups hand out pointers into it instead of copies. The key list of an entry is working data as
 * well as help text, since both the page count check and the menu path decide by which keys it
 * contains. An entry with a record of its own goes through that record's functions, and the others
 * share the common settings, engine and editor.
 */
#include "batch/CommandDeclarations.h"

#include "batch/DivideCommand.h"
#include "dialogs/DlgAddGuides.h"
#include "dialogs/DlgAddWhiteMargins.h"
#include "dialogs/DlgDeleteBlankPages.h"
#include "dialogs/DlgDuplicatePages.h"
#include "dialogs/DlgInsertBlankPages.h"
#include "dialogs/DlgMovePages.h"
#include "dialogs/DlgRepeatPage.h"
#include "dialogs/DlgResizePages.h"
#include "dialogs/DlgReversePageOrder.h"
#include "dialogs/DlgRotateContent.h"
#include "dialogs/DlgScalePage.h"
#include "dialogs/DlgScaleToMargins.h"
#include "dialogs/DlgShiftPageContent.h"
#include "dialogs/SettingsDialog.h"
#include "ops/analysis/BlankPages.h"
#include "ops/structure/DuplicatePages.h"
#include "ops/structure/InsertBlankPages.h"
#include "ops/structure/MovePages.h"
#include "ops/structure/RepeatPage.h"
#include "ops/structure/ReversePageOrder.h"
#include "ops/transform/AddWhiteMargins.h"
#include "ops/transform/ChangePageSize.h"
#include "ops/transform/PersistentGuides.h"
#include "ops/transform/RotatePageContent.h"
#include "ops/transform/ScalePageContent.h"
#include "ops/transform/ScaleToMargins.h"
#include "ops/transform/ShiftPageContent.h"
#include "settings/PageSelection.h"

#include <algorithm>

namespace {

// The keys of the page range every command offers.
std::vector<std::string> RangeKeys(std::initializer_list<std::string> more) {
  // The selection keys come first and the extra keys follow in the order given, so {"PageSubset",
  // "ScaleX", "Alignment"} yields six keys and an empty list, as Reverse Page Order passes, yields
  // just these three. A command that ignores PageSelection or has no last page must list its keys
  // itself: PageCountProblem and RunDeclaredCommand draw conclusions from their presence.
  std::vector<std::string> keys = {"PageSelection", "StartPage", "LastPage"};
  keys.insert(keys.end(), more);
  return keys;
}

// Repeat Page Content's result may be a new document, which the command line writes out.
constexpr DirectRun kRepeatPageRun{&RepeatSettingsProblem, &RepeatPageKeepingNewDocument};

}  // namespace

// The reference stays valid for the rest of the program's normal run, and the vector is const, so
// pointers to its elements never dangle through growth.
const std::vector<CommandDeclaration>& CommandDeclarations() {
  // Built once, at the first call, which is also when DivideCommandKeys and DivideRecordForm are
  // called. The entries are filled by position and trailing members left out take the defaults in
  // CommandDeclaration. A member inserted in the middle of that struct therefore shifts the values
  // after it in each entry that reaches so far. For example, the closing false, true, true of
  // scale-content set reordersPages, usesPageGeometry and scalesContent, while remove-guides stops
  // at its null editor and gets false for all three.
  static const std::vector<CommandDeclaration> declarations = {
      {"rotate-content", "KRVO_LeaforaRotateCommand", "Rotate Page Content", "Rotate Page Content",
       "Turn everything drawn on the pages by any angle about the centre or a corner; page sizes stay.", "Rotate",
       RangeKeys({"PageSubset", "RotationAngle", "RotationCenter"}), &RotatePageContent,
       &EditSettingsInDialog<CDlgRotateContent>, false, true},
      {"scale-content", "KRVO_LeaforaScaleCommand", "Scale Page Content", "Scale Page Content",
       "Enlarge or reduce everything drawn on the pages about an anchor point; page sizes stay.", "ScaleSettings",
       RangeKeys({"PageSubset", "ScaleX", "Alignment"}), &ScalePageContent, &EditSettingsInDialog<CDlgScalePage>, false,
       true, true},
      {"shift-content", "KRVO_LeaforaShiftCommand", "Shift and Align Page Content", "Shift and Align Page Content",
       "Align the content of the pages to an edge, corner or centre, and/or move it by an offset in points.", "Shift",
       RangeKeys({"PageSubset", "Alignment", "OffsetContent", "ShiftX", "ShiftY"}), &ShiftPageContent,
       &EditSettingsInDialog<CDlgShiftPageContent>, false, true},
      {"change-page-size", "KRVO_LeaforaChangePageSizeCommand", "Change Page Size", "Change Page Size",
       "Give the pages a standard paper size (Paper) or, with Paper=9, the size of MediaSize; the content can follow.",
       "SetSize",
       RangeKeys({"PageSubset", "Paper", "MediaSize.Left", "MediaSize.Right", "MediaSize.Top", "MediaSize.Bottom",
                  "MediaRotation", "DeterminePageOrientationByPageSize", "ScaleContent", "Alignment"}),
       &ChangePageSize, &EditSettingsInDialog<CDlgResizePages>, false, true},
      {"duplicate-pages", "KRVO_LeaforaDuplicateCommand", "Duplicate Pages", "Duplicate Pages",
       "Insert NumCopies copies of the selected pages, behind each page (DuplicateMode=0) or after the last page "
       "(DuplicateMode=1).",
       "Duplicate", RangeKeys({"PageSubset", "NumCopies", "DuplicateMode"}), &DuplicatePageRange,
       &EditSettingsInDialog<CDlgDuplicatePages>, true, true},
      {"reverse-pages", "KRVO_LeaforaReversePageOrderCommand", "Reverse Page Order", "Reverse Page Order",
       "Reverse the order of all pages, or of one range of pages.", "Reverse", RangeKeys({}), &ReversePageOrder,
       &EditSettingsInDialog<CDlgReversePageOrder>, true},
      // Its own record, DivideSettings, in place of an engine and an editor.
      {"divide-pages", "KRVO_LeaforaDivideCommand", "Divide Pages", "Divide Pages",
       "Cut each page into two or four pages (its halves or quarters, PageDivisionMode=0) or into the regions "
       "InputPageSize0... (PageDivisionMode=1, NumOutputPages of them, as the page is displayed).",
       "Divide", DivideCommandKeys(), nullptr, nullptr, true, true, false, nullptr, nullptr, &DivideRecordForm()},
      // Reads its range whatever PageSelection says.
      {"move-pages",
       "KRVO_LeaforaMovePagesCommand",
       "Move Pages",
       "Move Pages",
       "Move a range of pages (or its odd or even pages), in order, to the front, the end or behind a page.",
       "Move",
       {"StartPage", "LastPage", "PageSubset", "InsertAfter"},
       &MovePageRange,
       &EditSettingsInDialog<CDlgMovePages>,
       true,
       false,
       false,
       "Can't move pages according to current settings. Operation did not complete succesefully.",
       &MoveDestinationProblem},
      // The only command whose batch title differs from the title it is listed under.
      {"insert-blank-pages",
       "KRVO_LeaforaInsertBlankPagesCommand",
       "Insert Blank Pagess",
       "Insert Blank Pages",
       "Insert NumCopies empty pages the size and rotation of the page they follow, at the front (InsertAfter=-1), "
       "the end (-2) or after a page index, optionally stamped with a line of text (Text.Text).",
       "InsertBlankPage",
       {"NumCopies",
        "InsertAfter",
        "Text.Text",
        "Text.FontName",
        "Text.FontSize",
        "Text.FillColor.Space",
        "Text.FillColor.Item0",
        "Text.FillColor.Item1",
        "Text.FillColor.Item2",
        "Text.StrokeColor.Space",
        "Text.StrokeColor.Item0",
        "Text.StrokeColor.Item1",
        "Text.StrokeColor.Item2",
        "Text.FillOpacity",
        "Text.StrokeOpacity",
        "Text.RenderMode",
        "Text.Angle",
        "Text.BehindText",
        "Text.StrokeLineWidth",
        "Text.MCTag"},
       &InsertBlankPages,
       &EditSettingsInDialog<CDlgInsertBlankPages>,
       true,
       true},
      {"scale-to-margins", "KRVO_LeaforaScaleToMarginsCommand", "Scale To Margins", "Scale To Margins",
       "Scale and move the content of each page into the area its margins leave inside the media box.", "ScaleToMargin",
       RangeKeys({"PageSubset", "MediaSize.Left", "MediaSize.Right", "MediaSize.Top", "MediaSize.Bottom",
                  "ScaleProportionally", "Alignment"}),
       &ScaleContentToMargins, &EditSettingsInDialog<CDlgScaleToMargins>, false, true},
      {"add-white-margins", "KRVO_LeaforaAddWhiteMargins", "Add White Margins", "Add White Margins",
       "Paint white bands of the given widths along the edges of the crop box, over the content.", "WhitesEdges",
       RangeKeys({"PageSubset", "WhiteEdges.Left", "WhiteEdges.Right", "WhiteEdges.Top", "WhiteEdges.Bottom"}),
       &AddWhiteEdges, &EditSettingsInDialog<CDlgAddWhiteMargins>, false, true},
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
      // Its menu command lets the user review the pages found
      // (RunDeleteBlankPagesCommand); a batch step deletes them all.
      {"delete-blank-pages", "KRVO_LeaforaDeleteBlankPages", "Delete Blank Pages", "Delete Blank Pages",
       "Delete the pages that look empty (nothing drawn, or scans of empty paper): at most BlankPageThreshold "
       "(0 to 0.04) of the page is not white. The last page of a document always stays.",
       "BlankPages", RangeKeys({"PageSubset", "BlankPageThreshold"}), &DeleteBlankPages,
       &EditSettingsInDialog<CDlgDeleteBlankPages>, true},
      // Its menu command has a flow of its own (RunRepeatPageCommand): the
      // source page is the one shown, and the view follows the new pages.
      {"repeat-content",
       "KRVO_LeaforaRepeatCommand",
       "Repeat Page Content",
       "Repeat Page Content",
       "Make NumCopies pages that each show page StartPage NumRows x NumCols times at ScaleX, placed after it "
       "(RepeatPlacement=0), at the end (1), at the front (2) or, by default, as a new document written as the output "
       "(3).",
       "Repeat",
       {"StartPage",
        "NumCopies",
        "RepeatPlacement",
        "NumRows",
        "NumCols",
        "ScaleX",
        "RowOffsetX",
        "RowOffsetY",
        "WhiteEdges.Left",
        "WhiteEdges.Right",
        "WhiteEdges.Top",
        "WhiteEdges.Bottom",
        "AddCropMarks",
        "AutoComputePageSize",
        "Paper",
        "MediaSize.Left",
        "MediaSize.Right",
        "MediaSize.Top",
        "MediaSize.Bottom",
        "MediaRotation"},
       &RepeatPageContent,
       &EditSettingsInDialog<CDlgRepeatPage>,
       true,
       true,
       false,
       "Invalid input parameter used. Operation did not complete succesefully.",
       nullptr,
       nullptr,
       &kRepeatPageRun},
  };
  return declarations;
}

// A linear search in table order, where the first match wins. Both kinds of name share one search,
// so "rotate-content" and "KRVO_LeaforaRotateCommand" find the same entry.
const CommandDeclaration* FindCommandDeclaration(std::string_view name) {
  for (const CommandDeclaration& declaration : CommandDeclarations()) {
    // Comparing with a string_view compares the characters, not the pointers. The match is exact
    // and case-sensitive, and titles are not considered.
    if (declaration.runName == name || declaration.batchName == name) {
      // Points into the shared table, so the caller must not delete it.
      return &declaration;
    }
  }
  return nullptr;
}

// The range test comes first and its message wins; the command's own check runs when the range
// gives no complaint. An empty result means that neither test objected, not that the engine will
// succeed.
std::optional<std::string> PageCountProblem(const CommandDeclaration& operation, const OperationSettings& settings,
                                            int pageCount) {
  // Asks whether the command declares a key, which decides if a setting has any meaning for it.
  // Repeat Page Content lists StartPage without LastPage, so it does not count as ranged and its
  // start page is not tested here.
  const auto reads = [&](std::string_view key) {
    return std::ranges::find(operation.keys, key) != operation.keys.end();
  };
  // Move Pages reads its range whatever PageSelection says.
  const bool ranged = reads("StartPage") && reads("LastPage") &&
                      (!reads("PageSelection") || settings.PageSelection == kSelectPageRange);
  // StartPage counts from zero. With five pages, 4 is the last page and passes, while 5 is refused
  // and reported as page 6. An empty document refuses even 0. A LastPage beyond the end raises no
  // objection here. Commands with their own record are left out because their range is not held in
  // these settings.
  if (operation.record == nullptr && ranged && settings.StartPage >= pageCount) {
    // Widened before adding one, so that the largest int cannot overflow when the zero-based index
    // is turned into a page number for the message.
    return "its page range begins at page " + std::to_string(static_cast<long long>(settings.StartPage) + 1) +
           ", after the last page (the document has " + std::to_string(pageCount) +
           (pageCount == 1 ? " page" : " pages") + " at this step)";
  }
  // In this table Move Pages alone sets this check. Its range has been tested by now, so
  // MoveDestinationProblem is not called with a start page past the end.
  if (operation.settingsProblem != nullptr) {
    return operation.settingsProblem(settings, pageCount);
  }
  return std::nullopt;
}

// Turns a step's dictionary into settings and hands them to the overload above, so both forms give
// the same verdict and wording.
std::optional<std::string> PageCountProblem(const CommandDeclaration& operation, const host::ParamDict& params,
                                            int pageCount) {
  // Must come before the read: such a dictionary describes a different record, and taking it for
  // OperationSettings would judge the wrong values. The empty result here means that no check was
  // made.
  if (operation.record != nullptr) {
    return std::nullopt;
  }
  // A fresh record for each call, so values from an earlier step cannot leak into this check.
  OperationSettings settings;
  settings.ReadFromDict(&params);
  return PageCountProblem(operation, settings, pageCount);
}

namespace plugin {

// Looks the name up with FindCommandDeclaration, so a registered batch name works as well as the
// short one, and an unknown name ends the call without any message.
void RunDeclaredCommand(std::string_view runName) {
  if (const CommandDeclaration* declaration = FindCommandDeclaration(runName)) {
    // Divide Pages takes this branch. Its engine and editor are null, so it has to return before
    // the general call below, which would pass them on.
    if (declaration->record != nullptr) {
      declaration->record->runMenu();
      return;
    }
    // The dialogs of the commands that read a range show one.
    const bool offersPageRange = std::ranges::find(declaration->keys, "LastPage") != declaration->keys.end();
    // The editor may be null, as for Remove Guides, whose section is empty too, and failureAlert
    // is null for most entries. The page range flag is true for Move Pages, which lists LastPage,
    // and false for Insert Blank Pages, which does not. The directRun member is not consulted on
    // this path, so Repeat Page Content would run its ordinary engine here.
    RunSettingsCommand(declaration->section, declaration->editor, declaration->engine, declaration->failureAlert,
                       offersPageRange);
  }
}

}  // namespace plugin
