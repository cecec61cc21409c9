#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

struct CommandDeclaration;

namespace cli {

// The settings an operation reads, one a line after `indent`: the key, its
// type, default and accepted values.
void PrintOperationKeys(std::ostream& out, const CommandDeclaration& operation, std::string_view indent);
// A complete command line that runs the operation with a few of its keys.
std::string OperationExample(const CommandDeclaration& operation);
// What `leaforax run OPERATION --help` adds below the options of run: what the
// operation does, its settings and an example.
std::string OperationHelp(const CommandDeclaration& operation);
// The footer of a subcommand's help: `keys` (settings or notes, may be empty),
// an example command line, and the exit status.
std::string CommandFooter(std::string_view keys, std::string_view example);

}  // namespace cli
