#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host {

// The host's parameter dictionary: text keys in insertion order, each holding a
// boolean, a 32-bit integer, a double, a text or a nested dictionary. It carries
// batch-step parameters, the settings store and the settings files. Values are
// plain data: copying a dictionary duplicates it, nested dictionaries included.
class ParamDict {
public:
  enum class Type { kNone, kBool, kInt, kDouble, kText, kDict };

  // How Merge combines a source into this dictionary.
  enum MergeMode : int {
    // Every entry of the source is put here, replacing an entry of the same key
    // whatever its type (nested dictionaries are replaced whole).
    kMergeReplace = 4,
    // Only keys missing here are added; where both sides hold a dictionary under
    // the same key they are merged the same way, so defaults fill gaps at any depth
    // and never override what is set.
    kMergeKeepExisting = 6,
  };

  struct Entry;

  ParamDict();
  ParamDict(const ParamDict&);
  ParamDict(ParamDict&&) noexcept;
  ParamDict& operator=(const ParamDict&);
  ParamDict& operator=(ParamDict&&) noexcept;
  ~ParamDict();

  bool Empty() const;
  std::size_t Size() const;
  bool Has(std::string_view key) const;
  Type TypeOf(std::string_view key) const;
  std::vector<std::string> Keys() const;

  // Getters answer nullopt (nullptr) when the key is missing or holds another
  // type; a double getter also accepts an integer.
  std::optional<bool> GetBool(std::string_view key) const;
  std::optional<std::int32_t> GetInt(std::string_view key) const;
  std::optional<double> GetDouble(std::string_view key) const;
  std::optional<std::string> GetText(std::string_view key) const;
  const ParamDict* GetDict(std::string_view key) const;
  ParamDict* GetDict(std::string_view key);

  // Putting a key that exists replaces its value in place (keeping its position).
  void PutBool(std::string_view key, bool value);
  void PutInt(std::string_view key, std::int32_t value);
  void PutDouble(std::string_view key, double value);
  void PutText(std::string_view key, std::string value);
  ParamDict& PutDict(std::string_view key, ParamDict value = {});

  bool Remove(std::string_view key);
  void Clear();
  void Merge(const ParamDict& source, MergeMode mode);

  friend bool operator==(const ParamDict& a, const ParamDict& b);

  const std::vector<Entry>& Entries() const { return entries_; }

private:
  // Builds dictionaries from JSON text in one pass, entries appended directly.
  friend class ParamDictReader;

  Entry* Find(std::string_view key);
  const Entry* Find(std::string_view key) const;
  Entry& Slot(std::string_view key);

  std::vector<Entry> entries_;
};

struct ParamDict::Entry {
  std::string key;
  std::variant<bool, std::int32_t, double, std::string, ParamDict> value;
  friend bool operator==(const Entry&, const Entry&) = default;
};

// JSON text of a dictionary (objects, booleans, integers, numbers with a
// fraction for doubles, strings), in insertion order.
std::string ParamDictToJson(const ParamDict& dict);
// Parses JSON written by ParamDictToJson (or by a person). Throws HostError
// (kErrBadParameter) on malformed text, a top level that is not an object, or a
// value that has no dictionary type (arrays, null, integers beyond 32 bits).
ParamDict ParamDictFromJson(std::string_view json);

// Reads a dictionary file: a regular file of at most kMaxSettingsFileBytes
// (ReadSmallFile). Throws HostError naming the path when it cannot be read
// (kErrFileOpen, kErrFileRead) or parsed (kErrBadParameter).
ParamDict ReadParamDictFile(const std::string& path);
// Writes a dictionary file through a temporary file in the same folder that is
// renamed into place, so a failure never leaves a half-written file. Throws
// HostError on failure.
void WriteParamDictFile(const std::string& path, const ParamDict& dict);

}  // namespace host
