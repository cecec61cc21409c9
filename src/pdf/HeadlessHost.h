#pragma once

#include "pdf/EngineTables.h"
#include "pdf/HeadlessView.h"
#include "pdf/HostRuntime.h"

namespace pdf {

// A complete host without a screen: the runtime with its tables, the engine's
// document tables and a headless AcroView. The command-line host and the tests
// run the plug-in in it.
class Document;

class HeadlessHost {
public:
  explicit HeadlessHost(HostConfig config = {}, HeadlessView::Options options = HeadlessView::DefaultOptions());
  ~HeadlessHost();
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  Host& Runtime() { return runtime_; }
  HeadlessView& View() { return *view_; }
  host::PDModelTable& PDModel();
  host::CosTable& Cos();
  PagePDEContentImpl& PagePDEContent();
  PDFEditReadImpl& PDFEditRead();
  PDFEditWriteImpl& PDFEditWrite();
  BatchHost& Batch() { return *tables_.batch; }
  // The engine's document behind a handle; nullptr for none of this host.
  Document* DocumentOf(host::PDDoc doc) const;

private:
  Host runtime_;
  HeadlessView* view_;
  EngineTables tables_;
};

}  // namespace pdf
