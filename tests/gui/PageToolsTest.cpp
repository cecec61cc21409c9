// The interactive page tools in the desktop host: real mouse and key events on
// a real page view, at every page rotation and two zoom levels. Each gesture's
// result is checked on the saved file (crop box, or rendering against a
// reference written with qpdf alone), and Edit > Undo and Redo must give back
// the page before and after exactly.

#include "GuiTestSupport.h"
#include "fixtures/FixtureBuilder.h"
#include "gui/DesktopHost.h"
#include "gui/GuiView.h"
#include "gui/MainWindow.h"
#include "gui/PageView.h"
#include "gui/PluginUi.h"
#include "gui/ToolSurface.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"
#include "support/TransformOracle.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>

#include <qpdf/QPDF.hh>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using gui_test::Click;
using gui_test::Drag;
using gui_test::Send;

constexpr const char* kCrop = "KRVO:LeveloraCropTool";
constexpr const char* kCover = "KRVO:LeveloraCoverAreaTool";
constexpr const char* kEnlarge = "KRVO:LeveloraEnlargePageTool";
constexpr const char* kMargins = "KRVO:LeveloraWhiteMarginsTool";
constexpr const char* kDeskew = "KRVO:LeveloraManualTool";
constexpr const char* kShift = "KRVO:LeaforaShiftTool";

// A grey letter page with a black bar and a white square, so that covering,
// enlarging, turning and moving all change what it shows.
const char* const kPageContent =
    "0.6 g 0 0 612 792 re f 0 g 100 500 300 40 re f 1 g 300 300 60 60 re f 0 0 1 rg 150 150 50 200 re f";

fs::path PageFile(const fs::path& dir, int rotation) {
  fixtures::Document doc;
  doc.AddPage(fixtures::kLetter).Content(kPageContent).Rotate(rotation);
  const fs::path path = dir / ("page-" + std::to_string(rotation) + ".pdf");
  doc.Write(path);
  return path;
}

// The same page with white rectangles (x, y, width, height) drawn over it.
fs::path PageWithWhite(const fs::path& path, int rotation, const std::vector<QRectF>& rects) {
  std::string content = kPageContent;
  content += " 1 g";
  for (const QRectF& r : rects) {
    content += " " + std::to_string(r.x()) + " " + std::to_string(r.y()) + " " + std::to_string(r.width()) + " " +
               std::to_string(r.height()) + " re f";
  }
  fixtures::Document doc;
  doc.AddPage(fixtures::kLetter).Content(content).Rotate(rotation);
  doc.Write(path);
  return path;
}

// `pages` copies of the page, with white rectangles over those `covered` says.
fs::path PagesWithWhite(const fs::path& path, int pages, const QRectF& white, const std::function<bool(int)>& covered) {
  fixtures::Document doc;
  for (int i = 0; i < pages; ++i) {
    std::string content = kPageContent;
    if (covered(i)) {
      content += " 1 g " + std::to_string(white.x()) + " " + std::to_string(white.y()) + " " +
                 std::to_string(white.width()) + " " + std::to_string(white.height()) + " re f";
    }
    doc.AddPage(fixtures::kLetter).Content(content);
  }
  doc.Write(path);
  return path;
}

fs::path ScreenshotDir() {
  const fs::path dir = fs::path(LEAFORAX_SCREENSHOT_DIR);
  fs::create_directories(dir);
  return dir;
}

// Saves the window once its page is painted (the view renders in the
// background; a page not yet drawn shows white all over).
bool Screenshot(gui::MainWindow& window, gui::PageView& pages, const std::string& name) {
  QTest::qWait(200);
  const QRect page = pages.PageRect(0);
  const auto painted = [&] {
    const QImage shot = pages.viewport()->grab().toImage();
    for (int i = 1; i < 10; ++i) {
      for (int j = 1; j < 10; ++j) {
        const QPoint at(page.left() + page.width() * i / 10, page.top() + page.height() * j / 10);
        if (shot.valid(at) && shot.pixelColor(at) != QColor(Qt::white)) {
          return true;
        }
      }
    }
    return false;
  };
  return QTest::qWaitFor(painted, 5000) &&
         window.grab().save(QString::fromStdString((ScreenshotDir() / name).string()));
}

// One open document window at a rotation and zoom.
struct Session {
  gui::DesktopHost host;
  gui::MainWindow* window = nullptr;
  gui::PageView* pages = nullptr;
  QWidget* viewport = nullptr;
  fs::path original;
  fs::path dir;
  int rotation = 0;

  bool Open(const fs::path& folder, int pageRotation, double zoom) {
    dir = folder;
    rotation = pageRotation;
    original = PageFile(dir, rotation);
    window = host.OpenFile(QString::fromStdString(original.string()));
    if (window == nullptr) {
      return false;
    }
    window->resize(1100, 1150);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
      return false;
    }
    pages = window->Pages();
    pages->SetZoom(gui::PageView::ZoomMode::kPercent, zoom);
    pages->GoToPage(0);
    viewport = pages->viewport();
    QCoreApplication::processEvents();
    return true;
  }

  void Select(const char* tool) {
    emit window->ExtensionsMenu()->aboutToShow();
    window->Plugins().ActionNamed(tool)->trigger();
  }

  // The device point of a user-space point of page 0.
  QPoint Device(double x, double y) const { return pages->UserToDevice(0, QPointF(x, y)).toPoint(); }

  // The user-space rectangle between the points a drag went from and to.
  QRectF UserRect(QPoint from, QPoint to) const {
    return QRectF(pages->DeviceToUser(0, from), pages->DeviceToUser(0, to)).normalized();
  }

  fs::path Save(const std::string& name) {
    const fs::path path = dir / name;
    return window->SaveAs(QString::fromStdString(path.string())) ? path : fs::path();
  }

  QAction* Undo() {
    emit window->EditMenu()->aboutToShow();
    return window->EditMenu()->actions().at(0);
  }
  QAction* Redo() {
    emit window->EditMenu()->aboutToShow();
    return window->EditMenu()->actions().at(1);
  }

  // Whether `result` renders like the original page with its content moved
  // by `m` (the reference written with qpdf alone).
  bool RendersLikeMoved(const fs::path& result, const host::DoubleMatrix& m, const std::string& label) {
    testing_support::WriteTransformReference(original, dir / "reference.pdf", std::vector{m});
    return testing_support::PagesRenderAlike(dir / "reference.pdf", 0, result, 0, {}, label);
  }

  // The two-click gesture, the rubber line shown between the clicks; with a
  // `shot` name, screenshots of the line and of the result.
  void TwoClicks(QPoint from, QPoint to, const std::string& shot) {
    Click(viewport, from);
    Send(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::NoButton);
    const bool lineShown = window->Surface().HasOverlay();
    QVERIFY(lineShown);
    if (!shot.empty()) {
      QVERIFY(Screenshot(*window, *pages, shot + "-line.png"));
    }
    Click(viewport, to);
    QVERIFY(!window->Surface().HasOverlay());
    if (!shot.empty()) {
      QVERIFY(Screenshot(*window, *pages, shot + "-after.png"));
    }
  }

  // Saves the result, undoes it and redoes it: the undone file must render
  // like the original and the redone one like the result. Answers the result.
  fs::path CheckUndoRedo(const QString& undoTitle, const std::string& label) {
    const fs::path done = Save("done.pdf");
    QAction* undo = Undo();
    if (undo->text() != undoTitle || !undo->isEnabled()) {
      qWarning() << label.c_str() << "undo offered as" << undo->text() << "enabled" << undo->isEnabled();
      return {};
    }
    undo->trigger();
    const fs::path undone = Save("undone.pdf");
    if (!testing_support::PagesRenderAlike(original, 0, undone, 0, {}, label + "-undone")) {
      qWarning() << label.c_str() << "undo does not give the original back";
      return {};
    }
    Redo()->trigger();
    const fs::path redone = Save("redone.pdf");
    if (!testing_support::PagesRenderAlike(done, 0, redone, 0, {}, label + "-redone")) {
      qWarning() << label.c_str() << "redo does not give the result back";
      return {};
    }
    return done;
  }
};

QPDFObjectHandle::Rectangle CropBoxOf(const fs::path& file) {
  QPDF qpdf;
  qpdf.processFile(file.c_str());
  QPDFObjectHandle page = qpdf.getAllPages().at(0);
  QPDFObjectHandle box = page.getKey("/CropBox");
  return box.isRectangle() ? box.getArrayAsRectangle() : page.getKey("/MediaBox").getArrayAsRectangle();
}

struct View {
  int rotation;
  double zoom;
};
// Both zoom levels show the whole page, as a user sees it while dragging.
const View kViews[] = {{0, 80}, {90, 80}, {180, 80}, {270, 80}, {0, 50}, {90, 50}, {180, 50}, {270, 50}};

std::string Label(const char* tool, const View& view) {
  return std::string(tool).substr(5) + "-r" + std::to_string(view.rotation) + "-z" +
         std::to_string(static_cast<int>(view.zoom));
}

}  // namespace

class PageToolsTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(testing_support::TestOutputDir("tools-config").string()));
  }

  void cleanup() {
    for (QTimer* watcher : qApp->findChildren<QTimer*>(gui_test::kModalWatcher)) {
      watcher->deleteLater();
    }
  }

  // The Tools menu lists the six tools in the registration order's pattern;
  // they need an editable document and show which one is selected.
  void toolsAreListedEnabledWithADocumentAndMarkedWhenSelected() {
    Session s;
    QVERIFY2(s.host.PluginProblem().empty(), s.host.PluginProblem().c_str());
    gui::MainWindow* empty = s.host.EmptyWindow();
    QMenu* root = empty->ExtensionsMenu()->findChild<QMenu*>("KRVO:LeaforaRoot");
    QVERIFY(root != nullptr);
    QMenu* tools = root->findChild<QMenu*>("KRVO:LeaforaTools");
    QVERIFY(tools != nullptr);
    QStringList titles;
    for (const QAction* action : tools->actions()) {
      titles << action->text();
    }
    QCOMPARE(titles, (QStringList{"Deskew Tool", "Shift Content Tool", "Add White Margins Tool", "Cover Areas Tool",
                                  "Enlarge Page Area Tool", "Crop Page Tool"}));
    emit root->aboutToShow();
    emit tools->aboutToShow();
    for (const char* tool : {kCrop, kCover, kEnlarge, kMargins, kDeskew, kShift}) {
      QAction* button = empty->Plugins().ActionNamed(tool);
      QVERIFY2(button != nullptr, tool);
      QVERIFY2(!button->isEnabled(), tool);
    }

    QVERIFY(s.Open(testing_support::TestOutputDir("tools-menu"), 0, 80));
    s.Select(kCrop);
    emit s.window->ExtensionsMenu()->aboutToShow();
    QAction* crop = s.window->Plugins().ActionNamed(kCrop);
    QVERIFY(crop->isEnabled());
    QVERIFY(crop->isChecked());
    QCOMPARE(crop->toolTip(), QString("Draw a crop box for a current page"));
    QVERIFY(!s.window->Plugins().ActionNamed(kShift)->isChecked());
    s.host.View().SetActiveTool(s.host.View().GetDefaultTool(), true);
    emit s.window->ExtensionsMenu()->aboutToShow();
    QVERIFY(!crop->isChecked());

    // Each tool has a cursor of its own over the page; a strip of them to look at.
    QImage strip(6 * 40, 40, QImage::Format_ARGB32);
    strip.fill(QColor(180, 180, 180));
    QPainter painter(&strip);
    std::vector<QImage> cursors;
    int slot = 0;
    for (const char* tool : {kCrop, kCover, kEnlarge, kMargins, kDeskew, kShift}) {
      s.Select(tool);
      Send(s.viewport, QEvent::MouseMove, s.pages->PageRect(0).center(), Qt::NoButton, Qt::NoButton);
      const QImage cursor = s.viewport->cursor().pixmap().toImage();
      QVERIFY2(!cursor.isNull(), tool);
      for (const QImage& other : cursors) {
        QVERIFY2(other != cursor, tool);
      }
      cursors.push_back(cursor);
      painter.drawImage(QPoint(slot++ * 40 + 4, 4), cursor);
    }
    painter.end();
    QVERIFY(strip.save(QString::fromStdString((ScreenshotDir() / "tool-cursors.png").string())));
    QVERIFY(Screenshot(*s.window, *s.pages, "tool-buttons.png"));
  }

  // The dragged rectangle becomes the crop box.
  void cropToTheDraggedRectangle() {
    for (const View& view : kViews) {
      const std::string label = Label(kCrop, view);
      Session s;
      QVERIFY(s.Open(testing_support::TestOutputDir("tools-" + label), view.rotation, view.zoom));
      s.Select(kCrop);
      const QPoint from = s.Device(120, 650);
      const QPoint to = s.Device(480, 220);
      const QRectF expected = s.UserRect(from, to);
      const bool shots = view.rotation == 90 && view.zoom == 80;
      if (shots) {
        QVERIFY(Screenshot(*s.window, *s.pages, "tool-crop-before.png"));
      }
      Drag(s.viewport, from, to, [&] {
        if (shots) {
          s.window->grab().save(QString::fromStdString((ScreenshotDir() / "tool-crop-drag.png").string()));
        }
      });
      if (shots) {
        QVERIFY(Screenshot(*s.window, *s.pages, "tool-crop-after.png"));
      }
      const fs::path done = s.CheckUndoRedo("Undo Cropping Page 1", label);
      QVERIFY2(!done.empty(), label.c_str());
      const auto box = CropBoxOf(done);
      QVERIFY2(std::abs(box.llx - expected.left()) < 0.01 && std::abs(box.urx - expected.right()) < 0.01 &&
                   std::abs(box.lly - expected.top()) < 0.01 && std::abs(box.ury - expected.bottom()) < 0.01,
               qPrintable(QString("%1: crop box %2 %3 %4 %5")
                              .arg(label.c_str())
                              .arg(box.llx)
                              .arg(box.lly)
                              .arg(box.urx)
                              .arg(box.ury)));
    }
  }

  // Cover area paints the rectangle white; white margins paint all but it.
  void coverAndMarginsPaintWhite() {
    for (const char* tool : {kCover, kMargins}) {
      for (const View& view : kViews) {
        const std::string label = Label(tool, view);
        Session s;
        QVERIFY(s.Open(testing_support::TestOutputDir("tools-" + label), view.rotation, view.zoom));
        s.Select(tool);
        const QPoint from = s.Device(80, 560);
        const QPoint to = s.Device(420, 180);
        const QRectF r = s.UserRect(from, to);  // y up: top() is the lower edge
        const bool shots = view.rotation == 0 && view.zoom == 80;
        const std::string name = tool == kCover ? "tool-cover" : "tool-margins";
        Drag(s.viewport, from, to, [&] {
          if (shots) {
            s.window->grab().save(QString::fromStdString((ScreenshotDir() / (name + "-drag.png")).string()));
          }
        });
        if (shots) {
          QVERIFY(Screenshot(*s.window, *s.pages, name + "-after.png"));
        }
        const bool cover = tool == kCover;
        const fs::path done = s.CheckUndoRedo(
            cover ? QString("Undo Covering Area on Page(s): 1-1") : QString("Undo Adding Margins to Page 1"), label);
        QVERIFY2(!done.empty(), label.c_str());
        std::vector<QRectF> white;
        if (cover) {
          white = {r};
        } else {
          white = {QRectF(0, 0, r.left(), 792), QRectF(r.right(), 0, 612 - r.right(), 792),
                   QRectF(r.left(), 0, r.width(), r.top()), QRectF(r.left(), r.bottom(), r.width(), 792 - r.bottom())};
        }
        const fs::path reference = PageWithWhite(s.dir / "reference.pdf", view.rotation, white);
        QVERIFY(testing_support::PagesRenderAlike(reference, 0, done, 0, {}, label));
      }
    }
  }

  // The dragged area's top-left corner goes to the page's, scaled uniformly
  // until the area meets the crop box's width or height.
  void enlargeFillsThePageWithTheArea() {
    for (const View& view : kViews) {
      const std::string label = Label(kEnlarge, view);
      Session s;
      QVERIFY(s.Open(testing_support::TestOutputDir("tools-" + label), view.rotation, view.zoom));
      s.Select(kEnlarge);
      const QPoint from = s.Device(90, 600);
      const QPoint to = s.Device(390, 260);
      const QRectF r = s.UserRect(from, to);
      const bool shots = view.rotation == 0 && view.zoom == 80;
      Drag(s.viewport, from, to, [&] {
        if (shots) {
          s.window->grab().save(QString::fromStdString((ScreenshotDir() / "tool-enlarge-drag.png").string()));
        }
      });
      if (shots) {
        QVERIFY(Screenshot(*s.window, *s.pages, "tool-enlarge-after.png"));
      }
      const fs::path done = s.CheckUndoRedo("Undo Enlarging Page 1", label);
      QVERIFY2(!done.empty(), label.c_str());
      const double scale = std::min(612 / r.width(), 792 / r.height());
      QVERIFY(s.RendersLikeMoved(done, {scale, 0, 0, scale, 0 - r.left() * scale, 792 - r.bottom() * scale}, label));
    }
  }

  // Two clicks along a line that should be level: the content turns about the
  // page's centre so that the line becomes horizontal or vertical.
  void deskewTurnsTheDrawnLineOntoTheNearestAxis() {
    for (const View& view : kViews) {
      const std::string label = Label(kDeskew, view);
      Session s;
      QVERIFY(s.Open(testing_support::TestOutputDir("tools-" + label), view.rotation, view.zoom));
      s.Select(kDeskew);
      const QPoint from = s.pages->PageRect(0).center() - QPoint(100, 0);
      const QPoint to = from + QPoint(100, 10);
      s.TwoClicks(from, to, view.rotation == 0 && view.zoom == 80 ? "tool-deskew" : "");
      const fs::path done = s.CheckUndoRedo("Undo Deskewing Page 1", label);
      QVERIFY2(!done.empty(), label.c_str());
      // The line drops 10 pixels over 100 on the screen: about -174.29 degrees,
      // a correction of -354.29, the same turn as 5.71 counter-clockwise.
      const double x = std::atan2(from.y() - to.y(), from.x() - to.x()) * 180 / std::numbers::pi;
      QVERIFY(std::abs(x - (-174.2894)) < 0.001);
      const double turn = (x - 180) * std::numbers::pi / 180;
      const double c = std::cos(turn);
      const double sn = std::sin(turn);
      QVERIFY(s.RendersLikeMoved(done, {c, sn, -sn, c, 306 - 306 * c + 396 * sn, 396 - 306 * sn - 396 * c}, label));
    }
  }

  // Two clicks move the content from the first point to the second; the arrow
  // keys move it one screen pixel (ten with Shift).
  void shiftMovesByTheClicksAndTheArrowKeys() {
    for (const View& view : kViews) {
      const std::string label = Label(kShift, view);
      Session s;
      QVERIFY(s.Open(testing_support::TestOutputDir("tools-" + label), view.rotation, view.zoom));
      s.Select(kShift);
      const QPoint from = s.Device(200, 300);
      const QPoint to = s.Device(260, 340);
      const QPointF p0 = s.pages->DeviceToUser(0, from);
      const QPointF p1 = s.pages->DeviceToUser(0, to);
      s.TwoClicks(from, to, view.rotation == 0 && view.zoom == 80 ? "tool-shift" : "");
      const fs::path done = s.CheckUndoRedo("Undo Shifting Page 1", label);
      QVERIFY2(!done.empty(), label.c_str());
      QVERIFY(s.RendersLikeMoved(done, {1, 0, 0, 1, p1.x() - p0.x(), p1.y() - p0.y()}, label));
    }
  }

  void arrowKeysMoveByScreenPixels() {
    Session s;
    QVERIFY(s.Open(testing_support::TestOutputDir("tools-shift-keys"), 0, 80));
    s.Select(kShift);
    const double pixel = s.pages->DeviceToUser(0, QPointF(1, 0)).x() - s.pages->DeviceToUser(0, QPointF(0, 0)).x();
    QTest::keyClick(s.pages, Qt::Key_Right);
    QTest::keyClick(s.pages, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(s.pages, Qt::Key_A);
    QCOMPARE(s.Undo()->text(), QString("Undo Shifting Page 1"));
    const fs::path done = s.Save("keys.pdf");
    QVERIFY(s.RendersLikeMoved(done, {1, 0, 0, 1, pixel, -10 * pixel}, "shift-keys"));
    // Each key press is its own entry: two undos give the original back.
    s.Undo()->trigger();
    s.Undo()->trigger();
    QVERIFY(testing_support::PagesRenderAlike(s.original, 0, s.Save("keys-undone.pdf"), 0, {}, "shift-keys-undone"));
  }

  // With the panel set to all odd pages, covering asks first and covers pages
  // 1 and 3 of 4; Remove Added Elements takes every covered area away again.
  void coverAreaOnAPageRangeAsksAndCanBeRemoved() {
    const fs::path dir = testing_support::TestOutputDir("tools-cover-range");
    const fs::path four = PagesWithWhite(dir / "four.pdf", 4, {}, [](int) { return false; });
    Session s;
    s.dir = dir;
    s.original = four;
    s.window = s.host.OpenFile(QString::fromStdString(four.string()));
    QVERIFY(s.window != nullptr);
    s.window->resize(1100, 1150);
    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window));
    s.pages = s.window->Pages();
    s.pages->SetZoom(gui::PageView::ZoomMode::kPercent, 50);
    s.pages->GoToPage(0);
    s.viewport = s.pages->viewport();
    s.Select(kCover);
    QPointer<QWidget> panel;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() == "CDlgSelectPageRange" && top->isVisible()) {
        panel = top;
      }
    }
    QVERIFY(panel != nullptr);
    QCOMPARE(panel->windowTitle(), QString("Select Page Range"));
    QVERIFY(panel->findChild<QRadioButton*>("current")->isChecked());
    QVERIFY(!panel->findChild<QSpinBox*>("pageNumber")->isEnabled());
    panel->findChild<QRadioButton*>("all")->click();
    auto* subset = panel->findChild<QComboBox*>("subset");
    subset->setCurrentIndex(subset->findText("Odd Pages Only"));

    QString asked;
    gui_test::OnNextModal([&](QWidget* box) {
      asked = box->findChild<QLabel*>("qt_msgbox_label")->text();
      gui_test::ClickButton(box, "&Yes") || gui_test::ClickButton(box, "Yes");
    });
    const QPoint from = s.Device(80, 560);
    const QPoint to = s.Device(420, 180);
    const QRectF r = s.UserRect(from, to);
    Drag(s.viewport, from, to);
    QCOMPARE(asked, QString("Do you want to cover this area on pages 1 to 4?"));
    QCOMPARE(s.Undo()->text(), QString("Undo Covering Area on Page(s): 1-4"));
    const fs::path done = s.Save("covered.pdf");
    const fs::path reference = PagesWithWhite(dir / "reference.pdf", 4, r, [](int i) { return i % 2 == 0; });
    for (int page = 0; page < 4; ++page) {
      QVERIFY2(testing_support::PagesRenderAlike(reference, page, done, page, {}, "cover-range"),
               qPrintable(QString("page %1").arg(page + 1)));
    }

    // Removal asks, names the range, and cannot be undone: the undo entry of
    // the covering stays and finds nothing left to remove.
    panel->findChild<QRadioButton*>("all")->click();
    subset->setCurrentIndex(subset->findText("All Pages"));
    gui_test::OnNextModal([&](QWidget* box) {
      asked = box->findChild<QLabel*>("qt_msgbox_label")->text();
      gui_test::ClickButton(box, "&Yes") || gui_test::ClickButton(box, "Yes");
    });
    gui_test::ClickButton(panel, "Remove Added Elements");
    QTRY_COMPARE(asked, QString("Do you want to remove all covered areas from pages 1 to 4?"));
    const fs::path removed = s.Save("removed.pdf");
    for (int page = 0; page < 4; ++page) {
      QVERIFY2(testing_support::PagesRenderAlike(four, page, removed, page, {}, "cover-removed"),
               qPrintable(QString("page %1").arg(page + 1)));
    }
    // The panel's action is no menu command, yet the view shows what it did
    // (once the input is over and the snapshot written, which takes longer on
    // a busy machine).
    const auto saved = pdf::RenderSource::FromFile(removed.string(), std::nullopt);
    const auto showsSaved = [&] {
      for (int page = 0; page < 4; ++page) {
        if (s.pages->HasPreview(page) ||
            s.pages->Source()->RenderPage(page, 0.25).pixels != saved->RenderPage(page, 0.25).pixels) {
          return false;
        }
      }
      return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(showsSaved(), 20000);
    // Another tool closes the panel, and it goes.
    s.Select(kCrop);
    QVERIFY(panel.isNull());
  }

  // The tools need a document that may be changed.
  void toolsAreDisabledOnADocumentThatForbidsChanges() {
    const fs::path dir = testing_support::TestOutputDir("tools-locked");
    fixtures::Document doc;
    doc.AddPage(fixtures::kLetter).Content(kPageContent);
    fixtures::Encryption lock;
    lock.ownerPassword = "owner";
    lock.allowModify = false;
    doc.Encrypt(lock);
    doc.Write(dir / "locked.pdf");
    gui::DesktopHost host;
    gui::MainWindow* window = host.OpenFile(QString::fromStdString((dir / "locked.pdf").string()));
    QVERIFY(window != nullptr);
    emit window->ExtensionsMenu()->aboutToShow();
    for (const char* tool : {kCrop, kCover, kEnlarge, kMargins, kDeskew, kShift}) {
      QVERIFY2(!window->Plugins().ActionNamed(tool)->isEnabled(), tool);
    }
  }

  // Two clicks on one point draw no line: nothing turns, and no entry is made.
  void deskewOnOnePointChangesNothing() {
    Session s;
    QVERIFY(s.Open(testing_support::TestOutputDir("tools-deskew-point"), 0, 80));
    s.Select(kDeskew);
    const QPoint at = s.Device(300, 400);
    Click(s.viewport, at);
    Click(s.viewport, at);
    QVERIFY(!s.Undo()->isEnabled());
  }

  // Escape, a click beside the pages and switching windows end a gesture
  // without a change and without an overlay left behind.
  void gesturesCanBeAbandoned() {
    Session s;
    QVERIFY(s.Open(testing_support::TestOutputDir("tools-abandon"), 0, 80));
    s.Select(kCrop);
    const QPoint from = s.Device(100, 600);
    Drag(s.viewport, from, s.Device(400, 200), [&] { QTest::keyClick(s.pages, Qt::Key_Escape); });
    QVERIFY(!s.Undo()->isEnabled());

    s.Select(kDeskew);
    Click(s.viewport, from);
    Send(s.viewport, QEvent::MouseMove, s.Device(300, 620), Qt::NoButton, Qt::NoButton);
    QVERIFY(s.window->Surface().HasOverlay());
    QTest::keyClick(s.pages, Qt::Key_Escape);
    QVERIFY(!s.window->Surface().HasOverlay());
    Click(s.viewport, s.Device(300, 620));  // a new first click, not a second
    QVERIFY(!s.Undo()->isEnabled());
    QVERIFY(s.window->Surface().HasOverlay());
    const QRect page = s.pages->PageRect(0);
    Click(s.viewport, QPoint(page.right() + 20, page.center().y()));
    QVERIFY(!s.window->Surface().HasOverlay());
    QVERIFY(!s.Undo()->isEnabled());

    // Mid-line, another window becomes active: the first one's line goes.
    Click(s.viewport, from);
    Send(s.viewport, QEvent::MouseMove, s.Device(300, 620), Qt::NoButton, Qt::NoButton);
    QVERIFY(s.window->Surface().HasOverlay());
    fs::copy_file(s.original, s.dir / "second.pdf", fs::copy_options::overwrite_existing);
    gui::MainWindow* other = s.host.OpenFile(QString::fromStdString((s.dir / "second.pdf").string()));
    QVERIFY(other != nullptr);
    s.host.Activated(other);
    QVERIFY(!s.window->Surface().HasOverlay());
    QVERIFY(testing_support::PagesRenderAlike(s.original, 0, s.Save("abandoned.pdf"), 0, {}, "abandoned"));
  }
};

QTEST_MAIN(PageToolsTest)
#include "PageToolsTest.moc"
