/*
 * Compares the results of two runs while discounting what differs between equal runs.
 * ExpectSameOutputs first requires both folders to list the same names, then takes each pair of
 * files through one of two routes: plain files are compared as bytes with their /ID digits zeroed,
 * encrypted ones as decrypted rewrites. SortedLines does the like for printed text, removing the
 * output folder's name and the order of lines.
 */
#include "support/SequenceOutputs.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// The file with the strings of its /ID arrays zeroed: the same length in
// every file, so that nothing else moves.
std::string WithoutId(std::string bytes) {
  for (std::size_t at = bytes.find("/ID"); at != std::string::npos; at = bytes.find("/ID", at + 1)) {
    // A key that merely starts with /ID, such as /IDTree, has no bracket next and is left alone.
    std::size_t i = bytes.find_first_not_of(" \t\r\n", at + 3);
    if (i == std::string::npos || bytes[i] != '[') {
      continue;
    }
    // Only hex digits change, so [<1aF0>] becomes [<0000>] and the delimiters still count in the
    // comparison.
    for (++i; i < bytes.size() && bytes[i] != ']'; ++i) {
      if (std::isxdigit(static_cast<unsigned char>(bytes[i]))) {
        bytes[i] = '0';
      }
    }
  }
  return bytes;
}

// An encrypted file decrypted and written again with a fixed /ID: its
// strings and streams are encrypted with a key made from its /ID.
std::string Decrypted(const fs::path& file, const std::string& password) {
  QPDF qpdf;
  qpdf.setSuppressWarnings(true);
  qpdf.processFile(file.c_str(), password.c_str());
  QPDFWriter writer(qpdf);
  writer.setOutputMemory();
  writer.setPreserveEncryption(false);
  // Both sides of a comparison get the same /ID here, so WithoutId is not needed on this route.
  writer.setStaticID(true);
  writer.write();
  const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
  return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

bool Encrypted(const fs::path& file, const std::string& password) {
  QPDF qpdf;
  qpdf.setSuppressWarnings(true);
  qpdf.processFile(file.c_str(), password.c_str());
  return qpdf.isEncrypted();
}

}  // namespace

void ExpectSameOutputs(const fs::path& expected, const fs::path& actual, const std::string& password) {
  const std::vector<std::string> names = testing_support::FolderEntries(expected);
  ASSERT_EQ(testing_support::FolderEntries(actual), names) << actual;
  for (const std::string& name : names) {
    const std::string want = FileBytes(expected / name);
    // FileBytes gives an empty string for an unreadable file, so without this check two unreadable
    // files would pass as equal.
    ASSERT_FALSE(want.empty()) << expected / name;
    // The expected file alone chooses the route for both.
    const bool same = Encrypted(expected / name, password)
                          ? Decrypted(actual / name, password) == Decrypted(expected / name, password)
                          : WithoutId(FileBytes(actual / name)) == WithoutId(want);
    EXPECT_TRUE(same) << (actual / name) << " differs from " << (expected / name);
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
  // Sorting comes after the replacement, so that the folder's name cannot affect the order.
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace testing_support
