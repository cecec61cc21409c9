// Content copied from one page to another, as page content or as a form.

#include "docmodel/AcrobatPage.h"
#include "shell/HostBinding.h"

using plugin::Cos;
using plugin::PDFEditWrite;
using plugin::PDModel;

std::optional<host::PDEContentStream> CAcrobatPage::ConvertContentOf(CAcrobatPage& source, bool asForm) {
  if (page_ == nullptr || !source.HasPage()) {
    return std::nullopt;
  }
  if (asForm) {
    // A placed page costs a copy of its content, not a parse and a rewrite.
    try {
      return plugin::PagePDEContent().ContentAsForm(source.Page(), PDModel().GetPageDoc(page_));
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  const bool acquiredHere = !source.IsContentAcquired();
  if (!source.AcquireContent()) {
    return std::nullopt;
  }
  struct ReleaseOnExit {
    CAcrobatPage& page;
    bool release;
    ~ReleaseOnExit() {
      if (release) {
        page.ReleaseContent();
      }
    }
  } releaseOnExit{source, acquiredHere};
  return PDFEditWrite().ContentToStream(source.Content(), PDModel().GetPageDoc(page_));
}

bool CAcrobatPage::CopyContentFrom(CAcrobatPage& source) {
  const std::optional<host::PDEContentStream> copy = ConvertContentOf(source, false);
  if (!copy) {
    return false;
  }
  // Content this wrapper read before would be written back over the copy.
  ReleaseContent();
  host::CosTable& cos = Cos();
  const host::CosObj dict = PDModel().GetPageCosObj(page_);
  cos.DictPut(dict, "Contents", copy->stream);
  cos.DictPut(dict, "Resources", copy->resources);
  return true;
}
