/*
 * Picks the progress monitor to report to, preferring a given one and otherwise asking the host
 * for its default.
 */
#include "ops/EngineProgress.h"

#include "host/HostError.h"
#include "shell/HostBinding.h"

const host::ProgressMonitor* EngineProgressMonitor(OperationSettings& settings) {
  return EngineProgressMonitor(settings.ProgressMonitor, settings.ProgressClientData);
}

const host::ProgressMonitor* EngineProgressMonitor(const host::ProgressMonitor* given, void*& clientData) {
  if (given != nullptr) {
    // The client data stays untouched here, so it remains paired with the given monitor.
    return given;
  }
  return host::Guarded(
      [&clientData] {
        host::AcroViewTable& view = plugin::AcroView();
        // The host fills in the client data through this pointer, so callers must read it after
        // this call. A host error yields a null monitor.
        return view.GetDefaultProgressMonitor(view.GetActiveDoc(), &clientData);
      },
      static_cast<const host::ProgressMonitor*>(nullptr));
}
