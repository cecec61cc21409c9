#pragma once

#include "host/HostError.h"
#include "host/PDModel.h"

namespace host {

// Closes a document the host opened when it goes out of scope; a failure to
// close is swallowed, as nothing is left to do about it then.
class DocCloser {
public:
  DocCloser(PDModelTable& model, PDDoc doc) : model_(model), doc_(doc) {}
  ~DocCloser() {
    Guarded(
        [this] {
          model_.CloseDoc(doc_);
          return true;
        },
        false);
  }
  DocCloser(const DocCloser&) = delete;
  DocCloser& operator=(const DocCloser&) = delete;

private:
  PDModelTable& model_;
  PDDoc doc_;
};

}  // namespace host
