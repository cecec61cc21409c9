#pragma once

namespace plugin {

// The menu command "Delete Blank Pages...": the dialog on the stored
// "BlankPages" record, the search on the active document, the review of the
// pages found, and the deletion of those the user kept, highest page first.
void RunDeleteBlankPagesCommand();

}  // namespace plugin
