/*
 * Loads the plug-in into hosts that offer different tables and versions, and checks what it
 * accepts, what it refuses and at which stage. Most tests build a pdf::HostConfig, pass it to
 * Load() and then read either the reason for a refusal or the versions recorded in
 * plugin::Binding(). The binding and TheApp() are reached through global functions, so a test must
 * load its own host before it reads them. The last tests follow a loaded plug-in further, to its
 * default unit and to the log it closes on unloading.
 */
#include "pdf/HeadlessHost.h"
#include "pdf/PluginLoader.h"
#include "settings/Units.h"
#include "shell/HostBinding.h"
#include "shell/LeaforaApp.h"
#include "shell/PlugInMain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using host::TableVersion;

// The plug-in's two entry points are linked into the test and handed to the loader directly, with
// no library file to open.
const pdf::PluginEntry kPlugin{&PlugInMain, &PlugInLibraryExit};

// A host configured as in the case, with the plug-in loaded into it (or not).
struct LoadAttempt {
  std::unique_ptr<pdf::HeadlessHost> host;
  // Declared after host and so destroyed before it: unloading still needs the host. Null when
  // loading failed, and whyNot then says at which stage.
  std::unique_ptr<pdf::LoadedPlugin> plugin;
  std::string whyNot;
};

// The host lives on the heap, so the runtime the plug-in was loaded with stays where it is when
// the attempt is returned.
LoadAttempt Load(const pdf::HostConfig& config) {
  LoadAttempt attempt;
  attempt.host = std::make_unique<pdf::HeadlessHost>(config);
  attempt.plugin = pdf::LoadedPlugin::Load(attempt.host->Runtime(), kPlugin, attempt.whyNot);
  return attempt;
}

// Starts from the default offer and alters only the tables named. Removal comes last, so a name in
// both lists ends up missing.
pdf::HostConfig Offering(std::initializer_list<std::pair<const char*, TableVersion>> changes,
                         std::initializer_list<const char*> missing = {}) {
  pdf::HostConfig config;
  for (const auto& [name, version] : changes) {
    config.offered[name] = version;
  }
  for (const char* name : missing) {
    config.offered.erase(name);
  }
  return config;
}

// The answer is the smaller of the offered version and 0x20000. An offer of 0x10000 is still
// accepted here; such a host is turned away only later, at setup, as the refusal cases show.
TEST(PlugInMain, AnswersTheSmallerHandshakeVersion) {
  for (const auto& [offered, expected] :
       {std::pair<std::uint32_t, std::uint32_t>{0x30000, 0x20000}, {0x20000, 0x20000}, {0x10000, 0x10000}}) {
    std::uint32_t version = 0;
    host::SetupProc setup = nullptr;
    // Two different marker values, so the check below can tell that the second one, the module,
    // was kept in its place.
    host::PlatformData platform{reinterpret_cast<void*>(1), reinterpret_cast<void*>(2)};
    ASSERT_TRUE(PlugInMain(offered, &version, &setup, &platform));
    EXPECT_EQ(version, expected) << std::hex << offered;
    EXPECT_NE(setup, nullptr);
    EXPECT_EQ(plugin::Binding().platform.module, reinterpret_cast<void*>(2)) << "the platform data is kept";
  }
}

struct RefusalCase {
  const char* name;
  pdf::HostConfig config;
  // Text that must occur in whyNot. It ties the refusal to a stage, so a host refused for another
  // reason further on does not pass.
  const char* refusedAt;
};

class PluginRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PluginRefusal, HostIsRefused) {
  LoadAttempt attempt = Load(GetParam().config);
  EXPECT_EQ(attempt.plugin, nullptr);
  EXPECT_NE(attempt.whyNot.find(GetParam().refusedAt), std::string::npos) << attempt.whyNot;
}

pdf::HostConfig OldHandshake() {
  pdf::HostConfig config;
  config.handshakeVersion = 0x10000;
  return config;
}

// The table is offered, but its version cannot be told. For this table that means refusal, while
// Core, Cos and PDSysFont have fall-backs.
pdf::HostConfig AcroSupportVersionUnknown() {
  pdf::HostConfig config;
  config.unknownVersions.insert("AcroSupport");
  return config;
}

INSTANTIATE_TEST_SUITE_P(
    Handshake, PluginRefusal,
    ::testing::Values(RefusalCase{"OldHandshakeVersion", OldHandshake(), "setup"},
                      RefusalCase{"AcroSupportOnly6", Offering({{"AcroSupport", 0x60000}}), "setup"},
                      RefusalCase{"NoAcroSupport", Offering({}, {"AcroSupport"}), "setup"},
                      RefusalCase{"AcroSupportCannotTellVersions", AcroSupportVersionUnknown(), "setup"},
                      RefusalCase{"CosBelow6", Offering({{"Cos", 0x50001}}), "setup"},
                      RefusalCase{"CoreOnly4", Offering({{"Core", 0x40005}}), "setup"},
                      RefusalCase{"NoPDModel", Offering({}, {"PDModel"}), "setup"},
                      RefusalCase{"NoAcroView", Offering({}, {"AcroView"}), "setup"},
                      RefusalCase{"PDSysFontOnly3", Offering({{"PDSysFont", 0x30000}}), "setup"},
                      RefusalCase{"NoForms", Offering({}, {"Forms"}), "import and register"},
                      RefusalCase{"FormsOnly1", Offering({{"Forms", 0x10001}}), "import and register"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Handshake, DefaultHostBindsEveryTableAtItsVersion) {
  LoadAttempt attempt = Load({});
  ASSERT_NE(attempt.plugin, nullptr) << attempt.whyNot;
  const plugin::HostBinding& binding = plugin::Binding();
  for (const plugin::BoundTable* bound :
       {&binding.acroSupport, &binding.cos, &binding.pdModel, &binding.pdfEditWrite, &binding.pdfEditRead,
        &binding.pdSysFont, &binding.pagePDEContent, &binding.acroView, &binding.pdsWrite, &binding.pdsRead,
        &binding.win, &binding.asExtra, &binding.pdMetadata}) {
    EXPECT_NE(bound->table, nullptr);
    EXPECT_EQ(bound->version, pdf::kHostTableVersion);
  }
  EXPECT_EQ(binding.forms.version, 0x10002u);
  EXPECT_EQ(attempt.host->Runtime().Core().AtomToString(attempt.plugin->ExtensionName()), "KRVO:Leafora");
  // The handshake procedure and the four procedures it hands over were made
  // callbacks first; initialisation then makes those of the menus and toolbar.
  EXPECT_GT(attempt.host->Runtime().Callbacks().size(), 5u);
}

TEST(Handshake, OldButCompatibleVersionsAreRecorded) {
  // Both are older than the default offer but new enough to load. The binding must hold the
  // version the host offered, not the one the plug-in would like best.
  LoadAttempt attempt = Load(Offering({{"Core", 0x50000}, {"Win", 0x50001}}));
  ASSERT_NE(attempt.plugin, nullptr) << attempt.whyNot;
  EXPECT_EQ(plugin::Binding().core.version, 0x50000u);
  EXPECT_EQ(plugin::Binding().win.version, 0x50001u);
}

TEST(Handshake, TablesOfUnknownVersionFallBack) {
  pdf::HostConfig config;
  config.unknownVersions = {"PDSysFont", "Cos", "Core"};
  LoadAttempt attempt = Load(config);
  ASSERT_NE(attempt.plugin, nullptr) << attempt.whyNot;
  EXPECT_EQ(plugin::Binding().pdSysFont.version, 0x50001u) << "newest fall-back version at or above 4.0";
  EXPECT_EQ(plugin::Binding().core.version, 0x50001u);
  EXPECT_EQ(plugin::Binding().cos.version, 0x50001u) << "a 6.0 table found without a version is taken as is";
}

TEST(Handshake, DefaultUnitFollowsTheHostPreference) {
  // Preferences 0, 1 and 2 stand for points, inches and millimetres. The value 7 is none of these
  // and falls back to inches.
  for (const auto& [preference, unit] :
       {std::pair{0, kUnitPoint}, {1, kUnitInch}, {2, kUnitMillimetre}, {7, kUnitInch}}) {
    pdf::HeadlessView::Options options = pdf::HeadlessView::DefaultOptions();
    options.pageUnits = preference;
    pdf::HeadlessHost host({}, options);
    std::string whyNot;
    // Declared after the host, so each round unloads the plug-in before its host goes and the next
    // round starts afresh.
    auto loaded = pdf::LoadedPlugin::Load(host.Runtime(), kPlugin, whyNot);
    ASSERT_NE(loaded, nullptr) << whyNot;
    EXPECT_EQ(HostDefaultUnit(), unit) << "preference " << preference;
  }
}

TEST(Handshake, UnloadClosesTheLogWithTheHostSummary) {
  std::string logPath;
  {
    LoadAttempt attempt = Load({});
    ASSERT_NE(attempt.plugin, nullptr) << attempt.whyNot;
    // The path is taken while the plug-in is loaded. The end of this block unloads it, and only
    // then is the log complete and ready to be read.
    logPath = TheApp().LogPath();
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(TheApp().SettingsStorePath()).parent_path()))
        << "initialisation makes the settings folder";
  }
  // Binary mode keeps the \r\n line ends as written, which the searches below depend on.
  std::ifstream in(logPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  // A result of 0 means that the log begins with this text, not merely that it contains it.
  EXPECT_EQ(log.rfind("1: LOG STARTED: ", 0), 0u) << log;
  EXPECT_NE(log.find("Acrobat viewer host application : Leaforax\r\n"), std::string::npos) << log;
  const std::string version = "Adobe Acrobat version: " + std::to_string(pdf::kHostMajorVersion) + "." +
                              std::to_string(pdf::kHostMinorVersion) + " \r\n";
  EXPECT_NE(log.find(version), std::string::npos) << log;
  EXPECT_FALSE(TheApp().Log().IsOpen());
}

}  // namespace
