// Jobs in forked worker processes: each job ends exactly once, as finished
// with what it printed or as lost with how its worker ended, however many
// workers die on the way.

#include "cli/WorkerProcesses.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace {

// Runs small jobs through cli::RunInWorkers and records how each one ends. The job function runs
// in a forked worker, so what it changes in memory stays there and only its JobResult comes back.
// The finished and lost callbacks run in the test's own process and fill this record, which the
// tests read once the run has returned.
struct Ended {
  std::map<std::size_t, cli::JobResult> finished;
  std::map<std::size_t, std::string> lost;
  int calls = 0;
};

Ended RunJobs(std::size_t count, std::size_t workers, const std::function<cli::JobResult(std::size_t)>& run) {
  Ended ended;
  cli::Jobs jobs;
  jobs.count = count;
  jobs.run = run;
  jobs.finished = [&](std::size_t index, const cli::JobResult& result) {
    // The maps keep only the first entry for an index, so a job reported twice would go unseen
    // there; this counter shows it.
    ++ended.calls;
    ended.finished.emplace(index, result);
  };
  jobs.lost = [&](std::size_t index, const std::string& why) {
    ++ended.calls;
    ended.lost.emplace(index, why);
  };
  cli::RunInWorkers(jobs, workers);
  return ended;
}

TEST(WorkerProcesses, AWorkerThatDiesLosesOnlyTheJobItHad) {
  // Four killed jobs and the one that throws end five workers, more than the three asked for, so
  // the run must start new ones to reach the 15 other jobs.
  const std::set<std::size_t> killed{0, 5, 13, 19};
  const Ended ended = RunJobs(20, 3, [&](std::size_t index) {
    if (killed.contains(index)) {
      ::raise(SIGKILL);
    }
    if (index == 8) {
      throw std::runtime_error("a job that throws");
    }
    // Status and text both depend on the index, so a result credited to the wrong job is noticed:
    // job 7 must give status 1 and "job 7".
    return cli::JobResult{static_cast<int>(index % 3), "job " + std::to_string(index) + "\n"};
  });
  EXPECT_EQ(ended.calls, 20) << "each job ends once";
  ASSERT_EQ(ended.lost.size(), 5u);
  for (const std::size_t index : killed) {
    EXPECT_EQ(ended.lost.at(index), "the worker process died of signal 9 (Killed)");
  }
  EXPECT_EQ(ended.lost.at(8), "the worker process ended with status 70");
  ASSERT_EQ(ended.finished.size(), 15u);
  for (const auto& [index, result] : ended.finished) {
    EXPECT_EQ(result.status, static_cast<int>(index % 3));
    EXPECT_EQ(result.messages, "job " + std::to_string(index) + "\n");
  }
}

TEST(WorkerProcesses, WorkersThatAllDieStillEndTheRun) {
  const Ended ended = RunJobs(6, 2, [](std::size_t) -> cli::JobResult {
    ::raise(SIGKILL);
    // Not reached, since SIGKILL cannot be caught or ignored.
    return {};
  });
  EXPECT_EQ(ended.lost.size(), 6u);
  EXPECT_TRUE(ended.finished.empty());
}

TEST(WorkerProcesses, MoreWorkersThanJobsAndNoJobsAtAll) {
  const Ended few = RunJobs(2, 8, [](std::size_t index) {
    // Job 0 returns an empty message and job 1 one of 100000 characters, which covers both ends of
    // the length.
    return cli::JobResult{0, std::string(index * 100000, 'x')};
  });
  ASSERT_EQ(few.finished.size(), 2u);
  EXPECT_EQ(few.finished.at(1).messages.size(), 100000u) << "a long message arrives whole";
  EXPECT_EQ(RunJobs(0, 4, [](std::size_t) { return cli::JobResult{}; }).calls, 0);
}

}  // namespace
