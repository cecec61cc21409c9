#pragma once

#include "host/Progress.h"

#include <string>

// Calls into a host progress monitor. Each does nothing without a monitor and
// skips members the monitor lacks.
void ProgressBegin(const host::ProgressMonitor* monitor, void* clientData);
void ProgressEnd(const host::ProgressMonitor* monitor, void* clientData);
void ProgressSetDuration(const host::ProgressMonitor* monitor, int steps, void* clientData);
void ProgressSetText(const host::ProgressMonitor* monitor, const std::string& text, void* clientData);
void ProgressSetValue(const host::ProgressMonitor* monitor, int value, void* clientData);

// Part 3.4's progress steps: nothing without a monitor; otherwise the value (when
// the monitor takes one), then pending paint (and, for the full step, mouse)
// messages would be dispatched. The host interface has no message-pump service
// yet, so no messages are dispatched: these are the one place to add it.
void ProgressStep(const host::ProgressMonitor* monitor, int value, void* clientData);
void ProgressStepLight(const host::ProgressMonitor* monitor, int value, void* clientData);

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
