#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// Expects two folders of results to hold the same files with the same bytes,
// apart from each file's /ID, which a writer makes new for every file (and so
// the key of an encrypted file: those are compared decrypted, opened with
// `password`).
void ExpectSameOutputs(const std::filesystem::path& expected, const std::filesystem::path& actual,
                       const std::string& password = "");

// What a run printed, line by line and sorted, with `outDir` written as OUT:
// what runs that differ only in their order and output folder print alike.
std::vector<std::string> SortedLines(const std::string& text, const std::string& outDir);

}  // namespace testing_support
