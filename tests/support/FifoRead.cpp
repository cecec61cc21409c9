#include "support/FifoRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <stdexcept>
#include <string>
#include <thread>

namespace testing_support {

bool ReadsFifoWithoutBlocking(const std::filesystem::path& fifo, const std::function<void()>& read,
                              std::chrono::seconds patience) {
  if (::mkfifo(fifo.c_str(), 0644) != 0) {
    throw std::runtime_error("cannot make the FIFO " + fifo.string());
  }
  std::packaged_task<void()> task(read);
  std::future<void> done = task.get_future();
  std::jthread reader(std::move(task));
  if (done.wait_for(patience) == std::future_status::ready) {
    return true;
  }
  // A reader waits in open() for a writer, or in read() for data: a writer
  // that comes and goes ends both (end of file).
  while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      ::close(fd);
    }
  }
  return false;
}

}  // namespace testing_support
