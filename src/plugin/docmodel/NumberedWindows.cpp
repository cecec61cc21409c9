/*
 * Opens an unattached document in a titled window and marks it attached, so that a second call
 * with it does nothing.
 */
#include "docmodel/NumberedWindows.h"

#include "docmodel/AcrobatDoc.h"
#include "host/HostError.h"
#include "shell/HostBinding.h"

bool CNumberedWindows::Open(CAcrobatDoc& doc) {
  if (doc.Document() == nullptr || doc.IsAttached()) {
    return false;
  }
  const std::string title = words_ + " " + std::to_string(next_);
  // A host error counts as no window.
  const host::AVDoc window = host::Guarded([&] { return plugin::AcroView().OpenDocInNewWindow(doc.Document(), title); },
                                           static_cast<host::AVDoc>(nullptr));
  if (window == nullptr) {
    return false;
  }
  ++next_;
  doc.SetAttached(true);
  return true;
}
