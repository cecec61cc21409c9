#pragma once

#include "host/AcroView.h"
#include "host/Progress.h"

#include <string>

// Calls into a host progress monitor. Each does nothing without a monitor and
// skips members the monitor lacks.
void ProgressBegin(const host::ProgressMonitor* monitor, void* clientData);
void ProgressEnd(const host::ProgressMonitor* monitor, void* clientData);
void ProgressSetDuration(const host::ProgressMonitor* monitor, int steps, void* clientData);
void ProgressSetText(const host::ProgressMonitor* monitor, const std::string& text, void* clientData);
void ProgressSetValue(const host::ProgressMonitor* monitor, int value, void* clientData);

// A step of a long operation: nothing without a monitor; otherwise the value
// (when the monitor takes one), then at most 11 pending paint messages and, for
// the full step, at most 11 mouse messages, so that windows keep painting.
void ProgressStep(const host::ProgressMonitor* monitor, int value, void* clientData);
void ProgressStepLight(const host::ProgressMonitor* monitor, int value, void* clientData);
// Between the steps of a loop whose items can be slow: the pending paint
// messages when the last dispatch is some tens of milliseconds old, so that
// windows keep painting however far apart the steps are.
void ProgressKeepPainting(const host::ProgressMonitor* monitor);
// Lets up to 1000 pending messages of `window` (every window: nullptr) through;
// true when some are left.
bool PumpWindowMessages(host::AVDoc window);

// Ends a monitor's operation when the scope ends, also when it ends early.
class ProgressOperation {
public:
  ProgressOperation(const host::ProgressMonitor* monitor, void* clientData, int steps, const std::string& text);
  ~ProgressOperation();
  ProgressOperation(const ProgressOperation&) = delete;
  ProgressOperation& operator=(const ProgressOperation&) = delete;

private:
  const host::ProgressMonitor* monitor_;
  void* clientData_;
};
