#include "pdf/UsableCores.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <thread>

namespace {

// Threads and worker processes are sized to the processors the process may
// use, which taskset or a container's cpuset limit below the machine's count.
TEST(UsableCores, FollowsTheProcessAffinity) {
  cpu_set_t original;
  CPU_ZERO(&original);
  ASSERT_EQ(::sched_getaffinity(0, sizeof original, &original), 0);
  EXPECT_EQ(pdf::UsableCores(), static_cast<unsigned>(CPU_COUNT(&original)));
  EXPECT_LE(pdf::UsableCores(), std::max(1U, std::thread::hardware_concurrency()));

  int first = 0;
  while (!CPU_ISSET(first, &original)) {
    ++first;
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned restricted = pdf::UsableCores();
  ASSERT_EQ(::sched_setaffinity(0, sizeof original, &original), 0);
  EXPECT_EQ(restricted, 1U);
}

}  // namespace
