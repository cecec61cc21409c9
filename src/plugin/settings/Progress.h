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
