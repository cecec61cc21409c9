#pragma once

#include <filesystem>

namespace host {

// Writes a file so that readers see either the old file or the complete new one:
// the content goes to a temporary file in the target's folder, which Commit
// renames over the target. Without Commit the temporary file is removed.
class AtomicFile {
public:
  // Creates the temporary file. Throws HostError when the folder is not writable.
  explicit AtomicFile(std::filesystem::path target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  const std::filesystem::path& TempPath() const { return temp_; }
  const std::filesystem::path& Target() const { return target_; }

  // Flushes the temporary file to disk and renames it over the target. The new
  // file keeps the permissions of the file it replaces (0644 for a new file).
  // Throws HostError on failure; the target is then untouched.
  void Commit();

private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  bool committed_ = false;
};

}  // namespace host
