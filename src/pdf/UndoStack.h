#pragma once

#include "host/AcroView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pdf {

// One entry of an undo stack: the plug-in's handler and data. The handler's
// free procedure runs when the entry is dropped.
class UndoEntry final : public host::AVUndoObject {
public:
  UndoEntry(const host::AVUndoHandlerRec* handler, void* data) : handler_(handler), data_(data) {}
  ~UndoEntry() override;
  UndoEntry(const UndoEntry&) = delete;
  UndoEntry& operator=(const UndoEntry&) = delete;

  void* Data() const { return data_; }
  const host::AVUndoHandlerRec& Handler() const { return *handler_; }

private:
  const host::AVUndoHandlerRec* handler_;
  void* data_;
};

// The undo and redo entries of one document. Undoing moves the newest undo
// entry onto the redo side; a new entry drops every redo entry.
class UndoStack {
public:
  host::AVUndo Add(const host::AVUndoHandlerRec* handler, void* data);

  // Whether the newest entry may be undone (redone) now: its handler's test,
  // or true when the handler has none.
  bool CanUndo() const;
  bool CanRedo() const;
  // Runs the handler; the entry moves to the other side whatever the handler
  // answers, so a failed entry never blocks the ones below it.
  bool Undo();
  bool Redo();
  // The handler's title of the entry Undo (Redo) would run; none when there is
  // no entry or no title procedure.
  std::optional<std::string> UndoTitle() const;
  std::optional<std::string> RedoTitle() const;
  bool Empty() const { return undo_.empty() && redo_.empty(); }
  // Counts every Add, Undo and Redo: a change of the document while it stays
  // the same was not recorded here.
  std::uint64_t Changes() const { return changes_; }
  // Drops every entry, as when the document changed in a way no entry
  // recorded: undoing an older entry would then act on pages it never saw.
  void Clear();

private:
  std::uint64_t changes_ = 0;
  std::vector<std::unique_ptr<UndoEntry>> undo_;
  std::vector<std::unique_ptr<UndoEntry>> redo_;
};

}  // namespace pdf
