#pragma once

namespace plugin {

// "Find and D&elete Duplicate Pages...": compares the text of every page of
// the active document with every later page, lets the user check the pages to
// delete in the duplicate tree and deletes them.
void RunDeleteDuplicatePagesCommand();

}  // namespace plugin
