// `leaforax sequence -j N`: documents processed in worker processes give what
// one after the other gives; a failing document, a shared password and a
// worker that dies are handled per document; GNU parallel's recipe from the
// README spreads the same work. These run the program itself.

#include "fixtures/FixtureBuilder.h"
#include "fixtures/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/SequenceOutputs.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::DescribeStatus;
using testing_support::FileBytes;
using testing_support::Leaforax;

constexpr const char* kSteps =
    R"({"steps": [{"command": "scale-content", "Params": {"ScaleX": 0.5, "Alignment": 1}},
                  {"command": "KRVO_LeaforaReversePageOrderCommand"}]})";

struct Finished {
  int status = -1;  // the wait status
  std::string err;
};

class SequenceJobs : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = testing_support::TestOutputDir(std::string("cli-jobs-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    steps_ = dir_ / "steps.json";
    std::ofstream(steps_) << kSteps;
  }

  // Documents of different kinds and lengths.
  std::vector<std::string> WriteInputs() {
    std::vector<std::string> inputs;
    for (const char* name : {"sample", "fonts", "paths", "images", "form-xobjects", "patterns", "rotation",
                             "page-boxes", "annotations", "acroform", "outlines", "marked-content"}) {
      inputs.push_back((dir_ / (std::string(name) + ".pdf")).string());
      fixtures::FindFixture(name)->build({}).Write(inputs.back());
    }
    return inputs;
  }

  Finished Sequence(const std::vector<std::string>& inputs, const fs::path& outDir, std::vector<std::string> options,
                    const std::optional<fs::path>& in = std::nullopt) {
    std::vector<std::string> arguments{"sequence", steps_.string()};
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    arguments.insert(arguments.end(), {"--out-dir", outDir.string()});
    arguments.insert(arguments.end(), options.begin(), options.end());
    Leaforax child(arguments, dir_ / "stdout.txt", dir_ / "stderr.txt", {}, O_TRUNC, in);
    Finished run;
    run.status = child.Wait();
    run.err = FileBytes(dir_ / "stderr.txt");
    return run;
  }

  fs::path dir_;
  fs::path steps_;
};

bool ExitedWith(int status, int code) {
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

TEST_F(SequenceJobs, WorkersWriteWhatOneAfterTheOtherWrites) {
  std::vector<std::string> inputs = WriteInputs();
  // One that fails among them: its message and status are the same too.
  inputs.push_back((dir_ / "not-a.pdf").string());
  std::ofstream(inputs.back()) << "not a PDF file";

  const Finished one = Sequence(inputs, dir_ / "one", {"-j", "1"});
  ASSERT_TRUE(ExitedWith(one.status, 2)) << DescribeStatus(one.status) << ": " << one.err;
  for (const char* jobs : {"2", "5", "64"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    const fs::path out = dir_ / (std::string("jobs-") + jobs);
    const Finished many = Sequence(inputs, out, {"-j", jobs});
    EXPECT_TRUE(ExitedWith(many.status, 2)) << DescribeStatus(many.status) << ": " << many.err;
    testing_support::ExpectSameOutputs(dir_ / "one", out);
    // Each line whole, the same lines; only their order may differ.
    EXPECT_EQ(testing_support::SortedLines(many.err, out.string()),
              testing_support::SortedLines(one.err, (dir_ / "one").string()));
    EXPECT_TRUE(many.err.ends_with("leaforax: 13 documents: 12 written, 1 failed\n")) << many.err;
  }
}

TEST_F(SequenceJobs, AFailingDocumentIsNamedAndTheOthersAreWritten) {
  const std::vector<std::string> good = WriteInputs();
  fixtures::FindFixture("encrypted-owner")->build({}).Write(dir_ / "locked.pdf");
  const std::vector<std::string> inputs{good[0], (dir_ / "locked.pdf").string(), good[1],
                                        (dir_ / "missing.pdf").string(), good[2]};
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    const fs::path out = dir_ / (std::string("out-") + jobs);
    const Finished run = Sequence(inputs, out, {"-j", jobs});
    // The worst over the documents: the missing file is bad input.
    EXPECT_TRUE(ExitedWith(run.status, 2)) << DescribeStatus(run.status) << ": " << run.err;
    EXPECT_NE(run.err.find("locked.pdf: Security settings do not permit document editing."), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("missing.pdf: no such file"), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.ends_with("leaforax: 5 documents: 3 written, 2 failed\n")) << run.err;
    std::vector<std::string> written;
    for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
      written.push_back(entry.path().filename().string());
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"fonts.pdf", "paths.pdf", "sample.pdf"}));
  }
}

TEST_F(SequenceJobs, APasswordFromStandardInputOpensEveryDocument) {
  std::vector<std::string> inputs;
  for (int i = 0; i < 4; ++i) {
    inputs.push_back((dir_ / ("locked-" + std::to_string(i) + ".pdf")).string());
    fixtures::FindFixture("encrypted-user")->build({}).Write(inputs.back());
  }
  std::ofstream(dir_ / "password.txt") << fixtures::kOwnerPassword << "\n";
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    const fs::path out = dir_ / (std::string("out-") + jobs);
    const Finished run = Sequence(inputs, out, {"-j", jobs, "--password-file", "-"}, dir_ / "password.txt");
    EXPECT_TRUE(ExitedWith(run.status, 0)) << DescribeStatus(run.status) << ": " << run.err;
    EXPECT_TRUE(run.err.ends_with("leaforax: 4 documents: 4 written, 0 failed\n")) << run.err;
  }
  testing_support::ExpectSameOutputs(dir_ / "out-1", dir_ / "out-2", fixtures::kUserPassword);
}

// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    // "pid (command) state ppid ...": the command may hold spaces and brackets.
    const std::string stat = FileBytes(entry.path() / "stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) {
      continue;
    }
    char state = 0;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent && state != 'Z') {
      children.push_back(std::stoi(name));
    }
  }
  return children;
}

bool Running(pid_t pid) {
  const std::string stat = FileBytes(fs::path("/proc") / std::to_string(pid) / "stat");
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// The names in `dir` that are not finished results (temporary files).
std::vector<std::string> Temporaries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with(".")) {
      names.push_back(entry.path().filename().string());
    }
  }
  return names;
}

// Documents slow enough to be caught at, and a run of them in two workers,
// caught as one of them writes its result.
class CaughtRun : public SequenceJobs {
protected:
  void SetUp() override {
    SequenceJobs::SetUp();
    for (int i = 0; i < 6; ++i) {
      inputs_.push_back((dir_ / ("slow-" + std::to_string(i) + ".pdf")).string());
      if (i == 0) {
        testing_support::WriteSlowToSave(inputs_.back(), 1500);
      } else {
        fs::copy_file(inputs_.front(), inputs_.back());
      }
    }
    out_ = dir_ / "out";
    std::vector<std::string> arguments{"sequence", steps_.string()};
    arguments.insert(arguments.end(), inputs_.begin(), inputs_.end());
    arguments.insert(arguments.end(), {"--out-dir", out_.string(), "-j", "2"});
    child_.emplace(arguments, dir_ / "stdout.txt", dir_ / "stderr.txt");
  }

  // Waits until a worker writes a result; the workers at that moment.
  std::vector<pid_t> CatchWriting() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline && !child_->Ended()) {
      if (fs::exists(out_) && !Temporaries(out_).empty()) {
        return ChildrenOf(child_->Pid());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {};
  }

  std::vector<std::string> inputs_;
  fs::path out_;
  std::optional<Leaforax> child_;
};

TEST_F(CaughtRun, AKilledWorkerLosesItsDocumentOnlyAndLeavesNoTemporaryFile) {
  const std::vector<pid_t> workers = CatchWriting();
  ASSERT_FALSE(workers.empty()) << "no worker was caught writing: " << FileBytes(dir_ / "stderr.txt");
  for (const pid_t worker : workers) {
    ::kill(worker, SIGKILL);
  }
  const int status = child_->Wait();
  const std::string err = FileBytes(dir_ / "stderr.txt");
  EXPECT_TRUE(ExitedWith(status, 1)) << DescribeStatus(status) << ": " << err;

  // Every document is written in full or named as lost; the summary counts both.
  std::size_t lost = 0;
  std::size_t written = 0;
  for (const std::string& input : inputs_) {
    const fs::path output = out_ / fs::path(input).filename();
    if (err.find(input + ": the worker process died of signal 9 (Killed); nothing written\n") != std::string::npos) {
      ++lost;
      EXPECT_FALSE(fs::exists(output)) << output;
    } else {
      ++written;
      EXPECT_NE(err.find("leaforax: wrote " + output.string() + "\n"), std::string::npos) << err;
      QPDF qpdf;
      qpdf.processFile(output.c_str());
      EXPECT_EQ(qpdf.getAllPages().size(), 1u);
    }
  }
  EXPECT_GE(lost, 1u) << err;
  EXPECT_LE(lost, workers.size()) << err;
  EXPECT_TRUE(err.ends_with("leaforax: 6 documents: " + std::to_string(written) + " written, " + std::to_string(lost) +
                            " failed\n"))
      << err;
  EXPECT_EQ(Temporaries(out_), std::vector<std::string>{}) << "a killed worker's temporary file stayed";
}

TEST_F(CaughtRun, WorkersDieWithTheRunAndTakeTheirTemporaryFilesAlong) {
  const std::vector<pid_t> workers = CatchWriting();
  ASSERT_FALSE(workers.empty()) << "no worker was caught writing: " << FileBytes(dir_ / "stderr.txt");
  ASSERT_EQ(::kill(child_->Pid(), SIGTERM), 0);
  const int status = child_->Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << DescribeStatus(status);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::any_of(workers.begin(), workers.end(), Running) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(std::any_of(workers.begin(), workers.end(), Running)) << "a worker outlived the run";
  EXPECT_EQ(Temporaries(out_), std::vector<std::string>{});
  for (const fs::directory_entry& entry : fs::directory_iterator(out_)) {
    QPDF qpdf;
    qpdf.processFile(entry.path().c_str());
    EXPECT_EQ(qpdf.getAllPages().size(), 1u) << entry.path();
  }
}

// What ssh does for GNU parallel, on this machine: the command runs in
// `home`, the remote user's home folder, and rsync reaches it the same way.
// Like sshd, it sets HOME and SHELL for the login: parallel's remote wrapper
// runs each job with $SHELL, and the test's own environment may have none.
void WriteStandInSsh(const fs::path& script, const fs::path& home) {
  std::ofstream(script) << "#!/bin/sh\n"
                           "# ssh [options] host [--] command...\n"
                           "while [ $# -gt 0 ]; do\n"
                           "  case \"$1\" in -[olpSiFEJW]) shift 2 ;; -*) shift ;; *) break ;; esac\n"
                           "done\n"
                           "shift\n"
                           "[ \"$1\" = -- ] && shift\n"
                           "HOME='"
                        << home.string()
                        << "' SHELL=/bin/sh\nexport HOME SHELL\ncd \"$HOME\" || exit 255\nexec sh -c \"$*\"\n";
  fs::permissions(script, fs::perms::owner_all);
}

// The README's recipe: GNU parallel runs one sequence per document, and the
// results are those of one run over them all. On the local login (no
// transfers), and on a stand-in for a remote machine reached by ssh, which
// gets the sequence and each document, sends each result back and keeps
// nothing.
TEST_F(SequenceJobs, GnuParallelSpreadsTheDocumentsAsTheReadmeShows) {
  if (std::system("parallel --version >/dev/null 2>&1 && rsync --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "GNU parallel or rsync is not installed (Debian packages parallel and rsync; scripts/install-deps "
                    "installs them)";
  }
  const std::vector<std::string> inputs = WriteInputs();
  const Finished direct = Sequence(inputs, dir_ / "direct", {"-q"});
  ASSERT_TRUE(ExitedWith(direct.status, 0)) << DescribeStatus(direct.status) << ": " << direct.err;

  const fs::path remote = dir_ / "remote-home";
  fs::create_directory(remote);
  WriteStandInSsh(dir_ / "ssh", remote);
  const std::string ssh = "--ssh '" + (dir_ / "ssh").string() + "' ";
  for (const std::string& logins :
       {std::string("--sshlogin :"), ssh + "--sshlogin 4/remote", ssh + "--sshlogin 2/remote,2/:"}) {
    SCOPED_TRACE(logins);
    // Laid out as the README has it, with this build's program first on the
    // path (of the stand-in remote too).
    const fs::path work = dir_ / "work";
    fs::remove_all(work);
    fs::create_directories(work / "in");
    for (const std::string& input : inputs) {
      fs::copy_file(input, work / "in" / fs::path(input).filename());
    }
    fs::copy_file(steps_, work / "in" / "steps.json");
    const std::string command = "cd '" + work.string() + "' && PATH='" +
                                testing_support::LeaforaxProgram().parent_path().string() + "':\"$PATH\" parallel " +
                                logins +
                                " --basefile in/steps.json --transferfile {} --return {/} --cleanup "
                                "leaforax sequence -j 1 -q in/steps.json {} --out-dir . ::: in/*.pdf > '" +
                                (dir_ / "parallel.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status) << ": " << FileBytes(dir_ / "parallel.txt");
    // The results, and nothing else beside what was there.
    fs::remove_all(work / "in");
    testing_support::ExpectSameOutputs(dir_ / "direct", work);
    EXPECT_TRUE(fs::is_empty(remote)) << "the remote side kept " << fs::directory_iterator(remote)->path();
  }
}

}  // namespace
