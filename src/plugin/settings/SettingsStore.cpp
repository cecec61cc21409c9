/*
 * Keeps the commands' settings records in memory and exchanges them with a store file. Load copies
 * the sections it finds into the records. Save goes through UpdateSettingsStore, which reads the
 * file again, lets a callback change the dictionary and writes it back if needed. The state
 * reported by ReadSettingsStore steers this: a missing store starts empty, a corrupt one is first
 * renamed, and a refused one is left alone.
 */
#include "settings/SettingsStore.h"

#include "host/HostError.h"
#include "shell/HostBinding.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Index of an OperationSettings section in the record array (sections after "Divide").
std::optional<std::size_t> RecordIndex(std::string_view section) {
  // Section 0 is "Divide", which has its own type and lives in divide_, so it yields none here.
  // Section 1 maps to record 0, section 2 to record 1, and so on.
  for (std::size_t i = 1; i < kSettingsStoreSections.size(); ++i) {
    if (kSettingsStoreSections[i] == section) {
      return i - 1;
    }
  }
  return std::nullopt;
}

void Report(const SettingsStoreLog& log, const std::string& line) {
  if (log) {
    log(line);
  }
}

// Renames a store that cannot be parsed to NAME.corrupt, replacing an older
// copy. Through a symbolic link the file it leads to is renamed, beside itself,
// and the link stays. False (logged) when the file could not be kept.
bool KeepCorruptStore(const std::string& path, const std::string& problem, const SettingsStoreLog& log) {
  std::error_code ec;
  // A failure to inspect or resolve the path stays in ec, and the test below then skips the
  // rename.
  const fs::path file = fs::is_symlink(path, ec) ? fs::canonical(path, ec) : fs::path(path);
  fs::path kept = file;
  // Appending keeps the old extension: "store.dat" becomes "store.dat.corrupt".
  kept += ".corrupt";
  if (!ec) {
    fs::rename(file, kept, ec);
  }
  if (ec) {
    Report(log, "Settings store not written: " + problem + "; it could not be kept as '" + kept.string() +
                    "': " + ec.message());
    return false;
  }
  Report(log, "Settings store kept as '" + kept.string() + "' and written anew: " + problem);
  return true;
}

bool WriteSettingsStore(const std::string& path, const host::ParamDict& dict, const SettingsStoreLog& log) {
  try {
    plugin::ASExtra().WriteParamDict(path, dict);
    return true;
  } catch (const std::exception& e) {
    Report(log, std::string("Settings store not written: ") + e.what());
    return false;
  }
}

}  // namespace

bool EnsureSettingsFolder(const std::string& path) {
  if (path.empty()) {
    return false;
  }
  const fs::path parent = fs::path(path).parent_path();
  // A bare file name has no parent; it refers to the current folder, so there is nothing to
  // create.
  if (parent.empty()) {
    return true;
  }
  std::error_code ec;
  fs::create_directories(parent, ec);
  return !ec && fs::is_directory(parent, ec);
}

SettingsStoreFile ReadSettingsStore(const std::string& path) {
  SettingsStoreFile file;
  bool unparsable = false;
  try {
    file.dict = plugin::ASExtra().ReadParamDict(path);
    file.state = SettingsStoreFile::State::kRead;
    return file;
  } catch (const host::HostError& e) {
    file.problem = e.Message();
    // Only this error code marks the content as bad. Other failures must not, because a corrupt
    // store gets renamed and replaced.
    unparsable = e.Code() == host::kErrBadParameter;
  } catch (const std::exception& e) {
    file.problem = e.what();
  }
  std::error_code ec;
  if (unparsable) {
    file.state = SettingsStoreFile::State::kCorrupt;
  } else if (!fs::exists(path, ec) && !ec) {
    // Also a link that leads nowhere yet: writing makes its target.
    file.state = SettingsStoreFile::State::kMissing;
  } else {
    // The file exists but could not be read, or its existence could not be determined. Treating
    // that as missing would let an update overwrite it.
    file.state = SettingsStoreFile::State::kRefused;
  }
  return file;
}

OperationSettings* CSettingsStore::Find(std::string_view section) {
  const std::optional<std::size_t> index = RecordIndex(section);
  // Null covers "Divide" as well as unknown names. The pointer leads into the store's own array,
  // so changes through it are what Save writes.
  return index ? &records_[*index] : nullptr;
}

OperationSettings& CSettingsStore::Record(std::string_view section) {
  OperationSettings* record = Find(section);
  if (record == nullptr) {
    throw std::invalid_argument("no settings record named " + std::string(section));
  }
  return *record;
}

void CSettingsStore::ResetAll() {
  // Records are overwritten in place, so pointers from Find stay valid and now show defaults.
  records_.fill(OperationSettings());
  divide_ = DivideSettings();
}

bool CSettingsStore::Load(const std::string& path, const SettingsStoreLog& log) {
  if (path.empty()) {
    return false;
  }
  const SettingsStoreFile file = ReadSettingsStore(path);
  if (file.state != SettingsStoreFile::State::kRead) {
    if (file.state != SettingsStoreFile::State::kMissing) {
      Report(log, "Settings store not read, the commands start from their defaults: " + file.problem);
    }
    return false;
  }
  // Nothing is reset beforehand: a section absent from the file leaves its record as it was in
  // memory.
  for (const std::string_view section : kSettingsStoreSections) {
    const host::ParamDict* nested = file.dict.GetDict(section);
    if (nested == nullptr) {
      continue;
    }
    if (section == kDivideStoreSection) {
      divide_.ReadDivideSettings(nested);
    } else {
      // A record reads a missing "Units" from the host's preference; a host
      // error there leaves the rest of the store loading.
      OperationSettings& record = Record(section);
      // Reading into a copy means that a read that fails halfway leaves the record untouched.
      OperationSettings read = record;
      if (host::Guarded([&] { return read.ReadFromDict(nested); }, false)) {
        record = std::move(read);
      }
    }
  }
  return true;
}

bool CSettingsStore::Save(const std::string& path, const SettingsStoreLog& log) const {
  // The sections are put into the dictionary just read from the file, so entries under other keys
  // survive a save.
  return UpdateSettingsStore(
      path,
      [this](host::ParamDict& store) {
        for (const std::string_view section : kSettingsStoreSections) {
          host::ParamDict nested;
          if (section == kDivideStoreSection) {
            divide_.WriteDivideSettings(&nested);
            store.PutDict(section, std::move(nested));
            continue;
          }
          // The index is present here because the names come from the section list and "Divide"
          // was handled above.
          records_[*RecordIndex(section)].WriteToDict(&nested);
          store.PutDict(section, std::move(nested));
        }
      },
      log);
}

bool UpdateSettingsStore(const std::string& path, const std::function<void(host::ParamDict&)>& change,
                         const SettingsStoreLog& log) {
  if (path.empty()) {
    return false;
  }
  (void)EnsureSettingsFolder(path);
  // Reading right before the change picks up what was written to the file since Load.
  const SettingsStoreFile file = ReadSettingsStore(path);
  switch (file.state) {
    case SettingsStoreFile::State::kRefused:
      Report(log, "Settings store not written: " + file.problem);
      return false;
    case SettingsStoreFile::State::kCorrupt:
      if (!KeepCorruptStore(path, file.problem, log)) {
        return false;
      }
      break;
    case SettingsStoreFile::State::kMissing:
    case SettingsStoreFile::State::kRead:
      break;
  }
  // The change works on a copy, which leaves file.dict as the reference for the comparison below.
  // After a corrupt store was set aside, the copy starts empty.
  host::ParamDict store = file.state == SettingsStoreFile::State::kRead ? file.dict : host::ParamDict{};
  change(store);
  // Nothing changed: the file keeps its bytes and its time.
  if (file.state == SettingsStoreFile::State::kRead && store == file.dict) {
    return true;
  }
  // A missing or corrupt store gets here even when the change added nothing, so the file is
  // created anyway.
  return WriteSettingsStore(path, store, log);
}
