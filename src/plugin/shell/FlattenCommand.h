#pragma once

namespace plugin {

// "Flatten Form Fields and Annotations...": asks first, then has the host turn
// every form field and annotation of the active document into page content.
void RunFlattenCommand();

}  // namespace plugin
