/*
 * Starts the program under test with posix_spawn and tracks it through one optional wait status.
 * The constructor fixes the child's files, signals and arguments before spawning. Wait and Ended
 * both reap the child and store its status, so whichever sees the end first settles it for the
 * other and for the destructor. The remaining functions make a large input file and put a wait
 * status into words.
 */
#include "support/ProgramRun.h"

#include "fixtures/FixtureBuilder.h"

#include <qpdf/QPDFWriter.hh>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <stdexcept>

extern char** environ;

namespace testing_support {

std::filesystem::path LeaforaxProgram() {
  return LEAFORAX_PROGRAM;
}

Leaforax::Leaforax(const std::vector<std::string>& arguments, const std::filesystem::path& out,
                   const std::filesystem::path& err, const std::vector<int>& ignoredSignals, int outFlags,
                   const std::optional<std::filesystem::path>& in) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in->c_str(), O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | outFlags, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Signals listed here return to their default action in the child. An ignored one must stay out
  // of the set, or the spawn would undo the SIG_IGN installed below.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    if (std::find(ignoredSignals.begin(), ignoredSignals.end(), signal) == ignoredSignals.end()) {
      sigaddset(&defaults, signal);
    }
  }
  // An empty mask keeps signals blocked in the calling thread from staying blocked in the child.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argv{LEAFORAX_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  // The pointers refer into argv's strings, so argv must stay unchanged until the spawn.
  for (std::string& argument : argv) {
    pointers.push_back(argument.data());
  }
  pointers.push_back(nullptr);
  // Ignored dispositions survive exec: the child is spawned with them.
  std::vector<struct sigaction> previous(ignoredSignals.size());
  for (std::size_t i = 0; i < ignoredSignals.size(); ++i) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(ignoredSignals[i], &ignore, &previous[i]);
  }
  // Dispositions belong to the whole process, so the caller ignores these signals too until the
  // loop below restores them.
  const int spawned = ::posix_spawn(&pid_, LEAFORAX_PROGRAM, &actions, &attributes, pointers.data(), environ);
  for (std::size_t i = 0; i < ignoredSignals.size(); ++i) {
    ::sigaction(ignoredSignals[i], &previous[i], nullptr);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself. Throwing here means the destructor never runs, so
  // it cannot signal pid_ without a child.
  if (spawned != 0) {
    throw std::runtime_error(std::string("cannot start " LEAFORAX_PROGRAM ": ") + std::strerror(spawned));
  }
}

Leaforax::~Leaforax() {
  // A stored status means the pid is already reaped and may belong to another process, so it must
  // not be signalled.
  if (!status_) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
}

int Leaforax::Wait() {
  if (!status_) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = status;
  }
  return *status_;
}

bool Leaforax::Ended() {
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child runs.
  if (!status_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = status;
  }
  return status_.has_value();
}

void WriteSlowToSave(const std::filesystem::path& file, int side) {
  // The cast comes first so the product is computed in size_t: side 3000 gives 27,000,000 bytes.
  std::string samples(static_cast<std::size_t>(side) * side * 3, '\0');
  // The fixed seed repeats the same noise on each run.
  std::mt19937 random(7);
  for (char& sample : samples) {
    sample = static_cast<char>(random() & 0xff);
  }
  fixtures::Document doc;
  QPDFObjectHandle image = doc.RgbImage(side, side, std::move(samples));
  doc.AddPage({0, 0, 600, 600}).XObject("Im0", image).Content("q 600 0 0 600 0 0 cm /Im0 Do Q");
  QPDFWriter writer(doc.Qpdf(), file.c_str());
  writer.setCompressStreams(false);
  writer.setStaticID(true);
  writer.write();
}

// On Linux, status 256 gives "exit status 1".
std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) {
    return "exit status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    return std::string("killed by ") + ::strsignal(WTERMSIG(status));
  }
  return "wait status " + std::to_string(status);
}

}  // namespace testing_support
