/*
 * Checks how the commands' settings are kept between runs, on CSettingsStore alone and through the
 * plug-in's own load and unload. The store on disk is one dictionary with named sections; Load
 * fills the records that have a section, and Save writes the sections back beside keys it does not
 * know. The tests plant or save a file, load it, change records, save again, and compare the
 * records, the file and the logged lines. The lifecycle tests point XDG_CONFIG_HOME at a folder of
 * their own before loading the plug-in, because the store's path follows from it.
 */
#include "settings/SettingsStore.h"
#include "shell/LeaforaApp.h"

#include "SettingsTestSupport.h"
#include "host/SmallFile.h"
#include "support/FifoRead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

using host::ParamDict;

// Reads the bytes unchanged, so that texts can be compared exactly. A file that cannot be opened
// gives an empty string, the same as an empty file.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class SettingsStoreTest : public PluginHostTest {
protected:
  std::string StorePath() const { return (dir_ / "Korvello" / "Leaforax" / "Leafora.cfs").string(); }

  static void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
};

// The lines the store logs.
struct LogLines {
  std::vector<std::string> lines;
  // The sink keeps a pointer to this object, which therefore has to outlive the calls that log
  // through it and must stay where it is.
  SettingsStoreLog Sink() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
};

TEST_F(SettingsStoreTest, SaveAndLoadRestoreEachSectionIntoItsOwnRecord) {
  CSettingsStore saved;
  // Rotate and Statistics use the same field with different values, which would show a record
  // shared between sections. RepeatPlacement is set to 0 but is not written, so the loaded record
  // has its default 3.
  saved.Record("Rotate").RotationAngle = 33.5;
  saved.Record("Rotate").RotationCenter = 4;
  saved.Record("Statistics").RotationAngle = -7;
  saved.Record("Repeat").RepeatPlacement = 0;
  saved.Divide().PageDivisionMode = DivideSettings::kCustom;
  saved.Divide().OutputPages = {{0, host::IntToFixed(50), host::IntToFixed(40), host::IntToFixed(10)}};
  ASSERT_TRUE(saved.Save(StorePath())) << "the folder is made on the way";

  const ParamDict file = host::ReadParamDictFile(StorePath());
  std::vector<std::string> expected(kSettingsStoreSections.begin(), kSettingsStoreSections.end());
  EXPECT_EQ(file.Keys(), expected);

  CSettingsStore loaded;
  ASSERT_TRUE(loaded.Load(StorePath()));
  EXPECT_DOUBLE_EQ(loaded.Record("Rotate").RotationAngle, 33.5);
  EXPECT_EQ(loaded.Record("Rotate").RotationCenter, 4);
  EXPECT_DOUBLE_EQ(loaded.Record("Statistics").RotationAngle, -7) << "a section of its own";
  EXPECT_EQ(loaded.Record("Repeat").RepeatPlacement, 3) << "not part of the key form";
  EXPECT_EQ(loaded.Find("Divide"), nullptr) << "not an OperationSettings record";
  EXPECT_EQ(loaded.Find("Nonsense"), nullptr);
  EXPECT_EQ(loaded.Divide().PageDivisionMode, DivideSettings::kCustom);
  ASSERT_EQ(loaded.Divide().OutputPages.size(), 1u);
  EXPECT_EQ(loaded.Divide().OutputPages[0].right, host::IntToFixed(40));
}

TEST_F(SettingsStoreTest, MissingSectionLeavesItsRecordAndUnknownKeysSurviveASave) {
  // Built by hand with an unknown key at the top, two sections holding just two keys each, and no
  // Repeat section. Load treats the two kinds of absence differently: a key missing from a section
  // that exists is settled by the missing-key rule, so Alignment becomes 0, while a missing
  // section leaves what the record held before.
  ParamDict store;
  store.PutText("FutureOption", "keep me");
  ParamDict rotate;
  rotate.PutDouble("RotationAngle", 90);
  rotate.PutInt("Units", 1);
  store.PutDict("Rotate", rotate);
  ParamDict divide;
  divide.PutInt("NumAutoOutputPage", 2);
  divide.PutInt("StartPage", 4);
  store.PutDict("Divide", divide);
  std::filesystem::create_directories(std::filesystem::path(StorePath()).parent_path());
  host::WriteParamDictFile(StorePath(), store);

  CSettingsStore settings;
  settings.Record("Repeat").NumRows = 9;
  ASSERT_TRUE(settings.Load(StorePath()));
  EXPECT_DOUBLE_EQ(settings.Record("Rotate").RotationAngle, 90);
  EXPECT_EQ(settings.Record("Rotate").Alignment, 0) << "written elsewhere: the missing-key rule applies";
  EXPECT_EQ(settings.Record("Repeat").NumRows, 9) << "no section: the record is untouched";
  EXPECT_EQ(settings.Divide().NumAutoOutputPage, 2);
  EXPECT_EQ(settings.Divide().StartPage, 4);

  // Save carries the unknown key over from the file and writes the known sections in full,
  // including Repeat, which the file did not have.
  ASSERT_TRUE(settings.Save(StorePath()));
  const ParamDict saved = host::ReadParamDictFile(StorePath());
  EXPECT_EQ(saved.GetText("FutureOption"), "keep me");
  ASSERT_NE(saved.GetDict("Divide"), nullptr);
  EXPECT_EQ(saved.GetDict("Divide")->GetInt("StartPage"), 4);
  EXPECT_EQ(saved.GetDict("Divide")->GetInt("NumOutputPages"), 0) << "written as the whole record";
  EXPECT_EQ(saved.GetDict("Repeat")->GetInt("NumRows"), 9);
}

TEST_F(SettingsStoreTest, UnparsableStoresGiveDefaultsAndAreKeptAsCorruptBeforeBeingWrittenAnew) {
  struct Case {
    const char* name;
    std::string content;  // none: no file
    std::string problem;
  };
  // The binary text needs its length of 11, because it starts with a zero byte and would otherwise
  // be taken as empty. The missing and the empty case share the same content and are told apart by
  // name: the first has no file, the second a file of no bytes, which counts as malformed.
  const Case cases[] = {
      {"missing", "", ""},
      {"corrupt", "{\"Rotate\": {\"RotationAngle\": 12,", "malformed JSON"},
      {"binary", std::string("\0\x01\xff garbage", 11), "malformed JSON"},
      {"not an object", "[1, 2, 3]", "a dictionary must be a JSON object"},
      {"empty", "", "malformed JSON"},
  };
  const std::string kept = StorePath() + ".corrupt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_ / "Korvello");
    // An older copy is there from the start: a run with an unparsable store has to replace it, a
    // first run without a store has to leave it alone.
    WriteText(kept, "an older copy");
    if (c.name != std::string("missing")) {
      WriteText(StorePath(), c.content);
    }
    LogLines log;
    CSettingsStore settings;
    settings.Record("Rotate").RotationAngle = 5;
    EXPECT_FALSE(settings.Load(StorePath(), log.Sink()));
    EXPECT_DOUBLE_EQ(settings.Record("Rotate").RotationAngle, 5) << "records keep their values";
    ASSERT_TRUE(settings.Save(StorePath(), log.Sink()));

    CSettingsStore again;
    ASSERT_TRUE(again.Load(StorePath()));
    EXPECT_DOUBLE_EQ(again.Record("Rotate").RotationAngle, 5);
    if (c.problem.empty()) {
      EXPECT_EQ(ReadText(kept), "an older copy") << "nothing to keep";
      EXPECT_TRUE(log.lines.empty()) << "a first run is not a problem";
      continue;
    }
    EXPECT_EQ(ReadText(kept), c.content) << "one copy, the newest";
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.lines[0].starts_with("Settings store not read, the commands start from their defaults: '" +
                                         StorePath() + "': " + c.problem))
        << log.lines[0];
    EXPECT_TRUE(log.lines[1].starts_with("Settings store kept as '" + kept + "' and written anew: '" + StorePath() +
                                         "': " + c.problem))
        << log.lines[1];
  }
}

TEST_F(SettingsStoreTest, StoresThatAreNotSmallRegularFilesGiveDefaultsAndAreNeverWrittenOver) {
  namespace fs = std::filesystem;
  // Valid JSON padded with spaces to 12 bytes over the limit, so nothing but its size can be the
  // reason for refusing it.
  const std::string large = "{\"Pad\": \"x\"}" + std::string(host::kMaxSettingsFileBytes, ' ');
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;  // none: a FIFO
    std::string problem;
    fs::file_type type;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& p) { fs::create_directories(p); }, "' is a directory", fs::file_type::directory},
      {"too large", [&](const fs::path& p) { WriteText(p, large); },
       "' is too large to read: " + std::to_string(large.size()) + " bytes", fs::file_type::regular},
      {"a link to a folder",
       [](const fs::path& p) {
         fs::create_directories(p.parent_path() / "elsewhere");
         fs::create_symlink("elsewhere", p);
       },
       "' is a directory", fs::file_type::directory},
      {"a FIFO", nullptr, "' is not a regular file", fs::file_type::fifo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "Korvello");
    fs::create_directories(fs::path(StorePath()).parent_path());
    LogLines log;
    // Both start as true, so the false expected below also shows that the calls were made.
    bool loaded = true;
    bool saved = true;
    CSettingsStore settings;
    settings.Record("Rotate").RotationAngle = 5;
    const auto loadAndSave = [&] {
      loaded = settings.Load(StorePath(), log.Sink());
      saved = settings.Save(StorePath(), log.Sink());
    };
    if (c.make) {
      c.make(StorePath());
      loadAndSave();
    } else {
      // Opening a FIFO for reading normally waits until a writer comes, so the calls run inside a
      // helper that reports such a wait.
      EXPECT_TRUE(testing_support::ReadsFifoWithoutBlocking(StorePath(), loadAndSave))
          << "the store waited for a writer";
    }
    EXPECT_FALSE(loaded);
    EXPECT_DOUBLE_EQ(settings.Record("Rotate").RotationAngle, 5) << "records keep their values";
    EXPECT_FALSE(saved);
    // The status call follows links, so the linked folder counts as a directory here too.
    EXPECT_EQ(fs::status(StorePath()).type(), c.type) << "left as it was";
    if (c.type == fs::file_type::regular) {
      EXPECT_EQ(ReadText(StorePath()), large);
    }
    // Unlike unparsable text, such a store is not set aside: Save gives up and leaves the path
    // alone.
    EXPECT_FALSE(fs::exists(StorePath() + ".corrupt"));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.lines[0].starts_with("Settings store not read, the commands start from their defaults: '" +
                                         StorePath() + c.problem))
        << log.lines[0];
    EXPECT_TRUE(log.lines[1].starts_with("Settings store not written: '" + StorePath() + c.problem)) << log.lines[1];
  }
}

TEST_F(SettingsStoreTest, ALinkedStoreIsReadAndWrittenThroughItsLink) {
  namespace fs = std::filesystem;
  const fs::path elsewhere = dir_ / "synced" / "Leafora.cfs";
  ParamDict store;
  OperationSettings rotate;
  rotate.RotationAngle = 15;
  rotate.WriteToDict(&store.PutDict("Rotate"));
  fs::create_directories(elsewhere.parent_path());
  host::WriteParamDictFile(elsewhere.string(), store);
  fs::create_directories(fs::path(StorePath()).parent_path());
  fs::create_symlink(elsewhere, StorePath());

  LogLines log;
  CSettingsStore settings;
  ASSERT_TRUE(settings.Load(StorePath(), log.Sink()));
  EXPECT_DOUBLE_EQ(settings.Record("Rotate").RotationAngle, 15) << "the linked file's content";
  settings.Record("Rotate").RotationAngle = 25;
  ASSERT_TRUE(settings.Save(StorePath(), log.Sink()));
  // A save that replaced the path itself would leave a plain file here and the linked one with its
  // old value.
  ASSERT_TRUE(fs::is_symlink(StorePath()));
  EXPECT_EQ(fs::read_symlink(StorePath()), elsewhere);
  EXPECT_EQ(host::ReadParamDictFile(elsewhere.string()).GetDict("Rotate")->GetDouble("RotationAngle"), 25);

  // Unparsable behind the link: the file itself is kept beside itself.
  WriteText(elsewhere.string(), "{\"Rotate\": ");
  // There is no Load in between, so Save itself has to find the file unparsable; the record still
  // holds 25, and that is what is written.
  ASSERT_TRUE(settings.Save(StorePath(), log.Sink()));
  EXPECT_TRUE(fs::is_symlink(StorePath()));
  EXPECT_EQ(ReadText(elsewhere.string() + ".corrupt"), "{\"Rotate\": ");
  EXPECT_FALSE(fs::exists(StorePath() + ".corrupt"));
  EXPECT_EQ(host::ReadParamDictFile(elsewhere.string()).GetDict("Rotate")->GetDouble("RotationAngle"), 25);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.lines[0].starts_with("Settings store kept as '" + elsewhere.string() + ".corrupt'")) << log.lines[0];
}

TEST_F(SettingsStoreTest, UnwritableFolderLosesTheSettingsQuietly) {
  // A plain file stands where a folder is needed, which stops the creation for root as well, while
  // permission bits would not.
  WriteText((dir_ / "blocker").string(), "a file where the folder should be");
  const std::string path = (dir_ / "blocker" / "Leafora.cfs").string();
  EXPECT_FALSE(EnsureSettingsFolder(path));
  CSettingsStore settings;
  EXPECT_FALSE(settings.Save(path));
  EXPECT_FALSE(settings.Load(path));
}

// The plug-in's configuration folder for one test: $XDG_CONFIG_HOME pointed at
// a fresh folder, restored afterwards.
class ConfigHome {
public:
  explicit ConfigHome(const std::string& name) : folder_(testing_support::TestOutputDir(name)) {
    // The value is copied before setenv, which may invalidate the pointer from getenv. An empty
    // optional stands for a variable that was not set, so the destructor removes it again instead
    // of setting it to an empty text.
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    if (previous != nullptr) {
      previous_ = previous;
    }
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  }
  ~ConfigHome() {
    if (previous_) {
      setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }
  ConfigHome(const ConfigHome&) = delete;
  ConfigHome& operator=(const ConfigHome&) = delete;

  std::string StorePath() const { return (folder_ / "Korvello" / "Leaforax" / "Leafora.cfs").string(); }
  std::string LogPath() const { return (folder_ / "Korvello" / "Leaforax" / "Leafora.log").string(); }

private:
  std::filesystem::path folder_;
  std::optional<std::string> previous_;
};

// One run of a host: the plug-in is loaded (reading the store), `use` runs,
// and the plug-in is unloaded (writing it).
void RunPlugin(const std::function<void()>& use = {}) {
  // The plug-in is declared after the host, so it is unloaded first, with the host still there.
  // That unload comes at the end of this function, after `use`: callers change records inside
  // `use` and look at the written file once RunPlugin has returned.
  pdf::HeadlessHost host;
  std::string whyNot;
  auto plugin = pdf::LoadedPlugin::Load(host.Runtime(), {&PlugInMain, &PlugInLibraryExit}, whyNot);
  ASSERT_NE(plugin, nullptr) << whyNot;
  if (use) {
    use();
  }
}

// The plug-in's own load and unload: Initialize reads the store from the
// configuration folder, Unload writes it back.
TEST(SettingsStoreLifecycle, PluginLoadReadsAndUnloadWritesTheStore) {
  const ConfigHome config("SettingsStoreLifecycle");
  const std::string storePath = config.StorePath();

  ParamDict store;
  store.PutInt("UnknownTopLevel", 42);
  OperationSettings rotate;
  rotate.RotationAngle = 15;
  rotate.WriteToDict(&store.PutDict("Rotate"));
  std::filesystem::create_directories(std::filesystem::path(storePath).parent_path());
  host::WriteParamDictFile(storePath, store);

  // The first run reads 15 from the planted file and leaves 25, which the second run can see only
  // if the unload wrote it. RepeatPlacement is set to 1 in both runs and is back at 3 in the
  // second, since it does not go into the file.
  for (int run = 0; run < 2; ++run) {
    RunPlugin([&] {
      ASSERT_EQ(TheApp().SettingsStorePath(), storePath);
      OperationSettings& record = TheApp().Settings().Record("Rotate");
      EXPECT_DOUBLE_EQ(record.RotationAngle, run == 0 ? 15 : 25) << "run " << run;
      EXPECT_EQ(TheApp().Settings().Record("Repeat").RepeatPlacement, 3) << "run " << run;
      record.RotationAngle = 25;
      TheApp().Settings().Record("Repeat").RepeatPlacement = 1;
    });
  }
  const ParamDict after = host::ReadParamDictFile(storePath);
  EXPECT_EQ(after.GetInt("UnknownTopLevel"), 42);
  EXPECT_EQ(after.GetDict("Rotate")->GetDouble("RotationAngle"), 25);
  EXPECT_EQ(after.Size(), 16u) << "the unknown key and the fifteen sections";
}

TEST(SettingsStoreLifecycle, ARunThatChangesNothingLeavesTheStoreBytesAndTimeAlone) {
  namespace fs = std::filesystem;
  const ConfigHome config("SettingsStoreUnchanged");
  const std::string storePath = config.StorePath();
  RunPlugin([] { TheApp().Settings().Record("Rotate").RotationAngle = 12.5; });
  const std::string written = ReadText(storePath);
  ASSERT_NE(written.find("12.5"), std::string::npos);

  // The same dictionary laid out by hand on one line: equal, so not rewritten either.
  std::string oneLine;
  // At a line break the index jumps to just before the next character that is not a space, and ++i
  // then lands on it: in a brace, a break, two spaces and a quote, i goes from 1 to 3 and on to 4.
  // After a final break nothing is found, npos - 1 becomes npos and the loop ends. Spaces within a
  // line are kept.
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '\n') {
      i = written.find_first_not_of(' ', i + 1) - 1;
    } else {
      oneLine += written[i];
    }
  }
  for (const std::string& text : {written, oneLine}) {
    std::ofstream(storePath, std::ios::binary | std::ios::trunc) << text;
    // Two days back, so that a rewrite during the run would show in the time even if the bytes
    // were the same.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(storePath, old);
    RunPlugin();
    EXPECT_EQ(ReadText(storePath), text);
    EXPECT_EQ(fs::last_write_time(storePath), old);
  }

  RunPlugin([] { TheApp().Settings().Record("Rotate").RotationAngle = 13; });
  EXPECT_EQ(host::ReadParamDictFile(storePath).GetDict("Rotate")->GetDouble("RotationAngle"), 13)
      << "a change is written";
}

TEST(SettingsStoreLifecycle, ThePluginLogsAStoreItCannotUse) {
  const ConfigHome config("SettingsStoreLogged");
  const std::string storePath = config.StorePath();
  std::filesystem::create_directories(std::filesystem::path(storePath).parent_path());
  std::ofstream(storePath) << "{\"Rotate\": ";
  RunPlugin();
  const std::string log = ReadText(config.LogPath());
  EXPECT_NE(log.find(": Settings store not read, the commands start from their defaults: '" + storePath +
                     "': malformed JSON"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(": Settings store kept as '" + storePath + ".corrupt' and written anew: '" + storePath + "'"),
            std::string::npos)
      << log;
  EXPECT_EQ(ReadText(storePath + ".corrupt"), "{\"Rotate\": ");
  // Nothing from the unparsable text is carried over, so there is no sixteenth key.
  EXPECT_EQ(host::ReadParamDictFile(storePath).Size(), 15u) << "the fifteen sections, written anew";
}

}  // namespace
