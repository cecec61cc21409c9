// leaforax run add-guides and remove-guides, in process: guides added and taken
// away again through the command line, and refusals that name the key and
// write nothing.

#include "fixtures/FixtureBuilder.h"
#include "support/CliRun.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each page's annotations as "subtype title".
std::vector<std::vector<std::string>> Annotations(const fs::path& file) {
  QPDF qpdf;
  qpdf.processFile(file.c_str());
  std::vector<std::vector<std::string>> pages;
  for (QPDFObjectHandle page : qpdf.getAllPages()) {
    std::vector<std::string> annots;
    QPDFObjectHandle array = page.getKey("/Annots");
    // A page without /Annots yields a null object, so the isArray test ends the loop at once and
    // the page gets an empty list.
    for (int i = 0; array.isArray() && i < array.getArrayNItems(); ++i) {
      QPDFObjectHandle a = array.getArrayItem(i);
      // getName keeps the leading slash. An annotation without a title still gets the separating
      // space, which is why a plain note reads "/Text " in the expected values.
      annots.push_back(a.getKey("/Subtype").getName() + " " +
                       (a.getKey("/T").isString() ? a.getKey("/T").getUTF8Value() : std::string()));
    }
    pages.push_back(annots);
  }
  return pages;
}

// The input has three pages of 300 x 400, each with a text note of its own. The notes are not
// guides, so they have to survive both adding and removing, and they show that removal goes by
// more than "is an annotation".
class GuidesCommandLine : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("cli-guides-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fixtures::Document doc;
    for (int i = 0; i < 3; ++i) {
      fixtures::Page page = doc.AddPage({0, 0, 300, 400});
      page.Content("0 0 1 rg 20 20 100 100 re f");
      page.Annotate(fixtures::Document::Parse("<< /Subtype /Text /Rect [10 10 30 30] /Contents (note) >>"));
    }
    input_ = dir_ / "in.pdf";
    doc.Write(input_);
  }

  // The input path is not appended here; callers pass it themselves. That lets one run read the
  // file an earlier run wrote.
  int Run(const char* operation, std::vector<std::string> arguments, const fs::path& output) {
    return testing_support::RunCli(session_, operation, std::move(arguments), output, err_);
  }

  testing_support::PluginSession session_;
  fs::path dir_;
  fs::path input_;
  std::ostringstream err_;
};

TEST_F(GuidesCommandLine, AddThenRemove) {
  const fs::path guided = dir_ / "guided.pdf";
  ASSERT_EQ(Run("add-guides",
                {"WhiteEdges.Top=36", "WhiteEdges.Bottom=36", "WhiteEdges.Left=18", "WhiteEdges.Right=18",
                 "PageSelection=2", "StartPage=0", "LastPage=1", input_.string()},
                guided),
            0)
      << err_.str();
  // Four lines per page, one for each edge given, all titled "Guide" and placed after the note
  // that was already there. The range 0 to 1 counts from 0 and covers the first two pages, so the
  // third keeps its note alone.
  const std::vector<std::string> withGuides = {"/Text ", "/Line Guide", "/Line Guide", "/Line Guide", "/Line Guide"};
  EXPECT_EQ(Annotations(guided), (std::vector<std::vector<std::string>>{withGuides, withGuides, {"/Text "}}));

  // By its batch name too; every page, with no range to give.
  const fs::path cleaned = dir_ / "cleaned.pdf";
  ASSERT_EQ(Run("KRVO_LeaforaRemoveGuides", {guided.string()}, cleaned), 0) << err_.str();
  // The guide lines are gone from both pages that had them, and the note is left on all three. The
  // next check confirms that neither run changed the input.
  EXPECT_EQ(Annotations(cleaned), (std::vector<std::vector<std::string>>(3, {"/Text "})));
  EXPECT_EQ(Annotations(input_), (std::vector<std::vector<std::string>>(3, {"/Text "})));
}

TEST_F(GuidesCommandLine, BadValuesAreRefusedNamingTheKey) {
  struct Case {
    const char* operation;
    std::string assignment;
    std::string named;
  };
  // The cases cover text where a number belongs, numbers and choices outside what a key accepts,
  // and keys the operation does not read. StartPage is refused for remove-guides although
  // add-guides takes it above, because removal works on the whole document.
  const std::vector<Case> cases = {
      {"add-guides", "WhiteEdges.Left=wide", "WhiteEdges.Left"},
      {"add-guides", "WhiteEdges.Top=40000", "WhiteEdges.Top"},
      {"add-guides", "ColorToUse.Item1=2", "ColorToUse.Item1"},
      {"add-guides", "ColorToUse.Space=7", "ColorToUse.Space"},
      {"add-guides", "DoubleSidePrinting=sometimes", "DoubleSidePrinting"},
      {"add-guides", "PageSubset=5", "PageSubset"},
      {"add-guides", "ScaleX=2", "ScaleX"},
      {"remove-guides", "StartPage=1", "StartPage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    const fs::path output = dir_ / "refused.pdf";
    // The setting comes before the input path, and status 2 marks a refusal, as opposed to the 0
    // of the successful runs.
    EXPECT_EQ(Run(c.operation, {c.assignment, input_.string()}, output), 2);
    EXPECT_NE(err_.str().find(c.named), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(output));
  }
}

}  // namespace
