/*
 * Takes a plug-in through its load sequence, each step supplying the next: the entry point yields
 * the setup procedure, setup yields the handshake procedure, and the handshake fills in the
 * remaining callbacks. A LoadedPlugin is built only once all steps succeed, so a refused plug-in
 * gets the library exit but not its unload procedure.
 */
#include "pdf/PluginLoader.h"

#include "pdf/HostRuntime.h"

namespace pdf {
namespace {

// A null callback counts as refusal, so a plug-in that leaves out exportTables fails to load,
// while a missing unload is simply skipped.
bool Call(host::HostCallback proc) {
  return proc != nullptr && host::CallbackCast<host::PluginProc>(proc)();
}

}  // namespace

LoadedPlugin::LoadedPlugin(PassKey, const PluginEntry& entry, host::HandshakeData handshake, std::uint32_t version)
    : entry_(entry), handshake_(handshake), handshakeVersion_(version) {}

LoadedPlugin::~LoadedPlugin() {
  // The result is ignored: a refused unload does not hold back the library exit.
  Call(handshake_.unload);
  if (entry_.libraryExit != nullptr) {
    entry_.libraryExit();
  }
}

std::unique_ptr<LoadedPlugin> LoadedPlugin::Load(Host& host, const PluginEntry& entry, std::string& whyNot) {
  const auto refuse = [&](const char* step) -> std::unique_ptr<LoadedPlugin> {
    whyNot = std::string("the plug-in refused to load (") + step + ")";
    if (entry.libraryExit != nullptr) {
      entry.libraryExit();
    }
    return nullptr;
  };

  std::uint32_t version = 0;
  host::SetupProc setup = nullptr;
  host::PlatformData platform{nullptr, reinterpret_cast<void*>(entry.main)};
  if (entry.main == nullptr || !entry.main(host.Config().handshakeVersion, &version, &setup, &platform) ||
      setup == nullptr) {
    return refuse("entry point");
  }

  // Static, so the pointer handed to the plug-in stays valid after Load returns.
  static const int kExtensionIdentity = 0;
  host::SetupData setupData;
  setupData.handshakeVersion = version;
  setupData.extension = &kExtensionIdentity;
  setupData.core = &host.Core();
  if (!setup(version, &setupData) || setupData.handshake == nullptr) {
    return refuse("setup");
  }

  host::HandshakeData handshake;
  if (!host::CallbackCast<host::HandshakeProc>(setupData.handshake)(version, &handshake)) {
    return refuse("handshake");
  }
  if (!Call(handshake.exportTables)) {
    return refuse("export tables");
  }
  if (!Call(handshake.importReplaceAndRegister)) {
    return refuse("import and register");
  }
  if (!Call(handshake.initialize)) {
    return refuse("initialisation");
  }
  return std::make_unique<LoadedPlugin>(PassKey{}, entry, handshake, version);
}

}  // namespace pdf
