#include "gui/PageEdits.h"

#include "host/Core.h"
#include "pdf/Document.h"
#include "pdf/Page.h"
#include "pdf/ViewServices.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace gui {
namespace {

// The runs of consecutive indices in ascending `pages`, as first and last.
std::vector<std::pair<int, int>> Runs(const std::vector<int>& pages) {
  std::vector<std::pair<int, int>> runs;
  for (const int page : pages) {
    if (!runs.empty() && runs.back().second + 1 == page) {
      runs.back().second = page;
    } else {
      runs.emplace_back(page, page);
    }
  }
  return runs;
}

void Move(pdf::Document& document, const PageMove& move) {
  // MovePage puts the page after the one at an index of the order as it is
  // before the move.
  document.MovePage(move.to < move.from ? move.to - 1 : move.to, move.from);
}

// What one entry changed, enough to undo and redo it.
class PageEdit {
public:
  PageEdit(pdf::Document& document, std::string name, std::vector<PageMove> moves)
      : document_(document), name_(std::move(name)), moves_(std::move(moves)) {}
  PageEdit(pdf::Document& document, std::string name, std::vector<int> deleted)
      : document_(document), name_(std::move(name)), deleted_(std::move(deleted)) {}

  void Do() {
    for (const PageMove& move : moves_) {
      Move(document_, move);
    }
    if (!deleted_.empty()) {
      Delete();
    }
    pagesAfter_ = document_.PageCount();
  }

  void Undo() {
    for (auto move = moves_.rbegin(); move != moves_.rend(); ++move) {
      Move(document_, {move->to, move->from});
    }
    if (!deleted_.empty()) {
      document_.RestorePages(dictionaries_);
    }
  }

  // Another change of the page count since (one without an undo entry of its
  // own) would make the indices point at other pages: the entry then stays
  // as it is.
  bool CanUndo() const { return document_.PageCount() == pagesAfter_; }
  bool CanRedo() const { return document_.PageCount() == pagesBefore_; }
  const std::string& Name() const { return name_; }

private:
  void Delete() {
    dictionaries_.clear();
    for (const int page : deleted_) {
      dictionaries_.emplace_back(page, document_.PageAt(page).Dict());
    }
    // The last run first, so that no deletion moves a page still to go.
    const std::vector<std::pair<int, int>> runs = Runs(deleted_);
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
      document_.DeletePages(run->first, run->second);
    }
  }

  pdf::Document& document_;
  std::string name_;
  std::vector<PageMove> moves_;
  std::vector<int> deleted_;
  std::vector<std::pair<int, QPDFObjectHandle>> dictionaries_;
  int pagesBefore_ = document_.PageCount();
  int pagesAfter_ = pagesBefore_;
};

PageEdit& EditOf(host::AVUndo undo) {
  return *static_cast<PageEdit*>(static_cast<pdf::UndoEntry*>(undo)->Data());
}

const host::AVUndoHandlerRec kPageEditHandler = [] {
  host::AVUndoHandlerRec rec;
  rec.size = host::kAVUndoHandlerRecSize;
  rec.name = "Page Thumbnails Undo Handler";
  rec.canUndo = host::MakeHostCallback(+[](host::AVUndo undo) { return EditOf(undo).CanUndo(); });
  rec.canRedo = host::MakeHostCallback(+[](host::AVUndo undo) { return EditOf(undo).CanRedo(); });
  rec.undo = host::MakeHostCallback(+[](host::AVUndo undo) {
    EditOf(undo).Undo();
    return true;
  });
  rec.redo = host::MakeHostCallback(+[](host::AVUndo undo) {
    EditOf(undo).Do();
    return true;
  });
  rec.getUndoTitle =
      host::MakeHostCallback(+[](host::AVUndo undo, std::string* title) { *title = "Undo " + EditOf(undo).Name(); });
  rec.getRedoTitle =
      host::MakeHostCallback(+[](host::AVUndo undo, std::string* title) { *title = "Redo " + EditOf(undo).Name(); });
  // The entry owns its edit from AddUndo on.
  rec.free = host::MakeHostCallback(+[](host::AVUndo undo) { const std::unique_ptr<PageEdit> owned(&EditOf(undo)); });
  return rec;
}();

void Record(pdf::ViewServices& view, host::AVDoc window, std::unique_ptr<PageEdit> edit) {
  edit->Do();
  view.AddUndo(window, &kPageEditHandler, edit.get());
  (void)edit.release();
}

}  // namespace

std::vector<PageMove> GatherMoves(const std::vector<int>& pages, int before) {
  // The selected pages in front of the drop go first, the last of them first:
  // each moves towards the end over pages none of the others has touched.
  // Then those behind it, the first first, towards the front.
  const auto behind = std::lower_bound(pages.begin(), pages.end(), before);
  const int ahead = static_cast<int>(behind - pages.begin());
  const int start = before - ahead;  // where the first of them ends up
  std::vector<PageMove> moves;
  for (int j = ahead - 1; j >= 0; --j) {
    if (pages[j] != start + j) {
      moves.push_back({pages[j], start + j});
    }
  }
  for (int j = ahead; j < static_cast<int>(pages.size()); ++j) {
    if (pages[j] != start + j) {
      moves.push_back({pages[j], start + j});
    }
  }
  return moves;
}

void MovePagesUndoably(pdf::ViewServices& view, host::AVDoc window, pdf::Document& document,
                       std::vector<PageMove> moves) {
  Record(view, window, std::make_unique<PageEdit>(document, "Move Pages", std::move(moves)));
}

void DeletePagesUndoably(pdf::ViewServices& view, host::AVDoc window, pdf::Document& document, std::vector<int> pages) {
  Record(view, window, std::make_unique<PageEdit>(document, "Delete Pages", std::move(pages)));
}

std::string PageRunsText(const std::vector<int>& pages) {
  std::string text;
  for (const auto& [first, last] : Runs(pages)) {
    if (!text.empty()) {
      text += ", ";
    }
    text += std::to_string(first + 1);
    if (last != first) {
      text += "-" + std::to_string(last + 1);
    }
  }
  return text;
}

}  // namespace gui
