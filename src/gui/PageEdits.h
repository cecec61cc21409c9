#pragma once

#include "host/AcroView.h"

#include <string>
#include <vector>

namespace pdf {
class Document;
class ViewServices;
}  // namespace pdf

// Page order changes the desktop host makes itself, from its page thumbnails:
// moves by dragging and deletions with the Delete key. Each goes on the
// window's undo stack as one entry, like a command's.

namespace gui {

// The page at index `from` taken out and put in at index `to` (indices of the
// order before and after this one move).
struct PageMove {
  int from = 0;
  int to = 0;
  friend bool operator==(const PageMove&, const PageMove&) = default;
};

// The moves that put `pages` (ascending, distinct indices) together, in their
// order, in front of the page now at `before` (the page count: at the end);
// the other pages keep their order. Empty when nothing would change, as for a
// drop inside a run of the pages themselves. One move per page at most.
std::vector<PageMove> GatherMoves(const std::vector<int>& pages, int before);

// Makes the moves in the document of `window` and records them as the entry
// "Undo Move Pages".
void MovePagesUndoably(pdf::ViewServices& view, host::AVDoc window, pdf::Document& document,
                       std::vector<PageMove> moves);
// Deletes `pages` (ascending, distinct indices, not all of the document's)
// and records the entry "Undo Delete Pages", which puts them back.
void DeletePagesUndoably(pdf::ViewServices& view, host::AVDoc window, pdf::Document& document, std::vector<int> pages);

// Ascending indices as one-based runs: "3", "3-5", "2, 4-6, 9".
std::string PageRunsText(const std::vector<int>& pages);

}  // namespace gui
