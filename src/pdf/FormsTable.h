#pragma once

#include "host/Forms.h"

namespace pdf {

class PDModelImpl;

// The host's "Forms" table: form fields read through the object layer, and the
// one document script the host runs (flattening) on qpdf.
class FormsImpl final : public host::FormsTable {
public:
  FormsImpl(PDModelImpl& model, host::CosTable& cos) : model_(model), cos_(cos) {}

  void ExecuteThisScript(host::PDDoc doc, std::string_view script) override;
  bool IsTerminalField(host::CosObj field) override;

private:
  PDModelImpl& model_;
  host::CosTable& cos_;
};

}  // namespace pdf
