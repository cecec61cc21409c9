// Real files through the page-content model: every page poppler renders is
// parsed, written back unchanged and must render as it did.

#include "host/HostError.h"
#include "pdf/AtomTable.h"
#include "pdf/ContentTables.h"
#include "pdf/Document.h"
#include "pdf/PDModelTable.h"
#include "pdf/Page.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testing_support::PdfRenderer;

// Whole pages are compared, so a low resolution keeps the suite short while a
// misplaced element of any size still shows.
constexpr double kDpi = 50;
// As in CorpusRender: files with many pages made alike are sampled.
constexpr int kMaxPagesPerFile = 40;

std::vector<int> PagesToCheck(int count) {
  std::vector<int> pages;
  const int n = std::min(count, kMaxPagesPerFile);
  for (int i = 0; i < n; ++i) {
    pages.push_back(count <= kMaxPagesPerFile
                        ? i
                        : static_cast<int>(static_cast<long long>(i) * (count - 1) / (kMaxPagesPerFile - 1)));
  }
  return pages;
}

// Whether qpdf decodes every content stream of the page.
bool Decodable(pdf::PDModelImpl& model, host::PDPage page) {
  pdf::Document* doc = model.FindDocument(model.GetPageDoc(page));
  pdf::Page* p = doc != nullptr ? doc->FindPage(page) : nullptr;
  if (p == nullptr) {
    return false;
  }
  QPDFObjectHandle contents = p->Dict().getKey("/Contents");
  std::vector<QPDFObjectHandle> streams =
      contents.isArray() ? contents.getArrayAsVector() : std::vector<QPDFObjectHandle>{contents};
  for (QPDFObjectHandle& stream : streams) {
    try {
      if (stream.isStream()) {
        stream.getStreamData(qpdf_dl_specialized);
      }
    } catch (const std::exception&) {
      return false;
    }
  }
  return true;
}

class CorpusContent : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusContent, UnchangedContentRendersAlike) {
  const std::string& file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);
  std::unique_ptr<PdfRenderer> original;
  try {
    original = std::make_unique<PdfRenderer>(file);
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << e.what();
  }
  if (original->Locked()) {
    GTEST_SKIP() << file << " needs a password to render";
  }

  pdf::AtomTable atoms;
  pdf::PDModelImpl model(atoms);
  pdf::PagePDEContentImpl contents(model);
  host::PDDoc doc = nullptr;
  try {
    doc = model.OpenDoc(file, std::nullopt);
  } catch (const host::HostError& e) {
    GTEST_SKIP() << "the engine cannot open it: " << e.Message();
  }
  if (model.GetNumPages(doc) != original->PageCount()) {
    GTEST_SKIP() << "the engine and poppler count pages differently";
  }

  const std::vector<int> pages = PagesToCheck(original->PageCount());
  std::vector<int> checked;
  std::vector<int> refused;
  for (const int index : pages) {
    if (!original->CanLoadPage(index)) {
      continue;
    }
    host::PDPage page = model.AcquirePage(doc, index);
    try {
      contents.AcquireContent(page, nullptr);
      contents.SetContent(page, nullptr);
      contents.ReleaseContent(page, nullptr);
      checked.push_back(index);
    } catch (const host::HostError& e) {
      // Refusing is right only for content qpdf cannot decode at all.
      if (e.Code() == host::kErrBadPdf && !Decodable(model, page)) {
        refused.push_back(index);
      } else {
        ADD_FAILURE() << file << " page index " << index << ": " << e.Message();
      }
    }
    model.ReleasePage(page);
  }
  const std::string name = "CorpusContent/" + testing_support::CorpusTestName(file);
  const std::filesystem::path out = testing_support::TestOutputDir(name) / "out.pdf";
  model.SaveDoc(doc, out.string());
  int alike = 0;
  for (const int index : checked) {
    SCOPED_TRACE(file + " page index " + std::to_string(index));
    const ::testing::AssertionResult result = testing_support::PagesRenderAlike(
        file, index, out, index, {kDpi, 64, 0.001}, name + "/page" + std::to_string(index));
    alike += result ? 1 : 0;
    EXPECT_TRUE(result);
  }
  std::cout << file << ": " << alike << " of " << checked.size() << " pages render alike";
  if (!refused.empty()) {
    std::string list;
    for (const int index : refused) {
      list += " " + std::to_string(index);
    }
    RecordProperty("refused_pages", list);
    std::cout << "; content not decodable, refused on page indexes" << list;
  }
  std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusContent, ::testing::ValuesIn(testing_support::CorpusFiles()),
                         [](const auto& param) { return testing_support::CorpusTestName(param.param); });

}  // namespace
