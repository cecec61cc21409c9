/*
 * Builds the help text of the commands from their declarations. OperationHelp puts together the
 * title, the summary and the key list, then passes the text to CommandFooter, which adds the
 * example and the exit status. CommandFooter also takes plain text, so a subcommand without a
 * declaration can end its help the same way.
 */
#include "cli/CommandHelp.h"

#include "batch/CommandDeclarations.h"
#include "settings/OperationSettings.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <sstream>
#include <utility>

namespace cli {
namespace {

constexpr const char* kExitStatus =
    "Exit status: 0 done, 1 the operation failed (nothing written), 2 bad usage or input.";

// The settings of each operation's example, by its short name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kExampleSettings{{
    {"rotate-content", "RotationAngle=30 RotationCenter=0"},
    {"scale-content", "ScaleX=0.5 Alignment=1"},
    {"shift-content", "Alignment=0 OffsetContent=true ShiftX=36 ShiftY=-24"},
    {"change-page-size", "Paper=4 ScaleContent=true"},
    {"duplicate-pages", "NumCopies=2 DuplicateMode=1"},
    {"reverse-pages", "PageSelection=2 StartPage=4 LastPage=9"},
    {"divide-pages", "NumAutoOutputPage=2 PageSelection=2 StartPage=0 EndPage=3"},
    {"move-pages", "StartPage=2 LastPage=4 InsertAfter=7"},
    {"insert-blank-pages", "NumCopies=2 InsertAfter=-2 Text.Text=\"Intentionally left blank\""},
    {"scale-to-margins", "MediaSize.Left=36 MediaSize.Right=36 MediaSize.Top=54 MediaSize.Bottom=54"},
    {"add-white-margins", "WhiteEdges.Left=18 WhiteEdges.Bottom=18"},
    {"add-guides", "WhiteEdges.Top=36 WhiteEdges.Bottom=36 WhiteEdges.Left=54 WhiteEdges.Right=36"},
    {"remove-guides", ""},
    {"delete-blank-pages", "BlankPageThreshold=0.005 PageSubset=2"},
    {"repeat-content", "NumRows=3 NumCols=4 ScaleX=0.5 WhiteEdges.Left=36 WhiteEdges.Bottom=36"},
}};

}  // namespace

void PrintOperationKeys(std::ostream& out, const CommandDeclaration& operation, std::string_view indent) {
  // An operation with its own settings record lists its keys from there; the others share the
  // common operation settings.
  const std::vector<SettingKeyInfo> keys =
      operation.record != nullptr ? operation.record->listKeys() : ListSettingKeys();
  for (const std::string& key : operation.keys) {
    const auto info = std::find_if(keys.begin(), keys.end(), [&](const SettingKeyInfo& k) { return k.key == key; });
    // A declared key that the list does not describe is left out of the help without any message.
    if (info == keys.end()) {
      continue;
    }
    out << indent << info->key << "=" << info->type << "  (default " << info->defaultValue << ")";
    if (!info->accepted.empty()) {
      out << "  " << info->accepted;
    }
    out << "\n";
  }
}

std::string OperationExample(const CommandDeclaration& operation) {
  // Matched by exact short name, so renaming an operation means renaming its entry too.
  // "rotate-content" gives "leaforax run rotate-content RotationAngle=30 RotationCenter=0 in.pdf
  // -o out.pdf".
  const auto example = std::find_if(kExampleSettings.begin(), kExampleSettings.end(),
                                    [&](const auto& entry) { return entry.first == operation.runName; });
  std::string line = std::string("leaforax run ") + operation.runName + " ";
  // With no entry, or an empty one, the example is still a complete command line, just without
  // settings.
  if (example != kExampleSettings.end() && !example->second.empty()) {
    line.append(example->second).append(" ");
  }
  return line + "in.pdf -o out.pdf";
}

std::string OperationHelp(const CommandDeclaration& operation) {
  std::ostringstream out;
  out << operation.runName;
  if (operation.InBatchCatalogue()) {
    out << " (batch name " << operation.batchName << ")";
  }
  out << ": " << operation.genericTitle << ".\n" << operation.summary << "\n\n";
  out << "Settings (KEY=VALUE; distances in points, pages counted from 0):\n";
  PrintOperationKeys(out, operation, "  ");
  return CommandFooter(out.str(), OperationExample(operation));
}

std::string CommandFooter(std::string_view keys, std::string_view example) {
  std::string footer(keys);
  // Adds a line break only where one is lacking: key lists already end with one, a plain note may
  // not, and empty `keys` must not produce a blank first line.
  if (!footer.empty() && footer.back() != '\n') {
    footer += '\n';
  }
  // The exit status ends without a line break, so the caller supplies the last one.
  footer.append("Example:\n  ").append(example).append("\n").append(kExitStatus);
  return footer;
}

}  // namespace cli
