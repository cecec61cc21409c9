#pragma once

#include <cstdint>

namespace pdf {

// How many bytes the content streams of one page (or form) may decode to, all
// together, unless the host is set up otherwise. Content past it is refused
// while it is being decoded, so that a small stream that inflates without
// bound never takes all memory; real pages stay far below it.
inline constexpr std::uint64_t kDefaultPageContentLimit = std::uint64_t{256} << 20;

}  // namespace pdf
