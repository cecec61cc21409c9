/*
 * Turns the command line into one call of a cli::Run function and returns its result as the exit
 * status. Each command is declared with CLI11, its options bound by reference to a local options
 * struct that parsing fills. An unknown command and usage errors end the program before anything
 * is set up, and "list" is answered without a host. The remaining commands share one host with the
 * plug-in loaded into it, created only after parsing because its configuration takes a parsed
 * value.
 */
#include "batch/CommandDeclarations.h"
#include "cli/BlankPagesCommand.h"
#include "cli/BookletCommand.h"
#include "cli/CommandHelp.h"
#include "cli/DuplicatesCommand.h"
#include "cli/FlattenCommand.h"
#include "cli/InfoCommand.h"
#include "cli/RunCommand.h"
#include "cli/SequenceCommand.h"
#include "cli/StatsCommand.h"
#include "host/AtomicFile.h"
#include "pdf/BatchHost.h"
#include "pdf/HeadlessHost.h"
#include "pdf/PluginLoader.h"
#include "pdf/UsableCores.h"
#include "shell/LeaforaApp.h"
#include "shell/PlugInMain.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// How --pages is written, for each command's help.
constexpr const char* kPagesSyntax =
    "one range as qpdf writes it, one-based: 2-4, z (the last page), r2 (the one before it), 3-z, 1-z:odd "
    "(the range's 1st, 3rd ... page), 2-9:even";

// The examples count pages in two ways. StartPage=0 LastPage=9 counts from 0 and means the first
// ten pages, while --pages counts from one: 2-z:odd on a ten-page document takes the 1st, 3rd,
// 5th, 7th and 9th of pages 2 to 10, which are 2, 4, 6, 8 and 10.
constexpr const char* kFooter =
    "Exit status: 0 done, 1 the operation failed (nothing written), 2 bad usage or input.\n"
    "Examples:\n"
    "  leaforax run scale-content ScaleX=0.5 Alignment=1 in.pdf -o out.pdf\n"
    "  leaforax run reverse-pages PageSelection=2 StartPage=0 LastPage=9 in.pdf -o out.pdf\n"
    "  leaforax run scale-content ScaleX=0.5 --pages 2-z:odd in.pdf -o out.pdf\n"
    "  leaforax sequence steps.json a.pdf b.pdf --out-dir done/ -j 4";

}  // namespace

int main(int argc, char** argv) {
  // A C program starts in the "C" locale; the empty name switches the C library to the locale set
  // in the user's environment.
  std::setlocale(LC_ALL, "");

  CLI::App app{"Leaforax: change the pages of PDF documents from the command line.", "leaforax"};
  // Exactly one command must be given. A bare "leaforax" is therefore a parse error and ends with
  // status 2, and the dispatch at the end of main can test the commands one by one without two of
  // them matching.
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("leaforax ") + LEAFORAX_VERSION);
  app.footer(std::string(kFooter) + "\nHelp pages, one per command: " + HelpIndexPath(PluginModulePath()));

  CLI::App* listCommand = app.add_subcommand("list", "List the operations and the settings each one reads");
  listCommand->footer(cli::CommandFooter("", "leaforax list"));

  // CLI11 keeps references to these fields and writes to them during parse, so this struct, like
  // those of the other commands, has to live in main's scope and not in a block around its
  // declarations.
  cli::InfoOptions info;
  CLI::App* infoCommand =
      app.add_subcommand("info", "Show the PDF version, encryption, permissions and every page's rotation and boxes");
  infoCommand->add_option("FILE", info.file, "The PDF document")->required();
  infoCommand->add_flag("--json", info.json, "Print JSON instead of text");
  infoCommand->add_option("--password-file", info.passwordFile,
                          "Read the document's password from the first line of this file ('-': standard input)");
  infoCommand->footer(cli::CommandFooter("", "leaforax info in.pdf --json"));

  cli::RunOptions run;
  CLI::App* runCommand = app.add_subcommand("run", "Run one operation on a document and write the result");
  runCommand->add_option("OPERATION", run.operation, "An operation of 'leaforax list' (or its batch name)")->required();
  // One positional list takes both the settings and the input path; CLI11 doesn't tell them apart,
  // so they reach RunOperation as they were typed.
  runCommand->add_option("ARGS", run.arguments, "KEY=VALUE settings, then the input PDF")->required();
  runCommand->add_option("-o,--output", run.output, "Where to write the result (never the input; '-': standard output)")
      ->required();
  runCommand->add_option("--settings", run.settingsFile, "Start from the settings in this JSON file");
  // No check is attached, so parsing doesn't judge the range syntax. type_name only changes the
  // placeholder shown in the help.
  runCommand
      ->add_option("--pages", run.pages,
                   std::string("Work on these pages, in place of PageSelection, StartPage, LastPage (EndPage) and "
                               "PageSubset: ") +
                       kPagesSyntax)
      ->type_name("RANGE");
  runCommand->add_option("--password-file", run.passwordFile,
                         "Read the document's password from the first line of this file ('-': standard input)");
  runCommand->add_flag("-q,--quiet", run.quiet, "Print nothing but errors");
  runCommand->add_flag("--progress", run.progress, "Draw the progress bar even when stderr is not a terminal");
  // This general footer is replaced further down when help is asked for with a known operation
  // named.
  runCommand->footer(cli::CommandFooter(
      "'leaforax run OPERATION --help' shows the settings of one operation; 'leaforax list' those of all.",
      "leaforax run scale-content ScaleX=0.5 Alignment=1 --pages 2-z:odd in.pdf -o out.pdf"));

  cli::SequenceOptions sequence;
  CLI::App* sequenceCommand =
      app.add_subcommand("sequence", "Run a batch sequence (JSON) on documents, writing each result to a folder");
  sequenceCommand->add_option("SEQUENCE", sequence.sequenceFile, "The sequence file")->required();
  sequenceCommand->add_option("INPUTS", sequence.inputs, "The PDF documents")->required();
  sequenceCommand->add_option("--out-dir", sequence.outDir, "The folder for the results")->required();
  sequenceCommand->add_option("--password-file", sequence.passwordFile,
                              "Read the documents' password from the first line of this file ('-': standard input)");
  sequenceCommand->add_flag("-q,--quiet", sequence.quiet, "Print nothing but errors");
  sequenceCommand->add_flag("--progress", sequence.progress,
                            "Draw the progress bar even when stderr is not a terminal");
  // Set before parsing, which overwrites it only when -j is given. The range check below applies
  // to values from the command line, not to this default.
  sequence.jobs = static_cast<int>(pdf::UsableCores());
  // Accepts 1 to 65536; "-j 0" is a parse error and ends with status 2 before any document is
  // opened.
  sequenceCommand
      ->add_option("-j,--jobs", sequence.jobs,
                   "Process this many documents at once, each in a process of its own (default: the number of cores it "
                   "may run on)")
      ->type_name("N")
      ->check(CLI::Range(1, 1 << 16));
  sequenceCommand->footer(cli::CommandFooter(
      "The sequence: {\"steps\": [{\"command\": \"scale-content\", \"Params\": {\"ScaleX\": 0.5}}, "
      "{\"command\": \"reverse-pages\"}]}; a step's Params are the KEY=VALUE settings of 'leaforax run', its "
      "command a short or batch name of 'leaforax list'.",
      "leaforax sequence steps.json a.pdf b.pdf --out-dir done/ -j 4"));

  cli::BookletOptions booklet;
  CLI::App* bookletCommand = app.add_subcommand(
      "booklet", "Lay the pages out two by two on the sheets of a new document, in the order a binding needs");
  bookletCommand->add_option("ARGS", booklet.arguments, "The input PDF and KEY=VALUE settings")->required();
  bookletCommand
      ->add_option("-o,--output", booklet.output, "Where to write the booklet (never the input; '-': standard output)")
      ->required();
  bookletCommand->add_option("--settings", booklet.settingsFile, "Start from the settings of this .booklet file");
  bookletCommand
      ->add_option("--pages", booklet.pages, std::string("Lay out only these pages, in their order: ") + kPagesSyntax)
      ->type_name("RANGE");
  bookletCommand->add_option("--password-file", booklet.passwordFile,
                             "Read the document's password from the first line of this file ('-': standard input)");
  bookletCommand->add_flag("-q,--quiet", booklet.quiet, "Print nothing but errors");
  bookletCommand->add_flag("--progress", booklet.progress, "Draw the progress bar even when stderr is not a terminal");
  bookletCommand->footer(cli::BookletKeysHelp());

  cli::DuplicatesOptions duplicates;
  CLI::App* duplicatesCommand = app.add_subcommand(
      "duplicates", "List the pages whose text is the same as, or a few characters from, a later page's");
  duplicatesCommand->add_option("FILE", duplicates.input, "The PDF document")->required();
  duplicatesCommand->add_flag("--json", duplicates.json, "Print JSON instead of text");
  // Neither this flag nor -o refers to the other here, so CLI11 lets either through alone and
  // RunDuplicates receives both as given.
  duplicatesCommand->add_flag("--delete", duplicates.deleteIdentical,
                              "Delete the later page of every pair with the same text (needs -o)");
  duplicatesCommand->add_option("-o,--output", duplicates.output,
                                "Where to write the document without those pages (never the input; '-': standard "
                                "output)");
  duplicatesCommand
      ->add_option("--pages", duplicates.pages,
                   std::string("Compare only these pages with each other (still reported by their numbers in the "
                               "document): ") +
                       kPagesSyntax)
      ->type_name("RANGE");
  duplicatesCommand->add_option("--password-file", duplicates.passwordFile,
                                "Read the document's password from the first line of this file ('-': standard input)");
  duplicatesCommand->add_flag("-q,--quiet", duplicates.quiet, "Print nothing but errors");
  duplicatesCommand->add_flag("--progress", duplicates.progress,
                              "Draw the progress bar even when stderr is not a terminal");
  duplicatesCommand->footer(cli::CommandFooter("", "leaforax duplicates in.pdf --delete -o out.pdf"));

  cli::BlankPagesOptions blankPages;
  CLI::App* blankPagesCommand = app.add_subcommand(
      "blank-pages", "Print the pages that look empty (one-based), as delete-blank-pages finds them; nothing changes");
  blankPagesCommand
      ->add_option("ARGS", blankPages.arguments,
                   "The input PDF and KEY=VALUE settings (BlankPageThreshold, PageSelection, StartPage, LastPage, "
                   "PageSubset)")
      ->required();
  blankPagesCommand
      ->add_option("--pages", blankPages.pages,
                   std::string("Look only at these pages, in place of PageSelection, StartPage, LastPage and "
                               "PageSubset: ") +
                       kPagesSyntax)
      ->type_name("RANGE");
  blankPagesCommand->add_flag("--json", blankPages.json, "Print JSON instead of one page number a line");
  blankPagesCommand->add_option("--password-file", blankPages.passwordFile,
                                "Read the document's password from the first line of this file ('-': standard input)");
  blankPagesCommand->add_flag("-q,--quiet", blankPages.quiet, "Print nothing but the pages and errors");
  blankPagesCommand->add_flag("--progress", blankPages.progress,
                              "Draw the progress bar even when stderr is not a terminal");
  {
    // The settings part of the footer is generated from the operation's own declaration, so the
    // help follows it when a setting changes. This runs at every start, whichever command is
    // given, so the name must remain one that FindCommandDeclaration knows.
    std::ostringstream keys;
    keys << "Settings (KEY=VALUE; pages counted from 0):\n";
    cli::PrintOperationKeys(keys, *FindCommandDeclaration("delete-blank-pages"), "  ");
    blankPagesCommand->footer(
        cli::CommandFooter(keys.str(), "leaforax blank-pages in.pdf BlankPageThreshold=0.005 --json"));
  }
  cli::FlattenOptions flatten;
  CLI::App* flattenCommand = app.add_subcommand(
      "flatten", "Turn every form field and annotation into page content, so that none can be edited");
  flattenCommand->add_option("IN", flatten.input, "The input PDF")->required();
  flattenCommand
      ->add_option("-o,--output", flatten.output, "Where to write the result (never the input; '-': standard output)")
      ->required();
  flattenCommand->add_option("--password-file", flatten.passwordFile,
                             "Read the document's password from the first line of this file ('-': standard input)");
  flattenCommand->add_flag("-q,--quiet", flatten.quiet, "Print nothing but errors");
  flattenCommand->footer(cli::CommandFooter("", "leaforax flatten form.pdf -o flat.pdf"));

  cli::StatsOptions stats;
  CLI::App* statsCommand = app.add_subcommand(
      "stats", "Count the pages, annotations, form fields, bookmarks and words of documents, and their sums");
  // Takes one or more paths, so a shell pattern such as *.pdf can stand for the whole list.
  statsCommand->add_option("FILES", stats.files, "The PDF documents")->required();
  statsCommand->add_flag("--json", stats.json, "Print JSON instead of text");
  statsCommand->add_option("--password-file", stats.passwordFile,
                           "Read a password for the documents from the first line of this file ('-': standard input)");
  statsCommand->footer(cli::CommandFooter("", "leaforax stats *.pdf --json"));

  // Refusing pages whose content decodes past a limit keeps a decompression
  // bomb from taking all memory; a setting of the host, for run and sequence.
  std::uint64_t maxPageContentMiB = pdf::kDefaultPageContentLimit >> 20;
  // All four commands write to the same variable, which works because only one of them can be
  // given per run. The commands left out of this list run with the default. Range keeps out 0 and
  // caps the value at 2^30 MiB, so the later shift to bytes gives at most 2^50 and fits in 64
  // bits.
  for (CLI::App* command : {runCommand, sequenceCommand, bookletCommand, blankPagesCommand}) {
    command
        ->add_option("--max-page-content", maxPageContentMiB,
                     "Refuse a page whose content streams decode to more than this many MiB")
        ->type_name("MIB")
        ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1} << 30))
        ->capture_default_str();
  }

  // CLI11 would call an unknown command "a subcommand is required"; name it.
  const std::string first = argc > 1 ? argv[1] : "";
  // With a filter, get_subcommands returns the declared commands that pass it, here all of them.
  // Without one it would return those already parsed, and nothing has been parsed yet.
  const std::vector<CLI::App*> commands = app.get_subcommands([](CLI::App*) { return true; });
  // A first argument that is missing or starts with '-' is left to CLI11, so --help and --version
  // still work. check_name applies CLI11's own matching, which keeps this test in line with what
  // parse would accept.
  if (!first.empty() && first[0] != '-' && std::none_of(commands.begin(), commands.end(), [&first](CLI::App* command) {
        return command->check_name(first);
      })) {
    std::string names;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      // Joins the names as a sentence: nothing before the first, " and " before the last and ", "
      // before those between, so three names come out as "list, info and run".
      names += (i == 0 ? "" : i + 1 == commands.size() ? " and " : ", ") + commands[i]->get_name();
    }
    std::cerr << "leaforax: unknown command '" << first << "'; the commands are " << names
              << " (see 'leaforax --help')\n";
    return 2;
  }
  // CallForHelp derives from ParseError, so its handler has to come first; in the other order the
  // help for a single operation would never be put together.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // Help for run with an operation named describes that operation.
    if (runCommand->parsed() && !run.operation.empty()) {
      // An unknown operation gives null and leaves the general footer in place. The replacement
      // must happen before app.exit, because that call prints the help text.
      if (const CommandDeclaration* operation = FindCommandDeclaration(run.operation)) {
        runCommand->footer(cli::OperationHelp(*operation));
      }
    }
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // CLI11 uses 0 for --help and --version; every usage error becomes status 2.
    const int status = app.exit(e);
    return status == 0 ? 0 : 2;
  }

  // Ctrl-C or a kill while a result is being written leaves no partial file.
  host::AtomicFile::RemoveTemporariesOnInterrupt();

  // Answered before the host exists, so the operations can be listed even where the plug-in would
  // fail to load.
  if (listCommand->parsed()) {
    cli::PrintOperations(std::cout);
    return 0;
  }

  // The host runs with the plug-in loaded and bound, as the desktop host does.
  pdf::HostConfig config;
  // Converts MiB to bytes: 64 becomes 64 << 20, or 67108864. It must be set before the host is
  // constructed, since config is moved into it on the next line.
  config.pageContentLimit = maxPageContentMiB << 20;
  pdf::HeadlessHost host(std::move(config));
  // Installed before the plug-in is loaded, so that messages sent to the view during loading
  // already reach stderr. Standard output stays free for reports and for results written with "-o
  // -".
  host.View().SetMessageSink([](const std::string& message) { std::cerr << "leaforax: " << message << "\n"; });
  std::string whyNot;
  // The result isn't used again after the null test, but it has to stay in scope while a command
  // runs. Declared after host, it also leaves scope before host does. On failure whyNot holds the
  // reason and the status is 1, since the usage was fine.
  const auto plugin = pdf::LoadedPlugin::Load(host.Runtime(), {&PlugInMain, &PlugInLibraryExit}, whyNot);
  if (plugin == nullptr) {
    std::cerr << "leaforax: " << whyNot << "\n";
    return 1;
  }

  // From here on a command's return value is the exit status. The commands that print a report get
  // std::cout as well; those whose product is a document get only std::cerr for messages, which
  // keeps text out of a PDF sent to standard output.
  if (infoCommand->parsed()) {
    return cli::RunInfo(host, info, std::cout, std::cerr);
  }
  if (runCommand->parsed()) {
    // Only this command and sequence are also handed the batch side of the host.
    return cli::RunOperation(host, host.Batch(), run, std::cerr);
  }
  if (bookletCommand->parsed()) {
    return cli::RunBooklet(host, booklet, std::cerr);
  }
  if (duplicatesCommand->parsed()) {
    return cli::RunDuplicates(host, duplicates, std::cout, std::cerr);
  }
  if (blankPagesCommand->parsed()) {
    return cli::RunBlankPages(host, blankPages, std::cout, std::cerr);
  }
  if (flattenCommand->parsed()) {
    return cli::RunFlatten(host, flatten, std::cerr);
  }
  if (statsCommand->parsed()) {
    return cli::RunStats(host, stats, std::cout, std::cerr);
  }
  if (sequenceCommand->parsed()) {
    return cli::RunSequence(host, host.Batch(), sequence, std::cerr);
  }
  // Parsing has already required one command, so this is reached only if a command is declared
  // above without a branch here. Such a command would end with status 2 and no message, so each
  // new one needs its own test.
  return 2;
}
