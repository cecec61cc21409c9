#include "docmodel/AcrobatDoc.h"

#include "host/HostError.h"
#include "shell/HostBinding.h"

#include <string>

bool CAcrobatDoc::FlattenDocument() {
  if (doc_ == nullptr) {
    return false;
  }
  return host::Guarded(
      [&] {
        // The host's script layer does the work; the last page index ends the range.
        const std::string script = "this.flattenPages(0," + std::to_string(GetPageCount() - 1) + ");";
        plugin::Forms().ExecuteThisScript(doc_, script);
        return true;
      },
      false);
}
