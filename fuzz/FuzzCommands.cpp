// libFuzzer target for every command the command line runs: the first bytes
// choose the command, its settings and its pages, the rest is the document.
// The command runs as `leaforax` runs it (settings checked and refused there);
// a command that succeeds must leave an output qpdf opens, one that fails must
// leave none, and the exit status is always 0, 1 or 2.

#include "batch/CommandDeclarations.h"
#include "cli/BlankPagesCommand.h"
#include "cli/BookletCommand.h"
#include "cli/DuplicatesCommand.h"
#include "cli/FlattenCommand.h"
#include "cli/RunCommand.h"
#include "cli/StatsCommand.h"
#include "pdf/HeadlessHost.h"
#include "pdf/PluginLoader.h"
#include "settings/BookletSettings.h"
#include "shell/PlugInMain.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Values inside and outside what the keys accept: flags, indices, angles,
// fractions, sizes in points, and text no number reads.
constexpr std::array<const char*, 24> kValues = {"0",  "1",    "2",   "3",    "4",   "-1",  "0.5",  "0.02",
                                                 "9",  "90",   "-90", "45",   "270", "36",  "72.5", "595",
                                                 "10", "1000", "1e6", "-1e6", "2.5", "abc", "",     "7"};
// These strings go to the commands unparsed as the page selection, so a command has to cope with
// the ones it cannot use as well as with the usable ones.
constexpr std::array<const char*, 10> kPages = {"1", "2-4", "z", "r2", "1-z:odd", "2-9:even", "3-z", "0", "5-2", "x"};

// The commands besides those of `leaforax run`.
enum class Extra { kBooklet, kBlankPages, kDuplicates, kDuplicatesDelete, kFlatten, kStats };
// Kept in the same order as kExtraNames, because one index reads both arrays. An entry added,
// removed or moved here needs the same change there, or findings are reported under another
// command's name.
constexpr std::array<Extra, 6> kExtras = {Extra::kBooklet,          Extra::kBlankPages, Extra::kDuplicates,
                                          Extra::kDuplicatesDelete, Extra::kFlatten,    Extra::kStats};
constexpr std::array<const char*, 6> kExtraNames = {"booklet", "blank-pages", "duplicates", "duplicates --delete",
                                                    "flatten", "stats"};

constexpr std::size_t kSettingCount = 3;
// Byte 0 picks the command, byte 1 the pages, byte 2 the number of settings, then come three pairs
// of key byte and value byte: 3 + 2 * 3 = 9. The document therefore starts at byte 9, even when
// fewer than three settings are used.
constexpr std::size_t kHeaderSize = 3 + 2 * kSettingCount;

struct Session {
  // Members are initialised in declaration order, so `host` and `why` must stay declared before
  // `plugin`: loading needs the host's runtime and is given `why` to hold the reason for a
  // failure.
  Session() : host(Config()), plugin(pdf::LoadedPlugin::Load(host.Runtime(), {&PlugInMain, &PlugInLibraryExit}, why)) {
    if (plugin == nullptr) {
      std::fprintf(stderr, "the plug-in did not load: %s\n", why.c_str());
      std::abort();
    }
    // A writable array, not a pointer to a literal, since mkdtemp replaces the trailing X
    // characters in place. Each process gets a directory of its own, so parallel fuzzing jobs do
    // not overwrite each other's in.pdf and out.pdf.
    char pattern[] = "/tmp/leaforax-fuzz-commands-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      std::abort();
    }
    dir = pattern;
  }

  static pdf::HostConfig Config() {
    pdf::HostConfig config;
    // Keeps a decompression bomb from reaching the memory limit.
    config.pageContentLimit = 16U << 20;
    return config;
  }

  pdf::HeadlessHost host;
  std::string why;
  std::unique_ptr<pdf::LoadedPlugin> plugin;
  fs::path dir;
};

// Never destroyed: qpdf makes some of its own statics on first use, after the
// session, so they would go first at exit and the session's documents would
// be released into them.
Session& TheSession() {
  // Built on the first input and shared by every later one, so the plug-in is loaded only once.
  // Whatever a command leaves behind in the host is still there for the next input.
  static Session* const session = std::make_unique<Session>().release();
  return *session;
}

// Aborts instead of throwing, so that libFuzzer sees a crash and keeps the input that caused it.
[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "FUZZ FINDING: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// KEY=VALUE assignments for `keys`, as the header bytes choose them.
std::vector<std::string> Assignments(const std::vector<std::string>& keys, const std::uint8_t* header,
                                     std::size_t count) {
  std::vector<std::string> assignments;
  // Without this return, the modulo below would divide by zero for a command that has no keys.
  if (keys.empty()) {
    return assignments;
  }
  // Reads 2 * count bytes from `header`, so `count` must not exceed kSettingCount. With 4 keys,
  // the bytes 6 and 25 give keys[6 % 4 = 2] and kValues[25 % 24 = 1], that is "1". Nothing
  // prevents the same key from being assigned twice.
  for (std::size_t i = 0; i < count; ++i) {
    assignments.push_back(keys[header[2 * i] % keys.size()] + "=" + kValues[header[2 * i + 1] % kValues.size()]);
  }
  return assignments;
}

// qpdf opens the output and reads every page's content.
void CheckOutput(const fs::path& output, const std::string& command) {
  try {
    QPDF qpdf;
    qpdf.setSuppressWarnings(true);
    qpdf.processFile(output.c_str());
    // Collecting the pages makes qpdf walk the whole page tree, so a broken tree throws here even
    // if the file itself opened. Only exceptions count as findings; qpdf's warnings are
    // suppressed.
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(qpdf).getAllPages()) {
      page.getAttribute("/MediaBox", false);
    }
  } catch (const std::exception& e) {
    Finding(command + " wrote an output qpdf cannot open: " + e.what());
  }
}

// Returns the command's exit status; the text it prints is collected and dropped. Flatten and
// stats use neither `assignments` nor `pages`, and duplicates uses only `pages`.
int RunExtra(Session& session, Extra extra, const std::string& input, const fs::path& output,
             const std::vector<std::string>& assignments, const std::optional<std::string>& pages) {
  std::ostringstream out;
  std::ostringstream err;
  switch (extra) {
    case Extra::kBooklet: {
      cli::BookletOptions options;
      options.arguments = assignments;
      // The input path shares one list with the KEY=VALUE assignments and goes last.
      options.arguments.push_back(input);
      options.output = output.string();
      options.pages = pages;
      options.quiet = true;
      return cli::RunBooklet(session.host, options, err);
    }
    case Extra::kBlankPages: {
      cli::BlankPagesOptions options;
      options.arguments = assignments;
      options.arguments.push_back(input);
      options.pages = pages;
      options.quiet = true;
      return cli::RunBlankPages(session.host, options, out, err);
    }
    case Extra::kDuplicates:
    case Extra::kDuplicatesDelete: {
      cli::DuplicatesOptions options;
      options.input = input;
      options.pages = pages;
      options.quiet = true;
      // Only the deleting form is given an output path, which matches how the caller sets
      // `writes`.
      if (extra == Extra::kDuplicatesDelete) {
        options.deleteIdentical = true;
        options.output = output.string();
      }
      return cli::RunDuplicates(session.host, options, out, err);
    }
    case Extra::kFlatten: {
      cli::FlattenOptions options;
      options.input = input;
      options.output = output.string();
      options.quiet = true;
      return cli::RunFlatten(session.host, options, err);
    }
    case Extra::kStats: {
      cli::StatsOptions options;
      options.files = {input};
      return cli::RunStats(session.host, options, out, err);
    }
  }
  return 0;
}

std::vector<std::string> BookletKeys() {
  std::vector<std::string> keys;
  for (const SettingKeyInfo& info : ListBookletSettingKeys()) {
    keys.push_back(info.key);
  }
  return keys;
}

}  // namespace

// Returning -1 tells libFuzzer not to add the input to the corpus. An input of exactly kHeaderSize
// bytes is accepted and gives an empty document.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderSize || size > 256 * 1024) {
    return -1;
  }
  Session& session = TheSession();
  const fs::path input = session.dir / "in.pdf";
  const fs::path output = session.dir / "out.pdf";
  {
    // The enclosing block closes the stream, so the whole document is on disk before a command
    // opens it.
    std::ofstream file(input, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data + kHeaderSize), static_cast<std::streamsize>(size - kHeaderSize));
  }
  // The output path is the same for every input. A file left by the previous one would make a
  // failing command look as if it had written something.
  fs::remove(output);

  const std::vector<CommandDeclaration>& declarations = CommandDeclarations();
  // Declared commands come first, then the extras. With 10 declarations the modulus is 16, so byte
  // 12 picks kExtras[2], duplicates. Adding a command changes which one a saved input runs.
  const std::size_t choice = data[0] % (declarations.size() + kExtras.size());
  // An even byte means no page selection. An odd one is halved to pick the entry: 7 gives 7 / 2 =
  // 3, which is "r2".
  const std::optional<std::string> pages =
      data[1] % 2 == 0 ? std::nullopt : std::optional<std::string>(kPages[(data[1] / 2) % kPages.size()]);
  const std::size_t settingCount = data[2] % (kSettingCount + 1);

  std::string command;
  int status = 0;
  // Stays true for the declared commands, all of which are given an output path and must write it
  // on success.
  bool writes = true;
  if (choice < declarations.size()) {
    const CommandDeclaration& declaration = declarations[choice];
    command = declaration.runName;
    cli::RunOptions options;
    options.operation = declaration.runName;
    options.arguments = Assignments(declaration.keys, data + 3, settingCount);
    options.arguments.push_back(input.string());
    options.output = output.string();
    // --pages and the selection keys together are refused before anything runs.
    options.pages = pages;
    options.quiet = true;
    std::ostringstream err;
    status = cli::RunOperation(session.host, session.host.Batch(), options, err);
  } else {
    const Extra extra = kExtras[choice - declarations.size()];
    static const std::vector<std::string> bookletKeys = BookletKeys();
    const std::vector<std::string> noKeys;
    const bool booklet = extra == Extra::kBooklet;
    const bool blank = extra == Extra::kBlankPages;
    const std::vector<std::string> blankKeys = {"BlankPageThreshold", "PageSelection", "StartPage", "LastPage",
                                                "PageSubset"};
    command = kExtraNames[choice - declarations.size()];
    // Plain duplicates, blank-pages and stats get no output path, so their success must not
    // require a file.
    writes = booklet || extra == Extra::kDuplicatesDelete || extra == Extra::kFlatten;
    status = RunExtra(session, extra, input.string(), output,
                      Assignments(booklet ? bookletKeys
                                  : blank ? blankKeys
                                          : noKeys,
                                  data + 3, settingCount),
                      pages);
  }

  if (status < 0 || status > 2) {
    Finding(command + " ended with status " + std::to_string(status));
  }
  const bool written = fs::exists(output);
  if (status != 0 && written) {
    Finding(command + " failed with status " + std::to_string(status) + " but wrote its output");
  }
  // Checked only where an output is expected. Finding does not return, so reaching the next check
  // means the status and the file agree.
  if (status == 0 && writes && !written) {
    Finding(command + " reported success without writing its output");
  }
  if (written) {
    CheckOutput(output, command);
  }
  return 0;
}
