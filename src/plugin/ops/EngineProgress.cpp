#include "ops/EngineProgress.h"

#include "host/HostError.h"
#include "shell/HostBinding.h"

const host::ProgressMonitor* EngineProgressMonitor(OperationSettings& settings) {
  if (settings.ProgressMonitor != nullptr) {
    return settings.ProgressMonitor;
  }
  return host::Guarded(
      [&settings] {
        host::AcroViewTable& view = plugin::AcroView();
        return view.GetDefaultProgressMonitor(view.GetActiveDoc(), &settings.ProgressClientData);
      },
      static_cast<const host::ProgressMonitor*>(nullptr));
}
