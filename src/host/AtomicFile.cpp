#include "host/AtomicFile.h"

#include "host/HostError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace host {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& target, const std::string& what, int error) {
  throw HostError(kErrFileWrite, "cannot write '" + target.string() + "': " + what + ": " + std::strerror(error));
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
  const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
  std::string pattern = (folder / ("." + target_.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    Fail(target_, "cannot create a temporary file in '" + folder.string() + "'", errno);
  }
  ::close(fd);
  temp_ = pattern;
}

AtomicFile::~AtomicFile() {
  if (!committed_) {
    std::error_code ignored;
    std::filesystem::remove(temp_, ignored);
  }
}

void AtomicFile::Commit() {
  struct stat existing {};
  const mode_t mode = ::stat(target_.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
  const int fd = ::open(temp_.c_str(), O_RDWR);
  if (fd < 0) {
    Fail(target_, "cannot reopen the temporary file", errno);
  }
  const bool synced = ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  const int syncError = errno;
  ::close(fd);
  if (!synced) {
    Fail(target_, "cannot flush the temporary file", syncError);
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    Fail(target_, "cannot rename the temporary file into place", errno);
  }
  committed_ = true;
}

}  // namespace host
