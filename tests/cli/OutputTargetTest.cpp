// Where leaforax writes a result: a regular file (a symbolic link stands for
// the file it leads to), standard output for `-o -`, never a FIFO, device or
// folder; and an interrupted run leaves no partial file behind. The last two
// run the real program as a child process.

#include "cli/RunCommand.h"
#include "cli/SequenceCommand.h"
#include "fixtures/FixtureBuilder.h"
#include "support/PluginSession.h"
#include "support/ProgramRun.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::DescribeStatus;
using testing_support::Leaforax;
using testing_support::WriteSlowToSave;

// Each page's decoded content, in order.
std::vector<std::string> Pages(QPDF& qpdf) {
  // A page's content may be split over several streams, so they are joined in order, with nothing
  // put between them.
  std::vector<std::string> pages;
  for (QPDFObjectHandle page : qpdf.getAllPages()) {
    std::string content;
    for (QPDFObjectHandle stream : page.getPageContents()) {
      // Generalized decoding undoes filters such as Flate, so two files compare equal by what
      // their pages draw, however each writer compressed them.
      auto data = stream.getStreamData(qpdf_dl_generalized);
      content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
    pages.push_back(content);
  }
  return pages;
}

// The strings are copies, so they stay valid once the local QPDF object has closed the file. A
// file qpdf cannot read throws and fails the test.
std::vector<std::string> Pages(const fs::path& file) {
  QPDF qpdf;
  qpdf.processFile(file.c_str());
  return Pages(qpdf);
}

std::vector<std::string> Reversed(std::vector<std::string> pages) {
  std::reverse(pages.begin(), pages.end());
  return pages;
}

// Each test gets a new fixture object, and with it its own plugin session and a freshly written
// four-page input. Tests that check a refusal or a result in-process go through Run; the others
// start the program as a child on the same input.
class OutputTarget : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to use a
    // session without a plugin.
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir("cli-output");
    fixtures::Document doc;
    // The four pages show different text, "page 1" to "page 4", so a reversed result cannot be
    // mistaken for an unchanged copy.
    for (int page = 0; page < 4; ++page) {
      doc.AddPage({0, 0, 300, 400})
          .Font("F1", "Helvetica")
          .Content("BT /F1 20 Tf 30 300 Td (page " + std::to_string(page + 1) + ") Tj ET");
    }
    input_ = dir_ / "in.pdf";
    doc.Write(input_);
  }

  // Runs reverse-pages in this process and returns its exit status. The message stream is emptied
  // first, so after the call err_ holds only what this run said.
  int Run(const std::string& output) {
    cli::RunOptions options;
    options.operation = "reverse-pages";
    options.arguments = {input_.string()};
    options.output = output;
    options.quiet = true;
    err_.str("");
    return cli::RunOperation(session_.host, session_.host.Batch(), options, err_);
  }

  testing_support::PluginSession session_;
  fs::path dir_;
  fs::path input_;
  std::ostringstream err_;
};

TEST_F(OutputTarget, WhatIsNotARegularFileIsRefusedBeforeAnythingIsWritten) {
  const fs::path out = dir_ / "out";
  fs::create_directories(out / "folder");
  ASSERT_EQ(::mkfifo((out / "fifo").c_str(), 0600), 0);
  // The link's text is relative and is resolved from the folder holding the link, so it leads to
  // out/fifo.
  fs::create_symlink("fifo", out / "to-fifo");
  fs::create_symlink("/dev/null", out / "to-null");
  fs::create_symlink(input_, out / "to-input");
  // Taken once every special file and link is in place; any name added or lost by the refused runs
  // shows up as a difference.
  const std::vector<std::string> before = testing_support::FolderEntries(out);

  struct Case {
    fs::path output;
    std::string message;
  };
  // The first three outputs are unsuitable themselves, the next two lead to something unsuitable.
  // The last leads to a regular file, which is refused only because it is the input.
  const Case cases[] = {
      {out / "fifo", "it is a FIFO, not a regular file"},
      {"/dev/null", "it is a character device, not a regular file"},
      {out / "folder", "it is a directory, not a regular file"},
      {out / "to-fifo", "a FIFO, not a regular file"},
      {out / "to-null", "it leads to '/dev/null', a character device"},
      {out / "to-input", "must not be the input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output.string());
    EXPECT_EQ(Run(c.output.string()), 2);
    // The message has to name the path the user gave, so for a link that is the link's own path
    // and not just its target.
    EXPECT_NE(err_.str().find(c.output.string()), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
  }
  // Equal names do not prove equal files: a FIFO replaced by a PDF of the same name would pass
  // here. The type checks that follow cover that.
  EXPECT_EQ(testing_support::FolderEntries(out), before) << "nothing written, nothing replaced";
  EXPECT_TRUE(fs::is_fifo(out / "fifo"));
  EXPECT_TRUE(fs::is_empty(out / "folder"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // A sequence's result would land on a FIFO of the output folder.
  const fs::path sequenceFile = dir_ / "steps.json";
  // The temporary stream is destroyed at the end of the statement, so the steps are flushed and
  // closed before RunSequence reads them.
  std::ofstream(sequenceFile) << R"({"steps": [{"command": "reverse-pages"}]})";
  // The sequence names its result after the input, in.pdf, so this is where it would land. The
  // FIFO is made only now because the comparison with the earlier listing is already done.
  ASSERT_EQ(::mkfifo((out / "in.pdf").c_str(), 0600), 0);
  cli::SequenceOptions sequence;
  sequence.sequenceFile = sequenceFile.string();
  sequence.inputs = {input_.string()};
  sequence.outDir = out.string();
  sequence.quiet = true;
  err_.str("");
  EXPECT_EQ(cli::RunSequence(session_.host, session_.host.Batch(), sequence, err_), 2);
  EXPECT_NE(err_.str().find((out / "in.pdf").string() + "': it is a FIFO"), std::string::npos) << err_.str();
  EXPECT_TRUE(fs::is_fifo(out / "in.pdf"));
}

TEST_F(OutputTarget, ALinkedOutputReplacesTheFileAtTheEndOfItsLinks) {
  fs::create_directory(dir_ / "results");
  const fs::path file = dir_ / "results" / "current.pdf";
  std::ofstream(file) << "an older result";
  // Set explicitly because the umask shapes the mode of a newly created file. The test later
  // expects exactly this mode on the replaced file.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  fs::create_symlink("results/current.pdf", dir_ / "latest.pdf");

  ASSERT_EQ(Run((dir_ / "latest.pdf").string()), 0) << err_.str();
  // Writing to the link's path and replacing it would also give a readable PDF there, so the link
  // must still be a link with its text unchanged.
  EXPECT_TRUE(fs::is_symlink(dir_ / "latest.pdf"));
  EXPECT_EQ(fs::read_symlink(dir_ / "latest.pdf"), "results/current.pdf");
  EXPECT_EQ(Pages(file), Reversed(Pages(input_)));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits from st_mode and leaves the permission bits, which must have
  // been carried over from the older result.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(testing_support::FolderEntries(dir_ / "results"), std::vector<std::string>{"current.pdf"})
      << "no temporary file left";
}

TEST_F(OutputTarget, DashWritesThePdfToStandardOutput) {
  Leaforax child({"run", "reverse-pages", input_.string(), "-o", "-"}, dir_ / "stdout.bin", dir_ / "stderr.txt");
  const int status = child.Wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << DescribeStatus(status) << ": " << testing_support::FileBytes(dir_ / "stderr.txt");

  const std::string pdf = testing_support::FileBytes(dir_ / "stdout.bin");
  QPDF qpdf;
  // qpdf reads from this buffer without copying it. The string is declared before the QPDF object
  // and so outlives it.
  qpdf.processMemoryFile("standard output", pdf.data(), pdf.size());
  EXPECT_EQ(Pages(qpdf), Reversed(Pages(input_)));
  // The notice goes to standard error; on standard output it would be mixed into the PDF bytes.
  // The whole text is compared, so any further warning fails the test too.
  EXPECT_EQ(testing_support::FileBytes(dir_ / "stderr.txt"), "leaforax: wrote to standard output\n");
  EXPECT_EQ(testing_support::FolderEntries(dir_), (std::vector<std::string>{"in.pdf", "stderr.txt", "stdout.bin"}));
}

TEST_F(OutputTarget, StandardOutputOntoTheInputIsRefused) {
  const std::string before = testing_support::FileBytes(input_);
  // The input doubles as the child's standard output, with O_APPEND. Truncating it on opening
  // would leave the program nothing to read and make the comparison with the earlier bytes fail.
  Leaforax child({"run", "reverse-pages", input_.string(), "-o", "-"}, input_, dir_ / "stderr.txt", {}, O_APPEND);
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << DescribeStatus(status);
  EXPECT_NE(testing_support::FileBytes(dir_ / "stderr.txt").find("must not be the input"), std::string::npos)
      << testing_support::FileBytes(dir_ / "stderr.txt");
  EXPECT_EQ(testing_support::FileBytes(input_), before);
}

// One way to interrupt a run. With ignoredAtStart the child begins with the signal ignored and is
// expected to finish its work; without it, the signal must end the run.
struct Interrupt {
  int signal;
  bool ignoredAtStart;  // as under nohup
};

// GoogleTest finds this by argument lookup and uses it to print the parameter, for example "HUP
// ignored at start", where it would otherwise dump bytes.
void PrintTo(const Interrupt& interrupt, std::ostream* out) {
  *out << ::sigabbrev_np(interrupt.signal) << (interrupt.ignoredAtStart ? " ignored at start" : "");
}

class InterruptedRun : public ::testing::TestWithParam<Interrupt> {};

TEST_P(InterruptedRun, LeavesNoPartialFileAndDiesOfTheSignal) {
  const Interrupt interrupt = GetParam();
  const fs::path dir = testing_support::TestOutputDir("cli-interrupted");
  fs::create_directory(dir / "out");
  WriteSlowToSave(dir / "big.pdf");
  const fs::path output = dir / "out" / "big.pdf";
  // The child's own output files lie outside the out folder, so a listing of that folder shows
  // just the result and its temporary file.
  Leaforax child(
      {"run", "scale-content", "ScaleX=0.5", "Alignment=1", (dir / "big.pdf").string(), "-o", output.string()},
      dir / "stdout.txt", dir / "stderr.txt",
      interrupt.ignoredAtStart ? std::vector<int>{interrupt.signal} : std::vector<int>{});

  // Waits for the temporary file, then interrupts.
  const auto writing = [&] {
    const std::vector<std::string> entries = testing_support::FolderEntries(dir / "out");
    // The temporary file sits beside the result, under a hidden name that starts with the result's
    // own name. Seeing it means the save has begun but is not finished.
    return std::any_of(entries.begin(), entries.end(),
                       [](const std::string& name) { return name.starts_with(".big.pdf."); });
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  // The loop ends when the temporary file appears, when the child is gone, or at the deadline. The
  // two assertions after it tell these cases apart, so a signal is sent only in the first.
  while (!writing() && !child.Ended() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(child.Ended()) << "the run ended before it was interrupted: " << DescribeStatus(child.Wait()) << ": "
                              << testing_support::FileBytes(dir / "stderr.txt");
  ASSERT_TRUE(writing()) << "no temporary file appeared";
  ASSERT_EQ(::kill(child.Pid(), interrupt.signal), 0);
  const int status = child.Wait();

  if (interrupt.ignoredAtStart) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << DescribeStatus(status);
    EXPECT_EQ(testing_support::FolderEntries(dir / "out"), std::vector<std::string>{"big.pdf"});
    EXPECT_EQ(Pages(output).size(), 1u);
  } else {
    // The process must be killed by the signal itself. A normal exit with an error status would
    // hide from a parent, such as a shell, that the run was interrupted.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == interrupt.signal) << DescribeStatus(status);
    // front() is evaluated only if the expectation fails, and then the folder has at least one
    // entry.
    EXPECT_TRUE(fs::is_empty(dir / "out")) << "left behind: " << testing_support::FolderEntries(dir / "out").front();
  }
  fs::remove(dir / "big.pdf");
  // After a run that was killed there is no result; fs::remove then just returns false, so both
  // outcomes share this cleanup.
  fs::remove(output);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRun,
                         ::testing::Values(Interrupt{SIGTERM, false}, Interrupt{SIGINT, false},
                                           Interrupt{SIGHUP, false}, Interrupt{SIGHUP, true}),
                         [](const ::testing::TestParamInfo<Interrupt>& param) {
                           // Test names must be unique and free of blanks, so the two SIGHUP cases
                           // become "HUP" and "HUPIgnoredAtStart".
                           return std::string(::sigabbrev_np(param.param.signal)) +
                                  (param.param.ignoredAtStart ? "IgnoredAtStart" : "");
                         });

}  // namespace
