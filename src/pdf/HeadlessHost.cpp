#include "pdf/HeadlessHost.h"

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
}

HeadlessHost::~HeadlessHost() = default;

host::PDModelTable& HeadlessHost::PDModel() {
  return *pdModel_;
}

host::CosTable& HeadlessHost::Cos() {
  return *cos_;
}

}  // namespace pdf
