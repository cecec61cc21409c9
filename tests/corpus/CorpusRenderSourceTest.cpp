#include "host/HostError.h"
#include "pdf/Document.h"
#include "pdf/HeadlessHost.h"
#include "pdf/RenderSource.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class CorpusRenderSource : public ::testing::TestWithParam<std::string> {};

// The page view draws with the render source's geometry while tools work in
// the engine's page coordinates: for every file the engine opens, both must
// agree on each page's crop box and rotation, and pages render at their size.
TEST_P(CorpusRenderSource, AgreesWithTheEngineOnEveryPageGeometry) {
  const std::string& file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);

  pdf::HeadlessHost host;
  host::PDModelTable& model = host.PDModel();
  host::PDDoc doc = nullptr;
  try {
    doc = model.OpenDoc(file, std::nullopt);
  } catch (const host::HostError&) {
    try {
      pdf::RenderSource::FromFile(file, std::nullopt);
    } catch (const host::HostError& view) {
      EXPECT_NE(view.Message().find(file), std::string::npos) << view.Message();
    }
    return;
  }
  std::shared_ptr<pdf::RenderSource> source;
  ASSERT_NO_THROW(source = pdf::RenderSource::FromFile(file, std::nullopt));
  ASSERT_EQ(source->PageCount(), model.GetNumPages(doc));
  for (const int i : testing_support::SpreadPages(source->PageCount())) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    host::PDPage page = model.AcquirePage(doc, i);
    const host::ASFixedRect crop = model.GetCropBox(page);
    const pdf::PageGeometry& geometry = source->Geometry(i);
    EXPECT_NEAR(geometry.cropLeft, host::FixedToDouble(crop.left), 0.01);
    EXPECT_NEAR(geometry.cropBottom, host::FixedToDouble(crop.bottom), 0.01);
    EXPECT_NEAR(geometry.cropRight, host::FixedToDouble(crop.right), 0.01);
    EXPECT_NEAR(geometry.cropTop, host::FixedToDouble(crop.top), 0.01);
    EXPECT_EQ(geometry.rotation, model.GetRotate(page));
    model.ReleasePage(page);
  }
  const double scale = 0.25;
  const pdf::Raster raster = source->RenderPage(0, scale);
  EXPECT_EQ(raster.width, std::lround(source->Geometry(0).DisplayWidth() * scale));
  EXPECT_EQ(raster.height, std::lround(source->Geometry(0).DisplayHeight() * scale));
  model.CloseDoc(doc);

  // What the view shows after a change is a quick snapshot of the document:
  // unchanged, it must look like the file itself.
  const auto snapshot = pdf::RenderSource::FromBytes(pdf::Document::Open(file, std::nullopt)->WriteSnapshot());
  ASSERT_EQ(snapshot->PageCount(), source->PageCount());
  for (const int i : testing_support::SpreadPages(source->PageCount())) {
    SCOPED_TRACE("snapshot page " + std::to_string(i + 1));
    EXPECT_EQ(snapshot->RenderPage(i, scale).pixels, source->RenderPage(i, scale).pixels);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRenderSource, ::testing::ValuesIn(testing_support::CorpusFiles()),
                         [](const auto& param) { return testing_support::CorpusTestName(param.param); });

}  // namespace
