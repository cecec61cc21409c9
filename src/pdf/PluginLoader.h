#pragma once

#include "host/Handshake.h"

#include <memory>
#include <string>

namespace pdf {

class Host;

// The entry points of a plug-in library.
struct PluginEntry {
  host::PlugInMainProc main = nullptr;
  host::PlugInLibraryExitProc libraryExit = nullptr;
};

// A plug-in bound to a host: loading ran PlugInMain, setup, handshake,
// export-tables, import-and-register and initialisation, in that order.
// Destroying it runs the plug-in's unload procedure and then the library exit.
class LoadedPlugin {
  struct PassKey {};

public:
  LoadedPlugin(PassKey, const PluginEntry& entry, host::HandshakeData handshake, std::uint32_t version);
  ~LoadedPlugin();
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  host::ASAtom ExtensionName() const { return handshake_.extensionName; }
  std::uint32_t HandshakeVersion() const { return handshakeVersion_; }

  // Loads the plug-in into `host`. When a step refuses, the library exit runs,
  // nullptr is returned and `whyNot` names the step.
  static std::unique_ptr<LoadedPlugin> Load(Host& host, const PluginEntry& entry, std::string& whyNot);

private:
  PluginEntry entry_;
  host::HandshakeData handshake_;
  std::uint32_t handshakeVersion_;
};

}  // namespace pdf
