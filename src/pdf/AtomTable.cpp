/*
 * Interns names as small numbers: an atom is its name's index in names_, and atoms_ gives the way
 * back from name to index.
 */
#include "pdf/AtomTable.h"

#include "host/HostError.h"

namespace pdf {

host::ASAtom AtomTable::FromString(std::string_view name) {
  const std::string key(name);
  if (const auto it = atoms_.find(key); it != atoms_.end()) {
    return it->second;
  }
  // Keeps kNullAtom itself from being handed out as a name's atom.
  if (names_.size() >= host::kNullAtom) {
    throw host::HostError(host::kErrGeneral, "too many atoms");
  }
  const auto atom = static_cast<host::ASAtom>(names_.size());
  names_.push_back(key);
  atoms_.emplace(key, atom);
  return atom;
}

// The reference holds until FromString next adds a name, since growing names_ can move its
// strings.
const std::string& AtomTable::ToString(host::ASAtom atom) const {
  if (atom >= names_.size()) {
    throw host::HostError(host::kErrBadParameter, "unknown atom " + std::to_string(atom));
  }
  return names_[atom];
}

}  // namespace pdf
