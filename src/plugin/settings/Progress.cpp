/*
 * Forwards progress to the optional callbacks of a host monitor and has the host dispatch waiting
 * window messages between steps. A ProgressOperation brackets the work: its constructor begins the
 * operation and sets duration and text, its destructor ends it, and the step calls belong in
 * between. The step functions and ProgressKeepPainting share one time stamp, lastDispatch, across
 * all monitors.
 */
#include "settings/Progress.h"

#include "host/HostError.h"
#include "shell/HostBinding.h"

#include <chrono>

void ProgressBegin(const host::ProgressMonitor* monitor, void* clientData) {
  if (monitor != nullptr && monitor->beginOperation != nullptr) {
    monitor->beginOperation(clientData);
  }
}

void ProgressEnd(const host::ProgressMonitor* monitor, void* clientData) {
  if (monitor != nullptr && monitor->endOperation != nullptr) {
    monitor->endOperation(clientData);
  }
}

void ProgressSetDuration(const host::ProgressMonitor* monitor, int steps, void* clientData) {
  if (monitor != nullptr && monitor->setDuration != nullptr) {
    monitor->setDuration(steps, clientData);
  }
}

void ProgressSetText(const host::ProgressMonitor* monitor, const std::string& text, void* clientData) {
  if (monitor != nullptr && monitor->setText != nullptr) {
    monitor->setText(text, clientData);
  }
}

void ProgressSetValue(const host::ProgressMonitor* monitor, int value, void* clientData) {
  if (monitor != nullptr && monitor->setCurrentValue != nullptr) {
    monitor->setCurrentValue(value, clientData);
  }
}

namespace {

constexpr int kMessagesPerStep = 11;

// A window that paints less often than this looks stuck.
constexpr auto kLongestPaintGap = std::chrono::milliseconds(40);

// Steps and keep-alive calls come from the user-interface thread only.
std::chrono::steady_clock::time_point lastDispatch;

// The time is taken before the host call, so a slow dispatch counts towards the next gap. A host
// error ends in the fallback 0 and does not stop the operation that reports progress.
void Dispatch(host::AVMessageKind kind) {
  lastDispatch = std::chrono::steady_clock::now();
  host::Guarded([kind] { return plugin::AcroView().DispatchPendingMessages(kind, kMessagesPerStep); }, 0);
}

}  // namespace

void ProgressStep(const host::ProgressMonitor* monitor, int value, void* clientData) {
  if (monitor == nullptr) {
    return;
  }
  // A monitor without setCurrentValue still gets the dispatches below; only a null monitor skips
  // them.
  ProgressSetValue(monitor, value, clientData);
  Dispatch(host::kAVPaintMessages);
  Dispatch(host::kAVMouseMessages);
}

void ProgressStepLight(const host::ProgressMonitor* monitor, int value, void* clientData) {
  if (monitor == nullptr) {
    return;
  }
  ProgressSetValue(monitor, value, clientData);
  Dispatch(host::kAVPaintMessages);
}

void ProgressKeepPainting(const host::ProgressMonitor* monitor) {
  // A call 39 ms after the last dispatch does nothing, one at 40 ms paints. Mouse dispatches also
  // restart the gap, because Dispatch stamps both kinds.
  if (monitor != nullptr && std::chrono::steady_clock::now() - lastDispatch >= kLongestPaintGap) {
    Dispatch(host::kAVPaintMessages);
  }
}

bool PumpWindowMessages(host::AVDoc window) {
  // A host error reads as "nothing left", so a loop that pumps until false still ends.
  return host::Guarded([window] { return plugin::AcroView().PumpWindowMessages(window); }, false);
}

ProgressOperation::ProgressOperation(const host::ProgressMonitor* monitor, void* clientData, int steps,
                                     const std::string& text)
    : monitor_(monitor), clientData_(clientData) {
  // The object keeps only the two pointers, so the monitor and its client data must outlive it for
  // the destructor's call.
  ProgressBegin(monitor_, clientData_);
  ProgressSetDuration(monitor_, steps, clientData_);
  ProgressSetText(monitor_, text, clientData_);
}

ProgressOperation::~ProgressOperation() {
  ProgressEnd(monitor_, clientData_);
}
