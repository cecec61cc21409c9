/*
 * Releases host elements and content lists when their owners are destroyed, under a guard so that
 * a host error does not leave a destructor.
 */
#include "docmodel/CreatedElements.h"

#include "host/HostError.h"
#include "shell/HostBinding.h"

namespace plugin {

CreatedElement::~CreatedElement() {
  // A null element owns nothing, so no release is asked for.
  if (element_ != nullptr) {
    host::Guarded(
        [this] {
          PDFEditWrite().ReleaseElem(element_);
          return true;
        },
        false);
  }
}

CreatedContent::CreatedContent() : content_(PDFEditWrite().CreateContent()) {}

CreatedContent::~CreatedContent() {
  host::Guarded(
      [this] {
        PDFEditWrite().ReleaseCreatedContent(content_);
        return true;
      },
      false);
}

}  // namespace plugin
