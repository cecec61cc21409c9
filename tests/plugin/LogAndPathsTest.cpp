/*
 * Checks where the application keeps its settings, log and help page, what its numbered log holds
 * after several runs, and how path strings are split. The log tests write through the application
 * or the log object, let it close the file, then read the file back as lines and compare numbers
 * and text. Each test that touches the disk asks for an output folder under its own name. The
 * splitting cases work on strings alone and need no files.
 */
#include "shell/FilePaths.h"
#include "shell/LeaforaApp.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Returns the lines without their CR LF: "a\r\nb\r\n" gives end 1, then start 3, so "a" and "b". A
// file that can't be opened gives no lines, so callers check the count before indexing.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::vector<std::string> lines;
  std::string content = all.str();
  for (std::size_t start = 0; start < content.size();) {
    const std::size_t end = content.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
    // Without this break, npos + 2 would wrap round to 1 and the search would start over near the
    // top. The unterminated rest is left out of the result.
    if (end == std::string::npos) {
      break;
    }
    lines.push_back(content.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(LeaforaApp, PathsLiveInTheConfigurationFolder) {
  const auto config = testing_support::TestOutputDir("app-paths");
  CLeaforaApp app;
  app.InitInstance("/opt/leaforax/lib/libleaforax-plugin.so", config.string());
  EXPECT_EQ(app.SettingsStorePath(), config.string() + "/Korvello/Leaforax/Leafora.cfs");
  EXPECT_EQ(app.LogPath(), config.string() + "/Korvello/Leaforax/Leafora.log");
  EXPECT_TRUE(app.Log().IsOpen()) << "the folder is made on the first run";
}

// The help folder beside the library (the build tree) wins; without one the
// pages are where the installation puts them, outside the library's folder.
TEST(LeaforaApp, HelpIsBesideTheLibraryOrWhereItIsInstalled) {
  const auto dir = testing_support::TestOutputDir("app-help-path");
  const std::filesystem::path built = dir / "built";
  // Only the folder is made, not index.html, so the choice must rest on the folder alone.
  std::filesystem::create_directories(built / "help");
  CLeaforaApp app;
  app.InitInstance((built / "libleaforax-plugin.so").string(), dir.string());
  EXPECT_EQ(app.HelpFilePath(), (built / "help" / "index.html").string());

  const std::filesystem::path installed = dir / "prefix" / "lib" / "leaforax";
  std::filesystem::create_directories(installed);
  // The same object is initialised again, so the help path must follow the new library folder
  // rather than keep the first answer.
  app.InitInstance((installed / "libleaforax-plugin.so").string(), dir.string());
  const std::filesystem::path help = app.HelpFilePath();
  EXPECT_EQ(help.filename(), "index.html");
  EXPECT_EQ(help.parent_path().filename(), "help");
  // A path equal to its normal form has no "dir/.." steps left in it.
  EXPECT_EQ(help, help.lexically_normal());
  EXPECT_FALSE(help.string().starts_with(installed.string())) << help;
}

TEST(LeaforaApp, TwoLoadsLeaveOnlyTheSecondRunNumberedFromOne) {
  const auto config = testing_support::TestOutputDir("app-two-loads");
  std::string logPath;
  {
    CLeaforaApp first;
    first.InitInstance("/plugins/first.so", config.string());
    first.Log().Entry("from the first run");
    // Copied out because the application object ends with this block; both runs share the
    // configuration folder and so the log file.
    logPath = first.LogPath();
  }
  {
    CLeaforaApp second;
    second.InitInstance("/plugins/second.so", config.string());
    second.Log().SetHostSummarySource([] { return HostSummary{"Leaforax Viewer", "ENU", 9, 1}; });
    second.ExitInstance();
    second.ExitInstance();  // unloading twice writes nothing more
  }
  const std::vector<std::string> lines = ReadLines(logPath);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_TRUE(std::regex_match(lines[0],
                               std::regex(R"(1: LOG STARTED: \d{1,2}/\d{1,2}/\d{4} , TIME: \d{1,2}:\d{1,2}:\d{1,2})")))
      << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1],
                               std::regex(R"(2: LOG STOPPED: \d{1,2}/\d{1,2}/\d{4} , TIME: \d{1,2}:\d{1,2}:\d{1,2})")))
      << lines[1];
  EXPECT_EQ(lines[2], "3: Plugin : /plugins/second.so");
  EXPECT_EQ(lines[3], "4: Acrobat viewer host application : Leaforax Viewer");
  EXPECT_EQ(lines[4], "5: Language : ENU");
  EXPECT_EQ(lines[5], "6: Software build date: Jan 11 2023, Adobe Acrobat version: 9.1 ");
}

TEST(LogFile, NumberingGoesOnWhenTheLogIsReopened) {
  const auto dir = testing_support::TestOutputDir("log-reopen");
  CLogFile log;
  ASSERT_TRUE(log.Open((dir / "a.log").string(), "/m.so"));
  log.KeyedEntry("Key", "Value", 2);
  // Opening a second file first ends the first one with its closing lines, while the line counter
  // carries on.
  ASSERT_TRUE(log.Open((dir / "b.log").string(), "/m.so"));
  log.Close("/m.so");

  const std::vector<std::string> a = ReadLines((dir / "a.log").string());
  // One opening line, one keyed entry and five closing lines make 7, so b.log has to begin at 8.
  ASSERT_EQ(a.size(), 7u);
  // The third argument, 2, shows up as two tabs before the key.
  EXPECT_EQ(a[1], "2: \t\tKey : Value");
  EXPECT_EQ(a[3], "4: Plugin : /m.so");
  const std::vector<std::string> b = ReadLines((dir / "b.log").string());
  ASSERT_FALSE(b.empty());
  EXPECT_TRUE(b[0].starts_with("8: LOG STARTED: ")) << b[0];
}

TEST(LogFile, ALogThatCannotBeCreatedStaysOff) {
  const auto dir = testing_support::TestOutputDir("log-off");
  // A regular file stands where a folder would be needed, so the log's path can't be created.
  std::ofstream(dir / "file") << "x";
  CLogFile log;
  EXPECT_FALSE(log.Open((dir / "file" / "sub" / "x.log").string(), "/m.so"));
  log.Entry("ignored");
  log.Close("/m.so");
  EXPECT_FALSE(log.IsOpen());
}

// One input path and the four results expected from it.
struct PathCase {
  const char* path;
  const char* extension;
  const char* name;
  const char* nameWithoutExtension;
  const char* withoutExtension;
};

class FilePathCase : public ::testing::TestWithParam<PathCase> {};

TEST_P(FilePathCase, SplitsOnTheLastSlashAndDot) {
  const PathCase& c = GetParam();
  EXPECT_EQ(FileExtension(c.path), c.extension);
  EXPECT_EQ(FileName(c.path), c.name);
  EXPECT_EQ(FileNameWithoutExtension(c.path), c.nameWithoutExtension);
  EXPECT_EQ(PathWithoutExtension(c.path), c.withoutExtension);
}

// The cases cover a dot in a folder name, which is no extension, a path ending in a slash, which
// has no file name, and a final dot, which is dropped although the extension is empty.
INSTANTIATE_TEST_SUITE_P(FilePaths, FilePathCase,
                         ::testing::Values(PathCase{"/home/u/report.final.pdf", "pdf", "report.final.pdf",
                                                    "report.final", "/home/u/report.final"},
                                           PathCase{"report.pdf", "pdf", "report.pdf", "report", "report"},
                                           PathCase{"/home/u.v/readme", "", "readme", "readme", "/home/u.v/readme"},
                                           PathCase{"/home/u/", "", "", "", "/home/u/"},
                                           PathCase{"archive.", "", "archive.", "archive", "archive"},
                                           PathCase{"", "", "", "", ""}));

TEST(FilePaths, FileExists) {
  const auto dir = testing_support::TestOutputDir("file-exists");
  std::ofstream(dir / "there.pdf") << "%PDF";
  EXPECT_TRUE(FileExists((dir / "there.pdf").string()));
  // A folder counts as existing too, not just a regular file.
  EXPECT_TRUE(FileExists(dir.string()));
  EXPECT_FALSE(FileExists((dir / "missing.pdf").string()));
  EXPECT_FALSE(FileExists(""));
}

}  // namespace
