#pragma once

#include <sys/types.h>
#include <filesystem>

namespace host {

// The file a write to `target` replaces: `target` itself, or, when it is a
// symbolic link, the file at the end of its chain of links (which may not exist
// yet). Throws HostError (kErrFileWrite) naming `target` and what is there when
// that is not a regular file (a directory, FIFO, device, socket) or the links
// loop, so that a write never replaces one.
std::filesystem::path FileToReplace(const std::filesystem::path& target);

// Writes a file so that readers see either the old file or the complete new one:
// the content goes to a temporary file beside the file replaced (see
// FileToReplace; a symbolic link at `target` stays a link), which Commit renames
// over it. Without Commit the temporary file is removed.
class AtomicFile {
public:
  // Creates the temporary file. Throws HostError when the folder is not
  // writable or the target is not a regular file.
  explicit AtomicFile(const std::filesystem::path& target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  const std::filesystem::path& TempPath() const { return temp_; }
  // The file Commit replaces: the target, or the file its links lead to.
  const std::filesystem::path& Target() const { return target_; }

  // Flushes the temporary file to disk and renames it over the target. The new
  // file keeps the permissions of the file it replaces; a new file gets what
  // the umask allows (0666 & ~umask). Throws HostError on failure; the target
  // is then untouched.
  void Commit();

  // Makes SIGINT, SIGTERM and SIGHUP remove the temporary files of writes in
  // progress, after which the process dies of the signal as it would have.
  // Signals ignored at start (nohup) stay ignored. For a program without
  // handlers of its own for these signals; call once, early.
  static void RemoveTemporariesOnInterrupt();

  // Removes the temporary files that writes to `target` left behind because
  // their process died before it could (a crash, SIGKILL). Only for a process
  // that knows no write to `target` is in progress.
  static void RemoveLeftovers(const std::filesystem::path& target);

private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  mode_t newFileMode_ = 0;  // what the umask gives a new file here
  int interruptSlot_ = -1;  // where the interrupt handler finds temp_
  bool committed_ = false;
};

}  // namespace host
