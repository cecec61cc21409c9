// Whole-process timing and peak memory of rewriting every page's content:
//   (a) mutool clean -s in.pdf out.pdf          (the peer: parses and rewrites every content stream)
//   (b) the engine: open, for every page AcquireContent + SetContent +
//       ReleaseContent, save                     (this program run as a child)
// on two inputs: a generated text document (default 1000 pages, several lines of
// text per page in three fonts, like a report) and the largest file in the
// shared corpus (skipped with a message when the folder is absent).
//
//   leaforax_bench_content [--pages N] [--runs R] [--corpus DIR] [--keep]
//   leaforax_bench_content [--pages N] --write-report FILE   (the generated input only)
//
// Each case runs as a child process; its time is the wall time of the whole
// process and its memory the child's peak resident set (ru_maxrss from wait4).
// The engine's child also prints its phases, how its resident peak grew over
// the open document, and how many parsed contents it still keeps after the loop
// (0: committed pages keep none). The parent prints the decoded size of the
// largest page's content and of the whole document's content beside them: the
// engine's peak should grow with the first, not the second.
//
// Without mutool on the PATH (Debian: mupdf-tools) only the engine's figures are
// reported.

#include "BenchSupport.h"
#include "fixtures/Builders.h"
#include "fixtures/Fixtures.h"
#include "host/HostError.h"
#include "pdf/AtomTable.h"
#include "pdf/ContentTables.h"
#include "pdf/PDModelTable.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Median;
using bench::Seconds;

double MiB(double bytes) {
  return bytes / (1024.0 * 1024.0);
}

// A value from /proc/self/status in bytes ("VmHWM", "VmRSS"); 0 when unknown.
long long StatusBytes(std::string_view key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() && line[key.size()] == ':') {
      return std::atoll(line.c_str() + key.size() + 1) * 1024;
    }
  }
  return 0;
}

// Resets the peak resident set to the current one (Linux 4.0+); false when the
// kernel does not allow it.
bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

struct RunResult {
  double seconds = 0;
  long long peakBytes = 0;  // the child's ru_maxrss
  std::string output;
};

// Runs argv as a child to completion; its wall time, peak resident set and
// standard output (standard error goes to the parent's).
RunResult Run(const std::vector<std::string>& args) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  const Clock::time_point start = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) {
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) {
      argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  RunResult result;
  std::array<char, 4096> buffer{};
  ssize_t got = 0;
  while ((got = ::read(pipeFds[0], buffer.data(), buffer.size())) > 0 || (got < 0 && errno == EINTR)) {
    if (got > 0) {
      result.output.append(buffer.data(), static_cast<std::size_t>(got));
    }
  }
  ::close(pipeFds[0]);
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.seconds = Seconds(Clock::now() - start);
  result.peakBytes = static_cast<long long>(usage.ru_maxrss) * 1024;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string command;
    for (const std::string& a : args) {
      command += a + " ";
    }
    throw std::runtime_error("failed: " + command + "\n" + result.output);
  }
  return result;
}

// Decoded sizes of the pages' content streams: the largest page's and the sum.
struct ContentSizes {
  long long largest = 0;
  long long total = 0;
  int pages = 0;
  int unreadable = 0;
};

ContentSizes MeasureContent(const std::string& path) {
  ContentSizes sizes;
  QPDF qpdf;
  qpdf.setSuppressWarnings(true);
  qpdf.processFile(path.c_str());
  for (QPDFObjectHandle page : qpdf.getAllPages()) {
    ++sizes.pages;
    QPDFObjectHandle contents = page.getKey("/Contents");
    std::vector<QPDFObjectHandle> streams;
    if (contents.isArray()) {
      streams = contents.getArrayAsVector();
    } else {
      streams.push_back(contents);
    }
    long long size = 0;
    try {
      for (QPDFObjectHandle& stream : streams) {
        if (stream.isStream()) {
          size += static_cast<long long>(stream.getStreamData(qpdf_dl_all)->getSize());
        }
      }
    } catch (const std::exception&) {
      ++sizes.unreadable;
    }
    sizes.largest = std::max(sizes.largest, size);
    sizes.total += size;
  }
  return sizes;
}

// Child mode: the engine's part, with its phases and memory on standard output.
int ContentWithEngine(const std::string& in, const std::string& out) {
  const long long startRss = StatusBytes("VmRSS");
  pdf::AtomTable atoms;
  pdf::PDModelImpl model(atoms);
  pdf::PagePDEContentImpl pages(model);
  const Clock::time_point start = Clock::now();
  host::PDDoc doc = model.OpenDoc(in, std::nullopt);
  const Clock::time_point opened = Clock::now();
  // The peak from here on is what the content loop and the save add to an open
  // document.
  const bool reset = ResetPeak();
  const long long openRss = StatusBytes("VmRSS");
  const int count = model.GetNumPages(doc);
  int refused = 0;
  for (int i = 0; i < count; ++i) {
    host::PDPage page = model.AcquirePage(doc, i);
    try {
      pages.AcquireContent(page, nullptr);
    } catch (const host::HostError&) {
      ++refused;  // content that cannot be read at all is left as it was
      model.ReleasePage(page);
      continue;
    }
    pages.SetContent(page, nullptr);
    pages.ReleaseContent(page, nullptr);
    model.ReleasePage(page);
  }
  const Clock::time_point edited = Clock::now();
  const long long loopPeak = StatusBytes("VmHWM");
  const std::size_t kept = pages.KeptCount();
  model.SaveDoc(doc, out);
  const Clock::time_point saved = Clock::now();
  const long long savePeak = StatusBytes("VmHWM");
  model.CloseDoc(doc);
  const Clock::time_point closed = Clock::now();
  std::printf(
      "open %.3f s, %d pages %.3f s, save %.3f s, close %.3f s; %d pages refused, %zu contents kept after "
      "the loop\n",
      Seconds(opened - start), count, Seconds(edited - opened), Seconds(saved - edited), Seconds(closed - saved),
      refused, kept);
  if (reset) {
    std::printf("resident: %.1f MiB at start, %.1f MiB open; peak over open: loop +%.1f MiB, loop+save +%.1f MiB\n",
                MiB(static_cast<double>(startRss)), MiB(static_cast<double>(openRss)),
                MiB(static_cast<double>(loopPeak - openRss)), MiB(static_cast<double>(savePeak - openRss)));
  } else {
    std::printf(
        "resident: %.1f MiB at start, %.1f MiB open; peak (whole run) after loop %.1f MiB, after save %.1f "
        "MiB\n",
        MiB(static_cast<double>(startRss)), MiB(static_cast<double>(openRss)), MiB(static_cast<double>(loopPeak)),
        MiB(static_cast<double>(savePeak)));
  }
  return 0;
}

// The generated input: `pages` pages of a report, each with a heading, a
// paragraph block of 40 lines (one text object, T* line by line, some TJ with
// kerning), a small table and a footer, in three fonts.
fixtures::Document ReportDocument(int pages) {
  static const std::array<const char*, 8> kWords = {
      "The quarterly figures show steady growth in every region, with costs held",
      "below plan and a margin that improved for the third period in a row; the",
      "board notes that the new plant reached full output earlier than expected",
      "while the older lines were retired on schedule and without any incident.",
      "Sales in the northern markets rose by (roughly) a tenth, helped by prices",
      "that stayed flat as competitors raised theirs; the outlook for next year",
      "depends on the exchange rate and on the timing of the two large contracts",
      "now under negotiation, which together would add about one fifth to orders.",
  };
  using fixtures::detail::Literal;
  using fixtures::detail::Num;
  fixtures::Document doc;
  for (int i = 0; i < pages; ++i) {
    std::string c;
    c += "q 0.2 0.2 0.5 rg 72 740 468 2 re f Q\n";
    c += "BT /F1 18 Tf 72 750 Td " +
         Literal("Section " + std::to_string(i / 10 + 1) + "." + std::to_string(i % 10 + 1) + ": Results and outlook") +
         " Tj ET\n";
    c += "BT /F2 10.5 Tf 13 TL 72 715 Td\n";
    for (int line = 0; line < 40; ++line) {
      const std::string text = kWords[static_cast<std::size_t>(i + line) % kWords.size()];
      if (line % 5 == 4) {
        const std::size_t cut = text.size() / 2;
        c += "[" + Literal(text.substr(0, cut)) + " -120 " + Literal(text.substr(cut)) + "] TJ T*\n";
      } else {
        c += Literal(text) + " Tj T*\n";
      }
    }
    c += "ET\n";
    c += "0.5 w 72 150 m 540 150 l S 72 130 m 540 130 l S\n";
    c += "BT /F3 9 Tf 72 137 Td (Item) Tj 200 0 Td (" + std::to_string(1000 + i * 7) + ".00) Tj 150 0 Td (" +
         Num(i * 0.37) + " %) Tj ET\n";
    c += "BT /F2 8 Tf 72 40 Td " + Literal("Annual report - page " + std::to_string(i + 1)) + " Tj ET\n";
    doc.AddPage(fixtures::kLetter)
        .Font("F1", "Helvetica-Bold")
        .Font("F2", "Times-Roman")
        .Font("F3", "Courier")
        .Content(c);
  }
  return doc;
}

std::optional<fs::path> LargestIn(const fs::path& folder) {
  std::optional<fs::path> best;
  std::uintmax_t bestSize = 0;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".pdf" && entry.file_size() > bestSize) {
      bestSize = entry.file_size();
      best = entry.path();
    }
  }
  return best;
}

bool HaveMutool() {
  return std::system("command -v mutool >/dev/null 2>&1") == 0;
}

void Compare(const std::string& title, const std::string& in, const fs::path& dir, int runs, bool mutool) {
  const std::string self = bench::SelfPath();
  const std::string ours = (dir / "engine-out.pdf").string();
  const std::string theirs = (dir / "mutool-out.pdf").string();
  const ContentSizes sizes = MeasureContent(in);

  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<double> times;
    long long peak = 0;
    std::string lastOutput;
  };
  std::vector<Case> cases;
  if (mutool) {
    cases.push_back({"mutool clean -s", {"mutool", "clean", "-s", in, theirs}, {}, 0, {}});
  }
  cases.push_back({"engine content", {self, "--engine-content", in, ours}, {}, 0, {}});
  // Interleaved, so that a slow moment of the machine does not land on one case.
  for (int run = 0; run < runs; ++run) {
    for (Case& c : cases) {
      const RunResult r = Run(c.args);
      c.times.push_back(r.seconds);
      c.peak = std::max(c.peak, r.peakBytes);
      c.lastOutput = r.output;
    }
  }

  std::printf("\n== %s\n", title.c_str());
  std::printf("input %s: %.1f MiB, %d pages; decoded content: largest page %.1f KiB, whole document %.1f MiB%s\n",
              in.c_str(), MiB(static_cast<double>(fs::file_size(in))), sizes.pages,
              static_cast<double>(sizes.largest) / 1024.0, MiB(static_cast<double>(sizes.total)),
              sizes.unreadable > 0 ? (" (" + std::to_string(sizes.unreadable) + " pages unreadable)").c_str() : "");
  for (const Case& c : cases) {
    std::printf("%-18s median %8.3f s   min %8.3f s   peak RSS %7.1f MiB   (%d runs)\n", c.name, Median(c.times),
                *std::min_element(c.times.begin(), c.times.end()), MiB(static_cast<double>(c.peak)), runs);
  }
  const Case& engine = cases.back();
  std::printf("engine (last run): %s", engine.lastOutput.c_str());
  if (mutool) {
    const Case& peer = cases.front();
    std::printf("engine/mutool time = %.3f (goal <= 1.5), peak RSS = %.3f\n", Median(engine.times) / Median(peer.times),
                static_cast<double>(engine.peak) / static_cast<double>(peer.peak));
  } else {
    std::printf("mutool not found (install mupdf-tools): engine figures only\n");
  }
}

}  // namespace

int main(int argc, char** argv) try {
  bench::Options options{1000, 3};
  fs::path corpus = "/work/shared/corpus";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--engine-content" && i + 2 < argc) {
      return ContentWithEngine(argv[i + 1], argv[i + 2]);
    } else if (bench::TakeOption(argc, argv, i, options)) {
    } else if (arg == "--corpus" && i + 1 < argc) {
      corpus = argv[++i];
    } else if (arg == "--write-report" && i + 1 < argc) {
      // The generated input alone, for other benchmarks.
      ReportDocument(options.pages).Write(argv[i + 1]);
      return 0;
    } else {
      std::cerr << "usage: " << argv[0] << " [--pages N] [--runs R] [--corpus DIR] [--keep] [--write-report FILE]\n";
      return 2;
    }
  }
  const int pages = options.pages;
  const int runs = options.runs;

  const bool mutool = HaveMutool();
  if (!mutool) {
    std::cout << "mutool not found on the PATH (Debian: mupdf-tools): reporting the engine's figures only\n";
  }

  const bench::ScratchDir scratch(options.keep);
  const fs::path& dir = scratch.Path();
  const std::string report = (dir / "report.pdf").string();

  std::cout << "generating a " << pages << "-page text document into " << report << " ..." << std::flush;
  const Clock::time_point generating = Clock::now();
  ReportDocument(pages).Write(report);
  std::cout << " " << Seconds(Clock::now() - generating) << " s\n";

  Compare(std::to_string(pages) + "-page text document", report, dir, runs, mutool);

  if (!fs::is_directory(corpus)) {
    std::cout << "\n== largest corpus file: skipped, no folder " << corpus << "\n";
  } else if (const std::optional<fs::path> largest = LargestIn(corpus)) {
    Compare("largest corpus file", largest->string(), dir, runs, mutool);
  } else {
    std::cout << "\n== largest corpus file: skipped, no PDF in " << corpus << "\n";
  }

  return 0;
} catch (const std::exception& e) {
  std::cerr << "leaforax_bench_content: " << e.what() << "\n";
  return 1;
}
