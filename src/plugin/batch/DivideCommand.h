#pragma once

#include "batch/CommandDeclarations.h"

#include <string>
#include <vector>

// Divide Pages as a declared command: its record is DivideSettings, which the
// batch step, the menu and the command line reach through this form.
const SettingsRecordForm& DivideRecordForm();
// The keys of DivideSettings, the regions as "InputPageSize<n>.Left" ...
std::vector<std::string> DivideCommandKeys();

namespace plugin {
// The menu command: the stored record, sampled from the page the active
// window shows, edited in the dialog and, on OK, stored and run on the active
// document. Its result is not reported.
void RunDividePagesCommand();
}  // namespace plugin
