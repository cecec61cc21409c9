// leaforax duplicates: the pairs as text and as JSON, deleting the identical
// pages into a new file, and the usage it refuses.

#include "cli/DuplicatesCommand.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"
#include "support/TextPages.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qpdf/QPDF.hh>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Gives each test its own plug-in session, a folder named after the test and a new seven-page
// input. A failed assertion in SetUp keeps the test body from running, so the tests can rely on a
// loaded plug-in.
class DuplicatesCli : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("cli-duplicates-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    input_ = dir_ / "in.pdf";
    // Pages 2 and 5 alike, page 6 one character from page 3, page 7 like 2.
    const std::string body = "The quick brown fox jumps\nover the lazy dog again";
    const std::string other = "Nothing on this page is like\nany other page of the file";
    // The list order gives the page numbers: the cover is page 1 and "Short" page 4, and neither
    // belongs in an expected pair.
    testing_support::WriteTextPages(input_,
                                    {"Cover page text that is unique", body, other, "Short", body, other + "s", body});
  }

  // Empties both streams first, so a test that runs the command twice sees only the latest output.
  // The options are a copy, which leaves the caller's `quiet` as it was.
  int Run(cli::DuplicatesOptions options) {
    out_.str("");
    err_.str("");
    options.quiet = true;
    return cli::RunDuplicates(session_.host, options, out_, err_);
  }

  // Counts with qpdf directly instead of trusting the command's own report; a missing or
  // unreadable file throws and fails the test.
  static int PageCount(const fs::path& file) {
    QPDF qpdf;
    qpdf.processFile(file.c_str());
    return static_cast<int>(qpdf.getAllPages().size());
  }

  testing_support::PluginSession session_;
  fs::path dir_;
  fs::path input_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(DuplicatesCli, PrintsThePairsAsJsonAndText) {
  cli::DuplicatesOptions options;
  options.input = input_.string();
  options.json = true;
  ASSERT_EQ(Run(options), 0) << err_.str();
  // The one-line form scripts and people read, in the list's order.
  EXPECT_EQ(out_.str(), "{\"file\": \"" + input_.string() +
                            "\", \"pages\": 7, \"pairs\": [{\"page\": 2, \"duplicate\": 5, \"difference\": 0}, "
                            "{\"page\": 2, \"duplicate\": 7, \"difference\": 0}, "
                            "{\"page\": 3, \"duplicate\": 6, \"difference\": 1}, "
                            "{\"page\": 5, \"duplicate\": 7, \"difference\": 0}]}\n");

  options.json = false;
  ASSERT_EQ(Run(options), 0) << err_.str();
  // The same four pairs in words: difference 0 reads "duplicate", while a difference above it
  // reads "near-duplicate" with the count, as for pages 3 and 6.
  EXPECT_EQ(out_.str(),
            "page 2: duplicate page 5\n"
            "page 2: duplicate page 7\n"
            "page 3: near-duplicate page 6 (1 character(s) difference)\n"
            "page 5: duplicate page 7\n");
}

TEST_F(DuplicatesCli, DeleteWritesTheDocumentWithoutTheIdenticalPages) {
  cli::DuplicatesOptions options;
  options.input = input_.string();
  options.deleteIdentical = true;
  options.output = (dir_ / "out.pdf").string();
  ASSERT_EQ(Run(options), 0) << err_.str();
  // Pages 5 and 7 go as copies of page 2, which stays: 7 - 2 = 5. Page 6 differs from page 3 by
  // one character, so it is not identical and stays too.
  EXPECT_EQ(PageCount(dir_ / "out.pdf"), 5);
  EXPECT_EQ(PageCount(input_), 7);

  // What is left has near-duplicates only.
  cli::DuplicatesOptions again;
  again.input = options.output;
  again.json = true;
  ASSERT_EQ(Run(again), 0) << err_.str();
  // The old page 6 is now page 5, because the old page 5 before it is gone; page 3 keeps its
  // number. Parsing both sides makes this check independent of spacing.
  EXPECT_EQ(nlohmann::json::parse(out_.str())["pairs"],
            nlohmann::json::parse(R"([{"page": 3, "duplicate": 5, "difference": 1}])"));
}

// Security that forbids assembling pages refuses the deletion as other
// commands refuse what a document's security forbids: status 1, nothing written.
TEST_F(DuplicatesCli, DeleteFollowsTheDocumentsSecurity) {
  const fs::path locked = dir_ / "locked.pdf";
  const std::string encrypt =
      "qpdf --encrypt '' owner 256 --assemble=n -- '" + input_.string() + "' '" + locked.string() + "'";
  // Needs the qpdf program on the path; a result other than 0 stops the test before it could judge
  // a file that was never made. The single quotes keep paths with spaces whole.
  ASSERT_EQ(std::system(encrypt.c_str()), 0);
  cli::DuplicatesOptions options;
  options.input = locked.string();
  options.deleteIdentical = true;
  options.output = (dir_ / "out.pdf").string();
  // Status 1 marks a well-formed request that the document does not allow, apart from the 2 that
  // wrong usage gives.
  EXPECT_EQ(Run(options), 1) << err_.str();
  EXPECT_NE(err_.str().find("Security settings do not permit deleting pages from this document."), std::string::npos)
      << err_.str();
  EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
}

TEST_F(DuplicatesCli, RefusesIncompleteOrWrongUsage) {
  struct Case {
    const char* what;
    bool deleteIdentical;
    std::string output;
    std::string input;
    const char* message;
  };
  // The two options are tried one without the other in both directions, since each needs its
  // partner. Naming the input as the output is refused as well, as is an input that does not
  // exist.
  const Case cases[] = {
      {"--delete without -o", true, "", input_.string(), "--delete and -o/--output go together"},
      {"-o without --delete", false, (dir_ / "x.pdf").string(), input_.string(),
       "--delete and -o/--output go together"},
      {"the input as output", true, input_.string(), input_.string(), ""},
      {"a missing input", false, "", (dir_ / "missing.pdf").string(), "missing.pdf"},
  };
  for (const Case& c : cases) {
    cli::DuplicatesOptions options;
    options.input = c.input;
    options.deleteIdentical = c.deleteIdentical;
    options.output = c.output;
    EXPECT_EQ(Run(options), 2) << c.what;
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << c.what << ": " << err_.str();
    // A refused call prints nothing on the output stream, so a script reading it never takes a
    // message for a result.
    EXPECT_TRUE(out_.str().empty()) << c.what;
  }
  // Checked after the loop: the case with -o alone must not have created its file.
  EXPECT_FALSE(fs::exists(dir_ / "x.pdf"));
}

}  // namespace
