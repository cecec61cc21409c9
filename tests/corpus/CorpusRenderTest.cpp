#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testing_support::Image;
using testing_support::PdfRenderer;

// Low resolution: this checks that rendering works, not what it shows.
constexpr double kDpi = 36;

class CorpusRender : public ::testing::TestWithParam<std::string> {};

// Every page poppler can load renders to a non-empty image, and rendering it
// again from a freshly loaded document gives the same pixels: the comparison
// harness must not see differences of its own making.
TEST_P(CorpusRender, PagesRenderRepeatably) {
  const std::string& file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);

  std::unique_ptr<PdfRenderer> first;
  std::unique_ptr<PdfRenderer> second;
  try {
    first = std::make_unique<PdfRenderer>(file);
    second = std::make_unique<PdfRenderer>(file);
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << e.what() << " (whether that is right is CorpusOpen's concern)";
  }
  if (first->Locked()) {
    GTEST_SKIP() << file << " needs a password to render";
  }
  ASSERT_GT(first->PageCount(), 0) << file;

  const std::string name = "CorpusRender/" + testing_support::CorpusTestName(file);
  std::vector<int> unloadable;
  for (const int page : testing_support::SpreadPages(first->PageCount())) {
    if (!first->CanLoadPage(page)) {
      unloadable.push_back(page);
      continue;
    }
    SCOPED_TRACE(file + " page index " + std::to_string(page));
    try {
      const Image image = first->Render(page, kDpi);
      ASSERT_FALSE(image.Empty());
      ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height);
      const Image again = second->Render(page, kDpi);
      EXPECT_TRUE(testing_support::ImagesAlike(image, again, {kDpi, 0, 0.0}, name + "/page" + std::to_string(page)));
    } catch (const std::runtime_error& e) {
      ADD_FAILURE() << e.what();
    }
  }
  if (!unloadable.empty()) {
    std::string list;
    for (const int page : unloadable) {
      list += " " + std::to_string(page);
    }
    RecordProperty("unloadable_pages", list);
    std::cout << file << ": poppler cannot load page indexes" << list << "; not rendered\n";
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRender, ::testing::ValuesIn(testing_support::CorpusFiles()),
                         [](const auto& param) { return testing_support::CorpusTestName(param.param); });

}  // namespace
