/*
 * Runs the info command in process on PDFs generated for each test and checks its status, report
 * and error text. Fixture writes a named sample file and returns its path, and Info runs the
 * command on a path and hands back an InfoRun with everything it produced. Most checks look for
 * pieces of the text report or parse the JSON one. The tests also build files by hand or through
 * qpdf where damaged objects, old encryption or input that is no PDF is needed. A readable file
 * gives status 0 even when parts of it are damaged, while input that cannot be opened gives 2 and
 * a message.
 */
#include "cli/InfoCommand.h"
#include "fixtures/Fixtures.h"
#include "fixtures/RawPdf.h"
#include "pdf/HeadlessHost.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <fstream>
#include <sstream>

namespace {

struct InfoRun {
  int status;
  std::string out;
  std::string err;
};

// The tests share one directory name, unlike fixtures that name it after the test. Each test
// therefore writes the files it reads instead of counting on what another one left there.
class InfoCommand : public ::testing::Test {
protected:
  InfoRun Info(const std::string& file, bool json = false, std::optional<std::string> passwordFile = {}) {
    std::ostringstream out, err;
    // The braces fill the options by position: file, JSON flag, password file. The streams are new
    // for each call, so one run's text never mixes with another's.
    const int status = cli::RunInfo(host_, {file, json, std::move(passwordFile)}, out, err);
    return {status, out.str(), err.str()};
  }

  std::filesystem::path Fixture(const char* name) {
    const auto path = dir_ / (std::string(name) + ".pdf");
    // The name must be one that FindFixture knows, because its result is dereferenced without a
    // check.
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
  // A box the page lacks is present in the JSON as null, so a reader can tell it from a box that
  // was found.
  EXPECT_TRUE(json["pages"][1]["TrimBox"].is_null()) << "a box the page does not have";

  const InfoRun rotated = Info(Fixture("rotation").string(), true);
  ASSERT_EQ(rotated.status, 0) << rotated.err;
  std::vector<int> rotations;
  // The parsed document needs a name of its own: looping over "pages" of a temporary would leave
  // the loop with a reference into a destroyed object.
  const auto rotatedJson = nlohmann::json::parse(rotated.out);
  for (const auto& p : rotatedJson["pages"]) {
    rotations.push_back(p["Rotate"]);
  }
  EXPECT_EQ(rotations, (std::vector<int>{0, 90, 180, 270}));

  // This file is encrypted, yet it opens without a password file, and the report then lists its
  // permissions.
  const InfoRun text = Info(Fixture("encrypted-owner").string());
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("Encrypted:   yes (AESv3)"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("modifyContent"), std::string::npos) << text.out;
}

// Info shows what the file holds: numbers beyond 16.16 fixed point as they
// are, entries nobody can use as "invalid" with what was found, and pages
// whose objects qpdf could not read.
TEST_F(InfoCommand, ShowsTheFileAsItStandsAndWhatIsDamaged) {
  std::vector<std::string> objects = fixtures::RawThreePages();
  // Index n holds object n + 1, so this is object 3, the first page. It can be parsed but holds
  // odd values: a media box beyond the 32768 limit of 16.16 fixed point, a crop box with three
  // numbers, and a rotation that is no multiple of 90.
  objects[2] =
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40000 40000.5] /CropBox [0 0 300] /Rotate 45 "
      "/Contents 6 0 R >>";
  // Twenty nines exceed the 64-bit maximum of about 9.2 * 10^18, so qpdf fails on object 4 as a
  // whole. The report therefore shows damage for page 2, not an invalid rotation.
  objects[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Rotate 99999999999999999999 >>";
  // Here the object is sound and the media box is a string instead of an array: an invalid entry,
  // but no damage.
  objects[4] = "<< /Type /Page /Parent 2 0 R /MediaBox (none) /Contents 6 0 R >>";
  const std::filesystem::path file = dir_ / "odd.pdf";
  fixtures::WriteRawPdf(file, objects);

  const InfoRun text = Info(file.string());
  ASSERT_EQ(text.status, 0) << text.err;
  for (const char* expected :
       {"Page 1: rotate invalid (found 45; viewers use 0)\n  MediaBox [0 0 40000 40000.5]\n  CropBox  invalid (found "
        "[ 0 0 300 ])",
        "Page 2: rotate 0\n  Damaged: object 4 0 cannot be read as the file holds it (error reading object: "
        "overflow/underflow converting 99999999999999999999 to 64-bit integer)",
        "Page 3: rotate 0\n  MediaBox invalid (found (none))"}) {
    EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
  }

  const InfoRun json = Info(file.string(), true);
  ASSERT_EQ(json.status, 0) << json.err;
  const auto parsed = nlohmann::json::parse(json.out);
  EXPECT_EQ(parsed["pages"][0]["MediaBox"], nlohmann::json::parse("[0, 0, 40000, 40000.5]"));
  // An unusable value becomes an object with the found text under "invalid", so a consumer cannot
  // mistake 45 for a rotation in force.
  EXPECT_EQ(parsed["pages"][0]["Rotate"]["invalid"], "45");
  EXPECT_EQ(parsed["pages"][1]["damaged"].size(), 1U);
  EXPECT_FALSE(parsed["pages"][2].contains("damaged"));
}

TEST_F(InfoCommand, NamesTheRc4MethodOfOldEncryption) {
  const std::filesystem::path plain = Fixture("page-boxes");
  QPDF qpdf;
  qpdf.processFile(plain.c_str());
  const std::filesystem::path rc4 = dir_ / "rc4.pdf";
  QPDFWriter writer(qpdf, rc4.c_str());
  // Revision 3 encryption in qpdf uses RC4. The parameters must be set before write(), which
  // produces the file that Info then reads.
  writer.setR3EncryptionParametersInsecure("", "owner", true, true, true, true, true, true, qpdf_r3p_full);
  writer.write();
  const InfoRun run = Info(rc4.string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Encrypted:   yes (RC4)"), std::string::npos) << run.out;
}

TEST_F(InfoCommand, PasswordsComeFromAFile) {
  const std::string file = Fixture("encrypted-user").string();
  // Without a password file the command fails and says that a password is needed. A wrong password
  // below ends the same way.
  const InfoRun locked = Info(file);
  EXPECT_EQ(locked.status, 2);
  EXPECT_NE(locked.err.find("password"), std::string::npos) << locked.err;

  std::ofstream(dir_ / "wrong.txt") << "not it\n";
  const InfoRun wrong = Info(file, false, (dir_ / "wrong.txt").string());
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("password"), std::string::npos) << wrong.err;

  // The password is followed by a Windows line ending, which must not count as part of it, or the
  // right password would be rejected. The temporary stream closes at the end of the statement, so
  // the file is complete before Info reads it.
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

  // The PDF given here is unusable too, but the message must name the password file, so that
  // problem has to be reported ahead of the PDF's own.
  const InfoRun noPasswordFile = Info((dir_ / "not.pdf").string(), false, (dir_ / "nope.txt").string());
  EXPECT_EQ(noPasswordFile.status, 2);
  EXPECT_NE(noPasswordFile.err.find("password file"), std::string::npos) << noPasswordFile.err;
}

}  // namespace
