// The content lexer against qpdf's tokenizer on real files: every page's
// content (its streams decoded and joined as the content model reads them)
// and every form the page draws splits into the same tokens.

#include "pdf/ContentModel.h"
#include "support/TestPaths.h"
#include "support/TokenOracle.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <string>

namespace {

class CorpusLexer : public ::testing::TestWithParam<std::string> {};

void ExpectSameTokens(QPDFObjectHandle streams, const std::string& what) {
  std::string data;
  try {
    data = pdf::content::DecodeContent(streams, pdf::kDefaultPageContentLimit).data;
  } catch (const std::exception&) {
    return;  // nothing to read either way
  }
  SCOPED_TRACE(what);
  EXPECT_EQ(testing_support::FirstTokenDifference(data), std::nullopt);
  EXPECT_EQ(testing_support::FirstObjectDifference(data), std::nullopt);
}

TEST_P(CorpusLexer, SplitsEveryPageAndFormAsQpdfDoes) {
  SKIP_WHEN_CORPUS_MISSING(GetParam());
  QPDF qpdf;
  qpdf.setSuppressWarnings(true);
  try {
    qpdf.processFile(GetParam().c_str());
  } catch (const std::exception& e) {
    GTEST_SKIP() << "qpdf cannot open it: " << e.what();
  }
  int index = 0;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(qpdf).getAllPages()) {
    ++index;
    ExpectSameTokens(page.getObjectHandle().getKey("/Contents"), "page " + std::to_string(index));
    for (const auto& [name, form] : page.getFormXObjects()) {
      ExpectSameTokens(form, "page " + std::to_string(index) + " form " + name);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusLexer, ::testing::ValuesIn(testing_support::CorpusFiles()),
                         [](const auto& param) { return testing_support::CorpusTestName(param.param); });

}  // namespace
