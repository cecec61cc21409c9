// leaforax run insert-blank-pages, in process: pages inserted where asked with
// their stamp, found again in the written file, and refusals that name the key
// and write nothing.

#include "fixtures/FixtureBuilder.h"
#include "support/CliRun.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>
#include <qpdf/QPDF.hh>

#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The text of each page as poppler reads it.
std::vector<std::string> PageTexts(const fs::path& file) {
  // load_from_file gives a null pointer for a file it cannot open, and the loop condition tests
  // for that, so an unreadable output comes back as an empty list and fails the caller's
  // comparison instead of crashing.
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(file.string()));
  std::vector<std::string> texts;
  for (int i = 0; doc != nullptr && i < doc->pages(); ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    const poppler::byte_array utf8 = page->text().to_utf8();
    std::string text(utf8.begin(), utf8.end());
    // Whitespace at the end of the extracted text is cut so that callers can compare with exact
    // strings; a blank page becomes "". The cast matters because isspace is undefined for negative
    // char values.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
      text.pop_back();
    }
    texts.push_back(text);
  }
  return texts;
}

// Gives each test a folder named after it, holding a three-page in.pdf. Every page is 300 by 400
// and its text is its number, so the order of the pages in a result can be read back as text.
class InsertBlankCommandLine : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
    // session without checking it again.
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("cli-insert-blank-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Three pages that say which they are.
    fixtures::Document doc;
    for (int i = 1; i <= 3; ++i) {
      doc.AddPage({0, 0, 300, 400})
          .Font("F1", "Helvetica")
          .Content("BT /F1 12 Tf 20 370 Td (Page " + std::to_string(i) + ") Tj ET");
    }
    input_ = dir_ / "in.pdf";
    doc.Write(input_);
  }

  // The input path is not added here: callers put it in the arguments, after the Key=Value
  // settings.
  int Run(std::vector<std::string> arguments, const fs::path& output) {
    return testing_support::RunCli(session_, "insert-blank-pages", std::move(arguments), output, err_);
  }

  testing_support::PluginSession session_;
  fs::path dir_;
  fs::path input_;
  std::ostringstream err_;
};

TEST_F(InsertBlankCommandLine, InsertsStampedPagesAfterTheGivenPage) {
  const fs::path output = dir_ / "out.pdf";
  // InsertAfter counts pages from 0, so 1 means behind the second page and the three copies land
  // between Page 2 and Page 3.
  ASSERT_EQ(Run({"NumCopies=3", "InsertAfter=1", "Text.Text=Left blank", "Text.FontName=4", input_.string()}, output),
            0)
      << err_.str();
  EXPECT_EQ(PageTexts(output),
            (std::vector<std::string>{"Page 1", "Page 2", "Left blank", "Left blank", "Left blank", "Page 3"}));
  QPDF qpdf;
  qpdf.processFile(output.c_str());
  // Index 3 is the middle one of the inserted pages, which sit at 2, 3 and 4. No page size was
  // given, and the new page has the 300 by 400 of the pages around it.
  QPDFObjectHandle inserted = qpdf.getAllPages().at(3);
  const QPDFObjectHandle::Rectangle box = inserted.getKey("/MediaBox").getArrayAsRectangle();
  EXPECT_EQ(box.urx, 300);
  EXPECT_EQ(box.ury, 400);
  EXPECT_EQ(PageTexts(input_).size(), 3u) << "the input stays as it was";

  // By the batch name, at the front, unstamped.
  const fs::path front = dir_ / "front.pdf";
  // InsertAfter=-1 stands for the place before the first page. Without NumCopies one page is
  // added, and without Text.Text it carries no text, hence the "" below.
  ASSERT_EQ(testing_support::RunCli(session_, "KRVO_LeaforaInsertBlankPagesCommand",
                                    {"InsertAfter=-1", input_.string()}, front, err_),
            0)
      << err_.str();
  EXPECT_EQ(PageTexts(front), (std::vector<std::string>{"", "Page 1", "Page 2", "Page 3"}));
}

TEST_F(InsertBlankCommandLine, BadValuesAreRefusedNamingTheKey) {
  struct Case {
    std::string assignment;
    std::string named;
  };
  // Each case breaks one setting and leaves the rest alone, so the key named in the message can
  // only come from that setting. NumCopies is tried too low, too high and as a word.
  const std::vector<Case> cases = {
      {"NumCopies=0", "NumCopies"},          {"NumCopies=many", "NumCopies"},      {"NumCopies=100001", "NumCopies"},
      {"Text.FontName=14", "Text.FontName"}, {"Text.FontSize=4", "Text.FontSize"}, {"Text.Angle=360", "Text.Angle"},
      {"InsertAfter=last", "InsertAfter"},   {"PageSelection=2", "PageSelection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    const fs::path output = dir_ / "refused.pdf";
    EXPECT_EQ(Run({c.assignment, input_.string()}, output), 2);
    EXPECT_NE(err_.str().find(c.named), std::string::npos) << err_.str();
    // All cases share this path, so a file written by one of them would also fail the ones after
    // it.
    EXPECT_FALSE(fs::exists(output));
  }
}

}  // namespace
