#pragma once

#include <string>

namespace host {

// A host progress monitor: optional callbacks, each called with the monitor's
// client data as its last argument. An absent (null) member is skipped.
struct ProgressMonitor {
  void (*beginOperation)(void* clientData) = nullptr;
  void (*endOperation)(void* clientData) = nullptr;
  void (*setDuration)(int totalSteps, void* clientData) = nullptr;
  void (*setCurrentValue)(int value, void* clientData) = nullptr;
  void (*setText)(const std::string& text, void* clientData) = nullptr;
};

}  // namespace host
