#pragma once

#include "host/ASTypes.h"
#include "host/HostError.h"
#include "host/HostTable.h"

#include <optional>
#include <string>
#include <string_view>

namespace host {

// Opaque identity of a loaded plug-in, handed out by the host at setup.
using ExtensionID = const void*;

// A plug-in procedure handed to the host. The host calls it back with the
// signature it was made for; CallbackCast recovers that signature.
using HostCallback = void (*)();

template <typename Proc>
HostCallback MakeHostCallback(Proc proc) {
  return reinterpret_cast<HostCallback>(proc);
}
template <typename Proc>
Proc CallbackCast(HostCallback callback) {
  return reinterpret_cast<Proc>(callback);
}

// "Core": atoms, callbacks and the table registry. Guarded sections are C++
// try/catch blocks (see HostError.h), so no exception-frame calls are needed.
class CoreTable : public HostTable {
public:
  // The same name always gives the same atom.
  virtual ASAtom AtomFromString(std::string_view name) = 0;
  virtual std::string AtomToString(ASAtom atom) = 0;

  // The table named `name` when the host offers it at `version` or a later
  // compatible one; nullptr otherwise.
  virtual HostTable* GetTable(ASAtom name, TableVersion version) = 0;

  // Makes a host callback from a plug-in procedure of the given extension.
  virtual HostCallback CreateCallback(ExtensionID extension, HostCallback proc) = 0;

  // The last host error a host call raised during the running command, which
  // a guarded section has handled since; nothing when none was raised.
  virtual std::optional<HostError> LastRaisedError() = 0;
  // Forgets it: an engine about to run reports only what it meets.
  virtual void ForgetRaisedError() = 0;
};

// "AcroSupport": table versions, file lengths and error texts. Fixed-point
// arithmetic and matrices are value operations in ASTypes.h.
class AcroSupportTable : public HostTable {
public:
  // The version of a table the host handed out; kUnknownTableVersion when it
  // does not know the table.
  virtual TableVersion GetTableVersion(const HostTable* table) = 0;
  // Length in bytes of the file at `path`; 0 when it cannot be read.
  virtual std::uintmax_t FileLength(const std::string& path) = 0;
};

}  // namespace host
