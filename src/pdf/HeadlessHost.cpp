#include "pdf/HeadlessHost.h"

#include "pdf/BatchHost.h"
#include "pdf/ContentTables.h"
#include "pdf/CosTable.h"
#include "pdf/PDModelTable.h"

namespace pdf {

HeadlessHost::HeadlessHost(HostConfig config, HeadlessView::Options options) : runtime_(std::move(config)) {
  auto view = std::make_unique<HeadlessView>(runtime_.Atoms(), std::move(options));
  view_ = view.get();
  runtime_.SetView(std::move(view));
  pdModel_ = &static_cast<PDModelImpl&>(
      runtime_.AddTable(host::table_names::kPDModel, std::make_unique<PDModelImpl>(runtime_.Atoms())));
  cos_ =
      &static_cast<host::CosTable&>(runtime_.AddTable(host::table_names::kCos, std::make_unique<CosImpl>(*pdModel_)));
  pageContent_ = &static_cast<PagePDEContentImpl&>(
      runtime_.AddTable(host::table_names::kPagePDEContent, std::make_unique<PagePDEContentImpl>(*pdModel_)));
  editRead_ = &static_cast<PDFEditReadImpl&>(
      runtime_.AddTable(host::table_names::kPDFEditRead, std::make_unique<PDFEditReadImpl>()));
  editWrite_ = &static_cast<PDFEditWriteImpl&>(
      runtime_.AddTable(host::table_names::kPDFEditWrite, std::make_unique<PDFEditWriteImpl>(*pdModel_)));
  batch_ = &static_cast<BatchHost&>(
      runtime_.AddTable(host::table_names::kBatch, std::make_unique<BatchHost>(runtime_.Atoms())));
}

HeadlessHost::~HeadlessHost() = default;

host::PDModelTable& HeadlessHost::PDModel() {
  return *pdModel_;
}

host::CosTable& HeadlessHost::Cos() {
  return *cos_;
}

}  // namespace pdf

namespace pdf {

PagePDEContentImpl& HeadlessHost::PagePDEContent() {
  return *pageContent_;
}

PDFEditReadImpl& HeadlessHost::PDFEditRead() {
  return *editRead_;
}

PDFEditWriteImpl& HeadlessHost::PDFEditWrite() {
  return *editWrite_;
}

}  // namespace pdf
