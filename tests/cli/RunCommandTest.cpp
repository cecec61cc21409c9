// leaforax run and sequence, in process: refusals that write nothing, an
// operation that fails, and a sequence that equals its commands run one after
// the other.

#include "cli/RunCommand.h"
#include "fixtures/FixtureBuilder.h"
#include "fixtures/Fixtures.h"
#include "host/SmallFile.h"
#include "support/FifoRead.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Each page's media box, rotation and decoded content, in order: what the
// operations change.
std::vector<std::string> Pages(const fs::path& file) {
  QPDF qpdf;
  qpdf.processFile(file.c_str());
  std::vector<std::string> pages;
  for (QPDFObjectHandle page : qpdf.getAllPages()) {
    std::string content;
    QPDFObjectHandle contents = page.getKey("/Contents");
    for (QPDFObjectHandle stream :
         contents.isArray() ? contents.getArrayAsVector() : std::vector<QPDFObjectHandle>{contents}) {
      if (stream.isStream()) {
        auto data = stream.getStreamData(qpdf_dl_generalized);
        content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
      }
    }
    pages.push_back(page.getKey("/MediaBox").unparse() + " " + page.getKey("/Rotate").unparse() + "\n" + content);
  }
  return pages;
}

class RunCommand : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("cli-run-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    for (int i = 0; i < 3; ++i) {
      fixtures::Document doc;
      for (int page = 0; page < 4 + i; ++page) {
        doc.AddPage({0, 0, 300, 400})
            .Font("F1", "Helvetica")
            .Content("0 0 1 rg 20 20 100 100 re f BT /F1 20 Tf 30 300 Td (page " + std::to_string(page + 1) +
                     ") Tj ET");
      }
      inputs_.push_back(dir_ / ("in-" + std::to_string(i) + ".pdf"));
      doc.Write(inputs_.back());
    }
  }

  int Run(std::vector<std::string> arguments, const std::string& output, const char* operation) {
    cli::RunOptions options;
    options.operation = operation;
    options.arguments = std::move(arguments);
    options.output = output;
    options.quiet = true;
    err_.str("");
    return cli::RunOperation(session_.host, session_.host.Batch(), options, err_);
  }

  testing_support::PluginSession session_;
  fs::path dir_;
  std::vector<fs::path> inputs_;
  std::ostringstream err_;
};

TEST_F(RunCommand, RefusalsNameTheProblemAndWriteNothing) {
  const std::string in = inputs_[0].string();
  const std::string out = (dir_ / "out.pdf").string();
  struct Case {
    const char* operation;
    std::vector<std::string> arguments;
    std::string output;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"shuffle-pages", {in}, out, 2, "unknown operation 'shuffle-pages'"},
      {"scale-content", {"ScaleY=2", in}, out, 2, "does not read 'ScaleY'"},
      {"scale-content", {"Alignment=12", in}, out, 2, "\"Alignment\""},
      {"scale-content", {"ScaleX=half", in}, out, 2, "\"ScaleX\""},
      {"reverse-pages", {"PageSelection=2"}, out, 2, "exactly one input"},
      {"reverse-pages", {in, inputs_[1].string()}, out, 2, "exactly one input"},
      {"reverse-pages", {in}, in, 2, "must not be the input"},
      {"reverse-pages", {(dir_ / "missing.pdf").string()}, out, 2, "no such file"},
      // The engine refuses a range that starts beyond the last page.
      {"reverse-pages",
       {"PageSelection=2", "StartPage=9", "LastPage=12", in},
       out,
       1,
       "Program error. Operation did not complete succesefully."},
  };
  const std::string before = Bytes(inputs_[0]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Run(c.arguments, c.output, c.operation), c.status);
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(out));
  }
  EXPECT_EQ(Bytes(inputs_[0]), before) << "the input is never changed";
}

TEST_F(RunCommand, BatchNamesAndShortNamesRunTheSameOperation) {
  ASSERT_EQ(Run({"PageSelection=2", "StartPage=1", "LastPage=2", inputs_[0].string()}, (dir_ / "a.pdf").string(),
                "reverse-pages"),
            0)
      << err_.str();
  ASSERT_EQ(Run({"PageSelection=2", "StartPage=1", "LastPage=2", inputs_[0].string()}, (dir_ / "b.pdf").string(),
                "KRVO_LeaforaReversePageOrderCommand"),
            0)
      << err_.str();
  const std::vector<std::string> original = Pages(inputs_[0]);
  const std::vector<std::string> reversed = Pages(dir_ / "a.pdf");
  EXPECT_EQ(reversed, (std::vector<std::string>{original[0], original[2], original[1], original[3]}));
  EXPECT_EQ(Pages(dir_ / "b.pdf"), reversed);
}

TEST_F(RunCommand, SequenceEqualsItsCommandsOneAfterTheOther) {
  const fs::path sequenceFile = dir_ / "steps.json";
  std::ofstream(sequenceFile) << R"({"steps": [
      {"command": "KRVO_LeaforaScaleCommand", "Params": {"ScaleX": 0.5, "Alignment": 1}},
      {"command": "reverse-pages"}]})";
  cli::SequenceOptions options;
  options.sequenceFile = sequenceFile.string();
  options.outDir = (dir_ / "done").string();
  options.quiet = true;
  for (const fs::path& input : inputs_) {
    options.inputs.push_back(input.string());
  }
  ASSERT_EQ(cli::RunSequence(session_.host, session_.host.Batch(), options, err_), 0) << err_.str();

  for (const fs::path& input : inputs_) {
    SCOPED_TRACE(input.filename().string());
    const fs::path half = dir_ / ("half-" + input.filename().string());
    const fs::path both = dir_ / ("both-" + input.filename().string());
    ASSERT_EQ(Run({"ScaleX=0.5", "Alignment=1", input.string()}, half.string(), "scale-content"), 0) << err_.str();
    ASSERT_EQ(Run({half.string()}, both.string(), "reverse-pages"), 0) << err_.str();
    EXPECT_EQ(Pages(dir_ / "done" / input.filename()), Pages(both));
  }

  std::ofstream(sequenceFile) << R"({"steps": [{"command": "KRVO_Nothing"}]})";
  EXPECT_EQ(cli::RunSequence(session_.host, session_.host.Batch(), options, err_), 2);
  EXPECT_NE(err_.str().find("KRVO_Nothing"), std::string::npos) << err_.str();
}

TEST_F(RunCommand, SettingsAndSequenceFilesThatAreNotSmallRegularFilesAreRefusedNamingThemOnce) {
  const fs::path out = dir_ / "out.pdf";
  const fs::path outDir = dir_ / "done";
  // The messages of `run --settings FILE` and of `sequence FILE`.
  const auto refusals = [&](const fs::path& file) {
    cli::RunOptions run;
    run.operation = "reverse-pages";
    run.arguments = {inputs_[0].string()};
    run.output = out.string();
    run.settingsFile = file.string();
    run.quiet = true;
    std::ostringstream runErr;
    EXPECT_EQ(cli::RunOperation(session_.host, session_.host.Batch(), run, runErr), 2);
    cli::SequenceOptions sequence;
    sequence.sequenceFile = file.string();
    sequence.inputs = {inputs_[0].string()};
    sequence.outDir = outDir.string();
    sequence.quiet = true;
    std::ostringstream sequenceErr;
    EXPECT_EQ(cli::RunSequence(session_.host, session_.host.Batch(), sequence, sequenceErr), 2);
    return std::vector<std::string>{runErr.str(), sequenceErr.str()};
  };

  const fs::path folder = dir_ / "folder.json";
  fs::create_directory(folder);
  const fs::path large = dir_ / "large.json";
  std::ofstream(large, std::ios::binary) << "{}" << std::string(host::kMaxSettingsFileBytes, ' ');
  const fs::path fifo = dir_ / "fifo.json";
  std::vector<std::string> fifoMessages;
  ASSERT_TRUE(testing_support::ReadsFifoWithoutBlocking(fifo, [&] { fifoMessages = refusals(fifo); }))
      << "reading waited for a writer";

  struct Case {
    fs::path file;
    std::vector<std::string> messages;
    std::string problem;
  };
  const Case cases[] = {
      {folder, refusals(folder), "' is a directory\n"},
      {large, refusals(large), "' is too large to read: " + std::to_string(host::kMaxSettingsFileBytes + 2) + " bytes"},
      {fifo, fifoMessages, "' is not a regular file\n"},
  };
  for (const Case& c : cases) {
    for (const std::string& message : c.messages) {
      SCOPED_TRACE(message);
      EXPECT_TRUE(message.starts_with("leaforax: '" + c.file.string() + c.problem));
      EXPECT_EQ(message.find(c.file.string()), message.rfind(c.file.string())) << "the file is named once";
    }
  }
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(outDir / inputs_[0].filename()));
}

}  // namespace
