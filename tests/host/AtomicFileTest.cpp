#include "host/AtomicFile.h"
#include "host/HostError.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(AtomicFile, ReplacesOnlyOnCommitAndKeepsPermissions) {
  const auto dir = testing_support::TestOutputDir("atomic-file");
  const auto target = dir / "out.txt";
  std::ofstream(target) << "old";
  ::chmod(target.c_str(), 0640);

  {
    host::AtomicFile file(target);
    std::ofstream(file.TempPath()) << "half-writ";
    EXPECT_EQ(Read(target), "old") << "nothing changes before Commit";
  }
  EXPECT_EQ(Read(target), "old") << "an abandoned write leaves the old file";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "and no temporary file";

  host::AtomicFile file(target);
  std::ofstream(file.TempPath()) << "new";
  file.Commit();
  EXPECT_EQ(Read(target), "new");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicFile, UnwritableFolderIsAHostError) {
  try {
    host::AtomicFile file("/proc/no-such-folder/out.pdf");
    FAIL() << "expected a host error";
  } catch (const host::HostError& e) {
    EXPECT_EQ(e.Code(), host::kErrFileWrite);
    EXPECT_NE(e.Message().find("/proc/no-such-folder/out.pdf"), std::string::npos) << e.Message();
  }
}

}  // namespace
