#pragma once

#include "host/Handshake.h"
#include "shell/HostBinding.h"

#include <array>
#include <cstdint>

// The plug-in library's exported entry points.
extern "C" {
// Keeps the platform data, answers the handshake version (the smaller of the
// offered one and the plug-in's) and hands out the setup procedure.
bool PlugInMain(std::uint32_t offeredVersion, std::uint32_t* handshakeVersion, host::SetupProc* setup,
                host::PlatformData* platform);
// The library is about to be unloaded: closes the log with its summary.
void PlugInLibraryExit();
}

namespace plugin {

// One table the plug-in imports during setup.
struct HostTableImport {
  const char* name;
  host::TableVersion version;
  BoundTable* (*slot)();
  bool optional;
};

// Versions tried, in order, when the host cannot tell a table's version.
inline constexpr std::array<host::TableVersion, 7> kFallbackVersions = {0x50001, 0x50000, 0x40005, 0x40000,
                                                                        0x20003, 0x20002, 0x20001};

// Asks the host for table `name` at `version` and records what it granted in
// `bound`. Exposed for tests.
bool RequestTable(const char* name, host::TableVersion version, BoundTable& bound);

}  // namespace plugin
