/*
 * Reads the command line, asks one host object to open each named file, then hands control to Qt's
 * event loop, whose exit code becomes the process's. A plug-in problem is reported but does not
 * stop the start. With the benchmark option, the first window's first rendered page ends the run.
 */
#include "gui/DesktopHost.h"
#include "gui/MainWindow.h"

#include "gui/PageView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
  QElapsedTimer sinceStart;
  // Runs before QApplication is built, so the benchmark figure includes Qt's own start-up.
  sinceStart.start();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Leaforax"));
  QApplication::setOrganizationName(QStringLiteral("Korvello"));
  QApplication::setApplicationVersion(QStringLiteral(LEAFORAX_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Leaforax: view PDF files and change their pages with the Leaforax plug-in."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("PDF files to open, one window each."),
                               QStringLiteral("[FILE.pdf...]"));
  const QCommandLineOption firstPage(
      QStringLiteral("quit-after-first-page"),
      QStringLiteral("Print \"first-page SECONDS\", the time from start to the first page shown, then quit "
                     "(for benchmarks)."));
  parser.addOption(firstPage);
  // Exits the process itself for --help, --version or an unknown option.
  parser.process(app);

  gui::DesktopHost host;
  host.SetUnattended(parser.isSet(firstPage));
  if (!host.PluginProblem().empty()) {
    host.ReportProblem(
        QStringLiteral("The Leaforax plug-in is not available: %1").arg(QString::fromStdString(host.PluginProblem())));
  }
  gui::MainWindow* first = nullptr;
  for (const QString& path : parser.positionalArguments()) {
    gui::MainWindow* window = host.OpenFile(path);
    // Keeps the first non-null window: results null, A, B leave A.
    first = first != nullptr ? first : window;
  }
  if (first == nullptr) {
    host.EmptyWindow()->show();
  }
  if (parser.isSet(firstPage)) {
    // Ends with status 1 here rather than waiting in exec for a render signal.
    if (first == nullptr || first->Pages() == nullptr || first->Pages()->PageCount() == 0) {
      std::fprintf(stderr, "leaforax-gui: no page to show\n");
      return 1;
    }
    QObject::connect(first->Pages(), &gui::PageView::pageRendered, &app, [&sinceStart](int) {
      // Nanoseconds to seconds: 1234567890 prints as 1.235.
      std::printf("first-page %.3f\n", static_cast<double>(sinceStart.nsecsElapsed()) / 1e9);
      QApplication::exit(0);
    });
  }
  return QApplication::exec();
}
