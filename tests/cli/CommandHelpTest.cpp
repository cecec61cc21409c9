// `leaforax COMMAND --help` and `leaforax run OPERATION --help` through the
// program itself: each names the settings its command reads and gives an
// example, and every operation's example runs.

#include "batch/CommandDeclarations.h"
#include "cli/CommandHelp.h"
#include "settings/BookletSettings.h"
#include "support/NumberedPages.h"
#include "support/ProgramRun.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::FileBytes;
using testing_support::Leaforax;

// One finished run of the program. `status` is the raw wait status, not the exit code, so it has
// to be read through WIFEXITED and WEXITSTATUS.
struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

Ran RunProgram(const std::vector<std::string>& arguments, const fs::path& dir) {
  Leaforax program(arguments, dir / "out.txt", dir / "err.txt");
  Ran ran;
  // The output files are read only after the program has ended, when they are complete. Runs in
  // the same folder share the two file names, so the texts are kept in the result.
  ran.status = program.Wait();
  ran.out = FileBytes(dir / "out.txt");
  ran.err = FileBytes(dir / "err.txt");
  return ran;
}

// The command line of an example, split where a shell would split it.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  // A word is an unbroken run of plain characters and quoted parts, so a quoted space does not
  // split it: `A="x y" b` gives `A="x y"` and `b`, and the first becomes `A=x y` once the quotes
  // are erased. Single quotes and backslashes get no special treatment.
  const std::regex word(R"((?:[^\s"]+|"[^"]*")+)");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator(); ++it) {
    std::string text = it->str();
    std::erase(text, '"');
    words.push_back(text);
  }
  return words;
}

void ExpectHelp(const Ran& ran, const std::string& command, const std::vector<std::string>& keys) {
  EXPECT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 0)
      << command << ": " << testing_support::DescribeStatus(ran.status) << "\n"
      << ran.err;
  // The example must stand on the line right after the heading. The space or newline at the end
  // keeps a longer command name with the same beginning from matching. `command` goes into the
  // pattern unescaped, so it must hold no regex metacharacters.
  EXPECT_TRUE(std::regex_search(ran.out, std::regex("Example:\n  leaforax " + command + "[ \n]")))
      << command << " gives no example:\n"
      << ran.out;
  for (const std::string& key : keys) {
    // The two leading spaces and the equals sign pin the whole key: a listed `PageScaleX=` would
    // not pass for `ScaleX`.
    EXPECT_NE(ran.out.find("  " + key + "="), std::string::npos) << command << " does not list " << key;
  }
}

std::vector<std::string> KeysOf(const std::vector<SettingKeyInfo>& infos) {
  std::vector<std::string> keys;
  for (const SettingKeyInfo& info : infos) {
    keys.push_back(info.key);
  }
  return keys;
}

TEST(CommandHelp, EveryCommandListsItsKeysAndAnExample) {
  const fs::path dir = testing_support::TestOutputDir("cli-help-commands");
  // An empty key list leaves the exit status and the example as the only checks. The other two
  // lists come from the program's own declarations, so a key added there is expected in the help
  // without a change here.
  const struct {
    const char* command;
    std::vector<std::string> keys;
  } kCommands[] = {
      {"list", {}},
      {"info", {}},
      {"run", {}},
      {"sequence", {}},
      {"booklet", KeysOf(ListBookletSettingKeys())},
      {"duplicates", {}},
      {"blank-pages", FindCommandDeclaration("delete-blank-pages")->keys},
      {"flatten", {}},
      {"stats", {}},
  };
  for (const auto& command : kCommands) {
    ExpectHelp(RunProgram({command.command, "--help"}, dir), command.command, command.keys);
  }
}

TEST(CommandHelp, EveryOperationListsItsKeysAndAnExample) {
  const fs::path dir = testing_support::TestOutputDir("cli-help-operations");
  // Walks the declarations themselves, so a new operation is tested as soon as it is declared.
  for (const CommandDeclaration& operation : CommandDeclarations()) {
    const Ran ran = RunProgram({"run", operation.runName, "--help"}, dir);
    ExpectHelp(ran, std::string("run ") + operation.runName, operation.keys);
    EXPECT_NE(ran.out.find(operation.summary), std::string::npos) << operation.runName;
    EXPECT_NE(ran.out.find("--pages RANGE"), std::string::npos) << "the options of run stay: " << operation.runName;
  }
  // The batch name names the same operation.
  const Ran byBatchName = RunProgram({"run", "KRVO_LeaforaScaleCommand", "--help"}, dir);
  // The batch name goes in, but the example must show the run name; two keys serve as a sample of
  // the operation's list.
  ExpectHelp(byBatchName, "run scale-content", {"ScaleX", "Alignment"});
}

// What the help shows works as shown, on a document with pages enough for it.
TEST(CommandHelp, EveryOperationsExampleRuns) {
  const fs::path dir = testing_support::TestOutputDir("cli-help-examples");
  const fs::path input = dir / "in.pdf";
  testing_support::WriteNumberedPages(input, 12);
  for (const CommandDeclaration& operation : CommandDeclarations()) {
    std::vector<std::string> words = Words(cli::OperationExample(operation));
    ASSERT_GE(words.size(), 5u);
    ASSERT_EQ(words.front(), "leaforax");
    // RunProgram takes the arguments alone, without the program's name.
    words.erase(words.begin());
    // One output per operation, so a file written by an earlier example cannot satisfy the check
    // for this one.
    const fs::path output = dir / (std::string(operation.runName) + ".pdf");
    for (std::string& word : words) {
      // Only whole words are replaced, and only after splitting, so a test folder with spaces in
      // its path still arrives as one argument.
      word = word == "in.pdf" ? input.string() : word == "out.pdf" ? output.string() : word;
    }
    words.push_back("-q");
    const Ran ran = RunProgram(words, dir);
    EXPECT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 0)
        << cli::OperationExample(operation) << ": " << testing_support::DescribeStatus(ran.status) << "\n"
        << ran.err;
    EXPECT_TRUE(fs::is_regular_file(output)) << operation.runName;
  }
}

TEST(CommandHelp, TheProgramsHelpNamesTheHelpPages) {
  const fs::path dir = testing_support::TestOutputDir("cli-help-pages");
  const Ran ran = RunProgram({"--help"}, dir);
  std::smatch index;
  // The group takes the rest of the line as the path, which must then name a real file where the
  // test runs.
  ASSERT_TRUE(std::regex_search(ran.out, index, std::regex("Help pages, one per command: (.*)\n?$"))) << ran.out;
  EXPECT_TRUE(fs::is_regular_file(index[1].str())) << index[1];
}

}  // namespace
