#pragma once

namespace pdf {

// The processors this process may run on: its CPU affinity (taskset, a
// container's cpuset), which std::thread::hardware_concurrency ignores. At
// least 1.
unsigned UsableCores();

}  // namespace pdf
