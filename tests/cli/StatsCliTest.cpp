// `leaforax stats` and `leaforax flatten`: what they print and write, and how
// they treat files they cannot read.

#include "cli/FlattenCommand.h"
#include "cli/StatsCommand.h"
#include "fixtures/FixtureBuilder.h"
#include "fixtures/Fixtures.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qpdf/QPDF.hh>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the two commands inside the test process, on the host of a plugin session, and checks their
// return value, their streams and the files they leave. SetUp gives each test its own output
// folder, which has to exist before a fixture is written to it. The statistics tests mostly go
// through one helper that fills the shared output and error streams, then parse the JSON or search
// the text. The flatten tests call their command directly with a local error stream and look at
// the result on disk.
class StatsCli : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so no test goes on to use the host
    // of a session that has no plugin.
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("stats-cli-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  std::string WriteFixture(const std::string& name) {
    const fs::path path = dir_ / (name + ".pdf");
    fixtures::FindFixture(name)->build({}).Write(path);
    return path.string();
  }

  int Stats(std::vector<std::string> files, bool asJson) {
    // Both streams are emptied first because a test may call this more than once; without it a
    // second run's JSON would follow the first's and fail to parse.
    out_.str({});
    err_.str({});
    cli::StatsOptions options;
    options.files = std::move(files);
    options.json = asJson;
    return cli::RunStats(session_.host, options, out_, err_);
  }

  testing_support::PluginSession session_;
  fs::path dir_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(StatsCli, JsonCountsEachFileAndTheSums) {
  const std::string annotations = WriteFixture("annotations");
  const std::string outlines = WriteFixture("outlines");
  const std::string form = WriteFixture("acroform");
  ASSERT_EQ(Stats({annotations, outlines, form}, true), 0) << err_.str();
  const json result = json::parse(out_.str());
  ASSERT_EQ(result["files"].size(), 3u);
  const json& first = result["files"][0];
  EXPECT_EQ(first["file"], annotations);
  EXPECT_EQ(first["pages"], 1);
  EXPECT_EQ(first["annotations"], 7);
  EXPECT_EQ(first["links"], 1);
  EXPECT_EQ(first["text_annotations"], 2);
  // Sizes are compared with the files on disk rather than with fixed numbers, so a fixture may
  // change its length without breaking the test.
  EXPECT_EQ(first["file_size"], fs::file_size(annotations));
  EXPECT_TRUE(first["version"].is_string());
  EXPECT_EQ(result["files"][1]["bookmarks"], 9);
  EXPECT_EQ(result["files"][2]["form_fields"], 5);
  const json& total = result["total"];
  EXPECT_EQ(total["files"], 3);
  // The first file has 1 of these 8 pages and 7 of the 13 annotations below, so the other two must
  // add 7 pages and 6 annotations. A total that merely repeated one file would fail.
  EXPECT_EQ(total["pages"], 8);
  EXPECT_EQ(total["annotations"], 13);
  EXPECT_EQ(total["bookmarks"], 9);
  EXPECT_EQ(total["form_fields"], 5);
  EXPECT_EQ(total["file_size"], fs::file_size(annotations) + fs::file_size(outlines) + fs::file_size(form));
  EXPECT_TRUE(result["failed"].empty());
}

TEST_F(StatsCli, WordsOfEachFileAndTheirSum) {
  const fs::path words = dir_ / "words.pdf";
  fixtures::Document doc;
  doc.AddPage({0, 0, 300, 200}).Font("F1", "Helvetica").Content("BT /F1 12 Tf 20 150 Td (one two three) Tj ET");
  doc.AddPage({0, 0, 300, 200}).Font("F1", "Helvetica").Content("BT /F1 12 Tf 20 150 Td (four five) Tj ET");
  // A page with empty content adds no words: 3 + 2 + 0 gives the 5 expected for the file. Naming
  // the same file twice then gives 10, since a repeated argument is counted again and not merged.
  doc.AddPage({0, 0, 300, 200}).Content("");
  doc.Write(words);
  ASSERT_EQ(Stats({words.string(), words.string()}, true), 0) << err_.str();
  const json result = json::parse(out_.str());
  EXPECT_EQ(result["files"][0]["words"], 5);
  EXPECT_EQ(result["total"]["words"], 10);
}

// A missing file, a file that is no PDF and one that needs a password are each
// named with the reason; the readable ones are still counted, and the run ends
// with status 1.
TEST_F(StatsCli, UnreadableFilesAreNamedAndTheOthersCounted) {
  const std::string sample = WriteFixture("sample");
  const std::string locked = WriteFixture("encrypted-user");
  const fs::path garbage = dir_ / "garbage.pdf";
  std::ofstream(garbage) << "not a PDF at all";
  const std::string missing = (dir_ / "missing.pdf").string();
  for (const bool asJson : {true, false}) {
    // The unreadable files stand on both sides of the good one, so a run that stopped at the first
    // failure would never reach the sample.
    ASSERT_EQ(Stats({locked, sample, garbage.string(), missing}, asJson), 1);
    for (const std::string& bad : {locked, garbage.string(), missing}) {
      EXPECT_NE(err_.str().find(bad), std::string::npos) << bad << " not named in: " << err_.str();
    }
    if (asJson) {
      const json result = json::parse(out_.str());
      ASSERT_EQ(result["files"].size(), 1u);
      EXPECT_EQ(result["files"][0]["file"], sample);
      EXPECT_EQ(result["total"]["pages"], 3);
      ASSERT_EQ(result["failed"].size(), 3u);
      // Failures keep the order of the arguments with the readable file left out: arguments 0, 2
      // and 3 become entries 0, 1 and 2.
      EXPECT_EQ(result["failed"][0]["file"], locked);
      EXPECT_EQ(result["failed"][1]["file"], garbage.string());
      EXPECT_EQ(result["failed"][2]["file"], missing);
      for (const json& failed : result["failed"]) {
        EXPECT_FALSE(failed["error"].get<std::string>().empty());
      }
    } else {
      // Only files that could be read are counted, here 1 of the 4 given.
      EXPECT_NE(out_.str().find("Number of files: 1"), std::string::npos) << out_.str();
    }
  }
}

// Standard input gives its one password line to every file, not only to the first.
TEST_F(StatsCli, APasswordFromStandardInputOpensEveryFile) {
  const std::string first = WriteFixture("encrypted-user");
  const std::string second = (dir_ / "second.pdf").string();
  fs::copy_file(first, second);
  // The stream holds a single line, so a run that read standard input again for the second file
  // would find it at its end.
  std::istringstream input(std::string(fixtures::kUserPassword) + "\n");
  std::streambuf* const standardInput = std::cin.rdbuf(input.rdbuf());
  cli::StatsOptions options;
  options.files = {first, second};
  options.json = true;
  options.passwordFile = "-";
  const int status = cli::RunStats(session_.host, options, out_, err_);
  // The old buffer goes back before any assertion, because a failing ASSERT returns at once and
  // would leave std::cin pointing at the buffer of a destroyed local stream.
  std::cin.rdbuf(standardInput);
  ASSERT_EQ(status, 0) << err_.str();
  EXPECT_EQ(json::parse(out_.str())["files"].size(), 2u);
}

// The text form: each file's report, then the sums.
TEST_F(StatsCli, TextShowsEachReportAndTheTotal) {
  // The unit is set on the host's view before the run, because the page size expected below is
  // given in inches.
  session_.host.View().SetPageUnits(1);
  const std::string sample = WriteFixture("sample");
  ASSERT_EQ(Stats({sample, sample}, false), 0);
  const std::string text = out_.str();
  EXPECT_NE(text.find(sample + "\n  Number of files: 1\n  File version: "), std::string::npos) << text;
  EXPECT_NE(text.find("  Page size: 8 x 11 in\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Total\n  Number of files: 2\n"), std::string::npos) << text;
  // The sample has 3 pages and is given twice, hence 6.
  EXPECT_NE(text.find("  Number of pages: 6\n"), std::string::npos) << text;
}

TEST_F(StatsCli, FlattenWritesADocumentWithoutAnnotations) {
  const std::string in = WriteFixture("acroform");
  const fs::path out = dir_ / "flat.pdf";
  std::ostringstream err;
  ASSERT_EQ(cli::RunFlatten(session_.host, {in, out.string(), std::nullopt, true}, err), 0) << err.str();
  // The result is read back with qpdf and not through the host that wrote it, so the check does
  // not rest on the code under test.
  QPDF qpdf;
  qpdf.processFile(out.c_str());
  for (QPDFObjectHandle page : qpdf.getAllPages()) {
    EXPECT_FALSE(page.hasKey("/Annots"));
  }
  // Removing the widgets from the pages is not enough: the form entry in the document catalogue
  // has to go as well.
  EXPECT_FALSE(qpdf.getRoot().hasKey("/AcroForm"));
}

// Refusals before anything is written: no output, the input as output, a
// missing input, and a file whose security does not permit editing.
TEST_F(StatsCli, FlattenRefusesBadInputAndOutput) {
  const std::string in = WriteFixture("acroform");
  const std::string owner = WriteFixture("encrypted-owner");
  struct Case {
    std::string input;
    std::string output;
    int status;
    const char* says;
  };
  // Status 2 stands for arguments that cannot be used, status 1 for a document that was opened but
  // may not be changed. Each case also names a piece of the message, so that a refusal for another
  // reason does not pass.
  const Case cases[] = {
      {in, "", 2, "no output file"},
      {in, in, 2, "must not be the input"},
      {(dir_ / "missing.pdf").string(), (dir_ / "a.pdf").string(), 2, "no such file"},
      {owner, (dir_ / "b.pdf").string(), 1, "do not permit"},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    EXPECT_EQ(cli::RunFlatten(session_.host, {c.input, c.output, std::nullopt, true}, err), c.status) << c.says;
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    // An empty name has no file to look for, and where output and input are the same the file
    // exists already; only the other cases can show that nothing was written.
    if (!c.output.empty() && c.output != c.input) {
      EXPECT_FALSE(fs::exists(c.output));
    }
  }
}

}  // namespace
