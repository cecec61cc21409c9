// The command line on every corpus file: reversing twice gives the original
// back, and scaling to half about the centre draws what the original content
// drawn under the scaling matrix draws.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "support/CliRun.h"
#include "support/ContentTransforms.h"
#include "support/PluginSession.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"
#include "support/TransformOracle.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <iostream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class CorpusCli : public ::testing::TestWithParam<std::string> {
protected:
  int Run(const char* operation, std::vector<std::string> arguments, const fs::path& output) {
    return testing_support::RunCli(session_, operation, std::move(arguments), output, err_);
  }

  testing_support::PluginSession session_;
  std::ostringstream err_;
};

// What identifies a page: its boxes, rotation and decoded content.
std::vector<std::string> PageIdentities(const fs::path& file) {
  QPDF qpdf;
  qpdf.setSuppressWarnings(true);
  qpdf.processFile(file.c_str());
  std::vector<std::string> pages;
  for (QPDFObjectHandle page : qpdf.getAllPages()) {
    // Inherited attributes count as the page's own: the engine writes them into
    // every page.
    QPDFPageObjectHelper helper(page);
    std::string identity = helper.getAttribute("/MediaBox", false).unparseResolved() +
                           helper.getAttribute("/CropBox", false).unparseResolved() +
                           helper.getAttribute("/Rotate", false).unparseResolved() + "\n";
    QPDFObjectHandle contents = page.getKey("/Contents");
    for (QPDFObjectHandle stream :
         contents.isArray() ? contents.getArrayAsVector() : std::vector<QPDFObjectHandle>{contents}) {
      if (stream.isStream()) {
        try {
          auto data = stream.getStreamData(qpdf_dl_generalized);
          identity.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        } catch (const std::exception&) {
          identity += stream.getRawStreamData()->getSize();
        }
      }
    }
    pages.push_back(identity);
  }
  return pages;
}

TEST_P(CorpusCli, ReversingTwiceGivesTheOriginalBack) {
  const std::string& file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);
  ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
  testing_support::PdfRenderer original(file);
  if (original.Locked()) {
    GTEST_SKIP() << file << " needs a password";
  }
  const auto dir = testing_support::TestOutputDir("corpus-cli-reverse-" + testing_support::CorpusTestName(file));
  const int once = Run("reverse-pages", {file}, dir / "once.pdf");
  if (once == 2) {
    GTEST_SKIP() << file << " does not open in the engine: " << err_.str();
  }
  if (once == 1 && err_.str().find("Security settings do not permit document editing.") != std::string::npos) {
    // Reordering needs the permission to assemble pages, which only the owner may lift.
    QPDF qpdf;
    qpdf.processFile(file.c_str());
    EXPECT_FALSE(qpdf.allowModifyAssembly()) << err_.str();
    EXPECT_FALSE(fs::exists(dir / "once.pdf"));
    return;
  }
  ASSERT_EQ(once, 0) << err_.str();
  ASSERT_EQ(Run("reverse-pages", {(dir / "once.pdf").string()}, dir / "twice.pdf"), 0) << err_.str();

  const std::vector<std::string> before = PageIdentities(file);
  const std::vector<std::string> reversed = PageIdentities(dir / "once.pdf");
  EXPECT_EQ(reversed, std::vector<std::string>(before.rbegin(), before.rend()));
  EXPECT_EQ(PageIdentities(dir / "twice.pdf"), before);
  for (int page : {0, original.PageCount() - 1}) {
    if (original.CanLoadPage(page)) {
      EXPECT_TRUE(testing_support::PagesRenderAlike(file, page, dir / "twice.pdf", page, {30.0, 64, 0.001},
                                                    "corpus-cli-reverse-page" + std::to_string(page + 1)));
    }
  }
}

TEST_P(CorpusCli, HalfSizeAboutTheCentreRendersLikeTheOracle) {
  const std::string& file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);
  ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
  testing_support::PdfRenderer original(file);
  if (original.Locked()) {
    GTEST_SKIP() << file << " needs a password";
  }
  const auto dir = testing_support::TestOutputDir("corpus-cli-scale-" + testing_support::CorpusTestName(file));
  const int status = Run("scale-content", {"ScaleX=0.5", "Alignment=1", file}, dir / "half.pdf");
  if (status == 2) {
    GTEST_SKIP() << file << " does not open in the engine: " << err_.str();
  }
  if (status == 1) {
    // A page whose content cannot be read stops the operation; nothing is written.
    EXPECT_FALSE(fs::exists(dir / "half.pdf"));
    std::cout << file << ": the operation stopped: " << err_.str();
    return;
  }
  ASSERT_EQ(status, 0) << err_.str();

  // Halving about the crop box's centre, in double as the engine composes it: a
  // translation rounded to 16.16 moves the reference by up to 8e-6 pt, which
  // flips a pixel on the corpus's 4-point pages.
  std::vector<host::DoubleMatrix> matrices;
  {
    CAcrobatDoc doc;
    ASSERT_TRUE(doc.OpenFile(file));
    for (int i = 0; i < doc.GetPageCount(); ++i) {
      CAcrobatPage page;
      host::ASFixedRect crop{};
      ASSERT_TRUE(doc.AcquirePage(page, i) && page.GetCropBox(crop));
      const double cx = (host::FixedToDouble(crop.left) + host::FixedToDouble(crop.right)) / 2;
      const double cy = (host::FixedToDouble(crop.bottom) + host::FixedToDouble(crop.top)) / 2;
      matrices.push_back({0.5, 0, 0, 0.5, cx * 0.5, cy * 0.5});
    }
  }
  testing_support::WriteTransformReference(file, dir / "reference.pdf", matrices);
  testing_support::RemoveAnnotations(dir / "half.pdf");
  for (const int page : testing_support::SpreadPages(original.PageCount())) {
    if (original.CanLoadPage(page)) {
      EXPECT_TRUE(testing_support::PagesRenderAlike(dir / "reference.pdf", page, dir / "half.pdf", page,
                                                    {50.0, 64, 0.001},
                                                    "corpus-cli-scale-page" + std::to_string(page + 1)));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusCli, ::testing::ValuesIn(testing_support::CorpusFiles()),
                         [](const auto& param) { return testing_support::CorpusTestName(param.param); });

}  // namespace
