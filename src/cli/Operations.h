#pragma once

// The operations the command line runs, by their short names and their
// registered batch names, with the settings keys each one reads.

#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct Operation {
  std::string name;       // kebab-case, as typed
  std::string batchName;  // the registered batch command
  std::string title;
  std::string summary;
  std::vector<std::string> keys;  // the settings keys the operation reads
  bool reordersPages = false;     // needs the permission to assemble pages
  bool usesPageGeometry = false;  // computes with page boxes (16.16 fixed point)
  bool scalesContent = false;     // scales content by ScaleX about a point of the page
};

const std::vector<Operation>& Operations();
// By short name or by registered batch name; nullptr when there is none.
const Operation* FindOperation(std::string_view name);

}  // namespace cli
