// The plug-in's menu, toolbar, help and about entries as the headless host
// records them; enable states with and without a document; the pre-checks, the
// page-rotation buttons, and the dialog commands on a host without a screen.

#include "batch/CommandDeclarations.h"
#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/Fixtures.h"
#include "host/Batch.h"
#include "pdf/BatchHost.h"
#include "pdf/HeadlessHost.h"
#include "pdf/PluginLoader.h"
#include "settings/OperationSettings.h"
#include "shell/LeaforaApp.h"
#include "shell/PlugInMain.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Load is left to the tests instead of SetUp because they need hosts with different options. Tests
// then look at the UI model the host recorded while the plug-in loaded.
class CommandCatalogue : public ::testing::Test {
protected:
  void Load(pdf::HeadlessView::Options options = pdf::HeadlessView::DefaultOptions()) {
    host_ = std::make_unique<pdf::HeadlessHost>(pdf::HostConfig{}, std::move(options));
    std::string whyNot;
    plugin_ = pdf::LoadedPlugin::Load(host_->Runtime(), {&PlugInMain, &PlugInLibraryExit}, whyNot);
    ASSERT_NE(plugin_, nullptr) << whyNot;
  }
  // The plug-in goes before the host whose runtime it was loaded into. A test may call this itself
  // to start over; running it again on empty pointers does nothing.
  void TearDown() override {
    plugin_.reset();
    host_.reset();
  }

  // Writes the document to disk and opens that file, so the plug-in works on what was read back.
  // The directory is made on first use and kept for the test, so a repeated name would overwrite
  // the earlier file.
  host::AVDoc OpenWindow(fixtures::Document document, const std::string& name) {
    if (dir_.empty()) {
      dir_ = testing_support::TestOutputDir("documents");
    }
    const fs::path file = dir_ / name;
    document.Write(file);
    host::PDDoc doc = host_->PDModel().OpenDoc(file.string(), std::nullopt);
    return host_->View().OpenWindow(doc);
  }

  const pdf::UiModel& Ui() { return host_->View().Ui(); }

  std::unique_ptr<pdf::HeadlessHost> host_;
  std::unique_ptr<pdf::LoadedPlugin> plugin_;
  fs::path dir_;
};

// Turns a menu into a list that can be compared at once. The five characters cut off are the
// prefix "KRVO:", so "KRVO:LeaforaMove" becomes "LeaforaMove"; an item name shorter than five
// characters would make substr throw. Separators become a dash since they share one name.
std::vector<std::string> Names(const pdf::UiMenu& menu) {
  std::vector<std::string> names;
  for (const pdf::UiMenuItem* item : menu.items) {
    names.push_back(item->IsSeparator() ? "-" : item->name.substr(5));
  }
  return names;
}

// The pages are alike in size and content, so a test that follows the page order has to tell them
// apart by something else, such as their object numbers.
fixtures::Document Pages(int count) {
  fixtures::Document doc;
  for (int i = 0; i < count; ++i) {
    doc.AddPage({0, 0, 200, 300}).Content("0 0 10 10 re f");
  }
  return doc;
}

TEST_F(CommandCatalogue, MenuUnderExtensionsInItsOrder) {
  Load();
  const pdf::UiMenu* extensions = Ui().FindMenu("Extensions");
  ASSERT_NE(extensions, nullptr);
  // The plug-in may add just one entry here, with its commands in the submenu beneath it. The
  // assertion also guards the access to the first item.
  ASSERT_EQ(extensions->items.size(), 1u);
  const pdf::UiMenuItem& rootItem = *extensions->items[0];
  EXPECT_EQ(rootItem.title, "&Leaforax Plug-in");
  EXPECT_EQ(rootItem.name, "KRVO:LeaforaRoot");
  ASSERT_NE(rootItem.submenu, nullptr);
  // Compared as ordered lists, so a moved entry or separator fails as well as a missing one.
  EXPECT_EQ(Names(*rootItem.submenu), (std::vector<std::string>{"LeaforaTools",
                                                                "LeaforaCreateBooklet",
                                                                "LeaforaChangePageSize",
                                                                "LeaforaDivide",
                                                                "LeaforaDuplicate",
                                                                "LeaforaMove",
                                                                "LeaforaReverse",
                                                                "LeaforaInsertBlank",
                                                                "LeaforaDeleteDuplicatePages",
                                                                "LeaforaDeleteBlankPages",
                                                                "LeaforaFlattenPages",
                                                                "LeaforaAddWhiteMargins",
                                                                "-",
                                                                "LeaforaAddPersistentGuides",
                                                                "LeaforaRemovePersistentGuides",
                                                                "-",
                                                                "LeaforaScaleToMargins",
                                                                "LeaforaScale",
                                                                "LeaforaShift",
                                                                "LeaforaRotate",
                                                                "LeaforaRepeat",
                                                                "-",
                                                                "LeaforaStatistics",
                                                                "-",
                                                                "LeaforaHelp"}));
  for (const pdf::UiMenuItem* item : rootItem.submenu->items) {
    // Names() shows separators as dashes, which hides their real name; it is checked here.
    if (item->IsSeparator()) {
      EXPECT_EQ(item->name, "KRVO:LeaforaSep");
    }
  }
  const pdf::UiMenuItem* statistics = Ui().FindItem("KRVO:LeaforaStatistics");
  ASSERT_NE(statistics, nullptr);
  EXPECT_EQ(
      Names(*statistics->submenu),
      (std::vector<std::string>{"LeaforaStatsCurrentFile", "LeaforaStatsMultipleFile", "LeaforaStatsCountWords"}));
  // The ampersand marks the access key and belongs to the title.
  EXPECT_EQ(Ui().FindItem("KRVO:LeaforaReverse")->title, "&Reverse Page Order...");
  EXPECT_EQ(Ui().FindItem("KRVO:LeaforaHelp")->title, "&Help...");

  // Both menus belong to the host, and the plug-in adds one entry to each with the same title.
  for (const char* menu : {"UsingExtensions", "AboutExtensions"}) {
    SCOPED_TRACE(menu);
    const pdf::UiMenu* host = Ui().FindMenu(menu);
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->items.size(), 1u);
    EXPECT_EQ(host->items[0]->title, "Leaforax...");
  }
}

TEST_F(CommandCatalogue, ToolbarButtonsAndWhatIsEnabledWithAndWithoutADocument) {
  Load();
  const pdf::UiToolBar* toolbar = Ui().FindToolBar("KRVO:LeaforaxToolbar");
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(toolbar->title, "Leaforax");
  ASSERT_TRUE(toolbar->hasPlacement);
  EXPECT_EQ(toolbar->placement.windowTitle, "Leaforax Plug-in");
  EXPECT_EQ(toolbar->placement.stackNumber, 1);
  // Fatal on a wrong count, because the loop below indexes the buttons by the rows of the table;
  // the rows are therefore in toolbar order.
  ASSERT_EQ(toolbar->buttons.size(), 13u);
  struct Expected {
    const char* name;
    int bitmap;
    const char* tooltip;
    const char* label;
  };
  const Expected expected[] = {
      {"KRVO:LeaforaxToolButton", 2061, "Change Page Size...", "Change Page Size..."},
      {"KRVO:LeaforaxRotate", 2044, "Rotate page content...", "Rotate Page Content..."},
      {"KRVO:LeaforaxScaleContent", 2050, "Scale page content...", "Scale Page Content..."},
      {"KRVO:LeaforaxShiftContent", 2049, "Shift page content...", "Shift Page Content..."},
      {"KRVO:LeaforaxDividePage", 2082, "Divide Pages...", "Divide pages..."},
      {"KRVO:LeaforaxRepeatContent", 2053, "Repeat page content...", "Repeat Page Content..."},
      {"KRVO:LeaforaxRotateLeft", 2045, "Rotate page 90\u00b0 left", "Rotate Page 90\u00b0 Left"},
      {"KRVO:LeaforaxRotateRight", 2043, "Rotate page 90\u00b0 right", "Rotate Page 90\u00b0 Right"},
      {"KRVO:LeaforaxButtonMovePages", 2062, "Move Pages...", "Move Pages..."},
      {"KRVO:LeaforaxButtonDeleteBlankPages", 2063, "Delete Blank Pages...", "Delete Blank Pages..."},
      {"KRVO:LeaforaxButtonDeleteDuplicatePages", 2083, "Delete Duplicate Pages...", "Delete Duplicate Pages..."},
      {"KRVO:LeaforaxFlattenPages", 2064, "Flatten Form Fields and Annotations...",
       "Flatten Form Fields and Annotations..."},
      {"KRVO:LeaforaxShowHelp", 2065, "Display plug-in help...", "User Manual..."},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    const pdf::UiToolButton& button = *toolbar->buttons[i];
    EXPECT_EQ(button.name, expected[i].name);
    EXPECT_EQ(button.bitmap, expected[i].bitmap);
    EXPECT_EQ(button.tooltip, expected[i].tooltip);
    EXPECT_EQ(button.label, expected[i].label);
    EXPECT_EQ(button.labelPriority, 100);
    // At this host version the buttons lie side by side; on version 8 twelve of them move into a
    // flyout.
    EXPECT_EQ(button.flyout, nullptr);
    // Without a document only help can be used.
    EXPECT_EQ(button.IsEnabled(), i == 12);
  }
  const pdf::UiMenuItem* tools = Ui().FindItem("KRVO:LeaforaTools");
  EXPECT_TRUE(tools->IsEnabled()) << "the tools submenu is always open";
  EXPECT_FALSE(Ui().FindItem("KRVO:LeaforaReverse")->IsEnabled());
  EXPECT_TRUE(Ui().FindItem("KRVO:LeaforaHelp")->IsEnabled());

  // Nothing is loaded again here: the enable state has to follow the open window, not stay as it
  // was at loading.
  OpenWindow(Pages(1), "one.pdf");
  EXPECT_TRUE(Ui().FindButton("KRVO:LeaforaxRotateLeft")->IsEnabled());
  EXPECT_TRUE(Ui().FindButton("KRVO:LeaforaxRotateRight")->IsEnabled());

  ASSERT_TRUE(Ui().FindItem("KRVO:LeaforaHelp")->Execute());
  ASSERT_EQ(host_->View().HelpShown().size(), 1u);
  // Only the file name is compared; the folder in front of it is left open.
  EXPECT_EQ(fs::path(host_->View().HelpShown()[0]).filename(), "index.html");
}

TEST_F(CommandCatalogue, RotateButtonsTurnTheCurrentPage) {
  Load();
  host::AVDoc window = OpenWindow(Pages(3), "three.pdf");
  // Indexes start at 0, so this is the middle page, with a neighbour on each side that must not
  // turn.
  host_->View().SetCurrentPage(window, 1);
  host::PDDoc doc = host_->View().GetPDDoc(window);
  // Reads the rotation afresh through the model on each call and pairs the acquired page with a
  // release.
  auto rotation = [&](int index) {
    host::PDPage page = host_->PDModel().AcquirePage(doc, index);
    const int degrees = host_->PDModel().GetRotate(page);
    host_->PDModel().ReleasePage(page);
    return degrees;
  };
  const pdf::UiToolButton* left = Ui().FindButton("KRVO:LeaforaxRotateLeft");
  const pdf::UiToolButton* right = Ui().FindButton("KRVO:LeaforaxRotateRight");
  ASSERT_TRUE(left->Execute());
  // Turns add up modulo 360: 0 - 90 gives 270, two right turns make 450 and so 90, and three left
  // turns make -180 and so 180.
  EXPECT_EQ(rotation(1), 270);
  ASSERT_TRUE(right->Execute());
  ASSERT_TRUE(right->Execute());
  EXPECT_EQ(rotation(1), 90);
  ASSERT_TRUE(left->Execute());
  ASSERT_TRUE(left->Execute());
  ASSERT_TRUE(left->Execute());
  EXPECT_EQ(rotation(1), 180);
  EXPECT_EQ(rotation(0), 0);
  EXPECT_EQ(rotation(2), 0);
  EXPECT_TRUE(host_->View().Alerts().empty());
}

TEST_F(CommandCatalogue, PreChecksRefuseOldHostsAndLockedDocuments) {
  {
    pdf::HeadlessView::Options old = pdf::HeadlessView::DefaultOptions();
    old.majorVersion = 8;
    Load(old);
    // One button on the toolbar; the other twelve unfold from it.
    const pdf::UiToolBar* toolbar = Ui().FindToolBar("KRVO:LeaforaxToolbar");
    ASSERT_EQ(toolbar->buttons.size(), 1u);
    ASSERT_NE(toolbar->buttons[0]->flyout, nullptr);
    EXPECT_EQ(toolbar->buttons[0]->flyout->buttons.size(), 12u);
    OpenWindow(Pages(1), "old.pdf");
    // Execute answers true although the command refuses; the refusal shows in the alert.
    ASSERT_TRUE(Ui().FindButton("KRVO:LeaforaxRotateLeft")->Execute());
    EXPECT_EQ(host_->View().Alerts(), (std::vector<std::string>{"Can't execute in the Acrobat version prior 9.0."}));
    // Load replaces host_ before plugin_, so without this call the old host would be destroyed
    // under a plug-in still loaded into it. The new host also brings its own alert list, of which
    // the second half expects exactly one entry.
    TearDown();
  }
  Load();
  // The default host version passes the first check, so the one alert expected is about the
  // document's security.
  const fixtures::Fixture* locked = fixtures::FindFixture("encrypted-owner");
  ASSERT_NE(locked, nullptr);
  OpenWindow(locked->build({}), "locked.pdf");
  ASSERT_TRUE(Ui().FindButton("KRVO:LeaforaxRotateRight")->Execute());
  EXPECT_EQ(host_->View().Alerts(), (std::vector<std::string>{"Security settings do not permit document editing."}));
}

// The command-line host has no screen for a dialog: a dialog command stops as
// if the dialog were cancelled, and the about entry shows nothing.
TEST_F(CommandCatalogue, DialogCommandsWithoutAScreenStopWithoutChange) {
  Load();
  host::AVDoc window = OpenWindow(Pages(3), "three.pdf");
  host::PDDoc doc = host_->View().GetPDDoc(window);
  // Object numbers stay with their pages, so they show a changed order although the pages look
  // alike. A reversal would turn the list round.
  auto order = [&] {
    std::vector<int> numbers;
    for (int i = 0; i < host_->PDModel().GetNumPages(doc); ++i) {
      host::PDPage page = host_->PDModel().AcquirePage(doc, i);
      numbers.push_back(host_->Cos().GetObjectNumber(host_->PDModel().GetPageCosObj(page)));
      host_->PDModel().ReleasePage(page);
    }
    return numbers;
  };
  const std::vector<int> before = order();
  // Writes a record out as a dictionary, which can be compared as a whole.
  auto stored = [](const char* section) {
    host::ParamDict dict;
    TheApp().Settings().Record(section).WriteToDict(&dict);
    return dict;
  };
  // Both records start from default-constructed settings, whatever they held before, so the
  // comparison at the end rests on these commands alone.
  TheApp().Settings().Record("Reverse") = OperationSettings();
  TheApp().Settings().Record("ScaleSettings") = OperationSettings();
  const host::ParamDict reverse = stored("Reverse");
  const host::ParamDict scale = stored("ScaleSettings");

  ASSERT_TRUE(Ui().FindItem("KRVO:LeaforaReverse")->Execute());
  ASSERT_TRUE(Ui().FindButton("KRVO:LeaforaxScaleContent")->Execute());
  ASSERT_TRUE(Ui().FindItem("KRVO:AboutLeafora")->Execute());
  EXPECT_EQ(order(), before);
  EXPECT_TRUE(host_->View().Alerts().empty());
  // Stopping early must not leave the wait cursor on.
  EXPECT_FALSE(host_->View().WaitCursorOn());
  EXPECT_EQ(stored("Reverse"), reverse);
  EXPECT_EQ(stored("ScaleSettings"), scale);

  for (const char* command : {"KRVO_LeaforaReversePageOrderCommand", "KRVO_LeaforaScaleCommand"}) {
    SCOPED_TRACE(command);
    std::unique_ptr<pdf::BatchStep> step = host_->Batch().CreateStep(command);
    // Through the batch route the missing screen counts as a cancel, not as an error.
    EXPECT_EQ(host_->Batch().ShowDialog(*step), host::kCommandCancelled);
  }
}

// The command line, the menu and the batch catalogue all read the one table of
// declared commands: each batch command is registered with the host, each is found by either name,
// and reads only keys the settings record has.
TEST_F(CommandCatalogue, EveryDeclaredCommandIsRegisteredAndReadsKnownKeys) {
  Load();
  // Keys of the shared settings record, used for declarations that have no record of their own.
  std::vector<std::string> known;
  for (const SettingKeyInfo& info : ListSettingKeys()) {
    known.push_back(info.key);
  }
  std::set<std::string> runNames;
  for (const CommandDeclaration& declaration : CommandDeclarations()) {
    SCOPED_TRACE(declaration.runName);
    // Checked both ways: a declaration kept out of the batch catalogue must not be registered.
    EXPECT_EQ(host_->Batch().IsRegistered(declaration.batchName), declaration.InBatchCatalogue());
    // The insert tells false for a duplicate, so run names have to be unique.
    EXPECT_TRUE(runNames.insert(declaration.runName).second);
    // Addresses are compared, so the lookup has to return the table's own entry. Two entries with
    // one batch name would fail here as well, since a name can find just one of them.
    EXPECT_EQ(FindCommandDeclaration(declaration.runName), &declaration);
    EXPECT_EQ(FindCommandDeclaration(declaration.batchName), &declaration);
    // A command with a record of its own reads that record's keys.
    std::vector<std::string> own;
    if (declaration.record != nullptr) {
      for (const SettingKeyInfo& info : declaration.record->listKeys()) {
        own.push_back(info.key);
      }
    }
    const std::vector<std::string>& keys = declaration.record != nullptr ? own : known;
    for (const std::string& key : declaration.keys) {
      EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    }
  }
  // An unknown name gives null rather than an error.
  EXPECT_EQ(FindCommandDeclaration("no-such-command"), nullptr);
}

TEST_F(CommandCatalogue, MissingHostMenusAreSkipped) {
  pdf::HeadlessView::Options bare = pdf::HeadlessView::DefaultOptions();
  // Leaves out Extensions, UsingExtensions and AboutExtensions, the menus the plug-in adds to.
  // Loading has to succeed all the same, and the toolbar does not depend on them.
  bare.menus = {{"File", "File"}};
  Load(bare);
  EXPECT_EQ(Ui().FindItem("KRVO:LeaforaRoot"), nullptr);
  EXPECT_EQ(Ui().FindItem("KRVO:LeaforaMainHelp"), nullptr);
  EXPECT_NE(Ui().FindToolBar("KRVO:LeaforaxToolbar"), nullptr);
}

}  // namespace
