#pragma once

namespace plugin {

// The menu command "Repeat Page Content": with the page the active window
// shows as the source, the dialog on the stored "Repeat" record, the engine on
// the active document, and the view moved to the first new page in it; the
// invalid-parameter alert when the engine fails. Nothing happens without a
// window that shows a page.
void RunRepeatPageCommand();

}  // namespace plugin
