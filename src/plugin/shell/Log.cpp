/*
 * Keeps a numbered text log in one file at a time, from a timed starting line to a timed stopping
 * line and a summary of plug-in, host and build. Lines pass through Entry, which numbers and
 * flushes them, or drops them while no file is open. The host is asked for its summary only in
 * Close, so the source has to be set, and still be callable, by then.
 */
#include "shell/Log.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kBuildDate = "Jan 11 2023";

}  // namespace

// The file handle closes itself here without the stopping line or the summary; those need a call
// of Close first.
CLogFile::~CLogFile() = default;

void CLogFile::SetHostSummarySource(std::function<HostSummary()> source) {
  hostSummary_ = std::move(source);
}

bool CLogFile::Open(const std::string& path, const std::string& modulePath) {
  if (IsOpen()) {
    Close(modulePath);
  }
  path_ = path;
  // The application's folder may not exist on the first run; without it the
  // first run would go unlogged.
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) {
    // With `ec` a failure here does not throw; it shows when fopen cannot create the file.
    std::filesystem::create_directories(parent, ec);
  }
  file_.reset(std::fopen(path.c_str(), "w+b"));
  if (file_) {
    TimeLine("LOG STARTED");
    std::fflush(file_.get());
  }
  return IsOpen();
}

void CLogFile::Close(const std::string& modulePath) {
  if (!IsOpen()) {
    return;
  }
  TimeLine("LOG STOPPED");
  const HostSummary host = hostSummary_ ? hostSummary_() : HostSummary{};
  KeyedEntry("Plugin", modulePath);
  KeyedEntry("Acrobat viewer host application", host.applicationName);
  KeyedEntry("Language", host.language);
  char line[160];
  std::snprintf(line, sizeof line, "Software build date: %s, Adobe Acrobat version: %d.%d ", kBuildDate,
                host.majorVersion, host.minorVersion);
  Entry(line);
  file_.reset();
}

void CLogFile::Entry(const std::string& text) {
  if (!IsOpen()) {
    return;
  }
  std::fprintf(file_.get(), "%d: %s\r\n", lineNumber_++, text.c_str());
  // A line about a failure is read while the host still runs, or after it fell.
  std::fflush(file_.get());
}

void CLogFile::KeyedEntry(const std::string& key, const std::string& value, int tabs) {
  // A negative count would become a huge length in the cast, so it counts as 0.
  Entry(std::string(static_cast<std::size_t>(tabs > 0 ? tabs : 0), '\t') + key + " : " + value);
}

void CLogFile::TimeLine(const char* label) {
  // Printed as they stand, 0/0/0 and -1:-1:-1, when the clock or the local time cannot be read.
  int day = 0, month = 0, year = 0, hour = -1, minute = -1, second = -1;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now != static_cast<std::time_t>(-1) && localtime_r(&now, &local) != nullptr) {
    day = local.tm_mday;
    month = local.tm_mon + 1;
    year = local.tm_year + 1900;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
  }
  char line[128];
  std::snprintf(line, sizeof line, "%s: %d/%d/%d , TIME: %d:%d:%d", label, day, month, year, hour, minute, second);
  Entry(line);
}
