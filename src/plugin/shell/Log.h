#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

// What the closing summary of the log says about the host.
struct HostSummary {
  std::string applicationName;
  std::string language;
  int majorVersion = 0;
  int minorVersion = 0;
};

// The plug-in's log: numbered lines "N: text" with CR LF endings. The number
// starts at 1 when the log object is made and keeps growing across reopenings.
// A log that could not be created stays off and every call does nothing.
class CLogFile {
public:
  CLogFile() = default;
  ~CLogFile();
  CLogFile(const CLogFile&) = delete;
  CLogFile& operator=(const CLogFile&) = delete;

  // Where the closing summary reads the host's name, language and version.
  void SetHostSummarySource(std::function<HostSummary()> source);

  // Closes an open log (with its closing lines), then creates `path` anew and
  // writes the starting line. Returns whether the log is open.
  bool Open(const std::string& path, const std::string& modulePath);
  // Writes the stopping line and the summary, then closes. Nothing when closed.
  void Close(const std::string& modulePath);

  bool IsOpen() const { return file_ != nullptr; }
  // A new library load numbers its lines from 1 again.
  void RestartNumbering() { lineNumber_ = 1; }
  const std::string& Path() const { return path_; }

  void Entry(const std::string& text);
  void KeyedEntry(const std::string& key, const std::string& value, int tabs = 0);

private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  void TimeLine(const char* label);

  std::unique_ptr<std::FILE, FileCloser> file_;
  std::string path_;
  int lineNumber_ = 1;
  std::function<HostSummary()> hostSummary_;
};
