#pragma once

#include "host/ASExtra.h"
#include "host/AcroView.h"
#include "host/Core.h"
#include "host/HostTable.h"
#include "pdf/AtomTable.h"
#include "pdf/ContentLimit.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pdf {

// This host's own version: tables are offered at it, AcroView reports it.
inline constexpr int kHostMajorVersion = 10;
inline constexpr int kHostMinorVersion = 0;
inline constexpr host::TableVersion kHostTableVersion = host::MakeVersion(kHostMajorVersion, kHostMinorVersion);

// What a host offers the plug-in. Test hosts change it to show how the plug-in
// reacts to old or incomplete hosts.
struct HostConfig {
  std::uint32_t handshakeVersion = 0x20000;
  // Version offered per table name; a table not listed is not offered.
  std::map<std::string, host::TableVersion> offered = DefaultOffers();
  // Tables whose version AcroSupport cannot tell.
  std::set<std::string> unknownVersions;
  // The most that the content streams of one page may decode to, together.
  std::uint64_t pageContentLimit = kDefaultPageContentLimit;

  static std::map<std::string, host::TableVersion> DefaultOffers();
};

// The tables of a host and the registry that serves them by name and version.
// Front ends supply AcroView (headless for the command line and tests, the
// window system for the desktop); the engine supplies the document tables.
class Host {
public:
  explicit Host(HostConfig config = {});
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  const HostConfig& Config() const { return config_; }
  AtomTable& Atoms() { return atoms_; }

  host::CoreTable& Core();
  host::AcroSupportTable& AcroSupport();
  host::ASExtraTable& ASExtra();
  // The front end's AcroView; until one is set, AcroView is not offered.
  void SetView(std::unique_ptr<host::AcroViewTable> view) { view_ = std::move(view); }

  // Adds a table under `name`; it is served when the configuration offers it.
  host::HostTable& AddTable(const std::string& name, std::unique_ptr<host::HostTable> table);
  // The table named `name` if offered at `version` or later, else nullptr.
  host::HostTable* GetTable(const std::string& name, host::TableVersion version) const;
  // The version a table was offered at; kUnknownTableVersion when unknown.
  host::TableVersion VersionOf(const host::HostTable* table) const;

  // Callbacks the plug-in made, in order, for tests to look at.
  const std::vector<host::HostCallback>& Callbacks() const { return callbacks_; }
  void RecordCallback(host::HostCallback proc) { callbacks_.push_back(proc); }

private:
  HostConfig config_;
  AtomTable atoms_;
  std::unique_ptr<host::AcroViewTable> view_;
  std::map<std::string, std::unique_ptr<host::HostTable>> tables_;
  std::vector<host::HostCallback> callbacks_;
};

}  // namespace pdf
