// The batch catalogue as the host sees it: the fourteen commands in the order
// they register, with the titles a sequence editor shows, and a new step of
// each, with nothing but its defaults, run on a real document.

#include "pdf/BatchHost.h"
#include "pdf/BatchSequence.h"
#include "pdf/EngineTestSupport.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct CatalogueEntry {
  const char* name;
  const char* title;
  const char* genericTitle;
  // How a step with the defaults changes the page count of an 8-page document.
  int pagesAfter;
};

// The defaults are those of a new settings record: all pages, one copy, halves
// for Divide, one blank page after the last.
const CatalogueEntry kCatalogue[] = {
    {"KRVO_LeaforaRotateCommand", "Rotate Page Content", "Rotate Page Content", 8},
    {"KRVO_LeaforaScaleCommand", "Scale Page Content", "Scale Page Content", 8},
    {"KRVO_LeaforaShiftCommand", "Shift and Align Page Content", "Shift and Align Page Content", 8},
    {"KRVO_LeaforaChangePageSizeCommand", "Change Page Size", "Change Page Size", 8},
    {"KRVO_LeaforaDuplicateCommand", "Duplicate Pages", "Duplicate Pages", 16},
    {"KRVO_LeaforaReversePageOrderCommand", "Reverse Page Order", "Reverse Page Order", 8},
    {"KRVO_LeaforaDivideCommand", "Divide Pages", "Divide Pages", 16},
    {"KRVO_LeaforaMovePagesCommand", "Move Pages", "Move Pages", 8},
    {"KRVO_LeaforaInsertBlankPagesCommand", "Insert Blank Pagess", "Insert Blank Pages", 9},
    {"KRVO_LeaforaScaleToMarginsCommand", "Scale To Margins", "Scale To Margins", 8},
    {"KRVO_LeaforaAddWhiteMargins", "Add White Margins", "Add White Margins", 8},
    {"KRVO_LeaforaAddGuides", "Add Guides", "Add Guides", 8},
    {"KRVO_LeaforaRemoveGuides", "Remove Guides", "Remove Guides", 8},
    {"KRVO_LeaforaDeleteBlankPages", "Delete Blank Pages", "Delete Blank Pages", 8},
};

TEST(CorpusBatchCatalogue, TheHostListsTheFourteenCommandsInOrderWithTheirTitles) {
  testing_support::PluginSession session;
  ASSERT_NE(session.plugin, nullptr) << session.whyNot;
  pdf::BatchHost& batch = session.host.Batch();

  std::vector<std::string> expected;
  for (const CatalogueEntry& entry : kCatalogue) {
    expected.push_back(entry.name);
  }
  ASSERT_EQ(batch.Commands(), expected);
  // Repeat Page Content may make a new document, which a step cannot say where to put.
  EXPECT_FALSE(batch.IsRegistered("KRVO_LeaforaRepeatCommand"));

  for (const CatalogueEntry& entry : kCatalogue) {
    SCOPED_TRACE(entry.name);
    const auto step = batch.CreateStep(entry.name);
    const host::ParamDict props = batch.GetProps(*step, {});
    EXPECT_EQ(props.GetText("Title"), entry.title);
    EXPECT_EQ(props.GetText("GenericTitle"), entry.genericTitle);
    EXPECT_EQ(props.GetText("ScreenName"), entry.genericTitle);
    EXPECT_EQ(props.GetText("GroupTitle"), "Leaforax Plug-in");
  }
}

TEST(CorpusBatchCatalogue, ANewStepOfEachCommandRunsWithItsDefaultsOnARealDocument) {
  const fs::path file = testing_support::CorpusDir() / "qpdf-boxes.pdf";
  if (!fs::exists(file)) {
    GTEST_SKIP() << "the corpus file " << file << " is missing";
  }
  const fs::path dir = fs::temp_directory_path() / ("leaforax-catalogue-" + std::to_string(::getpid()));
  fs::create_directories(dir);

  for (const CatalogueEntry& entry : kCatalogue) {
    SCOPED_TRACE(entry.name);
    testing_support::PluginSession session;
    ASSERT_NE(session.plugin, nullptr) << session.whyNot;
    host::PDModelTable& model = session.host.PDModel();
    const host::PDDoc doc = model.OpenDoc(file.string(), std::nullopt);
    ASSERT_EQ(model.GetNumPages(doc), 8);

    // A step as a sequence file gives it without "Params": the command's defaults.
    pdf::BatchSequence sequence;
    sequence.steps.push_back({entry.name, std::nullopt});
    const std::vector<pdf::StepOutcome> outcomes = session.host.Batch().RunSequence(sequence, doc);
    ASSERT_EQ(outcomes.size(), 1U);
    EXPECT_TRUE(outcomes[0].Succeeded()) << outcomes[0].status << " " << outcomes[0].message;
    EXPECT_EQ(model.GetNumPages(doc), entry.pagesAfter);

    const fs::path out = dir / (std::string(entry.name) + ".pdf");
    model.SaveDoc(doc, out.string());
    model.CloseDoc(doc);
    const engine_test::CommandResult check = engine_test::QpdfCheck(out.string());
    EXPECT_EQ(check.exitCode, 0) << check.output;
  }
  fs::remove_all(dir);
}

}  // namespace
