#pragma once

namespace plugin {

// The menu command "Create Booklet": the dialog on a copy of the stored
// booklet settings (at first use with a sheet of two of the document's largest
// pages side by side), the edited copy stored on OK, and the active document
// imposed into a new document shown in a window of its own ("Imposition
// Results N"). A run that fails says so and shows nothing.
void RunCreateBookletCommand();

}  // namespace plugin
