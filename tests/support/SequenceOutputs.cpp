#include "support/SequenceOutputs.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace testing_support {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The file with the strings of its /ID arrays zeroed: the same length in
// every file, so that nothing else moves.
std::string WithoutId(std::string bytes) {
  for (std::size_t at = bytes.find("/ID"); at != std::string::npos; at = bytes.find("/ID", at + 1)) {
    std::size_t i = bytes.find_first_not_of(" \t\r\n", at + 3);
    if (i == std::string::npos || bytes[i] != '[') {
      continue;
    }
    for (++i; i < bytes.size() && bytes[i] != ']'; ++i) {
      if (std::isxdigit(static_cast<unsigned char>(bytes[i]))) {
        bytes[i] = '0';
      }
    }
  }
  return bytes;
}

}  // namespace

void ExpectSameOutputs(const fs::path& expected, const fs::path& actual) {
  const std::vector<std::string> names = Names(expected);
  ASSERT_EQ(Names(actual), names) << actual;
  for (const std::string& name : names) {
    const std::string want = FileBytes(expected / name);
    ASSERT_FALSE(want.empty()) << expected / name;
    EXPECT_TRUE(WithoutId(FileBytes(actual / name)) == WithoutId(want))
        << (actual / name) << " differs from " << (expected / name);
  }
}

std::vector<std::string> SortedLines(const std::string& text, const std::string& outDir) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    for (std::size_t at = line.find(outDir); at != std::string::npos; at = line.find(outDir, at)) {
      line.replace(at, outDir.size(), "OUT");
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace testing_support
