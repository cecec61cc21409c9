#pragma once

#include "host/PDModel.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace cli {

// `-o -`: the result goes to standard output.
inline constexpr const char* kStandardOutput = "-";

// Checks `-o OUTPUT` of a run on `input` before anything is opened: standard
// output must be open and must not be the input file; a file must be a regular
// file, not exist yet, or be a symbolic link leading to one of those. Answers
// the problem, naming the output and what is there, or nothing.
std::optional<std::string> CheckRunOutput(const std::string& output, const std::string& input);

// Writes the document to `output`: standard output as it goes, a file through a
// temporary file renamed into place. Throws HostError.
void WriteOutput(host::PDModelTable& model, host::PDDoc doc, const std::string& output);

// How "wrote ..." names the output.
std::string DescribeOutput(const std::string& output);

// Runs `work` (a command's change and the WriteOutput that ends it) and says
// how it went: an error it throws as "leaforax: <why>" with status 1; success
// as "leaforax: <done>wrote <output>" unless `quiet`, with status 0. `work`
// answers false once it has said itself why it did not finish (status 1).
int WriteResult(const std::function<bool()>& work, const std::string& output, bool quiet, std::ostream& err,
                const std::string& done = {});

}  // namespace cli
