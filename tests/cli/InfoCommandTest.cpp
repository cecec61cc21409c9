#include "cli/InfoCommand.h"
#include "fixtures/Fixtures.h"
#include "pdf/HeadlessHost.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {

struct InfoRun {
  int status;
  std::string out;
  std::string err;
};

class InfoCommand : public ::testing::Test {
protected:
  InfoRun Info(const std::string& file, bool json = false, std::optional<std::string> passwordFile = {}) {
    std::ostringstream out, err;
    const int status =
        cli::RunInfo(host_.Runtime().Core(), host_.PDModel(), {file, json, std::move(passwordFile)}, out, err);
    return {status, out.str(), err.str()};
  }

  std::filesystem::path Fixture(const char* name) {
    const auto path = dir_ / (std::string(name) + ".pdf");
    fixtures::FindFixture(name)->build({}).Write(path);
    return path;
  }

  pdf::HeadlessHost host_;
  std::filesystem::path dir_ = testing_support::TestOutputDir("info-command");
};

TEST_F(InfoCommand, ReportsBoxesRotationAndPermissions) {
  const InfoRun run = Info(Fixture("page-boxes").string(), true);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["pageCount"], 2);
  EXPECT_FALSE(json["encrypted"].get<bool>());
  const auto& page = json["pages"][0];
  for (const char* box : {"MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox"}) {
    EXPECT_TRUE(page[box].is_array()) << box;
  }
  EXPECT_TRUE(json["pages"][1]["TrimBox"].is_null()) << "a box the page does not have";

  const InfoRun rotated = Info(Fixture("rotation").string(), true);
  ASSERT_EQ(rotated.status, 0) << rotated.err;
  std::vector<int> rotations;
  const auto rotatedJson = nlohmann::json::parse(rotated.out);
  for (const auto& p : rotatedJson["pages"]) {
    rotations.push_back(p["Rotate"]);
  }
  EXPECT_EQ(rotations, (std::vector<int>{0, 90, 180, 270}));

  const InfoRun text = Info(Fixture("encrypted-owner").string());
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("Encrypted:   yes (AESv3)"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("modifyContent"), std::string::npos) << text.out;
}

TEST_F(InfoCommand, PasswordsComeFromAFile) {
  const std::string file = Fixture("encrypted-user").string();
  const InfoRun locked = Info(file);
  EXPECT_EQ(locked.status, 2);
  EXPECT_NE(locked.err.find("password"), std::string::npos) << locked.err;

  std::ofstream(dir_ / "wrong.txt") << "not it\n";
  const InfoRun wrong = Info(file, false, (dir_ / "wrong.txt").string());
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("password"), std::string::npos) << wrong.err;

  std::ofstream(dir_ / "right.txt") << fixtures::kUserPassword << "\r\n";
  const InfoRun right = Info(file, false, (dir_ / "right.txt").string());
  EXPECT_EQ(right.status, 0) << right.err;
}

TEST_F(InfoCommand, BadInputIsStatusTwoWithAMessage) {
  std::ofstream(dir_ / "not.pdf") << "this is not a PDF file at all";

  const InfoRun missing = Info((dir_ / "missing.pdf").string());
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("missing.pdf"), std::string::npos) << missing.err;
  EXPECT_TRUE(missing.out.empty());

  const InfoRun garbage = Info((dir_ / "not.pdf").string());
  EXPECT_EQ(garbage.status, 2);
  EXPECT_NE(garbage.err.find("not.pdf"), std::string::npos) << garbage.err;

  const InfoRun noPasswordFile = Info((dir_ / "not.pdf").string(), false, (dir_ / "nope.txt").string());
  EXPECT_EQ(noPasswordFile.status, 2);
  EXPECT_NE(noPasswordFile.err.find("password file"), std::string::npos) << noPasswordFile.err;
}

}  // namespace
