#include "shell/HostBinding.h"

namespace plugin {

HostBinding& Binding() {
  static HostBinding binding;
  return binding;
}

// The host hands Core over typed; every other table arrives as a HostTable and is
// cast to its interface here. A host that offers a table of the wrong type makes
// the cast throw, which guarded sections treat like a host error.
host::CoreTable& Core() {
  return static_cast<host::CoreTable&>(*Binding().core.table);
}

host::AcroSupportTable& AcroSupport() {
  return dynamic_cast<host::AcroSupportTable&>(*Binding().acroSupport.table);
}

host::CosTable& Cos() {
  return dynamic_cast<host::CosTable&>(*Binding().cos.table);
}

host::PDModelTable& PDModel() {
  return dynamic_cast<host::PDModelTable&>(*Binding().pdModel.table);
}

host::AcroViewTable& AcroView() {
  return dynamic_cast<host::AcroViewTable&>(*Binding().acroView.table);
}

host::ASExtraTable& ASExtra() {
  return dynamic_cast<host::ASExtraTable&>(*Binding().asExtra.table);
}

host::PagePDEContentTable& PagePDEContent() {
  return dynamic_cast<host::PagePDEContentTable&>(*Binding().pagePDEContent.table);
}

host::PDFEditReadTable& PDFEditRead() {
  return dynamic_cast<host::PDFEditReadTable&>(*Binding().pdfEditRead.table);
}

host::PDFEditWriteTable& PDFEditWrite() {
  return dynamic_cast<host::PDFEditWriteTable&>(*Binding().pdfEditWrite.table);
}

host::FormsTable& Forms() {
  return dynamic_cast<host::FormsTable&>(*Binding().forms.table);
}

host::BatchTable& Batch() {
  return dynamic_cast<host::BatchTable&>(*Binding().batch.table);
}

bool IsAcroViewBound() {
  return dynamic_cast<host::AcroViewTable*>(Binding().acroView.table) != nullptr;
}

bool IsBatchBound() {
  return dynamic_cast<host::BatchTable*>(Binding().batch.table) != nullptr;
}

}  // namespace plugin
