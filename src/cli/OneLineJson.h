#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace cli {

// `value` on one line with a space after every comma and colon, the form the
// analysis commands print for scripts and for people reading along:
// {"file": "a.pdf", "pages": 6, "blank": [4, 9]}
std::string OneLineJson(const nlohmann::ordered_json& value);

}  // namespace cli
