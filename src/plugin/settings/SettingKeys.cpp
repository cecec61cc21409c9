/*
 * Checks, stores and lists settings described by a table of specs. Text enters through
 * PutSettingText, which parses it, tests it with Admits and writes a typed entry; entries already
 * in a dictionary are tested by SettingEntryProblem with the same Admits. Both build their
 * refusals from AcceptedText, which ListSpecKeys also uses for help, so messages and help agree.
 * The remaining functions move single values and rectangles between records and dictionaries.
 */
#include "settings/SettingKeys.h"

#include <algorithm>
#include <cstdio>
#include <variant>

using host::ParamDict;

std::string SettingNumberText(double value) {
  char buffer[64];
  // Ten significant digits print every 32-bit integer in full, and %g drops trailing zeros: 612.0
  // becomes "612" and 0.5 stays "0.5".
  std::snprintf(buffer, sizeof buffer, "%.10g", value);
  return buffer;
}

std::string AcceptedText(const SettingKeySpec& spec) {
  switch (spec.kind) {
    case SettingKind::kBool:
      return "true or false (also 1/0, yes/no, on/off)";
    case SettingKind::kInt: {
      std::string text;
      if (!spec.allowed.empty()) {
        for (const int value : spec.allowed) {
          // The separator is left out before the first value, so 0, 90 and 180 give "0, 90, 180".
          text += (text.empty() ? "" : ", ") + std::to_string(value);
        }
        text = "one of " + text;
      } else {
        text = "an integer from " + SettingNumberText(spec.low) + " to " + SettingNumberText(spec.high);
      }
      return spec.choices.empty() ? text : text + " (" + spec.choices + ")";
    }
    case SettingKind::kNumber:
      return "a number from " + SettingNumberText(spec.low) + " to " + SettingNumberText(spec.high) + " (points)";
  }
  return {};
}

bool Admits(const SettingKeySpec& spec, double value) {
  // Written as a negated "inside" test so that NaN, which fails both comparisons, is refused.
  if (!(value >= spec.low && value <= spec.high)) {
    return false;
  }
  // The range test has to come first: converting a double outside the int range is undefined, so
  // the cast relies on low and high lying within it.
  return spec.allowed.empty() ||
         std::find(spec.allowed.begin(), spec.allowed.end(), static_cast<int>(value)) != spec.allowed.end();
}

std::optional<std::string> PutSettingText(ParamDict& params, const SettingKeySpec& spec, std::string_view key,
                                          std::string_view text) {
  const auto refuse = [&] {
    return "Setting \"" + std::string(key) + "\" takes " + AcceptedText(spec) + ", not \"" + std::string(text) + "\"";
  };
  // Parsing and checking finish before params is touched. Creating the group earlier would leave
  // an empty nested dictionary behind after a refusal.
  std::optional<bool> flag;
  std::optional<double> number;
  if (spec.kind == SettingKind::kBool) {
    flag = ParseSettingBool(text);
    if (!flag) {
      return refuse();
    }
  } else {
    number = ParseSettingNumber(text, spec.kind == SettingKind::kInt);
    if (!number || !Admits(spec, *number)) {
      return refuse();
    }
  }
  // The first dot splits the key: "OutputSheetSize.Left" goes to "Left" inside "OutputSheetSize".
  // Further dots would stay part of the name.
  const std::size_t dot = key.find('.');
  ParamDict* target = &params;
  std::string_view name = key;
  if (dot != std::string_view::npos) {
    const std::string_view group = key.substr(0, dot);
    target = params.GetDict(group);
    // An existing group is reused so that sides set by earlier calls are kept.
    if (target == nullptr) {
      target = &params.PutDict(group);
    }
    name = key.substr(dot + 1);
  }
  // This tests whether a boolean was parsed, not its value, so "false" is stored too.
  if (flag) {
    target->PutBool(name, *flag);
  } else if (spec.kind == SettingKind::kInt) {
    target->PutInt(name, static_cast<std::int32_t>(*number));
  } else {
    target->PutDouble(name, *number);
  }
  return std::nullopt;
}

std::optional<std::string> SettingEntryProblem(const SettingKeySpec& spec, const std::string& key,
                                               const ParamDict::Entry& entry) {
  const auto refuse = [&] { return "Setting \"" + key + "\" takes " + AcceptedText(spec); };
  switch (spec.kind) {
    case SettingKind::kBool:
      return std::holds_alternative<bool>(entry.value) ? std::nullopt : std::optional(refuse());
    case SettingKind::kInt:
      // Only an integer entry will do here: a double is refused even when it is whole, such as
      // 2.0.
      if (const auto* value = std::get_if<std::int32_t>(&entry.value); value == nullptr || !Admits(spec, *value)) {
        return refuse();
      }
      return std::nullopt;
    case SettingKind::kNumber: {
      std::optional<double> value;
      // A number may be stored as an integer or a double; both are compared as double. An entry of
      // another type leaves value empty and is refused.
      if (const auto* integer = std::get_if<std::int32_t>(&entry.value)) {
        value = *integer;
      } else if (const auto* real = std::get_if<double>(&entry.value)) {
        value = *real;
      }
      if (!value || !Admits(spec, *value)) {
        return refuse();
      }
      return std::nullopt;
    }
  }
  // Reached only when kind holds a value outside the enumeration.
  return refuse();
}

std::vector<SettingKeyInfo> ListSpecKeys(const std::vector<SettingKeySpec>& specs, const ParamDict& defaults) {
  std::vector<SettingKeyInfo> keys;
  for (const SettingKeySpec& spec : specs) {
    std::string value = "none";
    const std::size_t dot = spec.key.find('.');
    // A plain key is looked up in defaults itself, a dotted one in its group. When the group is
    // absent the pointer is null and the value stays "none".
    const ParamDict* group = dot == std::string::npos ? &defaults : defaults.GetDict(spec.key.substr(0, dot));
    const std::string name = dot == std::string::npos ? spec.key : spec.key.substr(dot + 1);
    if (group != nullptr) {
      if (const auto b = group->GetBool(name)) {
        value = *b ? "true" : "false";
      } else if (const auto i = group->GetInt(name)) {
        value = std::to_string(*i);
      } else if (const auto d = group->GetDouble(name)) {
        value = SettingNumberText(*d);
      }
    }
    const char* type = spec.kind == SettingKind::kBool ? "bool" : spec.kind == SettingKind::kInt ? "integer" : "number";
    keys.push_back({spec.key, type, value, AcceptedText(spec)});
  }
  return keys;
}

bool ReadDictBool(const ParamDict& dict, std::string_view key, bool missing) {
  if (const auto value = dict.GetBool(key)) {
    return *value;
  }
  if (const auto value = dict.GetInt(key)) {
    return *value != 0;
  }
  return missing;
}

std::int32_t ReadDictInt(const ParamDict& dict, std::string_view key, std::int32_t missing) {
  return dict.GetInt(key).value_or(missing);
}

host::ASFixedRect ReadDictRect(const ParamDict& dict, std::string_view key) {
  MarginRect rect;
  if (const ParamDict* nested = dict.GetDict(key)) {
    rect.ReadFromDict(*nested);
  }
  return rect.AsRect();
}

void PutDictRect(ParamDict& dict, std::string_view key, const host::ASFixedRect& rect) {
  // PutDict hands back the nested dictionary it stored, and the sides are written straight into
  // it.
  MarginRect::FromRect(rect).WriteToDict(dict.PutDict(key));
}
