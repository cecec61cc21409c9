/*
 * Turns a rectangle dragged on a page into a page edit that the user can undo and redo. OnClick
 * fetches the drag from the host, converts it to page coordinates and passes it to the tool's Act.
 * Act puts what it needs to repeat or reverse the edit into an undo record, gives that to
 * AddUndoEntry and only then changes the page. Undo and Redo cast the record back to the type Act
 * made and work by page number, holding no page open in between. The margins and cover tools also
 * number their actions, so undoing one leaves the marks of the others.
 */
#include "tools/RectangleTools.h"

#include "dialogs/DlgSelectPageRange.h"
#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "shell/CommandCatalogue.h"
#include "shell/HostBinding.h"
#include "tools/PageToolActions.h"

#include <memory>

namespace {

const PageToolDescriptor kCrop{"KRVO:LeveloraCropTool",
                               2034,
                               "Draw a crop box for a current page",
                               "Crop Page Tool",
                               "Crop Page Tool",
                               "KRVO:LeveloraCropPageTool",
                               2039,
                               "Crop Tool Undo Handler",
                               "Undo Cropping Page %d",
                               "Redo Cropping Page %d"};
const PageToolDescriptor kEnlarge{"KRVO:LeveloraEnlargePageTool",
                                  2046,
                                  "Enlarge area to fit the whole page",
                                  "Enlarge Area Tool",
                                  "Enlarge Page Area Tool",
                                  "KRVO:LeveloraEnlargePageTool",
                                  2038,
                                  "Enlarge Tool Undo Handler",
                                  "Undo Enlarging Page %d",
                                  "Redo Enlarging Page %d"};
const PageToolDescriptor kWhiteMargins{"KRVO:LeveloraWhiteMarginsTool",
                                       2037,
                                       "Cover edges of a page with white margins",
                                       "Add Margins Tool",
                                       "Add White Margins Tool",
                                       "KRVO:LeveloraWhiteMarginsTool",
                                       2040,
                                       "White Margins Tool Undo Handler",
                                       "Undo Adding Margins to Page %d",
                                       "Redo Adding Margins to Page %d"};
const PageToolDescriptor kCoverArea{"KRVO:LeveloraCoverAreaTool",
                                    2033,
                                    "Cover area on a page with a white rectangle",
                                    "Cover Area Tool",
                                    "Cover Areas Tool",
                                    "KRVO:LeveloraCoverPageAreasTool",
                                    2041,
                                    "Cover Area Tool Undo Handler",
                                    "Undo Covering Area on Page(s): %d-%d",
                                    "Redo Covering Area on Page(s): %d-%d"};

// Both boxes are stored whole, so undo and redo set a known box and never compute one.
struct CropUndoData final : ToolUndoData {
  host::ASFixedRect oldBox;
  host::ASFixedRect newBox;
};

// Both directions are computed once, in Act, so redo does not depend on the crop box the page has
// by then.
struct EnlargeUndoData final : ToolUndoData {
  EnlargeMatrices matrices;
};

// The action number finds the strips again for undo; the area is needed because redo draws them
// anew.
struct MarginsUndoData final : ToolUndoData {
  int action = 0;
  host::ASFixedRect area;
};

// Holds the range as it was settled in Act. The panel may be closed or set differently by the time
// of an undo, which must still reach the same pages.
struct CoverAreaUndoData final : ToolUndoData {
  ToolPageRange range;
  int action = 0;
  host::ASFixedRect area;
};

// The document a page view shows, wrapped without taking it over; none when
// the view has no document.
std::unique_ptr<CAcrobatDoc> DocumentOf(host::AVPageView view) {
  host::AcroViewTable& av = plugin::AcroView();
  host::AVDoc window = av.PageViewGetAVDoc(view);
  // A window can be there without a document behind it, so both are checked before wrapping.
  if (window == nullptr || av.GetPDDoc(window) == nullptr) {
    return nullptr;
  }
  return std::make_unique<CAcrobatDoc>(window);
}

}  // namespace

// Answers true for an ignored click as well as for one that acted. One pair of equal edges is
// enough to ignore it: a drag with left and right both 120 has no width, whatever its height.
bool RectangleTool::OnClick(host::AVPageView view, int x, int y) {
  host::AcroViewTable& av = plugin::AcroView();
  const host::AVDevRect dragged = av.PageViewDragRect(view, x, y);
  host::AVDoc window = av.PageViewGetAVDoc(view);
  // A click without a drag (or a drag the user took back) is no rectangle:
  // cropping to it would hide the page, margins around it would cover it.
  if (window == nullptr || av.GetPDDoc(window) == nullptr || dragged.left == dragged.right ||
      dragged.top == dragged.bottom) {
    return true;
  }
  // The page number counts from zero; messages and titles add 1 before showing it.
  Act(view, av.PageViewGetPageNum(view), av.PageViewDeviceRectToPage(view, dragged));
  return true;
}

CropTool::CropTool() : RectangleTool(kCrop) {}

void CropTool::Act(host::AVPageView view, int page, const host::ASFixedRect& area) {
  const std::unique_ptr<CAcrobatDoc> doc = DocumentOf(view);
  CAcrobatPage p;
  host::ASFixedRect box;
  // The old crop box has to be read before anything changes. Without it undo would have nothing to
  // restore, so a failure here leaves both the page and the undo list alone.
  if (doc == nullptr || !doc->AcquirePage(p, page) || !p.GetCropBox(box)) {
    return;
  }
  auto data = std::make_unique<CropUndoData>();
  data->page = page;
  data->oldBox = box;
  data->newBox = area;
  AddUndoEntry(view, std::move(data));
  p.SetCropBox(area);
}

// The cast is unchecked and relies on the record being the CropUndoData that Act created; the same
// holds for the casts in the other tools.
void CropTool::Undo(ToolUndoData& data) {
  const auto& crop = static_cast<const CropUndoData&>(data);
  SetPageCropBox(crop.page, crop.oldBox);
}

void CropTool::Redo(ToolUndoData& data) {
  const auto& crop = static_cast<const CropUndoData&>(data);
  SetPageCropBox(crop.page, crop.newBox);
}

EnlargeTool::EnlargeTool() : RectangleTool(kEnlarge) {}

void EnlargeTool::Act(host::AVPageView view, int page, const host::ASFixedRect& area) {
  const std::unique_ptr<CAcrobatDoc> doc = DocumentOf(view);
  CAcrobatPage p;
  host::ASFixedRect crop;
  if (doc == nullptr || !doc->AcquirePage(p, page) || !p.GetCropBox(crop)) {
    return;
  }
  // An area too small to enlarge gives no matrices. Returning here keeps an entry that would do
  // nothing out of the undo list.
  const std::optional<EnlargeMatrices> matrices = EnlargeMatricesFor(crop, area);
  if (!matrices) {
    return;
  }
  auto data = std::make_unique<EnlargeUndoData>();
  data->page = page;
  data->matrices = *matrices;
  AddUndoEntry(view, std::move(data));
  TransformPageByMatrix(page, matrices->redo);
}

void EnlargeTool::Undo(ToolUndoData& data) {
  const auto& enlarge = static_cast<const EnlargeUndoData&>(data);
  TransformPageByMatrix(enlarge.page, enlarge.matrices.undo);
}

void EnlargeTool::Redo(ToolUndoData& data) {
  const auto& enlarge = static_cast<const EnlargeUndoData&>(data);
  TransformPageByMatrix(enlarge.page, enlarge.matrices.redo);
}

WhiteMarginsTool::WhiteMarginsTool() : RectangleTool(kWhiteMargins) {}

void WhiteMarginsTool::Act(host::AVPageView view, int page, const host::ASFixedRect& area) {
  if (DocumentOf(view) == nullptr) {
    return;
  }
  auto data = std::make_unique<MarginsUndoData>();
  data->page = page;
  // Counting up first makes the first action number 1 and gives each drag its own tag, even on a
  // page that already has margins.
  data->action = ++actions_;
  data->area = area;
  AddUndoEntry(view, std::move(data));
  // The record has been moved away, so the number is read from actions_, which still holds the
  // value just stored.
  AddMarginRectangles(page, actions_, area);
}

void WhiteMarginsTool::Undo(ToolUndoData& data) {
  const auto& margins = static_cast<const MarginsUndoData&>(data);
  RemoveMarginRectangles(margins.page, margins.action);
}

// Draws under the original number, so that another undo finds the strips again.
void WhiteMarginsTool::Redo(ToolUndoData& data) {
  const auto& margins = static_cast<const MarginsUndoData&>(data);
  AddMarginRectangles(margins.page, margins.action, margins.area);
}

CoverAreaTool::CoverAreaTool() : RectangleTool(kCoverArea) {}

// Defined here because the header only declares CDlgSelectPageRange, and destroying the unique_ptr
// needs the complete type.
CoverAreaTool::~CoverAreaTool() = default;

// The tool object is static and outlives its registration, so the panel is closed here and not
// left to the destructor.
void CoverAreaTool::Unregister() {
  ClosePanel();
  RectangleTool::Unregister();
}

void CoverAreaTool::OnActivate() {
  if (panel_ == nullptr) {
    // A window of its own: the tool owns it, not a document window that may
    // close first.
    panel_ = std::make_unique<CDlgSelectPageRange>();
    // Capturing this is sound because the tool owns the panel.
    panel_->SetOwnerAction([this] { RemoveAddedElements(); });
  }
  panel_->show();
}

void CoverAreaTool::OnDeactivate() {
  ClosePanel();
}

// Resetting the pointer matters beyond freeing the window: a null panel_ makes Act cover just the
// current page and OnActivate build a new panel. Calling this twice does no harm.
void CoverAreaTool::ClosePanel() {
  if (panel_ != nullptr) {
    panel_->hide();
    panel_.reset();
  }
}

void CoverAreaTool::Act(host::AVPageView view, int page, const host::ASFixedRect& area) {
  const std::unique_ptr<CAcrobatDoc> doc = DocumentOf(view);
  if (doc == nullptr) {
    return;
  }
  // The number is taken also when the user then declines.
  const int action = ++actions_;
  ToolPageRange range;
  // Starts with the dragged page alone, which stands when there is no panel or it says current
  // page only; no question is asked then.
  range.first = page;
  range.last = page;
  range.mode = 2;
  range.inUse = true;
  if (panel_ != nullptr && panel_->Choice() != PanelRangeChoice::kCurrentPageOnly) {
    range = panel_->RangeFor(page, doc->GetPageCount());
    const std::string question =
        FormatWithNumbers("Do you want to cover this area on pages %d to %d?", {range.first + 1, range.last + 1});
    if (!plugin::AcroView().AskYesNo(question)) {
      return;
    }
  }
  auto data = std::make_unique<CoverAreaUndoData>();
  // The first page of the range, which need not be the page dragged on.
  data->page = range.first;
  data->range = range;
  data->action = action;
  data->area = area;
  AddUndoEntry(view, std::move(data));
  CoverPageAreas(range, action, area);
}

void CoverAreaTool::RemoveAddedElements() {
  host::AcroViewTable& av = plugin::AcroView();
  host::AVDoc window = av.GetActiveDoc();
  if (panel_ == nullptr || window == nullptr) {
    return;
  }
  const CAcrobatDoc doc(window);
  // The panel's button brings no view with it, so the page comes from the active window.
  const int current = av.PageViewGetPageNum(av.GetPageView(window));
  const ToolPageRange range = panel_->RangeFor(current, doc.GetPageCount());
  const std::string question = FormatWithNumbers("Do you want to remove all covered areas from pages %d to %d?",
                                                 {range.first + 1, range.last + 1});
  if (av.AskYesNo(question)) {
    const plugin::WaitCursor wait;
    RemoveCoverAreas(range, std::nullopt);
  }
}

void CoverAreaTool::Undo(ToolUndoData& data) {
  const auto& cover = static_cast<const CoverAreaUndoData&>(data);
  RemoveCoverAreas(cover.range, cover.action);
}

void CoverAreaTool::Redo(ToolUndoData& data) {
  const auto& cover = static_cast<const CoverAreaUndoData&>(data);
  CoverPageAreas(cover.range, cover.action, cover.area);
}

// The cover formats take two numbers, so the title needs the range: first 2 and last 4 give "Undo
// Covering Area on Page(s): 3-5".
std::string CoverAreaTool::Title(const char* format, const ToolUndoData& data) const {
  const auto& cover = static_cast<const CoverAreaUndoData&>(data);
  return FormatWithNumbers(format, {cover.range.first + 1, cover.range.last + 1});
}
