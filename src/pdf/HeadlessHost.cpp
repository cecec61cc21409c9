/*
 * Assembles a host that needs no screen: it gives the runtime a view, adds the engine's tables and
 * then hands out references to them. The runtime owns both; the pointers kept here are borrowed.
 */
#include "pdf/HeadlessHost.h"

#include "pdf/BatchHost.h"
#include "pdf/ContentTables.h"
#include "pdf/CosTable.h"
#include "pdf/PDModelTable.h"

namespace pdf {

HeadlessHost::HeadlessHost(HostConfig config, HeadlessView::Options options) : runtime_(std::move(config)) {
  auto view = std::make_unique<HeadlessView>(runtime_.Atoms(), std::move(options));
  // Taken before the move, which empties view.
  view_ = view.get();
  runtime_.SetView(std::move(view));
  tables_ = AddEngineTables(runtime_);
}

HeadlessHost::~HeadlessHost() = default;

host::PDModelTable& HeadlessHost::PDModel() {
  return *tables_.pdModel;
}

Document* HeadlessHost::DocumentOf(host::PDDoc doc) const {
  return tables_.pdModel->FindDocument(doc);
}

host::CosTable& HeadlessHost::Cos() {
  return *tables_.cos;
}

PagePDEContentImpl& HeadlessHost::PagePDEContent() {
  return *tables_.pageContent;
}

PDFEditReadImpl& HeadlessHost::PDFEditRead() {
  return *tables_.editRead;
}

PDFEditWriteImpl& HeadlessHost::PDFEditWrite() {
  return *tables_.editWrite;
}

}  // namespace pdf
