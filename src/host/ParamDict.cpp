#include "host/ParamDict.h"

#include "host/AtomicFile.h"
#include "host/HostError.h"
#include "host/SmallFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace host {

ParamDict::ParamDict() = default;
ParamDict::ParamDict(const ParamDict&) = default;
ParamDict::ParamDict(ParamDict&&) noexcept = default;
ParamDict& ParamDict::operator=(const ParamDict&) = default;
ParamDict& ParamDict::operator=(ParamDict&&) noexcept = default;
ParamDict::~ParamDict() = default;

bool ParamDict::Empty() const {
  return entries_.empty();
}

std::size_t ParamDict::Size() const {
  return entries_.size();
}

bool ParamDict::Has(std::string_view key) const {
  return Find(key) != nullptr;
}

ParamDict::Type ParamDict::TypeOf(std::string_view key) const {
  const Entry* entry = Find(key);
  if (entry == nullptr) {
    return Type::kNone;
  }
  static constexpr Type kTypes[] = {Type::kBool, Type::kInt, Type::kDouble, Type::kText, Type::kDict};
  return kTypes[entry->value.index()];
}

std::vector<std::string> ParamDict::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const Entry& entry : entries_) {
    keys.push_back(entry.key);
  }
  return keys;
}

std::optional<bool> ParamDict::GetBool(std::string_view key) const {
  const Entry* entry = Find(key);
  if (entry == nullptr || !std::holds_alternative<bool>(entry->value)) {
    return std::nullopt;
  }
  return std::get<bool>(entry->value);
}

std::optional<std::int32_t> ParamDict::GetInt(std::string_view key) const {
  const Entry* entry = Find(key);
  if (entry == nullptr || !std::holds_alternative<std::int32_t>(entry->value)) {
    return std::nullopt;
  }
  return std::get<std::int32_t>(entry->value);
}

std::optional<double> ParamDict::GetDouble(std::string_view key) const {
  const Entry* entry = Find(key);
  if (entry == nullptr) {
    return std::nullopt;
  }
  if (const auto* d = std::get_if<double>(&entry->value)) {
    return *d;
  }
  if (const auto* i = std::get_if<std::int32_t>(&entry->value)) {
    return static_cast<double>(*i);
  }
  return std::nullopt;
}

std::optional<std::string> ParamDict::GetText(std::string_view key) const {
  const Entry* entry = Find(key);
  if (entry == nullptr || !std::holds_alternative<std::string>(entry->value)) {
    return std::nullopt;
  }
  return std::get<std::string>(entry->value);
}

const ParamDict* ParamDict::GetDict(std::string_view key) const {
  const Entry* entry = Find(key);
  return entry == nullptr ? nullptr : std::get_if<ParamDict>(&entry->value);
}

ParamDict* ParamDict::GetDict(std::string_view key) {
  Entry* entry = Find(key);
  return entry == nullptr ? nullptr : std::get_if<ParamDict>(&entry->value);
}

void ParamDict::PutBool(std::string_view key, bool value) {
  Slot(key).value = value;
}

void ParamDict::PutInt(std::string_view key, std::int32_t value) {
  Slot(key).value = value;
}

void ParamDict::PutDouble(std::string_view key, double value) {
  Slot(key).value = value;
}

void ParamDict::PutText(std::string_view key, std::string value) {
  Slot(key).value = std::move(value);
}

ParamDict& ParamDict::PutDict(std::string_view key, ParamDict value) {
  Entry& entry = Slot(key);
  entry.value = std::move(value);
  return std::get<ParamDict>(entry.value);
}

bool ParamDict::Remove(std::string_view key) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
  if (it == entries_.end()) {
    return false;
  }
  entries_.erase(it);
  return true;
}

void ParamDict::Clear() {
  entries_.clear();
}

void ParamDict::Merge(const ParamDict& source, MergeMode mode) {
  for (const Entry& entry : source.entries_) {
    Entry* mine = Find(entry.key);
    if (mode == kMergeReplace || mine == nullptr) {
      Slot(entry.key).value = entry.value;
      continue;
    }
    auto* myDict = std::get_if<ParamDict>(&mine->value);
    const auto* theirDict = std::get_if<ParamDict>(&entry.value);
    if (myDict != nullptr && theirDict != nullptr) {
      myDict->Merge(*theirDict, mode);
    }
  }
}

bool operator==(const ParamDict& a, const ParamDict& b) {
  return a.entries_ == b.entries_;
}

ParamDict::Entry* ParamDict::Find(std::string_view key) {
  for (Entry& entry : entries_) {
    if (entry.key == key) {
      return &entry;
    }
  }
  return nullptr;
}

const ParamDict::Entry* ParamDict::Find(std::string_view key) const {
  for (const Entry& entry : entries_) {
    if (entry.key == key) {
      return &entry;
    }
  }
  return nullptr;
}

ParamDict::Entry& ParamDict::Slot(std::string_view key) {
  if (Entry* entry = Find(key)) {
    return *entry;
  }
  entries_.push_back(Entry{std::string(key), false});
  return entries_.back();
}

namespace {

using Json = nlohmann::ordered_json;

Json ToJson(const ParamDict& dict) {
  Json object = Json::object();
  for (const ParamDict::Entry& entry : dict.Entries()) {
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, ParamDict>) {
            object[entry.key] = ToJson(value);
          } else {
            object[entry.key] = value;
          }
        },
        entry.value);
  }
  return object;
}

[[noreturn]] void Refuse(const std::string& what) {
  throw HostError(kErrBadParameter, what);
}

ParamDict FromJson(const Json& object, const std::string& where) {
  ParamDict dict;
  for (const auto& [key, value] : object.items()) {
    const std::string path = where.empty() ? key : where + "." + key;
    switch (value.type()) {
      case Json::value_t::boolean:
        dict.PutBool(key, value.get<bool>());
        break;
      case Json::value_t::number_integer:
      case Json::value_t::number_unsigned: {
        if (value.is_number_unsigned() ? value.get<std::uint64_t>() > 0x7FFFFFFFu
                                       : (value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max() ||
                                          value.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min())) {
          Refuse("\"" + path + "\" does not fit a 32-bit integer");
        }
        dict.PutInt(key, static_cast<std::int32_t>(value.get<std::int64_t>()));
        break;
      }
      case Json::value_t::number_float:
        dict.PutDouble(key, value.get<double>());
        break;
      case Json::value_t::string:
        dict.PutText(key, value.get<std::string>());
        break;
      case Json::value_t::object:
        dict.PutDict(key, FromJson(value, path));
        break;
      default:
        Refuse("\"" + path + "\" holds " + std::string(value.type_name()) +
               "; a dictionary holds only booleans, integers, numbers, texts and dictionaries");
    }
  }
  return dict;
}

}  // namespace

std::string ParamDictToJson(const ParamDict& dict) {
  return ToJson(dict).dump(2) + "\n";
}

ParamDict ParamDictFromJson(std::string_view json) {
  Json parsed;
  try {
    parsed = Json::parse(json);
  } catch (const Json::parse_error& e) {
    Refuse(std::string("malformed JSON: ") + e.what());
  }
  if (!parsed.is_object()) {
    Refuse("a dictionary must be a JSON object");
  }
  return FromJson(parsed, "");
}

ParamDict ReadParamDictFile(const std::string& path) {
  const std::string text = ReadSmallFile(path, kMaxSettingsFileBytes);
  try {
    return ParamDictFromJson(text);
  } catch (const HostError& e) {
    throw HostError(e.Code(), "'" + path + "': " + e.Message());
  }
}

void WriteParamDictFile(const std::string& path, const ParamDict& dict) {
  AtomicFile file(path);
  {
    std::ofstream out(file.TempPath(), std::ios::binary | std::ios::trunc);
    out << ParamDictToJson(dict);
    out.flush();
    if (!out) {
      throw HostError(kErrFileWrite, "cannot write '" + path + "'");
    }
  }
  file.Commit();
}

}  // namespace host
