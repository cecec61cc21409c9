#include "pdf/BatchSequence.h"

#include "host/HostError.h"
#include "host/SmallFile.h"

#include <nlohmann/json.hpp>

namespace pdf {
namespace {

using nlohmann::json;

// Messages count steps from 1: index 0 reads "step 1".
std::string StepName(std::size_t index) {
  return "step " + std::to_string(index + 1);
}

BatchSequence::Step ParseStep(const json& step, std::size_t index,
                              const std::function<bool(std::string_view)>& isKnownCommand) {
  if (!step.is_object()) {
    throw SequenceError(StepName(index) + " is not an object");
  }
  // Refusing unexpected members first means a misspelled key, such as "params" in lower case, is
  // reported by name instead of leaving the step to run with defaults.
  for (const auto& [key, value] : step.items()) {
    if (key != "command" && key != "Params") {
      throw SequenceError(StepName(index) + " has an unknown member \"" + key +
                          "\" (expected \"command\", \"Params\")");
    }
  }
  const auto command = step.find("command");
  if (command == step.end()) {
    throw SequenceError(StepName(index) + " has no \"command\"");
  }
  if (!command->is_string()) {
    throw SequenceError(StepName(index) + ": \"command\" must be a text");
  }
  BatchSequence::Step parsed{command->get<std::string>(), std::nullopt};
  if (!isKnownCommand(parsed.command)) {
    throw SequenceError(StepName(index) + ": unknown command \"" + parsed.command + "\"");
  }
  // Without "Params" the optional stays empty, which is not the same as an empty object: that one
  // still gives the step a dictionary.
  if (const auto params = step.find("Params"); params != step.end()) {
    if (!params->is_object()) {
      throw SequenceError(StepName(index) + ": \"Params\" must be an object");
    }
    // The dictionary's own reader decides which values a parameter may hold.
    try {
      parsed.params = host::ParamDictFromJson(params->dump());
    } catch (const host::HostError& error) {
      throw SequenceError(StepName(index) + ": \"Params\": " + error.Message());
    }
  }
  return parsed;
}

}  // namespace

BatchSequence ParseBatchSequence(std::string_view text, const std::function<bool(std::string_view)>& isKnownCommand) {
  json document;
  try {
    document = json::parse(text);
  } catch (const json::parse_error& error) {
    throw SequenceError(std::string("not valid JSON: ") + error.what());
  }
  if (!document.is_object()) {
    throw SequenceError("the sequence must be a JSON object with \"steps\"");
  }
  for (const auto& [key, value] : document.items()) {
    if (key != "steps") {
      throw SequenceError("unknown member \"" + key + "\" (expected \"steps\")");
    }
  }
  const auto steps = document.find("steps");
  if (steps == document.end()) {
    throw SequenceError("the sequence has no \"steps\"");
  }
  if (!steps->is_array()) {
    throw SequenceError("\"steps\" must be an array");
  }
  // An empty array is refused too, so a returned sequence has at least one step.
  if (steps->empty()) {
    throw SequenceError("the sequence has no steps");
  }
  BatchSequence sequence;
  for (std::size_t index = 0; index < steps->size(); ++index) {
    sequence.steps.push_back(ParseStep((*steps)[index], index, isKnownCommand));
  }
  return sequence;
}

BatchSequence LoadBatchSequence(const std::string& path, const std::function<bool(std::string_view)>& isKnownCommand) {
  std::string text;
  try {
    text = host::ReadSmallFile(path, host::kMaxSettingsFileBytes);
  } catch (const host::HostError& error) {
    throw SequenceError(error.Message());
  }
  try {
    return ParseBatchSequence(text, isKnownCommand);
  } catch (const SequenceError& error) {
    // The parser sees only text, so the path is put in front here; a read failure above keeps the
    // message it came with.
    throw SequenceError(path + ": " + error.what());
  }
}

std::string BatchSequenceToJson(const BatchSequence& sequence) {
  // Ordered, so that parameters keep the dictionary's order; the dictionary's
  // own writer keeps doubles as doubles (1.0, not 1), so each value reads back
  // with the type it had.
  using ordered = nlohmann::ordered_json;
  ordered steps = ordered::array();
  for (const BatchSequence::Step& step : sequence.steps) {
    ordered written = {{"command", step.command}};
    if (step.params) {
      written["Params"] = ordered::parse(host::ParamDictToJson(*step.params));
    }
    steps.push_back(std::move(written));
  }
  return ordered{{"steps", std::move(steps)}}.dump(2) + "\n";
}

void WriteBatchSequence(const std::string& path, const BatchSequence& sequence) {
  try {
    host::WriteSmallFile(path, BatchSequenceToJson(sequence));
  } catch (const host::HostError& error) {
    throw SequenceError(error.Message());
  }
}

}  // namespace pdf
