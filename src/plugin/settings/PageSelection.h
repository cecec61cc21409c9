#pragma once

#include "host/AcroView.h"
#include "host/PDModel.h"
#include "settings/OperationSettings.h"

#include <optional>
#include <string>
#include <vector>

class CAcrobatDoc;

// Page selection and the checks dialogs run on typed page numbers.
// Indices are zero-based; page numbers in messages are one-based.

enum PageSelectionCode : int { kSelectAllPages = 0, kSelectCurrentPage = 1, kSelectPageRange = 2 };
enum PageSubsetCode : int { kSubsetAll = 0, kSubsetOdd = 1, kSubsetEven = 2 };

// Odd and even by one-based page number (index 0 is page 1, odd). Subset values
// other than 1 and 2 admit every page.
bool IsPageInSubset(int index, int subset);

// A selection resolved to first..last (inclusive). Empty when first is not below
// the page count: nothing is processed, and the operation's Part says what it
// answers then.
struct ResolvedPageRange {
  int first = 0;
  int last = -1;
  int pageCount = 0;
  bool Empty() const { return first >= pageCount || first > last; }
};

// Resolution on a document of `pageCount` pages; `currentPage` is the page the
// document's window shows, none when the document has no window. PageSelection
// values outside 0..2 are treated like 2 (the operation's Part may say otherwise).
ResolvedPageRange ResolvePageSelection(const OperationSettings& settings, int pageCount,
                                       std::optional<int> currentPage);
// The same on a document: the current page comes from the window showing it (the
// host's active window, when that shows this document).
ResolvedPageRange ResolvePageSelection(const OperationSettings& settings, const CAcrobatDoc& doc);

// The indices to process, ascending: the resolved range filtered by PageSubset.
std::vector<int> SelectedPageIndices(const OperationSettings& settings, int pageCount, std::optional<int> currentPage);
std::vector<int> SelectedPageIndices(const OperationSettings& settings, const CAcrobatDoc& doc);

// The range an interactive tool applies its action to (Parts 3.3, 9.2).
struct ToolPageRange {
  int first = 0;
  int last = -1;   // negative: up to the last page
  int subset = 0;  // as PageSubset
  int mode = 0;    // 2: the range applies; other values: every page (see Admits)
  bool inUse = false;
  std::string text1;  // the two strings that belong to the tool (the crop and cover-area tools)
  std::string text2;

  // False when not in use or when the subset excludes the page; true for modes
  // other than 1 and 2; otherwise whether first <= index and (last < 0 or index <= last).
  bool Admits(int index) const;
};

// The choices of the "Select Page Range" panel.
enum class PanelRangeChoice { kCurrentPageOnly, kAllPages, kCurrentToLast, kCurrentTo };
// The owner's translation of the panel into a range for current page c of n pages
// (p: the panel's page number, one-based, used by kCurrentTo, which may run
// backwards). None for kCurrentPageOnly: the tool acts on page c alone. The range
// is in use, mode 2, with empty strings.
std::optional<ToolPageRange> ToolPageRangeFromPanel(PanelRangeChoice choice, int currentPage, int pageCount,
                                                    int pageNumber, int subset);

// The page the active window shows when that window shows `doc`; none otherwise.
std::optional<int> CurrentPageOf(host::PDDoc doc);

// The pages selected in the thumbnails of the host's active window; none
// without a selection.
std::optional<host::AVPageRange> ActiveThumbnailSelection();
// The copy of a record a command's dialog opens with shows the thumbnail
// selection, when there is one: "Pages from" its first to its last page.
void PrefillThumbnailSelection(OperationSettings& copy);

// Page count of the document of the host's active window; none without one.
std::optional<int> ActiveDocumentPageCount();

// The index of the page that moved or inserted pages follow, for an
// InsertAfter code in a document of `pageCount` pages: -2 and indices beyond
// the last page give the last page, any other negative code -1 (the front).
int ResolveInsertAfter(int insertAfter, int pageCount);

// Dialog checks of one-based page numbers. Failures show their message in the
// plug-in's message box (the host's alert service when there is no screen) and
// answer false. `checkDocument` is off in batch mode.
bool ValidatePageNumber(int pageNumber, bool checkDocument);
bool ValidatePageRange(int firstPage, int lastPage, bool checkDocument);

// The message a check would show, or none when the numbers pass (page count:
// that of the document checked against, none when there is no document or the
// check is off).
std::optional<std::string> PageNumberProblem(int pageNumber, std::optional<int> pageCount);
std::optional<std::string> PageRangeProblem(int firstPage, int lastPage, std::optional<int> pageCount);

// Entries of the page-subset combo box, and the entry a dialog selects for a
// stored value (the first when none matches).
struct PageSubsetEntry {
  std::string name;
  int value;
};
std::vector<PageSubsetEntry> PageSubsetList();
int PageSubsetListSelection(int subset);
