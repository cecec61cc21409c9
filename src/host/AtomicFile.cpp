#include "host/AtomicFile.h"

#include "host/HostError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace host {
namespace {

namespace fs = std::filesystem;

// Linux's SYMLOOP_MAX.
constexpr int kMaxLinks = 40;
// Tries at a free temporary name before giving up, as mkstemp does.
constexpr int kNameAttempts = 100;

[[noreturn]] void Fail(const fs::path& target, const std::string& what, int error) {
  throw HostError(kErrFileWrite, "cannot write '" + target.string() + "': " + what + ": " + std::strerror(error));
}

const char* Kind(mode_t mode) {
  if (S_ISDIR(mode)) {
    return "a directory";
  }
  if (S_ISFIFO(mode)) {
    return "a FIFO";
  }
  if (S_ISCHR(mode)) {
    return "a character device";
  }
  if (S_ISBLK(mode)) {
    return "a block device";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  if (S_ISLNK(mode)) {
    return "a symbolic link";
  }
  return "a special file";
}

// `file` (what `target` is, or where its links lead) has mode `mode`, which is
// not a regular file's.
[[noreturn]] void NotRegular(const fs::path& target, const fs::path& file, mode_t mode) {
  const std::string what = file == target ? "it is " : "it leads to '" + file.string() + "', ";
  throw HostError(kErrFileWrite,
                  "cannot write '" + target.string() + "': " + what + Kind(mode) + ", not a regular file");
}

// --- temporary files for the interrupt handler ---

// The handler may neither lock nor allocate, so the paths of temporary files in
// progress sit in a fixed table; each slot is claimed and published through its
// state. A file that finds no slot is written all the same, only not removed on
// an interrupt.
enum SlotState : int { kFree, kFilling, kHeld, kRemoving };

struct InterruptSlot {
  std::atomic<int> state{kFree};
  std::array<char, PATH_MAX> path{};
};
static_assert(std::atomic<int>::is_always_lock_free, "the interrupt handler needs lock-free atomics");

constinit std::array<InterruptSlot, 32> interruptSlots{};

constexpr std::array kInterrupts{SIGINT, SIGTERM, SIGHUP};

int HoldForInterrupt(const std::string& path) {
  if (path.size() >= PATH_MAX) {
    return -1;
  }
  for (std::size_t i = 0; i < interruptSlots.size(); ++i) {
    InterruptSlot& slot = interruptSlots[i];
    int expected = kFree;
    if (slot.state.compare_exchange_strong(expected, kFilling)) {
      std::memcpy(slot.path.data(), path.c_str(), path.size() + 1);
      slot.state.store(kHeld);
      return static_cast<int>(i);
    }
  }
  return -1;
}

void ReleaseFromInterrupt(int slot) {
  if (slot >= 0) {
    // Fails only when the handler has taken the slot: the process is ending.
    int expected = kHeld;
    interruptSlots[static_cast<std::size_t>(slot)].state.compare_exchange_strong(expected, kFree);
  }
}

void RemoveTemporariesAndDie(int signal) {
  for (InterruptSlot& slot : interruptSlots) {
    int expected = kHeld;
    if (slot.state.compare_exchange_strong(expected, kRemoving)) {
      ::unlink(slot.path.data());
    }
  }
  // Dies of the signal once the handler returns, so the exit status says so.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kInterrupts) {
    sigaddset(&set, signal);
  }
  return set;
}

// Holds the interrupt signals back while a temporary file is created and
// recorded, so that none can leave it behind unrecorded.
class InterruptsHeld {
public:
  InterruptsHeld() {
    const sigset_t set = InterruptSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~InterruptsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
  sigset_t previous_{};
};

// A temporary file is named "." + the target's name + "." + six random letters
// and digits, as mkstemp names them (mkstemp itself makes files 0600 whatever
// the umask).
constexpr std::string_view kSuffixChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;

std::string TemporaryPrefix(const fs::path& file) {
  return "." + file.filename().string() + ".";
}

std::string RandomSuffix() {
  thread_local std::mt19937 engine{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kSuffixChars.size() - 1);
  std::string suffix(kSuffixLength, '\0');
  for (char& c : suffix) {
    c = kSuffixChars[pick(engine)];
  }
  return suffix;
}

}  // namespace

fs::path FileToReplace(const fs::path& target) {
  fs::path file = target;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
      if (errno == ENOENT) {
        return file;
      }
      Fail(target, "cannot look at '" + file.string() + "'", errno);
    }
    if (S_ISREG(st.st_mode)) {
      return file;
    }
    if (!S_ISLNK(st.st_mode)) {
      NotRegular(target, file, st.st_mode);
    }
    std::error_code error;
    const fs::path next = fs::read_symlink(file, error);
    if (error) {
      Fail(target, "cannot read the link '" + file.string() + "'", error.value());
    }
    file = file.parent_path() / next;  // an absolute link replaces the folder
  }
  Fail(target, "cannot follow its symbolic links", ELOOP);
}

AtomicFile::AtomicFile(const fs::path& target) : target_(FileToReplace(target)) {
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
  const std::string prefix = (folder / TemporaryPrefix(target_)).string();
  const InterruptsHeld held;
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    temp_ = prefix + RandomSuffix();
    // 0666: the umask (or the folder's default ACL) says what a new file gets.
    fd = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) {
      break;
    }
  }
  if (fd < 0) {
    Fail(target, "cannot create a temporary file in '" + folder.string() + "'", errno);
  }
  struct stat created {};
  // Only the owner sees the content while it is incomplete.
  const bool ready = ::fstat(fd, &created) == 0 && ::fchmod(fd, 0600) == 0;
  const int readyError = errno;
  ::close(fd);
  if (!ready) {
    ::unlink(temp_.c_str());
    Fail(target, "cannot set up the temporary file", readyError);
  }
  newFileMode_ = created.st_mode & 07777;
  std::error_code error;
  const fs::path absolute = fs::absolute(temp_, error);
  interruptSlot_ = HoldForInterrupt(error ? temp_.string() : absolute.string());
}

AtomicFile::~AtomicFile() {
  if (!committed_) {
    ::unlink(temp_.c_str());
    ReleaseFromInterrupt(interruptSlot_);
  }
}

void AtomicFile::Commit() {
  mode_t mode = newFileMode_;
  struct stat existing {};
  if (::lstat(target_.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) {
      NotRegular(target_, target_, existing.st_mode);
    }
    mode = existing.st_mode & 07777;
  }
  const int fd = ::open(temp_.c_str(), O_RDWR | O_CLOEXEC);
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
  ReleaseFromInterrupt(interruptSlot_);
}

void AtomicFile::RemoveTemporariesOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesAndDie;
  action.sa_mask = InterruptSet();  // one handler at a time
  for (const int signal : kInterrupts) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
      ::sigaction(signal, &action, nullptr);
    }
  }
}

void AtomicFile::RemoveLeftovers(const fs::path& target) {
  fs::path file;
  try {
    file = FileToReplace(target);
  } catch (const HostError&) {
    return;  // nothing was written there
  }
  const fs::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const std::string prefix = TemporaryPrefix(file);
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + kSuffixLength && name.starts_with(prefix) &&
        name.find_first_not_of(kSuffixChars, prefix.size()) == std::string::npos) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

}  // namespace host
