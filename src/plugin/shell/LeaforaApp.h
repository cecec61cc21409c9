#pragma once

#include "docmodel/NumberedWindows.h"
#include "settings/BookletSettings.h"
#include "settings/SettingsStore.h"
#include "shell/Log.h"

#include <string>

// The plug-in library's application object: it fixes where the plug-in keeps its
// files and runs the log from library load to library unload.
class CLeaforaApp {
public:
  static constexpr const char* kCompanyKey = "Korvello";
  static constexpr const char* kApplicationName = "Leaforax Plug-in";
  static constexpr const char* kBookletWindowWords = "Imposition Results";

  CLeaforaApp() = default;
  ~CLeaforaApp();
  CLeaforaApp(const CLeaforaApp&) = delete;
  CLeaforaApp& operator=(const CLeaforaApp&) = delete;

  // Library load: computes the paths under `configFolder` (the user's
  // configuration folder; empty when there is none) and opens the log.
  void InitInstance(const std::string& modulePath, const std::string& configFolder);
  // Library unload: closes the log with its summary. Safe to call twice.
  void ExitInstance();
  bool IsInitialised() const { return initialised_; }

  const std::string& ModulePath() const { return modulePath_; }
  const std::string& SettingsStorePath() const { return settingsStorePath_; }
  const std::string& HelpFilePath() const { return helpFilePath_; }
  const std::string& LogPath() const { return logPath_; }
  // The per-user profile (shell/Profile.h).
  const std::string& ProfilePath() const { return profilePath_; }
  CLogFile& Log() { return log_; }

  // The stored settings records of the commands. They start as newly
  // constructed records at every library load.
  CSettingsStore& Settings() { return settings_; }
  // Initialisation step 7: reads the settings store into the records. A missing
  // or unreadable store leaves every record as constructed; an unreadable one is
  // logged.
  bool LoadSettingsStore();
  // Unload: writes the records back into the settings store, keeping the store's
  // other keys, when they changed it. Failures lose this run's settings with a
  // line in the log.
  bool SaveSettingsStore();

  // Create Booklet's stored settings, kept in memory only, and the windows of
  // its results. Both start anew at every library load.
  BookletSettings& Booklet() { return booklet_; }
  CNumberedWindows& BookletWindows() { return bookletWindows_; }

private:
  std::string modulePath_;
  std::string settingsStorePath_;
  std::string helpFilePath_;
  std::string logPath_;
  std::string profilePath_;
  CLogFile log_;
  CSettingsStore settings_;
  BookletSettings booklet_;
  CNumberedWindows bookletWindows_{kBookletWindowWords};
  bool initialised_ = false;
};

// "$XDG_CONFIG_HOME" (or "~/.config" when unset or not absolute), or empty when
// neither gives a folder.
std::string UserConfigurationFolder();

// The help's table of contents for the plug-in library at `modulePath`: in the
// "help" folder beside it when there is one (the build tree), else where the
// installation puts the help pages.
std::string HelpIndexPath(const std::string& modulePath);

// Full path of the plug-in library file.
std::string PluginModulePath();

// The library's application object. PlugInMain initialises it when the library
// is loaded; PlugInLibraryExit ends it.
CLeaforaApp& TheApp();
