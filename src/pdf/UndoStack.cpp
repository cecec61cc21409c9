/*
 * Keeps undo and redo entries in two vectors, newest at the back, and calls the handlers'
 * procedures on them. Undo and Redo pop an entry from one side, run it and push it onto the other,
 * while Add empties the redo side.
 */
#include "pdf/UndoStack.h"

namespace pdf {
namespace {

bool Test(const UndoEntry& entry, host::HostCallback proc) {
  return proc == nullptr || host::CallbackCast<host::AVUndoTestProc>(proc)(const_cast<UndoEntry*>(&entry));
}

// A title the procedure leaves empty still comes back as an empty string, not as nullopt.
std::optional<std::string> Title(const UndoEntry& entry, host::HostCallback proc) {
  if (proc == nullptr) {
    return std::nullopt;
  }
  std::string title;
  host::CallbackCast<host::AVUndoTitleProc>(proc)(const_cast<UndoEntry*>(&entry), &title);
  return title;
}

}  // namespace

// Only the handler's pointer is stored, so its record must outlive the entry.
UndoEntry::~UndoEntry() {
  if (handler_->free != nullptr) {
    host::CallbackCast<host::AVUndoFreeProc>(handler_->free)(this);
  }
}

// The returned handle points to the heap entry, so it survives moves between the stacks until Add
// or Clear drops it.
host::AVUndo UndoStack::Add(const host::AVUndoHandlerRec* handler, void* data) {
  ++changes_;
  redo_.clear();
  undo_.push_back(std::make_unique<UndoEntry>(handler, data));
  return undo_.back().get();
}

bool UndoStack::CanUndo() const {
  return !undo_.empty() && Test(*undo_.back(), undo_.back()->Handler().canUndo);
}

bool UndoStack::CanRedo() const {
  return !redo_.empty() && Test(*redo_.back(), redo_.back()->Handler().canRedo);
}

bool UndoStack::Undo() {
  if (!CanUndo()) {
    return false;
  }
  ++changes_;
  // Held locally while the handler runs, so an Add or Clear made from inside it cannot free this
  // entry.
  std::unique_ptr<UndoEntry> entry = std::move(undo_.back());
  undo_.pop_back();
  const host::HostCallback proc = entry->Handler().undo;
  const bool done = proc == nullptr || host::CallbackCast<host::AVUndoProc>(proc)(entry.get());
  redo_.push_back(std::move(entry));
  return done;
}

bool UndoStack::Redo() {
  if (!CanRedo()) {
    return false;
  }
  ++changes_;
  std::unique_ptr<UndoEntry> entry = std::move(redo_.back());
  redo_.pop_back();
  const host::HostCallback proc = entry->Handler().redo;
  const bool done = proc == nullptr || host::CallbackCast<host::AVUndoProc>(proc)(entry.get());
  undo_.push_back(std::move(entry));
  return done;
}

void UndoStack::Clear() {
  // Clearing counts as a change too, even when both sides are empty.
  ++changes_;
  redo_.clear();
  undo_.clear();
}

std::optional<std::string> UndoStack::UndoTitle() const {
  return undo_.empty() ? std::nullopt : Title(*undo_.back(), undo_.back()->Handler().getUndoTitle);
}

std::optional<std::string> UndoStack::RedoTitle() const {
  return redo_.empty() ? std::nullopt : Title(*redo_.back(), redo_.back()->Handler().getRedoTitle);
}

}  // namespace pdf
