/*
 * Serialises JSON recursively: objects and arrays are put together by hand to control the spacing,
 * while keys and scalars go through the library's dump(), which quotes and escapes them.
 */
#include "cli/OneLineJson.h"

namespace cli {

std::string OneLineJson(const nlohmann::ordered_json& value) {
  if (value.is_object()) {
    std::string text = "{";
    for (auto item = value.begin(); item != value.end(); ++item) {
      text += (item == value.begin() ? "" : ", ") + nlohmann::json(item.key()).dump() + ": " + OneLineJson(*item);
    }
    return text + "}";
  }
  if (value.is_array()) {
    std::string text = "[";
    for (auto item = value.begin(); item != value.end(); ++item) {
      text += (item == value.begin() ? "" : ", ") + OneLineJson(*item);
    }
    return text + "]";
  }
  return value.dump();
}

}  // namespace cli
