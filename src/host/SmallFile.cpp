#include "host/SmallFile.h"

#include "host/AtomicFile.h"
#include "host/HostError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace host {
namespace {

// Closes the descriptor on each way out of the read, exceptions included; copying is deleted so
// that it is closed once.
class Descriptor {
public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

private:
  int fd_;
};

// Callers pass errno as an argument, so it is captured before building the message can change it.
[[noreturn]] void Fail(int code, const std::string& path, const char* what, int error) {
  throw HostError(code, std::string(what) + " '" + path + "': " + std::strerror(error));
}

[[noreturn]] void TooLarge(const std::string& path, std::uintmax_t size, std::uintmax_t maxBytes) {
  throw HostError(kErrFileRead, "'" + path + "' is too large to read: " + std::to_string(size) + " bytes (at most " +
                                    std::to_string(maxBytes) + ")");
}

}  // namespace

std::string ReadSmallFile(const std::string& path, std::uintmax_t maxBytes) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer; the descriptor's
  // type is checked before anything is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    Fail(kErrFileOpen, path, "cannot open", errno);
  }
  const Descriptor file(fd);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) {
    Fail(kErrFileRead, path, "cannot read", errno);
  }
  if (S_ISDIR(info.st_mode)) {
    throw HostError(kErrFileRead, "'" + path + "' is a directory");
  }
  if (!S_ISREG(info.st_mode)) {
    throw HostError(kErrFileRead, "'" + path + "' is not a regular file");
  }
  const auto size = static_cast<std::uintmax_t>(info.st_size);
  if (size > maxBytes) {
    TooLarge(path, size, maxBytes);
  }
  // One byte more than the size shows a file that grew since fstat.
  std::string content(static_cast<std::size_t>(size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    // A full buffer means the end has not been seen. With a limit of 100 and a size of 10, the
    // buffer grows 11, 22, 44, 88, 101, and a 101st byte proves the file too large. Growing first
    // also keeps the read count above zero, so a result of 0 means end of file.
    if (filled == content.size()) {
      if (filled > maxBytes) {
        TooLarge(path, filled, maxBytes);
      }
      content.resize(std::min<std::uintmax_t>(content.size() * 2, maxBytes + 1));
    }
    const ssize_t got = ::read(file.Get(), content.data() + filled, content.size() - filled);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      Fail(kErrFileRead, path, "cannot read", errno);
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  content.resize(filled);
  return content;
}

void WriteSmallFile(const std::string& path, std::string_view text) {
  AtomicFile file(path);
  {
    std::ofstream out(file.TempPath(), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      throw HostError(kErrFileWrite, "cannot write '" + path + "'");
    }
  }
  file.Commit();
}

}  // namespace host
