#pragma once

#include "host/ASTypes.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pdf {

// The host's atoms: each distinct name gets a small number for the life of the
// host. Shared by every table that takes or gives atoms.
class AtomTable {
public:
  // Raises HostError when the atom space is exhausted.
  host::ASAtom FromString(std::string_view name);
  // The name of an atom; raises HostError(kErrBadParameter) for an unknown atom.
  const std::string& ToString(host::ASAtom atom) const;

private:
  std::unordered_map<std::string, host::ASAtom> atoms_;
  std::vector<std::string> names_;
};

}  // namespace pdf
