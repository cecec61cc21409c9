#pragma once

#include "host/ASExtra.h"
#include "host/AcroView.h"
#include "host/Batch.h"
#include "host/Core.h"
#include "host/Cos.h"
#include "host/Handshake.h"
#include "host/PDEContent.h"
#include "host/PDModel.h"
#include "host/ReservedTables.h"

namespace plugin {

// A host table as bound during the handshake: its handle and the version the
// host granted.
struct BoundTable {
  host::HostTable* table = nullptr;
  host::TableVersion version = 0;
};

// Process-wide binding state: written during the handshake, read everywhere
// afterwards (all on the host's user-interface thread).
struct HostBinding {
  host::ExtensionID extension = nullptr;
  host::PlatformData platform;
  host::ASAtom extensionName = host::kNullAtom;

  BoundTable core, acroSupport, cos, pdModel, pdfEditWrite, pdfEditRead, pdSysFont, pagePDEContent, acroView, pdsWrite,
      pdsRead, win, asExtra, pdMetadata, forms, batch;
};

HostBinding& Binding();

// The bound tables. Only valid after a successful handshake; the plug-in's
// procedures run only then.
host::CoreTable& Core();
host::AcroSupportTable& AcroSupport();
host::CosTable& Cos();
host::PDModelTable& PDModel();
host::AcroViewTable& AcroView();
host::ASExtraTable& ASExtra();
host::PagePDEContentTable& PagePDEContent();
host::PDFEditReadTable& PDFEditRead();
host::PDFEditWriteTable& PDFEditWrite();
host::FormsTable& Forms();

host::BatchTable& Batch();

// True when the AcroView table is bound (the log summary asks before using it).
bool IsAcroViewBound();
// True when the host offers batch services; without them no batch command is
// registered.
bool IsBatchBound();

}  // namespace plugin
