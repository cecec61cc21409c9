/*
 * Runs host::AtomicFile against real files and checks what is on disk at each stage. An AtomicFile
 * is built for a target path, the test writes the new bytes to TempPath(), and Commit puts them in
 * the target's place; destroying the object without a Commit removes the temporary and leaves the
 * target alone. The cases cover permissions, symbolic links, targets that are not regular files, a
 * target that changes before Commit, and temporaries left by a killed process.
 */
#include "host/AtomicFile.h"
#include "host/HostError.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesOnlyOnCommitAndKeepsPermissions) {
  const auto dir = testing_support::TestOutputDir("atomic-file");
  const auto target = dir / "out.txt";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the next line touches it.
  std::ofstream(target) << "old";
  ::chmod(target.c_str(), 0640);

  {
    host::AtomicFile file(target);
    std::ofstream(file.TempPath()) << "half-writ";
    EXPECT_EQ(testing_support::FileBytes(target), "old") << "nothing changes before Commit";
  }
  EXPECT_EQ(testing_support::FileBytes(target), "old") << "an abandoned write leaves the old file";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "and no temporary file";

  host::AtomicFile file(target);
  std::ofstream(file.TempPath()) << "new";
  file.Commit();
  // The AtomicFile is still alive here, so the new bytes must come from Commit and not from the
  // destructor.
  EXPECT_EQ(testing_support::FileBytes(target), "new");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicFile, UnwritableFolderIsAHostError) {
  try {
    // /proc is a kernel file system where even root cannot create files, so the constructor has to
    // fail whoever runs the test.
    host::AtomicFile file("/proc/no-such-folder/out.pdf");
    FAIL() << "expected a host error";
  } catch (const host::HostError& e) {
    EXPECT_EQ(e.Code(), host::kErrFileWrite);
    EXPECT_NE(e.Message().find("/proc/no-such-folder/out.pdf"), std::string::npos) << e.Message();
  }
}

// Permission bits of the file, with setuid, setgid and sticky included. When stat fails the result
// is ~0u, which no value masked with 07777 can equal, so a missing file fails the comparison
// instead of passing for mode 0.
unsigned Mode(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : ~0u;
}

// Sets the umask for one test and puts the old one back.
class ScopedUmask {
public:
  // umask returns the mask it replaces, so one call both sets the new one and saves the old. The
  // mask belongs to the whole process, hence the restore in the destructor.
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
  mode_t previous_;
};

TEST(AtomicFile, SymbolicLinksAreFollowedToTheFileTheyLeadToAndStayLinks) {
  const auto dir = testing_support::TestOutputDir("atomic-file-links");
  fs::create_directory(dir / "real");
  std::ofstream(dir / "real" / "doc.txt") << "old";
  ::chmod((dir / "real" / "doc.txt").c_str(), 0640);
  fs::create_symlink("second", dir / "first");                     // relative, in the same folder
  fs::create_symlink("real/doc.txt", dir / "second");              // relative, into a subfolder
  fs::create_symlink(dir / "real" / "new.txt", dir / "dangling");  // absolute, to nothing yet

  {
    // The chain is first, second, real/doc.txt; a relative link is resolved against the folder
    // that holds it.
    host::AtomicFile file(dir / "first");
    EXPECT_EQ(file.Target(), dir / "real" / "doc.txt");
    EXPECT_EQ(file.TempPath().parent_path(), dir / "real") << "renaming must not cross file systems";
    std::ofstream(file.TempPath()) << "new";
    file.Commit();
  }
  {
    // The link's end does not exist yet, so this Commit creates real/new.txt rather than replacing
    // anything.
    host::AtomicFile file(dir / "dangling");
    std::ofstream(file.TempPath()) << "created";
    file.Commit();
  }

  for (const char* link : {"first", "second", "dangling"}) {
    EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
  }
  EXPECT_EQ(testing_support::FileBytes(dir / "real" / "doc.txt"), "new");
  EXPECT_EQ(Mode(dir / "real" / "doc.txt"), 0640u);
  EXPECT_EQ(testing_support::FileBytes(dir / "real" / "new.txt"), "created");
  EXPECT_EQ(testing_support::FolderEntries(dir), (std::vector<std::string>{"dangling", "first", "real", "second"}));
  EXPECT_EQ(testing_support::FolderEntries(dir / "real"), (std::vector<std::string>{"doc.txt", "new.txt"}));
}

TEST(AtomicFile, WhatIsNotARegularFileIsNeverReplaced) {
  const auto dir = testing_support::TestOutputDir("atomic-file-special");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  fs::create_symlink("fifo", dir / "to-fifo");
  fs::create_symlink("/dev/null", dir / "to-null");
  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");
  const std::vector<std::string> before = testing_support::FolderEntries(dir);

  struct Case {
    fs::path target;
    std::string said;
  };
  const Case cases[] = {
      {dir / "fifo", "it is a FIFO, not a regular file"},
      {dir / "folder", "it is a directory, not a regular file"},
      {"/dev/null", "it is a character device, not a regular file"},
      {dir / "to-fifo", "it leads to '" + (dir / "fifo").string() + "', a FIFO, not a regular file"},
      {dir / "to-null", "it leads to '/dev/null', a character device"},
      {dir / "loop-a", "cannot follow its symbolic links"},
  };
  for (const Case& c : cases) {
    try {
      host::AtomicFile file(c.target);
      ADD_FAILURE() << c.target << ": expected a host error";
    } catch (const host::HostError& e) {
      EXPECT_EQ(e.Code(), host::kErrFileWrite);
      // The path must appear as the caller gave it, even where the trouble lies in what a link
      // leads to.
      EXPECT_NE(e.Message().find("'" + c.target.string() + "'"), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find(c.said), std::string::npos) << e.Message();
    }
  }
  EXPECT_EQ(testing_support::FolderEntries(dir), before) << "no temporary file, nothing replaced";
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(AtomicFile, CommitRefusesWhatTookTheTargetsPlaceMeanwhile) {
  const auto dir = testing_support::TestOutputDir("atomic-file-raced");
  // out.txt does not exist yet, so the constructor finds nothing to object to. The FIFO appears
  // after that, and a plain rename would silently replace it, so Commit has to look at the target
  // again.
  host::AtomicFile file(dir / "out.txt");
  std::ofstream(file.TempPath()) << "new";
  ASSERT_EQ(::mkfifo((dir / "out.txt").c_str(), 0600), 0);
  EXPECT_THROW(file.Commit(), host::HostError);
  EXPECT_TRUE(fs::is_fifo(dir / "out.txt"));
}

TEST(AtomicFile, NewFilesGetWhatTheUmaskAllowsAndReplacedFilesKeepTheirMode) {
  struct Case {
    mode_t umask;
    std::optional<mode_t> existing;  // the mode of the file replaced, if any
    mode_t expected;
  };
  // A new file gets 0666 without the umask's bits: 0666 & ~022 is 0644, and 0666 & ~077 is 0600. A
  // replaced file keeps its own mode, so 0640 stays 0640 even under 077.
  const Case cases[] = {
      {077, std::nullopt, 0600}, {022, std::nullopt, 0644}, {002, std::nullopt, 0664},
      {077, 0640, 0640},         {022, 0600, 0600},
  };
  const auto dir = testing_support::TestOutputDir("atomic-file-modes");
  int n = 0;
  for (const Case& c : cases) {
    const fs::path target = dir / ("out" + std::to_string(n++) + ".txt");
    if (c.existing) {
      std::ofstream(target) << "old";
      ASSERT_EQ(::chmod(target.c_str(), *c.existing), 0);
    }
    // Declared before the AtomicFile, so the mask holds while the temporary is made and committed,
    // and is put back after the AtomicFile is gone.
    const ScopedUmask umask(c.umask);
    host::AtomicFile file(target);
    EXPECT_EQ(Mode(file.TempPath()), 0600u) << "only the owner sees an incomplete file";
    std::ofstream(file.TempPath()) << "new";
    file.Commit();
    EXPECT_EQ(Mode(target), c.expected) << "umask " << std::oct << c.umask;
  }
}

}  // namespace

namespace {

// The temporary name a write to `target` uses, left behind as by a process
// killed while writing.
fs::path LeaveTemporary(const fs::path& target) {
  fs::path temp;
  {
    // Leaving this block without a Commit removes the temporary, so just its name survives. The
    // write below then recreates the file with no AtomicFile left to clean it up.
    const host::AtomicFile file(target);
    temp = file.TempPath();
  }
  std::ofstream(temp) << "half-writ";
  return temp;
}

}  // namespace

TEST(AtomicFile, LeftoversOfAKilledWriteAreRemovedAndNothingElse) {
  const auto dir = testing_support::TestOutputDir("atomic-file-leftovers");
  fs::create_directory(dir / "results");
  std::ofstream(dir / "results" / "current.pdf") << "an older result";
  fs::create_symlink("results/current.pdf", dir / "latest.pdf");
  std::ofstream(dir / "out.pdf") << "the last complete result";
  const fs::path leftOver = LeaveTemporary(dir / "out.pdf");
  const fs::path leftByLink = LeaveTemporary(dir / "latest.pdf");
  EXPECT_EQ(leftByLink.parent_path(), dir / "results");
  // Names like a temporary's that no write to out.pdf makes.
  const std::vector<std::string> others{".out.pdf.12345", ".out.pdf.1234567", ".out.pdf.abc-ef", ".other.pdf.AbCdEf",
                                        "out.pdf.AbCdEf"};
  // The near misses are five or seven characters after the last dot, a hyphen among six, another
  // file's name, and no leading dot.
  for (const std::string& name : others) {
    std::ofstream(dir / name) << "someone else's";
  }

  host::AtomicFile::RemoveLeftovers(dir / "out.pdf");
  host::AtomicFile::RemoveLeftovers(dir / "latest.pdf");
  // Neither this target nor a leftover of it exists, and the call still has to return without
  // throwing.
  host::AtomicFile::RemoveLeftovers(dir / "never-written.pdf");

  EXPECT_FALSE(fs::exists(leftOver));
  EXPECT_EQ(testing_support::FolderEntries(dir / "results"), std::vector<std::string>{"current.pdf"});
  std::vector<std::string> expected = others;
  expected.insert(expected.end(), {"latest.pdf", "out.pdf", "results"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(testing_support::FolderEntries(dir), expected);
  EXPECT_EQ(testing_support::FileBytes(dir / "out.pdf"), "the last complete result");
}
