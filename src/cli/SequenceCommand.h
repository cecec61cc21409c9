#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace pdf {
class HeadlessHost;
class BatchHost;
}  // namespace pdf

namespace cli {

struct SequenceOptions {
  std::string sequenceFile;
  std::vector<std::string> inputs;
  std::string outDir;
  std::optional<std::string> passwordFile;
  bool quiet = false;
  bool progress = false;
  int jobs = 1;  // documents processed at once, each in a worker process of its own when above 1
};
// Runs the sequence on each input and writes each result into the output
// folder, then says how many were written (unless quiet). Returns the worst
// exit status over the documents: 0 done, 1 an operation failed (nothing of
// that document is written), 2 bad usage or input.
int RunSequence(pdf::HeadlessHost& host, pdf::BatchHost& batch, const SequenceOptions& options, std::ostream& err);

}  // namespace cli
