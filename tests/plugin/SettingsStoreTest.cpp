#include "settings/SettingsStore.h"
#include "shell/LeaforaApp.h"

#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using host::ParamDict;

class SettingsStoreTest : public PluginHostTest {
protected:
  std::string StorePath() const { return (dir_ / "Korvello" / "Leaforax" / "Leafora.cfs").string(); }

  static void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
};

TEST_F(SettingsStoreTest, SaveAndLoadRestoreEachSectionIntoItsOwnRecord) {
  CSettingsStore saved;
  saved.Record("Rotate").RotationAngle = 33.5;
  saved.Record("Rotate").RotationCenter = 4;
  saved.Record("Statistics").RotationAngle = -7;
  saved.Record("Repeat").RepeatPlacement = 0;
  ASSERT_TRUE(saved.Save(StorePath())) << "the folder is made on the way";

  const ParamDict file = host::ReadParamDictFile(StorePath());
  std::vector<std::string> expected(kSettingsStoreSections.begin() + 1, kSettingsStoreSections.end());
  EXPECT_EQ(file.Keys(), expected) << "no Divide section until one was read";

  CSettingsStore loaded;
  ASSERT_TRUE(loaded.Load(StorePath()));
  EXPECT_DOUBLE_EQ(loaded.Record("Rotate").RotationAngle, 33.5);
  EXPECT_EQ(loaded.Record("Rotate").RotationCenter, 4);
  EXPECT_DOUBLE_EQ(loaded.Record("Statistics").RotationAngle, -7) << "a section of its own";
  EXPECT_EQ(loaded.Record("Repeat").RepeatPlacement, 3) << "not part of the key form";
  EXPECT_EQ(loaded.Find("Divide"), nullptr);
  EXPECT_EQ(loaded.Find("Nonsense"), nullptr);
}

TEST_F(SettingsStoreTest, MissingSectionLeavesItsRecordAndUnknownKeysSurviveASave) {
  ParamDict store;
  store.PutText("FutureOption", "keep me");
  ParamDict rotate;
  rotate.PutDouble("RotationAngle", 90);
  rotate.PutInt("Units", 1);
  store.PutDict("Rotate", rotate);
  ParamDict divide;
  divide.PutInt("Rows", 3);
  store.PutDict("Divide", divide);
  std::filesystem::create_directories(std::filesystem::path(StorePath()).parent_path());
  host::WriteParamDictFile(StorePath(), store);

  CSettingsStore settings;
  settings.Record("Repeat").NumRows = 9;
  ASSERT_TRUE(settings.Load(StorePath()));
  EXPECT_DOUBLE_EQ(settings.Record("Rotate").RotationAngle, 90);
  EXPECT_EQ(settings.Record("Rotate").Alignment, 0) << "written elsewhere: the missing-key rule applies";
  EXPECT_EQ(settings.Record("Repeat").NumRows, 9) << "no section: the record is untouched";
  ASSERT_TRUE(settings.DivideSection().has_value());

  ASSERT_TRUE(settings.Save(StorePath()));
  const ParamDict saved = host::ReadParamDictFile(StorePath());
  EXPECT_EQ(saved.GetText("FutureOption"), "keep me");
  ASSERT_NE(saved.GetDict("Divide"), nullptr);
  EXPECT_EQ(*saved.GetDict("Divide"), divide);
  EXPECT_EQ(saved.GetDict("Repeat")->GetInt("NumRows"), 9);
}

TEST_F(SettingsStoreTest, UnreadableStoresGiveDefaultsAndAreReplacedAtSave) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"missing", [](const std::string&) {}},
      {"corrupt", [](const std::string& p) { WriteText(p, "{\"Rotate\": {\"RotationAngle\": 12,"); }},
      {"binary", [](const std::string& p) { WriteText(p, std::string("\0\x01\xff garbage", 11)); }},
      {"not an object", [](const std::string& p) { WriteText(p, "[1, 2, 3]"); }},
      {"empty", [](const std::string& p) { WriteText(p, ""); }},
      {"a folder", [](const std::string& p) { std::filesystem::create_directories(p); }},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_ / "Korvello");
    c.make(StorePath());
    CSettingsStore settings;
    settings.Record("Rotate").RotationAngle = 5;
    EXPECT_FALSE(settings.Load(StorePath())) << c.name;
    EXPECT_DOUBLE_EQ(settings.Record("Rotate").RotationAngle, 5) << c.name << ": records keep their values";
    if (std::string(c.name) == "a folder") {
      EXPECT_FALSE(settings.Save(StorePath())) << "a folder cannot be replaced by the store";
      continue;
    }
    ASSERT_TRUE(settings.Save(StorePath())) << c.name;
    CSettingsStore again;
    ASSERT_TRUE(again.Load(StorePath())) << c.name;
    EXPECT_DOUBLE_EQ(again.Record("Rotate").RotationAngle, 5) << c.name;
  }
}

TEST_F(SettingsStoreTest, UnwritableFolderLosesTheSettingsQuietly) {
  WriteText((dir_ / "blocker").string(), "a file where the folder should be");
  const std::string path = (dir_ / "blocker" / "Leafora.cfs").string();
  EXPECT_FALSE(EnsureSettingsFolder(path));
  CSettingsStore settings;
  EXPECT_FALSE(settings.Save(path));
  EXPECT_FALSE(settings.Load(path));
}

// The plug-in's own load and unload: Initialize reads the store from the
// configuration folder, Unload writes it back.
TEST(SettingsStoreLifecycle, PluginLoadReadsAndUnloadWritesTheStore) {
  const std::filesystem::path config = testing_support::TestOutputDir("SettingsStoreLifecycle");
  const char* previous = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = previous != nullptr ? previous : "";
  ASSERT_EQ(setenv("XDG_CONFIG_HOME", config.c_str(), 1), 0);
  const std::string storePath = (config / "Korvello" / "Leaforax" / "Leafora.cfs").string();

  ParamDict store;
  store.PutInt("UnknownTopLevel", 42);
  OperationSettings rotate;
  rotate.RotationAngle = 15;
  rotate.WriteToDict(&store.PutDict("Rotate"));
  std::filesystem::create_directories(std::filesystem::path(storePath).parent_path());
  host::WriteParamDictFile(storePath, store);

  for (int run = 0; run < 2; ++run) {
    pdf::HeadlessHost host;
    std::string whyNot;
    auto plugin = pdf::LoadedPlugin::Load(host.Runtime(), {&PlugInMain, &PlugInLibraryExit}, whyNot);
    ASSERT_NE(plugin, nullptr) << whyNot;
    ASSERT_EQ(TheApp().SettingsStorePath(), storePath);
    OperationSettings& record = TheApp().Settings().Record("Rotate");
    EXPECT_DOUBLE_EQ(record.RotationAngle, run == 0 ? 15 : 25) << "run " << run;
    EXPECT_EQ(TheApp().Settings().Record("Repeat").RepeatPlacement, 3) << "run " << run;
    record.RotationAngle = 25;
    TheApp().Settings().Record("Repeat").RepeatPlacement = 1;
    plugin.reset();  // unload, then library exit
  }
  const ParamDict after = host::ReadParamDictFile(storePath);
  EXPECT_EQ(after.GetInt("UnknownTopLevel"), 42);
  EXPECT_EQ(after.GetDict("Rotate")->GetDouble("RotationAngle"), 25);
  EXPECT_EQ(after.Size(), 15u) << "the unknown key and fourteen record sections";

  if (previous != nullptr) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
