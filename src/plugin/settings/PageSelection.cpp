#include "settings/PageSelection.h"

#include "dialogs/PluginMessage.h"
#include "docmodel/AcrobatDoc.h"
#include "host/HostError.h"
#include "shell/HostBinding.h"

#include <algorithm>
#include <cstdio>

// No active window, or a window without a document, gives nothing rather than 0, so the validators
// skip their upper limit instead of rejecting every number.
std::optional<int> ActiveDocumentPageCount() {
  return host::Guarded(
      [] {
        host::AcroViewTable& view = plugin::AcroView();
        const host::AVDoc window = view.GetActiveDoc();
        const host::PDDoc doc = window != nullptr ? view.GetPDDoc(window) : nullptr;
        return doc != nullptr ? std::optional<int>(plugin::PDModel().GetNumPages(doc)) : std::nullopt;
      },
      std::optional<int>());
}

// Only the document in the active window has a current page here; one open in the background gives
// nothing.
std::optional<int> CurrentPageOf(host::PDDoc doc) {
  if (doc == nullptr) {
    return std::nullopt;
  }
  return host::Guarded(
      [doc] {
        host::AcroViewTable& view = plugin::AcroView();
        const host::AVDoc window = view.GetActiveDoc();
        if (window == nullptr || view.GetPDDoc(window) != doc) {
          return std::optional<int>();
        }
        return std::optional<int>(view.GetCurrentPage(window));
      },
      std::optional<int>());
}

std::optional<host::AVPageRange> ActiveThumbnailSelection() {
  return host::Guarded(
      [] {
        host::AcroViewTable& view = plugin::AcroView();
        const host::AVDoc window = view.GetActiveDoc();
        return window != nullptr ? view.GetSelectedPageRange(window) : std::nullopt;
      },
      std::optional<host::AVPageRange>());
}

void PrefillThumbnailSelection(OperationSettings& copy) {
  if (const std::optional<host::AVPageRange> selected = ActiveThumbnailSelection()) {
    copy.PageSelection = kSelectPageRange;
    copy.StartPage = selected->first;
    copy.LastPage = selected->last;
  }
}

namespace {

std::string PageBeyondDocument(int pageNumber, int pageCount) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer,
                "Page number (%d) is greater than number of pages in the current document (%d).\nPlease enter a "
                "valid page number.",
                pageNumber, pageCount);
  return buffer;
}

std::string EndBeyondDocument(int lastPage, int pageCount) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer,
                "Ending page number (%d) is greater than number of pages in the document (%d).\nPlease enter a valid "
                "page number.",
                lastPage, pageCount);
  return buffer;
}

constexpr const char* kStartBelowOne = "Starting page number is less than 1. Please enter a valid page number.";
constexpr const char* kEndBelowOne = "Ending page number is less than 1. Please enter a valid page number.";
constexpr const char* kStartAfterEnd =
    "Starting page number is greater than ending page number.\nPlease enter a valid page number.";

}  // namespace

bool IsPageInSubset(int index, int subset) {
  // Widened before adding 1 so that the largest int cannot overflow. Index 0 is page 1 and
  // therefore odd.
  const long long n = static_cast<long long>(index) + 1;
  switch (subset) {
    case kSubsetOdd:
      return n % 2 != 0;
    case kSubsetEven:
      return n % 2 == 0;
    // An unknown subset value filters nothing out.
    default:
      return true;
  }
}

ResolvedPageRange ResolvePageSelection(const OperationSettings& settings, int pageCount,
                                       std::optional<int> currentPage) {
  const int n = std::max(pageCount, 0);
  // With no pages this is 0 to -1, which the loop over the range treats as nothing to visit.
  ResolvedPageRange range{0, n - 1, n};
  switch (settings.PageSelection) {
    case kSelectAllPages:
      break;
    case kSelectCurrentPage:
      // Without a known current page the range stays the whole document.
      if (currentPage) {
        range.first = range.last = *currentPage;
      }
      break;
    default:
      range.first = std::max(settings.StartPage, 0);
      range.last = settings.LastPage;
      break;
  }
  // A negative or too large last page means the end: with 10 pages, StartPage 4 and LastPage -1
  // give 4 to 9. The first page has no upper clamp, so StartPage 12 gives 12 to 9, which selects
  // no page.
  if (range.last < 0 || range.last >= n) {
    range.last = n - 1;
  }
  return range;
}

ResolvedPageRange ResolvePageSelection(const OperationSettings& settings, const CAcrobatDoc& doc) {
  // The host is asked for the current page only when the selection depends on it.
  const std::optional<int> current =
      settings.PageSelection == kSelectCurrentPage ? CurrentPageOf(doc.Document()) : std::nullopt;
  return ResolvePageSelection(settings, doc.GetPageCount(), current);
}

std::vector<int> SelectedPageIndices(const OperationSettings& settings, int pageCount, std::optional<int> currentPage) {
  const ResolvedPageRange range = ResolvePageSelection(settings, pageCount, currentPage);
  std::vector<int> indices;
  if (range.Empty()) {
    return indices;
  }
  for (int i = range.first; i <= range.last; ++i) {
    if (IsPageInSubset(i, settings.PageSubset)) {
      indices.push_back(i);
    }
  }
  return indices;
}

std::vector<int> SelectedPageIndices(const OperationSettings& settings, const CAcrobatDoc& doc) {
  const std::optional<int> current =
      settings.PageSelection == kSelectCurrentPage ? CurrentPageOf(doc.Document()) : std::nullopt;
  return SelectedPageIndices(settings, doc.GetPageCount(), current);
}

bool ToolPageRange::Admits(int index) const {
  if (!inUse || !IsPageInSubset(index, subset)) {
    return false;
  }
  // The bounds count only in modes 1 and 2; in other modes the subset alone decides.
  if (mode != 1 && mode != 2) {
    return true;
  }
  // A negative last page leaves the range open at the end.
  return index >= first && (last < 0 || index <= last);
}

std::optional<ToolPageRange> ToolPageRangeFromPanel(PanelRangeChoice choice, int currentPage, int pageCount,
                                                    int pageNumber, int subset) {
  ToolPageRange range;
  range.inUse = true;
  range.mode = 2;
  range.subset = subset;
  switch (choice) {
    case PanelRangeChoice::kCurrentPageOnly:
      // Nothing is returned because this choice needs no range.
      return std::nullopt;
    case PanelRangeChoice::kAllPages:
      range.first = 0;
      range.last = pageCount - 1;
      break;
    case PanelRangeChoice::kCurrentToLast:
      range.first = currentPage;
      range.last = pageCount - 1;
      break;
    case PanelRangeChoice::kCurrentTo: {
      // The typed number is one-based and currentPage zero-based. With 10 pages and currentPage 6,
      // typing 3 gives m = 2 and the range 2 to 6; typing 50 gives m = 9 and 6 to 9. Ordering the
      // two ends lets the user name a page before the current one.
      const int m = std::min(pageCount - 1, pageNumber - 1);
      range.first = std::min(currentPage, m);
      range.last = std::max(currentPage, m);
      break;
    }
  }
  return range;
}

std::optional<std::string> PageNumberProblem(int pageNumber, std::optional<int> pageCount) {
  if (pageNumber < 1) {
    return std::string(kStartBelowOne);
  }
  // An unknown page count skips this check.
  if (pageCount && *pageCount < pageNumber) {
    return PageBeyondDocument(pageNumber, *pageCount);
  }
  return std::nullopt;
}

std::optional<std::string> PageRangeProblem(int firstPage, int lastPage, std::optional<int> pageCount) {
  if (firstPage < 1) {
    return std::string(kStartBelowOne);
  }
  if (lastPage < 1) {
    return std::string(kEndBelowOne);
  }
  if (lastPage < firstPage) {
    return std::string(kStartAfterEnd);
  }
  // The last page is already known not to precede the first, so testing it alone covers both.
  if (pageCount && *pageCount < lastPage) {
    return EndBeyondDocument(lastPage, *pageCount);
  }
  return std::nullopt;
}

// The result is a zero-based index, or -1 for a place before the first page. With 10 pages, -2 and
// 10 both give 9, 3 stays 3 and -5 gives -1. An empty document gives -1 for every input.
int ResolveInsertAfter(int insertAfter, int pageCount) {
  if (insertAfter == -2 || insertAfter >= pageCount) {
    return pageCount - 1;
  }
  return insertAfter < 0 ? -1 : insertAfter;
}

bool ValidatePageNumber(int pageNumber, bool checkDocument) {
  // The document is asked for only when the number itself passes.
  std::optional<std::string> problem = PageNumberProblem(pageNumber, std::nullopt);
  if (!problem && checkDocument) {
    problem = PageNumberProblem(pageNumber, ActiveDocumentPageCount());
  }
  if (problem) {
    ShowPluginMessage(*problem);
    return false;
  }
  return true;
}

bool ValidatePageRange(int firstPage, int lastPage, bool checkDocument) {
  std::optional<std::string> problem = PageRangeProblem(firstPage, lastPage, std::nullopt);
  // As for a single number, the host is asked only once the numbers are consistent in themselves.
  if (!problem && checkDocument) {
    problem = PageRangeProblem(firstPage, lastPage, ActiveDocumentPageCount());
  }
  if (problem) {
    ShowPluginMessage(*problem);
    return false;
  }
  return true;
}

std::vector<PageSubsetEntry> PageSubsetList() {
  return {{"All Pages", kSubsetAll}, {"Odd Pages Only", kSubsetOdd}, {"Even Pages Only", kSubsetEven}};
}

int PageSubsetListSelection(int subset) {
  const std::vector<PageSubsetEntry> entries = PageSubsetList();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].value == subset) {
      return static_cast<int>(i);
    }
  }
  // An unknown value selects the first entry, All Pages, matching how IsPageInSubset treats it.
  return 0;
}
