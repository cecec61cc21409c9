#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

namespace testing_support {

// Makes a FIFO at `fifo` (nobody writes to it) and runs `read`, which reads
// that path, on a thread of its own. Returns whether `read` returned by itself
// within `patience`. A read that blocks on the FIFO is released by opening the
// FIFO's writing end, so a faulty reader fails the test instead of hanging it.
bool ReadsFifoWithoutBlocking(const std::filesystem::path& fifo, const std::function<void()>& read,
                              std::chrono::seconds patience = std::chrono::seconds(20));

}  // namespace testing_support
