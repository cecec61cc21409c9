// How directly the page tools answer in the desktop host: from the mouse
// release that ends a drag (or the second click's press) to the changed page
// painted, how long the user-interface thread is held by that event (nothing
// paints meanwhile), and when the snapshot of the whole document, written
// beside the user interface, shows every page as changed.
//
//   QT_QPA_PLATFORM=offscreen leaforax_bench_tool_response FILE.pdf [--runs R]
//
// Crop, cover area and shift content act on page 1 of FILE; each action is
// undone before the next run, so that every run starts from the same page.
// Then Scale Page Content to 50 % on every page, from the dialog's OK: the
// longest time the user-interface thread went without handling events, when
// page 1 was painted changed, and when the whole snapshot was shown. The
// command has no undo, so each run scales what the run before left.

#include "gui/DesktopHost.h"
#include "gui/GuiTestSupport.h"
#include "gui/GuiView.h"
#include "gui/MainWindow.h"
#include "gui/PageView.h"
#include "gui/PluginUi.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

struct Figures {
  std::vector<double> stall;    // ms the release held the UI thread
  std::vector<double> painted;  // ms from the release to the changed page painted
  std::vector<double> whole;    // ms from the release to the whole document's snapshot shown
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::string file;
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      file = arg;
    }
  }
  if (file.empty()) {
    std::cerr << "usage: leaforax_bench_tool_response FILE.pdf [--runs R]\n";
    return 2;
  }

  gui::DesktopHost host;
  gui::MainWindow* window = host.OpenFile(QString::fromStdString(file));
  if (window == nullptr) {
    std::cerr << "cannot open " << file << "\n";
    return 1;
  }
  window->resize(1100, 1150);
  window->show();
  gui::PageView& pages = *window->Pages();
  pages.SetZoom(gui::PageView::ZoomMode::kPercent, 80);
  pages.GoToPage(0);
  QElapsedTimer clock;
  clock.start();
  double renderedAt = -1;
  QObject::connect(&pages, &gui::PageView::pageRendered, [&](int page) {
    if (page == 0) {
      renderedAt = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
  });
  if (!QTest::qWaitFor([&] { return renderedAt >= 0; }, 60000)) {
    std::cerr << "page 1 was never shown\n";
    return 1;
  }
  QWidget* viewport = pages.viewport();
  const QRect page = pages.PageRect(0);
  const QPoint from = page.topLeft() + QPoint(page.width() / 5, page.height() / 5);
  const QPoint to = page.topLeft() + QPoint(page.width() * 3 / 5, page.height() * 3 / 5);

  const struct {
    const char* name;
    const char* tool;
    bool drag;
  } kTools[] = {{"crop", "KRVO:LeveloraCropTool", true},
                {"cover area", "KRVO:LeveloraCoverAreaTool", true},
                {"shift content", "KRVO:LeaforaShiftTool", false}};
  std::printf("%s, page 1, %d runs each (median ms)\n", file.c_str(), runs);
  std::printf("%-14s %12s %20s %20s\n", "action", "UI stall", "release -> painted", "-> all pages shown");
  for (const auto& t : kTools) {
    emit window->ExtensionsMenu()->aboutToShow();
    window->Plugins().ActionNamed(t.tool)->trigger();
    Figures figures;
    for (int run = 0; run < runs; ++run) {
      double releasedAt = 0;
      double stall = 0;
      const auto release = [&] {
        renderedAt = -1;
        releasedAt = static_cast<double>(clock.nsecsElapsed()) / 1e6;
      };
      if (t.drag) {
        QTimer::singleShot(30, viewport, [&] {
          gui_test::Send(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
          release();
          gui_test::Send(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        });
        // The press returns once the rubber band's release has been handled,
        // the action included.
        gui_test::Send(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
      } else {
        // Two-click tools act on the second click's press.
        gui_test::Click(viewport, from);
        gui_test::Send(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::NoButton);
        release();
        gui_test::Send(viewport, QEvent::MouseButtonPress, to, Qt::LeftButton, Qt::LeftButton);
        gui_test::Send(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
      }
      stall = static_cast<double>(clock.nsecsElapsed()) / 1e6 - releasedAt;
      if (!QTest::qWaitFor([&] { return renderedAt >= 0; }, 60000)) {
        std::cerr << t.name << ": the changed page was never painted\n";
        return 1;
      }
      figures.stall.push_back(stall);
      figures.painted.push_back(renderedAt - releasedAt);
      if (!QTest::qWaitFor([&] { return !host.Snapshots().Running() && !host.Snapshots().Waiting(*window); }, 60000)) {
        std::cerr << t.name << ": the snapshot was never written\n";
        return 1;
      }
      figures.whole.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6 - releasedAt);
      emit window->EditMenu()->aboutToShow();
      renderedAt = -1;
      window->EditMenu()->actions().at(0)->trigger();
      if (!QTest::qWaitFor([&] { return renderedAt >= 0; }, 60000)) {
        std::cerr << t.name << ": the page was never painted after the undo\n";
        return 1;
      }
    }
    std::printf("%-14s %12.1f %20.1f %20.1f\n", t.name, Median(figures.stall), Median(figures.painted),
                Median(figures.whole));
  }
  host.View().SetActiveTool(host.View().GetDefaultTool(), true);

  // A command's dialog: the command runs once OK is clicked, and the event
  // loop runs only where it lets it, so the stall is the longest time between
  // two ticks of a short timer.
  Figures scale;
  QTimer ticker;
  double lastTick = 0;
  double longestGap = 0;
  double longestGapFrom = 0;  // when the longest gap began, from OK
  double okAt = 0;
  bool measuring = false;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (measuring && now - lastTick > longestGap) {
      longestGap = now - lastTick;
      longestGapFrom = lastTick - okAt;
    }
    lastTick = now;
  });
  ticker.start(2);
  std::vector<double> gapsFrom;
  for (int run = 0; run < runs; ++run) {
    gui_test::OnNextModal([&](QWidget* dialog) {
      dialog->findChild<QComboBox*>("scaleFactor")->setEditText("50");
      renderedAt = -1;
      okAt = static_cast<double>(clock.nsecsElapsed()) / 1e6;
      lastTick = okAt;
      longestGap = 0;
      measuring = true;
      gui_test::ClickButton(dialog, "OK");
    });
    emit window->ExtensionsMenu()->aboutToShow();
    window->Plugins().ActionNamed("KRVO:LeaforaScale")->trigger();
    // Pictures painted while the command ran are of the page before it.
    renderedAt = -1;
    if (!QTest::qWaitFor([&] { return renderedAt >= 0; }, 120000)) {
      std::cerr << "scale: the changed page was never painted\n";
      return 1;
    }
    scale.painted.push_back(renderedAt - okAt);
    if (!QTest::qWaitFor([&] { return !host.Snapshots().Running() && !host.Snapshots().Waiting(*window); }, 120000)) {
      std::cerr << "scale: the snapshot was never written\n";
      return 1;
    }
    scale.whole.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6 - okAt);
    measuring = false;
    scale.stall.push_back(longestGap);
    gapsFrom.push_back(longestGapFrom);
  }
  std::printf(
      "%-14s %12.1f %20.1f %20.1f   (scale content 50 %%, every page, from OK; the longest stall began "
      "%.1f ms after it)\n",
      "scale", Median(scale.stall), Median(scale.painted), Median(scale.whole), Median(gapsFrom));
  // Every action was undone, but the document counts as changed: nothing is saved.
  gui_test::OnNextModal([](QWidget* box) { gui_test::ClickButton(box, "Discard"); }, 2000);
  window->close();
  return 0;
}
