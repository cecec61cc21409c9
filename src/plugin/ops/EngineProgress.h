#pragma once

#include "host/Progress.h"
#include "settings/OperationSettings.h"

// The monitor an engine reports to: the one in the settings (a batch step's),
// or else the host's default for the active document window, whose client data
// the host writes into the settings.
const host::ProgressMonitor* EngineProgressMonitor(OperationSettings& settings);
// The same for a record that carries its own monitor and client data.
const host::ProgressMonitor* EngineProgressMonitor(const host::ProgressMonitor* given, void*& clientData);
