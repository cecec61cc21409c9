#pragma once

#include "host/ParamDict.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

// A batch sequence as a file holds it:
//   {"steps": [{"command": "KRVO_LeaforaScaleCommand", "Params": {...}}, ...]}
// "command" is a registered batch command name; "Params", when present, is the
// step's parameter dictionary (a step without it runs with the command's
// defaults).
struct BatchSequence {
  struct Step {
    std::string command;
    std::optional<host::ParamDict> params;
  };
  std::vector<Step> steps;
};

// A sequence file that cannot be used; the message names the file's problem.
class SequenceError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Parses a sequence. `isKnownCommand` decides which command names are accepted.
// Throws SequenceError on malformed JSON, a missing or mistyped member, an
// unexpected member, no steps, or an unknown command.
BatchSequence ParseBatchSequence(std::string_view json, const std::function<bool(std::string_view)>& isKnownCommand);
// Reads and parses a sequence file; throws SequenceError also when it cannot be read.
BatchSequence LoadBatchSequence(const std::string& path, const std::function<bool(std::string_view)>& isKnownCommand);

// The sequence as ParseBatchSequence reads it, steps and parameters in order.
std::string BatchSequenceToJson(const BatchSequence& sequence);
// Writes a sequence file through a temporary file renamed into place; throws
// SequenceError naming the file when it cannot be written.
void WriteBatchSequence(const std::string& path, const BatchSequence& sequence);

}  // namespace pdf
