// Guides on every corpus file through the command line: four per page beside
// the annotations already there, and removing them gives each page back the
// annotations it had.

#include "support/CliRun.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each page's /Annots entries as "subtype title" (entries that are no
// dictionary as "other").
std::vector<std::vector<std::string>> Annotations(const fs::path& file) {
  QPDF qpdf;
  qpdf.setSuppressWarnings(true);
  qpdf.processFile(file.c_str());
  std::vector<std::vector<std::string>> pages;
  for (QPDFObjectHandle page : qpdf.getAllPages()) {
    std::vector<std::string> annots;
    QPDFObjectHandle array = page.getKey("/Annots");
    for (int i = 0; array.isArray() && i < array.getArrayNItems(); ++i) {
      QPDFObjectHandle a = array.getArrayItem(i);
      if (!a.isDictionary()) {
        annots.push_back("other");
        continue;
      }
      const std::string subtype = a.getKey("/Subtype").isName() ? a.getKey("/Subtype").getName() : "";
      const std::string title = a.getKey("/T").isString() ? a.getKey("/T").getUTF8Value() : "";
      annots.push_back(subtype + " " + title);
    }
    pages.push_back(annots);
  }
  return pages;
}

class CorpusGuides : public ::testing::TestWithParam<std::string> {
protected:
  int Run(const char* operation, std::vector<std::string> arguments, const fs::path& output) {
    return testing_support::RunCli(session_, operation, std::move(arguments), output, err_);
  }

  testing_support::PluginSession session_;
  std::ostringstream err_;
};

TEST_P(CorpusGuides, AddedBesideTheAnnotationsAndRemovedAgain) {
  const std::string& file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);
  ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
  const auto dir = testing_support::TestOutputDir("corpus-guides-" + testing_support::CorpusTestName(file));
  const int added = Run(
      "add-guides", {"WhiteEdges.Top=36", "WhiteEdges.Bottom=36", "WhiteEdges.Left=54", "WhiteEdges.Right=36", file},
      dir / "guided.pdf");
  if (added == 2) {
    GTEST_SKIP() << file << " does not open in the engine: " << err_.str();
  }
  if (added == 1 && err_.str().find("Security settings do not permit document editing.") != std::string::npos) {
    EXPECT_FALSE(fs::exists(dir / "guided.pdf"));
    return;
  }
  if (added == 1 && err_.str().find("nothing written") != std::string::npos) {
    GTEST_SKIP() << file << " is refused before any change: " << err_.str();
  }
  ASSERT_EQ(added, 0) << err_.str();
  ASSERT_EQ(Run("remove-guides", {(dir / "guided.pdf").string()}, dir / "cleaned.pdf"), 0) << err_.str();

  const auto before = Annotations(file);
  const auto guided = Annotations(dir / "guided.pdf");
  ASSERT_EQ(guided.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    // The page's own annotations first, then the guides: none where a line
    // annotation already covers one, and guides that fall on one another (a
    // crop box as narrow as the two distances) only once.
    ASSERT_GE(guided[i].size(), before[i].size());
    EXPECT_TRUE(std::equal(before[i].begin(), before[i].end(), guided[i].begin()));
    const std::size_t guides = guided[i].size() - before[i].size();
    EXPECT_LE(guides, 4U);
    if (std::none_of(before[i].begin(), before[i].end(),
                     [](const std::string& a) { return a.rfind("/Line", 0) == 0; })) {
      EXPECT_GE(guides, 1U);
    }
    for (std::size_t j = before[i].size(); j < guided[i].size(); ++j) {
      EXPECT_EQ(guided[i][j], "/Line Guide");
    }
  }
  EXPECT_EQ(Annotations(dir / "cleaned.pdf"), before);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusGuides, ::testing::ValuesIn(testing_support::CorpusFiles()),
                         [](const auto& param) { return testing_support::CorpusTestName(param.param); });

}  // namespace
