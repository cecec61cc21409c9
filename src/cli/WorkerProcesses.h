#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace cli {

// What a job leaves for the process that handed it out: its exit status and
// what it printed.
struct JobResult {
  int status = 0;
  std::string messages;
};

// Jobs 0 to count - 1, what a worker does with one, and what this process
// hears of each.
struct Jobs {
  std::size_t count = 0;
  // In a worker: runs job `index`.
  std::function<JobResult(std::size_t index)> run;
  // In this process, one call at a time, as each job ends.
  std::function<void(std::size_t index, const JobResult& result)> finished;
  // In this process: job `index` will not end, because the worker that had
  // it died (or none could be started); `why` says what happened.
  std::function<void(std::size_t index, const std::string& why)> lost;
};

// Runs the jobs in up to `workers` processes forked from this one, each taking
// the next job as soon as it has finished one, so that what this process has
// set up is shared and a process start is paid once per worker, not per job.
// Every job ends in exactly one call of `finished` or `lost`: a worker that
// dies loses only the job it had, and another one takes the jobs left. The
// workers end when they run out of jobs, and die with this process. Fork
// copies only the calling thread, so this process must have no other threads.
void RunInWorkers(const Jobs& jobs, std::size_t workers);

}  // namespace cli
