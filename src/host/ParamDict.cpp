#include "host/ParamDict.h"

#include "host/HostError.h"
#include "host/SmallFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace host {

// Entry holds a ParamDict by value and so is incomplete inside the class; these members are
// defined here, where the vector can copy and destroy complete entries.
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
  // The order must match the alternatives of Entry's variant, since the index selects the type: a
  // text has index 3 and gives kText.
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
  // The widening is exact, and the entry itself stays an integer: a stored 3 reads as 3.0 here
  // while TypeOf still answers kInt.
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

// The pointer leads into entries_, so adding or removing a key of this dictionary can leave it
// dangling.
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

// The returned reference lets a caller fill the nested dictionary in place, but only until this
// dictionary gains or loses an entry.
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

// Merging {a:2, b:{x:5, y:6}, c:3} into {a:1, b:{x:1}} gives {a:1, b:{x:1, y:6}, c:3} when
// existing values are kept, and {a:2, b:{x:5, y:6}, c:3} when they are replaced. New keys go to
// the end in source order.
void ParamDict::Merge(const ParamDict& source, MergeMode mode) {
  for (const Entry& entry : source.entries_) {
    Entry* mine = Find(entry.key);
    if (mode == kMergeReplace || mine == nullptr) {
      Slot(entry.key).value = entry.value;
      continue;
    }
    auto* myDict = std::get_if<ParamDict>(&mine->value);
    const auto* theirDict = std::get_if<ParamDict>(&entry.value);
    // For other pairs of types the value here stays, even where the source holds a dictionary and
    // this side a plain value.
    if (myDict != nullptr && theirDict != nullptr) {
      myDict->Merge(*theirDict, mode);
    }
  }
}

// Order and type both count: {a:1, b:2} differs from {b:2, a:1}, and the integer 1 differs from
// the double 1.0.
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
  // The false is a placeholder that the caller overwrites at once. Appending may move the entries,
  // so earlier references to them end here.
  entries_.push_back(Entry{std::string(key), false});
  return entries_.back();
}

namespace {

using Json = nlohmann::json;

// The library's explanation without its "[json.exception.parse_error.101] " tag.
std::string JsonReason(const nlohmann::detail::exception& e) {
  const std::string what = e.what();
  const std::size_t tag = what.starts_with("[json.exception.") ? what.find("] ") : std::string::npos;
  return tag == std::string::npos ? what : what.substr(tag + 2);
}

[[noreturn]] void Refuse(const std::string& what) {
  throw HostError(kErrBadParameter, what);
}

// Writes the JSON of `dict` as `dump(2)` lays it out, entry by entry, so that
// the time grows with the size of the dictionary only (a JSON object put
// together key by key searches its keys at each one).
void AppendJson(const ParamDict& dict, std::size_t depth, std::string& out) {
  if (dict.Empty()) {
    out += "{}";
    return;
  }
  out += "{\n";
  // Keys sit one step deeper than their closing brace: at depth 1 they get 4 spaces and the brace
  // gets 2.
  const std::string indent(2 * (depth + 1), ' ');
  bool first = true;
  for (const ParamDict::Entry& entry : dict.Entries()) {
    if (!first) {
      out += ",\n";
    }
    first = false;
    out += indent;
    // Going through Json quotes and escapes the key.
    out += Json(entry.key).dump();
    out += ": ";
    std::visit(
        [&](const auto& value) {
          // Nested dictionaries recurse; other values are formatted by the library, which writes
          // the double 1.0 with its fraction, so it is read back as a double and not as an
          // integer.
          if constexpr (std::is_same_v<std::decay_t<decltype(value)>, ParamDict>) {
            AppendJson(value, depth + 1, out);
          } else {
            out += Json(value).dump();
          }
        },
        entry.value);
  }
  out += '\n';
  out.append(2 * depth, ' ');
  out += '}';
}

}  // namespace

// Builds a dictionary from the parser's events in one pass. Each open object
// remembers where its keys are, so a repeated key costs no search: it keeps its
// first position and takes its last value. The first value a dictionary cannot
// hold is remembered and refused once the text has parsed, so malformed text is
// reported as such wherever it is.
class ParamDictReader final : public nlohmann::json_sax<Json> {
public:
  // Call it once, after the parse, because the dictionary is moved out.
  ParamDict Result() {
    if (problem_) {
      Refuse(*problem_);
    }
    return std::move(result_);
  }

  // The handlers return true even for a refused value: false would stop the parser, and a syntax
  // error further on would go unnoticed.
  bool null() override { return Unsupported("null"); }
  bool boolean(bool value) override { return Put(value); }
  // The parser sends negative integers here and the others to number_unsigned, so -2147483648
  // passes here while 2147483648 is refused there.
  bool number_integer(number_integer_t value) override {
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min()) {
      return TooLarge();
    }
    // The cast selects the variant's 32-bit integer alternative; the range check above keeps it
    // from changing the value.
    return Put(static_cast<std::int32_t>(value));
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (value > static_cast<number_unsigned_t>(std::numeric_limits<std::int32_t>::max())) {
      return TooLarge();
    }
    return Put(static_cast<std::int32_t>(value));
  }
  bool number_float(number_float_t value, const string_t&) override { return Put(value); }
  bool string(string_t& value) override { return Put(std::move(value)); }
  bool binary(binary_t&) override { return Unsupported("binary"); }

  bool start_object(std::size_t) override {
    if (skipped_ > 0) {
      ++skipped_;
      return true;
    }
    // The top object counts as a level, so 32 objects may be open at once and the 33rd is skipped.
    if (open_.size() == kMaxDepth) {
      Remember("\"" + PathOf(open_.back().key) + "\" nests dictionaries more than " + std::to_string(kMaxDepth) +
               " deep");
      ++skipped_;
      return true;
    }
    // The path is taken before the push, while back() is still the parent. For {"a":{"b":null}}
    // the inner level gets the path "a", and the null is reported as "a.b".
    std::string path = open_.empty() ? std::string() : PathOf(open_.back().key);
    open_.push_back(Level{{}, {}, std::move(path), {}});
    return true;
  }
  bool key(string_t& key) override {
    // Keys inside a skipped value are dropped, so the open level keeps the key that the skipped
    // value belongs to.
    if (skipped_ == 0 && !open_.empty()) {
      open_.back().key = std::move(key);
    }
    return true;
  }
  bool end_object() override {
    if (skipped_ > 0) {
      --skipped_;
      return true;
    }
    // The level is popped before Put runs, so that back() is the parent, whose key still names
    // this object.
    Level done = std::move(open_.back());
    open_.pop_back();
    if (open_.empty()) {
      result_ = std::move(done.dict);
      return true;
    }
    return Put(std::move(done.dict));
  }
  bool start_array(std::size_t) override {
    if (skipped_ == 0) {
      Unsupported("array");
    }
    // Arrays and objects inside a skipped value are counted too: [[1],{"a":2}] takes the counter
    // through 1, 2, 1, 2, 1, 0, and storing resumes only at 0.
    ++skipped_;
    return true;
  }
  bool end_array() override {
    --skipped_;
    return true;
  }
  // Refuse throws straight out of the parse, so {"a":null, is reported as malformed and the
  // remembered null is not mentioned.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    // A number beyond a double's range is no syntax error, but no dictionary value either.
    Refuse((error.id == 406 ? "unusable JSON: " : "malformed JSON: ") + JsonReason(error));
  }

private:
  // Dictionaries are copied, compared and freed recursively: a bound on their
  // depth keeps the stack safe from any text. Stored settings nest 3 deep.
  static constexpr std::size_t kMaxDepth = 32;

  struct Level {
    ParamDict dict;
    std::unordered_map<std::string, std::size_t> positions;
    std::string path;  // of this object, "" at the top
    std::string key;   // the key whose value comes next
  };

  // Needs an open level; callers check open_ first.
  std::string PathOf(const std::string& key) const {
    const std::string& where = open_.back().path;
    return where.empty() ? key : where + "." + key;
  }

  void Remember(std::string problem) {
    // Only the first problem is kept, so later ones cannot hide where the trouble began.
    if (!problem_) {
      problem_ = std::move(problem);
    }
  }

  void NotAnObject() { Remember("a dictionary must be a JSON object"); }

  bool TooLarge() {
    if (skipped_ == 0 && !open_.empty()) {
      Remember("\"" + PathOf(open_.back().key) + "\" does not fit a 32-bit integer");
    } else if (open_.empty()) {
      NotAnObject();
    }
    return true;
  }

  bool Unsupported(const char* type) {
    if (skipped_ == 0 && !open_.empty()) {
      Remember("\"" + PathOf(open_.back().key) + "\" holds " + type +
               "; a dictionary holds only booleans, integers, numbers, texts and dictionaries");
    } else if (open_.empty()) {
      NotAnObject();
    }
    return true;
  }

  template <typename Value>
  bool Put(Value&& value) {
    if (skipped_ > 0) {
      return true;
    }
    // A bare value such as 5 as the whole text arrives with no object open.
    if (open_.empty()) {
      NotAnObject();
      return true;
    }
    Level& level = open_.back();
    std::vector<ParamDict::Entry>& entries = level.dict.entries_;
    // For {"a":1,"b":2,"a":3} the second "a" finds position 0, giving a=3, b=2. Positions are
    // indexes because push_back may move the entries.
    const auto [at, added] = level.positions.try_emplace(level.key, entries.size());
    if (added) {
      entries.push_back(ParamDict::Entry{level.key, std::forward<Value>(value)});
    } else {
      entries[at->second].value = std::forward<Value>(value);
    }
    return true;
  }

  // Outermost object first; the last one receives the next key and value.
  std::vector<Level> open_;
  std::size_t skipped_ = 0;  // depth inside a value that is not kept (an array, a dictionary too deep)
  std::optional<std::string> problem_;
  ParamDict result_;
};

std::string ParamDictToJson(const ParamDict& dict) {
  std::string out;
  AppendJson(dict, 0, out);
  out += '\n';
  return out;
}

ParamDict ParamDictFromJson(std::string_view json) {
  ParamDictReader reader;
  // The returned flag can be ignored, since syntax errors throw from parse_error and refused
  // values from Result.
  Json::sax_parse(json, &reader);
  return reader.Result();
}

ParamDict ReadParamDictFile(const std::string& path) {
  // Reading stays outside the try because its errors already name the path; parse errors get it
  // added below with their code kept.
  const std::string text = ReadSmallFile(path, kMaxSettingsFileBytes);
  try {
    return ParamDictFromJson(text);
  } catch (const HostError& e) {
    throw HostError(e.Code(), "'" + path + "': " + e.Message());
  }
}

void WriteParamDictFile(const std::string& path, const ParamDict& dict) {
  WriteSmallFile(path, ParamDictToJson(dict));
}

}  // namespace host
