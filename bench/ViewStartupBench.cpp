// Start-up of the desktop host's page view on a large text document, timed
// inside the process:
//   QApplication up -> RenderSource::FromFile -> PageView shown -> page 0 rendered
// then a jump to page 400: the paint that follows (blank paper, at once) and
// the arrival of the page's image (later, from the render thread).
//
//   QT_QPA_PLATFORM=offscreen leaforax_bench_view_startup [--pages N] [--runs R] [--keep]
//
// Each run is a fresh child process (this program again), so that every run
// pays for a cold QApplication and a cold poppler.

#include "BenchSupport.h"
#include "fixtures/Fixtures.h"
#include "gui/PageView.h"
#include "pdf/RenderSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kJumpPage = 400;

// Child mode: one start-up, its phases as "name seconds" lines on standard output.
int OneRun(int argc, char** argv, const std::string& file) {
  QElapsedTimer clock;
  clock.start();
  const auto seconds = [&clock] { return static_cast<double>(clock.nsecsElapsed()) / 1e9; };

  QApplication app(argc, argv);
  const double appUp = seconds();
  const auto source = pdf::RenderSource::FromFile(file, std::nullopt);
  const double loaded = seconds();

  gui::PageView view;
  double firstRender = -1;
  double jumpRendered = -1;
  QObject::connect(&view, &gui::PageView::pageRendered, [&](int page) {
    if (page == 0 && firstRender < 0) {
      firstRender = seconds();
    }
    if (page == kJumpPage && jumpRendered < 0) {
      jumpRendered = seconds();
    }
  });
  // The overlay runs at the end of every paint of the viewport.
  double lastPaint = -1;
  view.SetOverlayPainter([&](QPainter&) { lastPaint = seconds(); });
  view.resize(900, 1000);
  view.SetSource(source);
  view.show();
  if (!QTest::qWaitForWindowExposed(&view)) {
    std::cerr << "the view was never shown\n";
    return 1;
  }
  const double shown = seconds();
  if (!QTest::qWaitFor([&] { return firstRender >= 0; }, 30000)) {
    std::cerr << "page 0 was never rendered\n";
    return 1;
  }

  const int target = std::min(kJumpPage, view.PageCount() - 1);
  lastPaint = -1;
  const double jump = seconds();
  view.GoToPage(target);
  if (!QTest::qWaitFor([&] { return lastPaint >= 0; }, 5000)) {
    std::cerr << "no paint after the jump\n";
    return 1;
  }
  const double painted = lastPaint;
  const bool blankAtPaint = jumpRendered < 0 || jumpRendered > painted;
  if (!QTest::qWaitFor([&] { return jumpRendered >= 0; }, 30000)) {
    std::cerr << "page " << target << " was never rendered\n";
    return 1;
  }

  std::printf("app %.6f\nload %.6f\nshow %.6f\nfirst %.6f\njump-paint %.6f\njump-image %.6f\nblank-at-paint %d\n",
              appUp, loaded - appUp, shown - loaded, firstRender - loaded, painted - jump, jumpRendered - jump,
              blankAtPaint ? 1 : 0);
  return 0;
}

// Runs a child and reads its "name value" lines.
std::map<std::string, double> RunChild(const std::string& command) {
  std::map<std::string, double> phases;
  std::istringstream lines(bench::RunCommand(command).output);
  std::string name;
  double value = 0;
  while (lines >> name >> value) {
    phases[name] = value;
  }
  return phases;
}

}  // namespace

int main(int argc, char** argv) try {
  bench::Options options{500, 5};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--one-run" && i + 1 < argc) {
      const std::string file = argv[i + 1];
      int qtArgc = 1;
      return OneRun(qtArgc, argv, file);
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
  const std::string self = bench::SelfPath();
  std::cout << "generating " << pages << " text pages into " << in << " ..." << std::flush;
  fixtures::LargeDocument(pages).Write(in);
  std::cout << " " << fs::file_size(in) / 1024 << " KiB" << std::endl;

  const std::vector<std::string> names = {"app", "load", "show", "first", "jump-paint", "jump-image"};
  std::map<std::string, std::vector<double>> times;
  std::vector<double> totals;
  int blankPaints = 0;
  for (int run = 0; run < runs; ++run) {
    std::map<std::string, double> phases = RunChild(bench::Quoted(self) + " --one-run " + bench::Quoted(in));
    for (const std::string& name : names) {
      times[name].push_back(phases[name]);
    }
    totals.push_back(phases["app"] + phases["load"] + phases["first"]);
    blankPaints += phases["blank-at-paint"] > 0 ? 1 : 0;
  }

  std::printf("%d runs, %d pages, medians:\n", runs, pages);
  std::printf("  QApplication up           %8.1f ms\n", bench::Median(times["app"]) * 1e3);
  std::printf("  RenderSource::FromFile    %8.1f ms   (load)\n", bench::Median(times["load"]) * 1e3);
  std::printf("  view shown                %8.1f ms   (after load)\n", bench::Median(times["show"]) * 1e3);
  std::printf("  page 0 rendered           %8.1f ms   (after load: show + first render)\n",
              bench::Median(times["first"]) * 1e3);
  std::printf("  start to page 0 shown     %8.1f ms   (goal < 1000 ms)\n", bench::Median(totals) * 1e3);
  std::printf("  jump to page %d: paint   %8.1f ms, image %8.1f ms; blank paper painted first in %d of %d runs\n",
              kJumpPage, bench::Median(times["jump-paint"]) * 1e3, bench::Median(times["jump-image"]) * 1e3,
              blankPaints, runs);

  // The whole desktop host (plug-in loaded, document opened through the
  // engine) from process start to the first page shown, beside poppler's own
  // pdftoppm rendering the same first page at screen resolution.
  const fs::path gui = fs::path(self).parent_path() / "leaforax-gui";
  if (fs::exists(gui)) {
    std::vector<double> host;
    std::vector<double> hostWall;
    std::vector<double> peer;
    const bool hasPeer = std::system("command -v pdftoppm > /dev/null 2>&1") == 0;
    for (int run = 0; run < runs; ++run) {
      const auto start = bench::Clock::now();
      host.push_back(
          RunChild(bench::Quoted(gui.string()) + " --quit-after-first-page " + bench::Quoted(in))["first-page"]);
      hostWall.push_back(bench::Seconds(bench::Clock::now() - start));
      if (hasPeer) {
        peer.push_back(bench::RunCommand("pdftoppm -f 1 -l 1 -r 96 -png " + bench::Quoted(in) + " " +
                                         bench::Quoted((dir / "peer").string()))
                           .seconds);
      }
    }
    std::printf("leaforax-gui, start to page 0 shown %8.1f ms (process wall time to exit %8.1f ms)\n",
                bench::Median(host) * 1e3, bench::Median(hostWall) * 1e3);
    if (hasPeer) {
      std::printf("pdftoppm, page 1 at 96 dpi           %8.1f ms   ratio leaforax-gui/pdftoppm = %.2f\n",
                  bench::Median(peer) * 1e3, bench::Median(hostWall) / bench::Median(peer));
    }
  }

  return 0;
} catch (const std::exception& e) {
  std::cerr << "leaforax_bench_view_startup: " << e.what() << "\n";
  return 1;
}
