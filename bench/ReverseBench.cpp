// Whole-process timing of reversing every page of a large document:
//   (a) qpdf in.pdf --pages . z-1 -- out.pdf
//   (b) qpdf in.pdf out.pdf                      (a plain rewrite: the floor)
//   (c) the engine: open, MovePage loop, save    (this program run as a child)
//
//   leaforax_bench_reverse [--pages N] [--runs R] [--keep]
//
// The engine run uses the move pattern the plug-in's reverse command issues:
// for k = 1 .. last-first: MovePage(first + k - 2, last).

#include "BenchSupport.h"
#include "fixtures/Fixtures.h"
#include "host/HostError.h"
#include "pdf/AtomTable.h"
#include "pdf/PDModelTable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Median;
using bench::Quoted;
using bench::Seconds;

// Child mode: the engine's part, with its phases on standard output.
int ReverseWithEngine(const std::string& in, const std::string& out) {
  pdf::AtomTable atoms;
  pdf::PDModelImpl model(atoms);
  const Clock::time_point start = Clock::now();
  host::PDDoc doc = model.OpenDoc(in, std::nullopt);
  const Clock::time_point opened = Clock::now();
  const int first = 0, last = model.GetNumPages(doc) - 1;
  for (int k = 1; k <= last - first; ++k) {
    model.MovePage(doc, first + k - 2, last);
  }
  const Clock::time_point moved = Clock::now();
  model.SaveDoc(doc, out);
  const Clock::time_point saved = Clock::now();
  model.CloseDoc(doc);
  const Clock::time_point closed = Clock::now();
  std::printf("open %.3f s, %d moves %.3f s, save %.3f s, close %.3f s\n", Seconds(opened - start), last - first,
              Seconds(moved - opened), Seconds(saved - moved), Seconds(closed - saved));
  return 0;
}

}  // namespace

int main(int argc, char** argv) try {
  bench::Options options{fixtures::kDefaultLargePageCount, 3};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--engine-reverse" && i + 2 < argc) {
      return ReverseWithEngine(argv[i + 1], argv[i + 2]);
    } else if (bench::TakeOption(argc, argv, i, options)) {
    } else {
      std::cerr << "usage: " << argv[0] << " [--pages N] [--runs R] [--keep]\n";
      return 2;
    }
  }
  const int pages = options.pages;
  const int runs = options.runs;

  const bench::ScratchDir scratch(options.keep);
  const fs::path& dir = scratch.Path();
  const std::string in = (dir / "in.pdf").string();
  const std::string out = (dir / "out.pdf").string();
  const std::string self = bench::SelfPath();

  std::cout << "generating " << pages << " pages into " << in << " ..." << std::flush;
  const Clock::time_point generating = Clock::now();
  fixtures::LargeDocument(pages).Write(in);
  std::cout << " " << Seconds(Clock::now() - generating) << " s, " << fs::file_size(in) / 1024 << " KiB\n";

  struct Case {
    const char* name;
    std::string command;
    std::vector<double> times;
    std::string lastOutput;
  };
  std::vector<Case> cases = {
      {"(a) qpdf --pages . z-1", "qpdf " + Quoted(in) + " --pages . z-1 -- " + Quoted(out), {}, {}},
      {"(b) qpdf copy", "qpdf " + Quoted(in) + " " + Quoted(out), {}, {}},
      {"(c) engine reverse", Quoted(self) + " --engine-reverse " + Quoted(in) + " " + Quoted(out), {}, {}},
  };
  // Interleaved, so that a slow moment of the machine does not land on one case.
  for (int run = 0; run < runs; ++run) {
    for (Case& c : cases) {
      // qpdf exits 3 for warnings; anything else is a failed run.
      bench::CommandResult result = bench::RunCommand(c.command, {3});
      c.times.push_back(result.seconds);
      c.lastOutput = std::move(result.output);
    }
  }

  for (const Case& c : cases) {
    std::printf("%-24s median %8.3f s   min %8.3f s   (%d runs)\n", c.name, Median(c.times),
                *std::min_element(c.times.begin(), c.times.end()), runs);
  }
  std::printf("engine phases (last run): %s", cases[2].lastOutput.c_str());
  const double a = Median(cases[0].times), b = Median(cases[1].times), c = Median(cases[2].times);
  std::printf("c/a = %.4f (goal <= 0.05)\nc/b = %.3f (goal <= 1.5)\n", c / a, c / b);

  return 0;
} catch (const std::exception& e) {
  std::cerr << "leaforax_bench_reverse: " << e.what() << "\n";
  return 1;
}
