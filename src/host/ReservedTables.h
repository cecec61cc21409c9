#pragma once

#include "host/Forms.h"
#include "host/HostTable.h"

namespace host {

// Tables the plug-in binds at load whose services come with the features that
// call them: editable page content ("PagePDEContent", "PDFEditRead",
// "PDFEditWrite", "PDSysFont"), structure and metadata ("PDSRead", "PDSWrite",
// "PDMetadata") and window-system services ("Win").
class PDSysFontTable : public HostTable {};
class PDSReadTable : public HostTable {};
class PDSWriteTable : public HostTable {};
class PDMetadataTable : public HostTable {};
class WinTable : public HostTable {};

}  // namespace host
