#include "cli/WorkerProcesses.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace cli {
namespace {

// A worker whose job threw: it cannot say more than that it ended.
constexpr int kJobThrew = 70;

// What a worker sends back after each job, followed by the job's messages.
struct ResultHeader {
  std::uint64_t index = 0;
  std::int64_t status = 0;
  std::uint64_t messageSize = 0;
};

bool SendAll(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    // MSG_NOSIGNAL: a peer that died is an error to handle, not SIGPIPE.
    const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) {
      continue;
    }
    if (sent <= 0) {
      return false;
    }
    bytes += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// False at the end of the stream (the peer closed or died) or on an error.
bool ReceiveAll(int fd, void* data, std::size_t size) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = ::recv(fd, bytes, size, 0);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

class UniqueFd {
public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) {
      ::close(std::exchange(fd_, -1));
    }
  }

private:
  int fd_;
};

// The wait status of a child, for a message.
std::string HowItEnded(int status) {
  if (WIFSIGNALED(status)) {
    return "the worker process died of signal " + std::to_string(WTERMSIG(status)) + " (" +
           ::strsignal(WTERMSIG(status)) + ")";
  }
  if (WIFEXITED(status)) {
    return "the worker process ended with status " + std::to_string(WEXITSTATUS(status));
  }
  return "the worker process ended (wait status " + std::to_string(status) + ")";
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return 0;
    }
  }
  return status;
}

// A worker process and this process's end of the channel to it. Destroyed
// while it still runs (this process is unwinding), it is stopped as an
// interrupt stops a run: its temporary files go with it.
class Worker {
public:
  Worker(pid_t pid, UniqueFd channel) : pid_(pid), channel_(std::move(channel)) {}
  ~Worker() { Stop(); }
  Worker(Worker&& other) noexcept
      : pid_(std::exchange(other.pid_, -1)), channel_(std::move(other.channel_)), job_(other.job_) {}
  Worker& operator=(Worker&& other) noexcept {
    if (this != &other) {
      Stop();
      pid_ = std::exchange(other.pid_, -1);
      channel_ = std::move(other.channel_);
      job_ = other.job_;
    }
    return *this;
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  int Channel() const { return channel_.Get(); }
  const std::optional<std::size_t>& Job() const { return job_; }

  // Hands the worker a job. A worker that is gone takes it all the same and
  // loses it when its end of the channel is read.
  void Give(std::size_t index) {
    const std::uint64_t message = index;
    SendAll(channel_.Get(), &message, sizeof message);
    job_ = index;
  }
  // The result of its job; none when the worker died (or said something else).
  std::optional<JobResult> Receive() {
    ResultHeader header;
    if (!ReceiveAll(channel_.Get(), &header, sizeof header) || header.index != job_) {
      return std::nullopt;
    }
    JobResult result{static_cast<int>(header.status), std::string(header.messageSize, '\0')};
    if (!ReceiveAll(channel_.Get(), result.messages.data(), result.messages.size())) {
      return std::nullopt;
    }
    job_.reset();
    return result;
  }
  // Closes the channel, which ends a worker waiting for a job, and waits for
  // the process to end; answers its wait status.
  int Finish() {
    channel_.Reset();
    return WaitFor(std::exchange(pid_, -1));
  }

private:
  void Stop() {
    if (pid_ > 0) {
      channel_.Reset();
      ::kill(pid_, SIGTERM);
      WaitFor(std::exchange(pid_, -1));
    }
  }

  pid_t pid_;
  UniqueFd channel_;
  std::optional<std::size_t> job_;
};

// The loop of a worker: a job index in, its result out, until the channel
// closes. Never returns into the caller's code, which belongs to the parent.
[[noreturn]] void Serve(int channel, const Jobs& jobs) {
  for (;;) {
    std::uint64_t index = 0;
    if (!ReceiveAll(channel, &index, sizeof index)) {
      // _exit: the parent's destructors and exit handlers (the plug-in's
      // unload, buffered output) are the parent's to run, once.
      ::_exit(0);
    }
    JobResult result;
    try {
      result = jobs.run(static_cast<std::size_t>(index));
    } catch (...) {
      ::_exit(kJobThrew);
    }
    const ResultHeader header{index, result.status, result.messages.size()};
    if (!SendAll(channel, &header, sizeof header) ||
        !SendAll(channel, result.messages.data(), result.messages.size())) {
      ::_exit(1);
    }
  }
}

Worker StartWorker(const Jobs& jobs, const std::vector<Worker>& others) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot make a channel to a worker process");
  }
  UniqueFd parentEnd(ends[0]);
  UniqueFd childEnd(ends[1]);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    throw std::system_error(errno, std::generic_category(), "cannot start a worker process");
  }
  if (pid == 0) {
    // The other workers' channels held open here would hide their deaths
    // from the parent.
    for (const Worker& other : others) {
      ::close(other.Channel());
    }
    ::close(parentEnd.Get());
    // A parent that is gone (killed, or died before this line) leaves no one
    // to hand out jobs or hear results: the worker stops as interrupted.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) {
      ::_exit(1);
    }
    Serve(childEnd.Get(), jobs);
  }
  return Worker(pid, std::move(parentEnd));
}

}  // namespace

void RunInWorkers(const Jobs& jobs, std::size_t workers) {
  std::vector<Worker> running;
  std::size_t next = 0;  // the first job not handed out
  while (next < jobs.count || !running.empty()) {
    // As many workers as there are jobs left to hand out, up to `workers`.
    std::size_t idle = static_cast<std::size_t>(
        std::count_if(running.begin(), running.end(), [](const Worker& w) { return !w.Job(); }));
    while (next < jobs.count && running.size() < workers && idle < jobs.count - next) {
      try {
        running.push_back(StartWorker(jobs, running));
        ++idle;
      } catch (const std::system_error& e) {
        if (!running.empty()) {
          break;  // the workers there are take the jobs
        }
        for (; next < jobs.count; ++next) {
          jobs.lost(next, e.what());
        }
        return;
      }
    }
    for (Worker& worker : running) {
      if (!worker.Job() && next < jobs.count) {
        worker.Give(next++);
      }
    }
    // Workers without a job now have none to come.
    for (Worker& worker : running) {
      if (!worker.Job()) {
        worker.Finish();
      }
    }
    std::erase_if(running, [](const Worker& worker) { return worker.Channel() < 0; });
    if (running.empty()) {
      continue;
    }

    std::vector<pollfd> channels;
    for (const Worker& worker : running) {
      channels.push_back({worker.Channel(), POLLIN, 0});
    }
    if (::poll(channels.data(), channels.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw std::system_error(errno, std::generic_category(), "cannot wait for the worker processes");
    }
    for (std::size_t i = 0; i < channels.size(); ++i) {
      if (channels[i].revents == 0) {
        continue;
      }
      Worker& worker = running[i];
      const std::size_t index = *worker.Job();
      if (std::optional<JobResult> result = worker.Receive()) {
        jobs.finished(index, *result);
      } else {
        jobs.lost(index, HowItEnded(worker.Finish()));
      }
    }
    std::erase_if(running, [](const Worker& worker) { return worker.Channel() < 0; });
  }
}

}  // namespace cli
