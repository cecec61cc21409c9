#pragma once

#include "host/Cos.h"
#include "host/HostTable.h"
#include "host/PDModel.h"

#include <string_view>

namespace host {

// "Forms": the host's form fields and its document scripts.
class FormsTable : public HostTable {
public:
  // Runs a document script with the document as `this`. The host knows one
  // call, "this.flattenPages(first,last);" over the whole document (first 0,
  // last the last page index), which draws every form field and annotation
  // that has an appearance into its page and removes every annotation.
  // Anything else raises kErrBadParameter and changes nothing.
  virtual void ExecuteThisScript(PDDoc doc, std::string_view script) = 0;
  // True when `field` is a field dictionary that stands for itself: no kid of
  // it is a field (a kid with a partial name or kids of its own). A
  // non-terminal field's kids stand for it; a terminal field's kids are only
  // its widgets.
  virtual bool IsTerminalField(CosObj field) = 0;
};

}  // namespace host
