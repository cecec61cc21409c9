#pragma once

#include "host/ASTypes.h"
#include "host/Core.h"

#include <cstdint>

namespace host {

// The one handshake version both sides speak.
inline constexpr std::uint32_t kHandshakeVersion = 0x20000;

// Two pointer-size fields the host gives PlugInMain: the first is reserved, the
// second identifies the plug-in's own module.
struct PlatformData {
  void* reserved = nullptr;
  void* module = nullptr;
};

// A plug-in procedure of the handshake chain: no arguments, success or failure.
using PluginProc = bool (*)();

// Filled by the plug-in's handshake procedure.
struct HandshakeData {
  ASAtom extensionName = kNullAtom;
  HostCallback exportTables = nullptr;              // PluginProc
  HostCallback importReplaceAndRegister = nullptr;  // PluginProc
  HostCallback initialize = nullptr;                // PluginProc
  HostCallback unload = nullptr;                    // PluginProc
};
using HandshakeProc = bool (*)(std::uint32_t handshakeVersion, HandshakeData* data);

// Given to the plug-in's setup procedure; the plug-in writes its handshake
// procedure into `handshake`.
struct SetupData {
  std::uint32_t handshakeVersion = 0;
  ExtensionID extension = nullptr;
  CoreTable* core = nullptr;
  HostCallback handshake = nullptr;  // HandshakeProc, out
};
using SetupProc = bool (*)(std::uint32_t handshakeVersion, SetupData* data);

// The plug-in library's entry point and its library-unload hook.
using PlugInMainProc = bool (*)(std::uint32_t offeredVersion, std::uint32_t* handshakeVersion, SetupProc* setup,
                                PlatformData* platform);
using PlugInLibraryExitProc = void (*)();

}  // namespace host
