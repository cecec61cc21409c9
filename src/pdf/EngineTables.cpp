/*
 * Builds the engine's tables and registers each with the host under its name. The document model
 * comes first because most of the others take a reference to it, and forms need the object layer
 * as well. The caller gets typed pointers to tables the host owns.
 */
#include "pdf/EngineTables.h"

#include "pdf/BatchHost.h"
#include "pdf/ContentTables.h"
#include "pdf/CosTable.h"
#include "pdf/FormsTable.h"
#include "pdf/HostRuntime.h"
#include "pdf/PDModelTable.h"

namespace pdf {
namespace {

template <typename Table, typename... Args>
Table* Add(Host& host, const char* name, Args&&... args) {
  // The cast back to Table holds because AddTable returns the very object made here.
  return &static_cast<Table&>(host.AddTable(name, std::make_unique<Table>(std::forward<Args>(args)...)));
}

}  // namespace

EngineTables AddEngineTables(Host& host) {
  EngineTables tables;
  tables.pdModel = Add<PDModelImpl>(host, host::table_names::kPDModel, host.Atoms());
  tables.cos = Add<CosImpl>(host, host::table_names::kCos, *tables.pdModel);
  tables.pageContent = Add<PagePDEContentImpl>(host, host::table_names::kPagePDEContent, *tables.pdModel,
                                               host.Config().pageContentLimit);
  tables.editRead = Add<PDFEditReadImpl>(host, host::table_names::kPDFEditRead);
  tables.editWrite = Add<PDFEditWriteImpl>(host, host::table_names::kPDFEditWrite, *tables.pdModel);
  Add<FormsImpl>(host, host::table_names::kForms, *tables.pdModel, *tables.cos);
  tables.batch = Add<BatchHost>(host, host::table_names::kBatch, host.Atoms());
  return tables;
}

}  // namespace pdf
