#include "cli/InfoCommand.h"

#include <CLI/CLI.hpp>

#include <clocale>
#include <iostream>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");

  CLI::App app{"Leaforax: change the pages of PDF documents from the command line.", "leaforax"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("leaforax ") + LEAFORAX_VERSION);

  cli::InfoOptions info;
  CLI::App* infoCommand = app.add_subcommand("info", "Show the pages, page boxes and rotation of a PDF document");
  infoCommand->add_option("FILE", info.file, "The PDF document")->required();
  infoCommand->add_flag("--json", info.json, "Print JSON instead of text");
  infoCommand->add_option("--password-file", info.passwordFile,
                          "Read the document's password from this file ('-' for standard input)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 uses 0 for --help and --version; every usage error becomes status 2.
    const int status = app.exit(e);
    return status == 0 ? 0 : 2;
  }

  if (infoCommand->parsed()) {
    return cli::RunInfo(info, std::cout, std::cerr);
  }
  return 2;
}
