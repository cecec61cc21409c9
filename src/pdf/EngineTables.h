#pragma once

namespace host {
class PDModelTable;
class CosTable;
}  // namespace host

namespace pdf {

class Host;
class BatchHost;
class PDModelImpl;
class PagePDEContentImpl;
class PDFEditReadImpl;
class PDFEditWriteImpl;

// The engine's tables in a host: documents and pages, the object layer, the
// editable page content and batch sequences. The host owns them.
struct EngineTables {
  PDModelImpl* pdModel = nullptr;
  host::CosTable* cos = nullptr;
  PagePDEContentImpl* pageContent = nullptr;
  PDFEditReadImpl* editRead = nullptr;
  PDFEditWriteImpl* editWrite = nullptr;
  BatchHost* batch = nullptr;
};

// Adds the engine's tables to `host`; every front end does this once.
EngineTables AddEngineTables(Host& host);

}  // namespace pdf
