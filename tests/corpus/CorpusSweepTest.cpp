// Every command the command line runs, with its default settings, on every
// corpus file: each ends with status 0 and an output that `qpdf --check` finds
// no worse than the input, or refuses with status 1 or 2 and says why, leaving
// no output. A crash ends the file's test process, which fails it.
//
// Each file's outcomes are written as a table row (row.md) with the messages of
// its refusals (refusals.txt) into the test's output folder.

#include "batch/CommandDeclarations.h"
#include "cli/BlankPagesCommand.h"
#include "cli/BookletCommand.h"
#include "cli/DuplicatesCommand.h"
#include "cli/FlattenCommand.h"
#include "cli/StatsCommand.h"
#include "support/CliRun.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What `qpdf --check` finds, worst last: its exit status 0 (nothing), 3
// (warnings) or 2 (errors, or the file does not open).
enum class CheckResult { kClean, kWarnings, kErrors };

CheckResult QpdfCheck(const fs::path& file) {
  const std::string command = "qpdf --check '" + file.string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  if (status != -1 && WIFEXITED(status)) {
    switch (WEXITSTATUS(status)) {
      case 0:
        return CheckResult::kClean;
      case 3:
        return CheckResult::kWarnings;
      default:
        break;
    }
  }
  return CheckResult::kErrors;
}

const char* CheckName(CheckResult result) {
  switch (result) {
    case CheckResult::kClean:
      return "clean";
    case CheckResult::kWarnings:
      return "warnings";
    case CheckResult::kErrors:
      return "errors";
  }
  return "";
}

// The sweep of a long file looks at its spread pages only: writes them with
// qpdf as `sample` and returns true, or returns false for a file short enough
// (or one qpdf cannot read).
bool WriteSpreadPagesOfLongFile(const std::string& file, const fs::path& sample) {
  try {
    QPDF source;
    source.setSuppressWarnings(true);
    source.processFile(file.c_str());
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(source).getAllPages();
    const int pageCount = static_cast<int>(pages.size());
    if (testing_support::SpreadPages(pageCount).size() == pages.size()) {
      return false;
    }
    QPDF out;
    out.emptyPDF();
    QPDFPageDocumentHelper outPages(out);
    for (const int page : testing_support::SpreadPages(pageCount)) {
      outPages.addPage(pages[static_cast<std::size_t>(page)], false);
    }
    QPDFWriter writer(out, sample.c_str());
    writer.write();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// One command on one input: its exit status and what it said on stderr. Those
// that write nothing leave `output` absent.
using Command = std::function<int(testing_support::PluginSession&, const std::string& input, const fs::path& output,
                                  std::ostringstream& err)>;

struct SweptCommand {
  std::string name;
  Command run;
  bool writes = true;
};

std::vector<SweptCommand> SweptCommands() {
  std::vector<SweptCommand> commands;
  for (const CommandDeclaration& declaration : CommandDeclarations()) {
    commands.push_back({declaration.runName, [name = declaration.runName](auto& session, const std::string& input,
                                                                          const fs::path& output, auto& err) {
                          return testing_support::RunCli(session, name, {input}, output, err);
                        }});
  }
  commands.push_back({"booklet", [](auto& session, const std::string& input, const fs::path& output, auto& err) {
                        cli::BookletOptions options;
                        options.arguments = {input};
                        options.output = output.string();
                        options.quiet = true;
                        return cli::RunBooklet(session.host, options, err);
                      }});
  commands.push_back({"blank-pages",
                      [](auto& session, const std::string& input, const fs::path&, auto& err) {
                        cli::BlankPagesOptions options;
                        options.arguments = {input};
                        options.quiet = true;
                        std::ostringstream out;
                        return cli::RunBlankPages(session.host, options, out, err);
                      },
                      false});
  commands.push_back({"duplicates", [](auto& session, const std::string& input, const fs::path& output, auto& err) {
                        cli::DuplicatesOptions options;
                        options.input = input;
                        options.deleteIdentical = true;
                        options.output = output.string();
                        options.quiet = true;
                        std::ostringstream out;
                        return cli::RunDuplicates(session.host, options, out, err);
                      }});
  commands.push_back({"flatten", [](auto& session, const std::string& input, const fs::path& output, auto& err) {
                        cli::FlattenOptions options;
                        options.input = input;
                        options.output = output.string();
                        options.quiet = true;
                        return cli::RunFlatten(session.host, options, err);
                      }});
  commands.push_back({"stats",
                      [](auto& session, const std::string& input, const fs::path&, auto& err) {
                        cli::StatsOptions options;
                        options.files = {input};
                        std::ostringstream out;
                        return cli::RunStats(session.host, options, out, err);
                      },
                      false});
  return commands;
}

// A message's lines on one line, without the program's prefix.
std::string OneLine(const std::string& message) {
  constexpr std::string_view kPrefix = "leaforax: ";
  std::istringstream lines(message);
  std::string joined;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(kPrefix)) {
      line.erase(0, kPrefix.size());
    }
    if (!line.empty()) {
      joined += (joined.empty() ? "" : " / ") + line;
    }
  }
  return joined;
}

class CorpusSweep : public ::testing::TestWithParam<std::string> {
protected:
  CorpusSweep() {
    // What the host shows the user (the page a command stopped at, and why)
    // goes with the command's own message, as the command line prints both.
    session_.host.View().SetMessageSink([this](const std::string& message) { shown_ << message << "\n"; });
  }

  testing_support::PluginSession session_;
  std::ostringstream shown_;
};

TEST_P(CorpusSweep, EveryCommandSucceedsCleanlyOrRefusesWithAReason) {
  const std::string& file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);
  ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
  const std::string name = testing_support::CorpusTestName(file);
  const fs::path dir = testing_support::TestOutputDir("corpus-sweep-" + name);

  const fs::path sample = dir / "sample.pdf";
  const std::string input = WriteSpreadPagesOfLongFile(file, sample) ? sample.string() : file;
  const CheckResult before = QpdfCheck(input);

  std::ostringstream row;
  std::ostringstream refusals;
  row << "| " << fs::path(file).filename().string() << (input == file ? "" : " (spread pages)") << " | "
      << CheckName(before) << " |";
  for (const SweptCommand& command : SweptCommands()) {
    SCOPED_TRACE(command.name);
    const fs::path output = dir / (command.name + ".pdf");
    std::ostringstream err;
    shown_.str("");
    const int status = command.run(session_, input, output, err);
    ASSERT_TRUE(status == 0 || status == 1 || status == 2) << status;
    if (status == 0) {
      if (command.writes) {
        ASSERT_TRUE(fs::exists(output));
        const CheckResult after = QpdfCheck(output);
        EXPECT_LE(after, before) << "qpdf --check finds " << CheckName(after) << " in " << output << ", "
                                 << CheckName(before) << " in the input";
      }
      row << " ok |";
    } else {
      EXPECT_FALSE(fs::exists(output)) << "a refusal wrote " << output;
      const std::string message = OneLine(shown_.str() + err.str());
      EXPECT_FALSE(message.empty()) << "status " << status << " without a message";
      row << " " << status << " |";
      refusals << command.name << "\t" << status << "\t" << message << "\n";
    }
  }
  std::ofstream(dir / "row.md") << row.str() << "\n";
  std::ofstream(dir / "refusals.txt") << refusals.str();
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusSweep, ::testing::ValuesIn(testing_support::CorpusFiles()),
                         [](const auto& param) { return testing_support::CorpusTestName(param.param); });

}  // namespace
