#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host {

// Whether two paths name one file, also when one does not exist yet.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Checks a file a result is to replace (see FileToReplace): the problem, naming
// the file and what is there, or nothing.
std::optional<std::string> CheckOutputFile(const std::filesystem::path& file);

// Where a run over many documents writes the result of `input`: its own file
// name in `folder`.
std::filesystem::path OutputInFolder(const std::filesystem::path& input, const std::filesystem::path& folder);

// Checks, before any document is opened, that the results of `inputs` may go
// to `folder`: none replaces an input, none lands on something that is not a
// regular file, and no two inputs write the same file. Answers the first
// problem, or nothing.
std::optional<std::string> FolderOutputsProblem(const std::vector<std::string>& inputs,
                                                const std::filesystem::path& folder);

}  // namespace host
