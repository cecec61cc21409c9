#pragma once

#include "pdf/RenderSource.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pdf {
class Document;
}

namespace gui {

class MainWindow;

// Writes the snapshots the page views show, on a thread of its own, so that
// a large document's write never holds the user interface.
//
// qpdf is not safe to use from two threads at once, not even to read, and
// documents may read stream data from each other (pages copied between
// them); so writes run one at a time, and nothing may use any document while
// one runs. Whoever is about to (a command, an enable test, saving, closing)
// calls Quiet first: a running write is stopped and its window stays waiting;
// Resume starts the waiting writes again once the engine is free.
class SnapshotWriter final : public QObject {
  Q_OBJECT

public:
  // `engineFree` says whether writes may start: not while a command of the
  // user's runs, since it may use any document (its dialogs run event loops).
  explicit SnapshotWriter(std::function<bool()> engineFree) : engineFree_(std::move(engineFree)) {}
  ~SnapshotWriter() override;
  SnapshotWriter(const SnapshotWriter&) = delete;
  SnapshotWriter& operator=(const SnapshotWriter&) = delete;

  // The window's view needs a snapshot of its document as it is now; replaces
  // what the window waited for before. Starts on Resume.
  void Want(MainWindow& window, pdf::Document& document);
  // Forgets the window's snapshot; a write of it that runs is stopped.
  void Drop(MainWindow& window);
  bool Waiting(const MainWindow& window) const;
  // Nothing writes once this returns (a finished write is handed over first).
  void Quiet();
  // Starts the first waiting write unless one runs; the next follows when it
  // is done.
  void Resume();
  // The window's snapshot now, written on this thread if it was not running
  // (for a view that must show the document as it is before a tool acts).
  void Finish(MainWindow& window);
  bool Running() const { return thread_.joinable(); }

private:
  struct Job {
    QPointer<MainWindow> window;
    pdf::Document* document = nullptr;
    std::uint64_t revision = 0;
  };
  struct Outcome {
    std::shared_ptr<const pdf::RenderSource> source;
    std::string error;
    bool cancelled = false;
  };

  // Writes and loads the snapshot; raises what the document or poppler raise.
  static std::shared_ptr<const pdf::RenderSource> Write(pdf::Document& document, const std::atomic<bool>& cancel);
  void Start(const Job& job);
  // Joins the thread (stopping it first when `cancel`) and hands the outcome
  // to its window; a stopped job stays waiting.
  void Reap(bool cancel);
  void Deliver(const Job& job, Outcome outcome);

  std::function<bool()> engineFree_;
  std::vector<Job> waiting_;
  Job running_;
  Outcome outcome_;
  std::thread thread_;
  std::atomic<bool> cancel_{false};
  std::uint64_t runs_ = 0;  // counts writes started
  bool resumeScheduled_ = false;
};

}  // namespace gui
