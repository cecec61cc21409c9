/*
 * Constructs one short-lived GfxState under std::call_once; callers arriving meanwhile wait until
 * that construction has finished.
 */
#include "pdf/SharedColourProfiles.h"

#include <poppler/GfxState.h>
#include <poppler/Page.h>

#include <mutex>

namespace pdf {

void MakeSharedColourProfiles() {
  static std::once_flag once;
  std::call_once(once, [] {
    const PDFRectangle box(0, 0, 1, 1);
    const GfxState state(72, 72, &box, 0, false);
  });
}

}  // namespace pdf
