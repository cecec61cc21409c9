// Change Page Size from the command line on every corpus file: A4 with the
// content scaled into it about the centre gives every page a 595 x 842 media
// box, and the text of each sampled page is still on it.

#include "support/CliRun.h"
#include "support/PluginSession.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <poppler-document.h>
#include <poppler-page.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Whether poppler finds any text other than blanks on the page.
bool HasText(poppler::document& doc, int index) {
  // create_page hands over ownership and returns null for a page it cannot load; such a page
  // counts as having no text.
  const std::unique_ptr<poppler::page> page(doc.create_page(index));
  if (!page) {
    return false;
  }
  const std::vector<char> text = page->text().to_utf8();
  // isspace is undefined for negative values, and UTF-8 bytes from 0x80 up are negative where char
  // is signed, so the cast is needed.
  return std::any_of(text.begin(), text.end(), [](char c) { return !std::isspace(static_cast<unsigned char>(c)); });
}

class CorpusChangePageSize : public ::testing::TestWithParam<std::string> {
protected:
  testing_support::PluginSession session_;
};

TEST_P(CorpusChangePageSize, A4PagesKeepTheirText) {
  const std::string& file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);
  ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
  testing_support::PdfRenderer original(file);
  if (original.Locked()) {
    GTEST_SKIP() << file << " needs a password";
  }
  const auto dir = testing_support::TestOutputDir("corpus-cli-a4-" + testing_support::CorpusTestName(file));
  const fs::path out = dir / "a4.pdf";
  std::ostringstream err;
  const int status = testing_support::RunCli(session_, "change-page-size",
                                             {"Paper=4", "Alignment=1", "ScaleContent=true", file}, out, err);
  // Status 2 skips the file, while status 1 ends the test without a failure provided no output was
  // written. Any other status but 0 fails.
  if (status == 2) {
    GTEST_SKIP() << file << " does not open in the engine: " << err.str();
  }
  if (status == 1) {
    EXPECT_FALSE(fs::exists(out));
    std::cout << file << ": the operation stopped: " << err.str();
    return;
  }
  ASSERT_EQ(status, 0) << err.str();

  QPDF qpdf;
  qpdf.setSuppressWarnings(true);
  qpdf.processFile(out.c_str());
  int index = 0;
  // The size is checked on every page, unlike the text, which is checked on sampled pages only.
  for (QPDFObjectHandle page : qpdf.getAllPages()) {
    // getAttribute also finds a /MediaBox inherited from the page tree, which a plain key lookup
    // on the page would miss.
    const QPDFObjectHandle::Rectangle media =
        QPDFPageObjectHelper(page).getAttribute("/MediaBox", false).getArrayAsRectangle();
    // A4 is 210 x 297 mm, about 595.28 x 841.89 pt, so a tolerance of 1 accepts both exact and
    // whole-point boxes.
    EXPECT_NEAR(media.urx - media.llx, 595, 1) << "page " << index + 1;
    EXPECT_NEAR(media.ury - media.lly, 842, 1) << "page " << index + 1;
    ++index;
  }

  const std::unique_ptr<poppler::document> before(poppler::document::load_from_file(file));
  const std::unique_ptr<poppler::document> after(poppler::document::load_from_file(out.string()));
  // load_from_file returns null on failure, and both documents are dereferenced below.
  ASSERT_TRUE(before && after);
  for (const int page : testing_support::SpreadPages(original.PageCount())) {
    // Only pages that had text before are held to it, so a scanned page without text passes
    // unchecked. The bound on the new page count keeps the index valid, and a page beyond it is
    // passed over here.
    if (original.CanLoadPage(page) && page < after->pages() && HasText(*before, page)) {
      // This asks for some text that is not blank, not for the same text as before.
      EXPECT_TRUE(HasText(*after, page)) << "page " << page + 1 << " lost its text";
    }
  }
}

// gtest needs test names that are unique and made of letters, digits and underscores, so file
// paths go through CorpusTestName.
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusChangePageSize, ::testing::ValuesIn(testing_support::CorpusFiles()),
                         [](const auto& param) { return testing_support::CorpusTestName(param.param); });

}  // namespace
