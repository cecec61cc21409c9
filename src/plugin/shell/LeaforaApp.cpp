#include "shell/LeaforaApp.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The plug-in's own folder under the user's configuration folder.
constexpr const char* kAppFolder = "/Korvello/Leaforax";

// The build tree keeps the help pages in a folder beside the library; an
// installed library finds them where the installation put them, relative to it.
std::filesystem::path HelpFolder(const std::filesystem::path& moduleFolder) {
  std::filesystem::path beside = moduleFolder / "help";
  std::error_code ec;
  if (std::filesystem::is_directory(beside, ec)) {
    return beside;
  }
  return (moduleFolder / LEAFORAX_HELP_FROM_PLUGIN).lexically_normal();
}

}  // namespace

CLeaforaApp::~CLeaforaApp() {
  ExitInstance();
}

void CLeaforaApp::InitInstance(const std::string& modulePath, const std::string& configFolder) {
  modulePath_ = modulePath;
  // With no configuration folder the paths start at the root, as on a system
  // that cannot name one.
  const std::string appFolder = configFolder + kAppFolder;
  settingsStorePath_ = appFolder + "/Leafora.cfs";
  helpFilePath_ = HelpIndexPath(modulePath);
  logPath_ = appFolder + "/Leafora.log";
  profilePath_ = appFolder + "/Leafora.profile";
  log_.Close(modulePath_);
  log_.RestartNumbering();
  log_.Open(logPath_, modulePath_);
  settings_.ResetAll();
  booklet_ = BookletSettings{};
  bookletWindows_ = CNumberedWindows(kBookletWindowWords);
  initialised_ = true;
}

bool CLeaforaApp::LoadSettingsStore() {
  return settings_.Load(settingsStorePath_, [this](const std::string& line) { log_.Entry(line); });
}

bool CLeaforaApp::SaveSettingsStore() {
  return settings_.Save(settingsStorePath_, [this](const std::string& line) { log_.Entry(line); });
}

void CLeaforaApp::ExitInstance() {
  log_.Close(modulePath_);
  initialised_ = false;
}

std::string UserConfigurationFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    return xdg;
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') {
    return std::string(home) + "/.config";
  }
  return {};
}

std::string HelpIndexPath(const std::string& modulePath) {
  return (HelpFolder(std::filesystem::path(modulePath).parent_path()) / "index.html").string();
}

std::string PluginModulePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&PluginModulePath), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(info.dli_fname, ec);
  return ec ? std::string(info.dli_fname) : absolute.lexically_normal().string();
}

CLeaforaApp& TheApp() {
  static CLeaforaApp app;
  return app;
}
