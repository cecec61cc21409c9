#include "cli/InfoCommand.h"
#include "pdf/HeadlessHost.h"
#include "pdf/PluginLoader.h"
#include "shell/PlugInMain.h"

#include <CLI/CLI.hpp>

#include <clocale>
#include <iostream>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");

  CLI::App app{"Leaforax: change the pages of PDF documents from the command line.", "leaforax"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("leaforax ") + LEAFORAX_VERSION);

  cli::InfoOptions info;
  CLI::App* infoCommand =
      app.add_subcommand("info", "Show the PDF version, encryption, permissions and every page's rotation and boxes");
  infoCommand->add_option("FILE", info.file, "The PDF document")->required();
  infoCommand->add_flag("--json", info.json, "Print JSON instead of text");
  infoCommand->add_option("--password-file", info.passwordFile,
                          "Read the document's password from the first line of this file ('-': standard input)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 uses 0 for --help and --version; every usage error becomes status 2.
    const int status = app.exit(e);
    return status == 0 ? 0 : 2;
  }

  // The host runs with the plug-in loaded and bound, as the desktop host does.
  pdf::HeadlessHost host;
  host.View().SetMessageSink([](const std::string& message) { std::cerr << "leaforax: " << message << "\n"; });
  std::string whyNot;
  const auto plugin = pdf::LoadedPlugin::Load(host.Runtime(), {&PlugInMain, &PlugInLibraryExit}, whyNot);
  if (plugin == nullptr) {
    std::cerr << "leaforax: " << whyNot << "\n";
    return 1;
  }

  if (infoCommand->parsed()) {
    return cli::RunInfo(host.Runtime().Core(), host.PDModel(), info, std::cout, std::cerr);
  }
  return 2;
}
