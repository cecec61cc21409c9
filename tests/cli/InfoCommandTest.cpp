#include "cli/InfoCommand.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

struct InfoRun {
  int status;
  std::string out;
  std::string err;
};

InfoRun Info(const cli::InfoOptions& options) {
  std::ostringstream out, err;
  const int status = cli::RunInfo(options, out, err);
  return {status, out.str(), err.str()};
}

TEST(InfoCommand, BadInputIsStatusTwoWithAMessage) {
  const auto dir = testing_support::TestOutputDir("info-bad-input");
  std::ofstream(dir / "not.pdf") << "this is not a PDF file at all";

  const InfoRun missing = Info({(dir / "missing.pdf").string(), false, std::nullopt});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
  EXPECT_TRUE(missing.out.empty());

  const InfoRun garbage = Info({(dir / "not.pdf").string(), false, std::nullopt});
  EXPECT_EQ(garbage.status, 2);
  EXPECT_NE(garbage.err.find("cannot read"), std::string::npos) << garbage.err;

  const InfoRun noPasswordFile = Info({(dir / "not.pdf").string(), false, (dir / "nope.txt").string()});
  EXPECT_EQ(noPasswordFile.status, 2);
  EXPECT_NE(noPasswordFile.err.find("password file"), std::string::npos) << noPasswordFile.err;
}

}  // namespace
