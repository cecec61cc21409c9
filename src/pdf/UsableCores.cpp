#include "pdf/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace pdf {

unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Pid 0 means the calling thread; if the query fails, the hardware count serves, where 0 means
  // unknown.
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  }
  return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace pdf
