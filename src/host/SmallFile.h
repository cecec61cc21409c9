#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// Settings-sized files (the settings store, settings files given to a command,
// batch sequences) hold a few kilobytes: a store with every section filled is
// about 25 KB (1,100 keys). 1 MiB is forty times that and bounds what a stray
// file costs: one at the limit reads in about 0.2 s at worst (all small keys),
// and the store is read at every plug-in load and unload.
inline constexpr std::uintmax_t kMaxSettingsFileBytes = std::uintmax_t{1} << 20;

// The whole content of the regular file at `path` (symbolic links followed),
// never blocking on a FIFO or a device. Throws HostError naming the path:
// kErrFileOpen when it cannot be opened (missing, no permission), kErrFileRead
// when it is a directory or another non-regular file, holds more than
// `maxBytes`, or cannot be read.
std::string ReadSmallFile(const std::string& path, std::uintmax_t maxBytes);

// Writes `text` as the whole content of `path` through a temporary file in the
// same folder that is renamed into place (AtomicFile), so a failure never
// leaves a half-written file. Throws HostError (kErrFileWrite) naming the path.
void WriteSmallFile(const std::string& path, std::string_view text);

}  // namespace host
