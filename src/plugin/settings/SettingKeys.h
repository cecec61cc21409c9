#pragma once

#include "host/ASTypes.h"
#include "host/ParamDict.h"
#include "settings/OperationSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What one key of a settings record accepts when given as text or found in a
// dictionary, for records that describe their keys with a table.

enum class SettingKind { kBool, kInt, kNumber };

struct SettingKeySpec {
  std::string key;  // dotted for a rectangle's side: "OutputSheetSize.Left"
  SettingKind kind;
  double low;
  double high;
  std::string choices;       // what the values mean, for the message
  std::vector<int> allowed;  // when not empty, the only values an integer takes
};

// "an integer from 0 to 3 (...)" and the like.
std::string AcceptedText(const SettingKeySpec& spec);
bool Admits(const SettingKeySpec& spec, double value);
// A number as the messages print it.
std::string SettingNumberText(double value);

// Puts `text` into `params` under `key` (a dotted key into a nested
// dictionary); nothing on success, otherwise a message naming the key and what
// it accepts, `params` then unchanged.
std::optional<std::string> PutSettingText(host::ParamDict& params, const SettingKeySpec& spec, std::string_view key,
                                          std::string_view text);
// Whether a dictionary entry holds a value `spec` accepts; the message when not.
std::optional<std::string> SettingEntryProblem(const SettingKeySpec& spec, const std::string& key,
                                               const host::ParamDict::Entry& entry);
// The keys for help, each with its value in `defaults` ("none" when absent).
std::vector<SettingKeyInfo> ListSpecKeys(const std::vector<SettingKeySpec>& specs, const host::ParamDict& defaults);

// Reading records from dictionaries: a value of another type reads as missing,
// except that a boolean also reads from an integer (not 0: true).
bool ReadDictBool(const host::ParamDict& dict, std::string_view key, bool missing);
std::int32_t ReadDictInt(const host::ParamDict& dict, std::string_view key, std::int32_t missing);
// A rectangle kept as the nested dictionary "Left", "Right", "Top", "Bottom";
// missing sides (or a missing dictionary) read 0.
host::ASFixedRect ReadDictRect(const host::ParamDict& dict, std::string_view key);
void PutDictRect(host::ParamDict& dict, std::string_view key, const host::ASFixedRect& rect);
