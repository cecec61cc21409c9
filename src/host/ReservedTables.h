#pragma once

#include "host/HostTable.h"

namespace host {

// Tables the plug-in binds at load whose services come with the features that
// call them: editable page content ("PagePDEContent", "PDFEditRead",
// "PDFEditWrite", "PDSysFont"), structure and metadata ("PDSRead", "PDSWrite",
// "PDMetadata"), window-system services ("Win") and form fields ("Forms").
class PDSysFontTable : public HostTable {};
class PDSReadTable : public HostTable {};
class PDSWriteTable : public HostTable {};
class PDMetadataTable : public HostTable {};
class WinTable : public HostTable {};
class FormsTable : public HostTable {};

}  // namespace host
