#include "gui/SnapshotWriter.h"

#include "gui/MainWindow.h"
#include "pdf/Document.h"

#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>

namespace gui {

SnapshotWriter::~SnapshotWriter() {
  waiting_.clear();
  if (thread_.joinable()) {
    cancel_ = true;
    thread_.join();
  }
}

void SnapshotWriter::Want(MainWindow& window, pdf::Document& document) {
  Drop(window);
  waiting_.push_back({&window, &document, document.Revision()});
}

void SnapshotWriter::Drop(MainWindow& window) {
  std::erase_if(waiting_, [&window](const Job& job) { return !job.window || job.window == &window; });
  if (thread_.joinable() && running_.window == &window) {
    // Stopped and thrown away: the window may be going.
    cancel_ = true;
    thread_.join();
    cancel_ = false;
    running_ = {};
    outcome_ = {};
  }
}

bool SnapshotWriter::Waiting(const MainWindow& window) const {
  return std::any_of(waiting_.begin(), waiting_.end(), [&window](const Job& job) { return job.window == &window; });
}

void SnapshotWriter::Quiet() {
  if (thread_.joinable()) {
    Reap(true);
  }
  if (!waiting_.empty() && !resumeScheduled_) {
    resumeScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
      resumeScheduled_ = false;
      Resume();
    });
  }
}

void SnapshotWriter::Resume() {
  std::erase_if(waiting_, [](const Job& job) { return !job.window; });
  if (thread_.joinable() || waiting_.empty()) {
    return;
  }
  if (!engineFree_()) {
    return;
  }
  Start(waiting_.front());
}

void SnapshotWriter::Finish(MainWindow& window) {
  if (thread_.joinable() && running_.window == &window) {
    Reap(false);
  }
  // Quiet may hand over another window's finished write, which changes the
  // waiting list: look for this window's job after it.
  Quiet();
  const auto job =
      std::find_if(waiting_.begin(), waiting_.end(), [&window](const Job& j) { return j.window == &window; });
  if (job == waiting_.end()) {
    return;
  }
  Job mine = *job;
  waiting_.erase(job);
  Outcome outcome;
  try {
    mine.document->PrepareSnapshot();
    outcome.source = Write(*mine.document, cancel_);
  } catch (const std::exception& e) {
    outcome.error = e.what();
  }
  Deliver(mine, std::move(outcome));
}

std::shared_ptr<const pdf::RenderSource> SnapshotWriter::Write(pdf::Document& document,
                                                               const std::atomic<bool>& cancel) {
  // poppler reads every page's geometry as it loads: that too stays off the
  // user interface's thread.
  return pdf::RenderSource::FromBytes(document.WritePreparedSnapshot(cancel), document.Password());
}

void SnapshotWriter::Start(const Job& job) {
  // The page tree is rewritten here, on the thread that changes documents;
  // the write itself then only reads.
  try {
    job.document->PrepareSnapshot();
  } catch (const std::exception& e) {
    Job failed = job;
    waiting_.erase(waiting_.begin());
    Deliver(failed, {nullptr, e.what(), false});
    return;
  }
  running_ = job;
  outcome_ = {};
  cancel_ = false;
  pdf::Document* document = job.document;
  const std::uint64_t run = ++runs_;
  thread_ = std::thread([this, document, run] {
    try {
      outcome_.source = Write(*document, cancel_);
    } catch (const pdf::Document::SnapshotCancelled&) {
      outcome_.cancelled = true;
    } catch (const std::exception& e) {
      outcome_.error = e.what();
    }
    QMetaObject::invokeMethod(
        this,
        [this, run] {
          // A write stopped by Quiet was reaped there; another may run by now.
          if (thread_.joinable() && run == runs_) {
            Reap(false);
            Resume();
          }
        },
        Qt::QueuedConnection);
  });
}

void SnapshotWriter::Reap(bool cancel) {
  if (cancel) {
    cancel_ = true;
  }
  thread_.join();
  cancel_ = false;
  Job job = std::exchange(running_, {});
  Outcome outcome = std::exchange(outcome_, {});
  if (outcome.cancelled) {
    return;
  }
  std::erase_if(waiting_, [&job](const Job& j) { return j.window == job.window && j.revision == job.revision; });
  Deliver(job, std::move(outcome));
}

void SnapshotWriter::Deliver(const Job& job, Outcome outcome) {
  if (job.window) {
    job.window->ShowSnapshot(std::move(outcome.source), job.revision, outcome.error);
  }
}

}  // namespace gui
