#pragma once

#include "pdf/HeadlessView.h"
#include "pdf/HostRuntime.h"

namespace pdf {

class BatchHost;
class PDModelImpl;
class PagePDEContentImpl;
class PDFEditReadImpl;
class PDFEditWriteImpl;

// A complete host without a screen: the runtime with its tables, the engine's
// document tables and a headless AcroView. The command-line host and the tests
// run the plug-in in it.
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
  BatchHost& Batch() { return *batch_; }

private:
  Host runtime_;
  HeadlessView* view_;
  PDModelImpl* pdModel_;
  host::CosTable* cos_;
  PagePDEContentImpl* pageContent_;
  PDFEditReadImpl* editRead_;
  PDFEditWriteImpl* editWrite_;
  BatchHost* batch_;
};

}  // namespace pdf
