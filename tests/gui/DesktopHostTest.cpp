// The desktop host with the plug-in loaded: its menus and toolbar, commands
// through them changing what the page view shows, tools, undo, progress,
// saving and closing. Real widgets, headless.

#include "GuiTestSupport.h"
#include "fixtures/FixtureBuilder.h"
#include "fixtures/RawPdf.h"
#include "gui/DesktopHost.h"
#include "gui/GuiView.h"
#include "gui/MainWindow.h"
#include "gui/PageView.h"
#include "gui/PluginUi.h"
#include "gui/ToolSurface.h"
#include "host/HostError.h"
#include "pdf/Document.h"
#include "pdf/RenderSource.h"
#include "pdf/UiModel.h"
#include "shell/LeaforaApp.h"
#include "support/TestPaths.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using gui_test::Send;

// Page i of the colour fixture is filled with kColours[i].
const QColor kColours[] = {QColor(255, 0, 0), QColor(0, 160, 0), QColor(0, 0, 255)};

// The three pages carry opaque full-page fills of 612 x 792 points. A colour's parts become
// fractions for the rg operator: green's 160 turns into 160 / 255, about 0.627. The document is
// returned unwritten, so that a test can damage its page tree or draw more on a page before
// writing it.
fixtures::Document ColourDocument() {
  fixtures::Document doc;
  for (const QColor& c : kColours) {
    doc.AddPage(fixtures::kLetter)
        .Content(
            QStringLiteral("%1 %2 %3 rg 0 0 612 792 re f").arg(c.redF()).arg(c.greenF()).arg(c.blueF()).toStdString());
  }
  return doc;
}

// The name is fixed, so repeated calls for one folder give the same path. A test that needs two
// different files open at once copies this one under a second name.
fs::path ColourPages(const fs::path& dir) {
  const fs::path path = dir / "colours.pdf";
  ColourDocument().Write(path);
  return path;
}

// The colour at the centre of a page as the view shows it, once rendered.
bool Near(const QColor& a, const QColor& b) {
  // The tolerance of 40 per channel allows for rendering differences and still tells the colours
  // in use apart. The closest pair is the grey 192, 192, 192 of the image test and white paper:
  // 255 - 192 = 63, which is too far to match.
  return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

// Whether the page comes to show `colour` at its centre. After a change the
// view paints the old picture until the new one arrives, so this waits.
bool Shows(gui::PageView& view, int page, const QColor& colour) {
  // The page has to be scrolled into the viewport first, since the colour is read from a picture
  // of the viewport.
  view.GoToPage(page);
  // qWaitFor runs the event loop between its tries, which lets a picture rendered in the
  // background arrive. After 10 seconds without a match the result is false.
  return QTest::qWaitFor(
      [&] {
        // The picture and the page's rectangle are taken afresh on each try, because a change may
        // still move or resize the page while this waits.
        const QImage shot = view.viewport()->grab().toImage();
        return Near(shot.pixelColor(view.PageRect(page).center()), colour);
      },
      10000);
}

// Separators become "-", so that a comparison with an expected list also checks where the groups
// of a menu begin and end.
QStringList Titles(const QMenu& menu) {
  QStringList titles;
  for (const QAction* action : menu.actions()) {
    titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
  }
  return titles;
}

// findChild searches the whole tree below the menu, so a nested submenu is found too. The result
// is null when no submenu has that object name.
QMenu* Submenu(const QMenu& menu, const QString& objectName) {
  return menu.findChild<QMenu*>(objectName);
}

// --- a tool registered the way plug-ins register theirs ---
struct ToolLog {
  // The tool and undo callbacks go through these two pointers, so a test sets the view before the
  // tool can be called, and the model as well if a page is to be turned.
  gui::GuiView* view = nullptr;
  host::PDModelTable* pdModel = nullptr;
  host::ASAtom type = 0;
  std::vector<std::string> events;
  // The same drag twice: in the view's device pixels, and converted to page coordinates before the
  // page is turned.
  host::AVDevRect dragged{};
  host::ASFixedRect draggedOnPage{};
  // Stays -1 until a click reaches the tool, which is how a test sees that a click went elsewhere.
  int page = -1;
  int freed = 0;
};
// Global because the callbacks are lambdas without captures, turned into plain functions by the
// leading plus, and so can reach only static state. A test assigns a fresh ToolLog first, or it
// would see the events and counts of an earlier one.
ToolLog gLog;

// What an undo entry needs to turn its page back. It keeps the view, not the document, because an
// entry is offered only while its view is the active one.
struct UndoData {
  host::AVPageView view;
  int page;
};
// Owns the data of the undo entries, which hold plain pointers to it. The unique_ptr keeps each
// object at its address when the vector grows; a vector of plain values would move them and leave
// the entries pointing at freed memory.
std::vector<std::unique_ptr<UndoData>> gUndoData;

// Turns a page by a signed number of degrees. Adding 360 before the remainder keeps the result
// from going negative: 0 - 90 + 360 gives 270, and 270 + 90 + 360 gives 720, which becomes 0. The
// page is released again once its rotation is set.
void Rotate(host::AVDoc window, int page, int by) {
  host::PDDoc doc = gLog.view->GetPDDoc(window);
  host::PDPage p = gLog.pdModel->AcquirePage(doc, page);
  gLog.pdModel->SetRotate(p, (gLog.pdModel->GetRotate(p) + by + 360) % 360);
  gLog.pdModel->ReleasePage(p);
}

// Holds for entries made by the test tool, whose click handler passes an UndoData to AddUndo.
// Another kind of entry would be cast to the wrong type.
UndoData& Data(host::AVUndo undo) {
  return *static_cast<UndoData*>(gLog.view->UndoGetData(undo));
}

// Serves as both canUndo and canRedo. With no active document the answer is no, and the test for
// null has to come before the view is asked for.
bool ForActiveView(host::AVUndo undo) {
  host::AVDoc active = gLog.view->GetActiveDoc();
  return active != nullptr && gLog.view->GetPageView(active) == Data(undo).view;
}

// Built once by a lambda that is called on the spot. It lives at namespace scope because AddUndo
// is given its address, which must stay valid as long as an entry may be undone, redone or freed.
const host::AVUndoHandlerRec kUndoHandler = [] {
  host::AVUndoHandlerRec rec;
  rec.size = host::kAVUndoHandlerRecSize;
  rec.name = "Test Tool Undo Handler";
  rec.canUndo = host::MakeHostCallback(&ForActiveView);
  rec.canRedo = host::MakeHostCallback(&ForActiveView);
  // Undo and redo turn by opposite amounts and add no entry of their own, so one entry serves for
  // going back and forth.
  rec.undo = host::MakeHostCallback(+[](host::AVUndo undo) {
    Rotate(gLog.view->PageViewGetAVDoc(Data(undo).view), Data(undo).page, -90);
    return true;
  });
  rec.redo = host::MakeHostCallback(+[](host::AVUndo undo) {
    Rotate(gLog.view->PageViewGetAVDoc(Data(undo).view), Data(undo).page, 90);
    return true;
  });
  // Pages count from 0 in the model and from 1 in titles: an entry for page 0 reads "Undo Turning
  // Page 1".
  rec.getUndoTitle = host::MakeHostCallback(+[](host::AVUndo undo, std::string* title) {
    *title = "Undo Turning Page " + std::to_string(Data(undo).page + 1);
  });
  rec.getRedoTitle = host::MakeHostCallback(+[](host::AVUndo undo, std::string* title) {
    *title = "Redo Turning Page " + std::to_string(Data(undo).page + 1);
  });
  // Counts the release and deletes nothing, since gUndoData owns the memory.
  rec.free = host::MakeHostCallback(+[](host::AVUndo) { ++gLog.freed; });
  return rec;
}();

// The record is returned by value; a test keeps it in a local variable and registers that
// variable's address. The same address later stands for the tool when it is selected and compared
// with the active one, so a copy would not do.
host::AVToolRec MakeTestTool() {
  host::AVToolRec tool;
  tool.size = host::kAVToolRecSize;
  tool.activate = host::MakeHostCallback(
      +[](host::AVTool, bool persistent) { gLog.events.push_back(persistent ? "activate persistent" : "activate"); });
  tool.deactivate = host::MakeHostCallback(+[](host::AVTool) { gLog.events.push_back("deactivate"); });
  // Read from the log at the time of the call, so the type has to be set before the tool is
  // registered.
  tool.getType = host::MakeHostCallback(+[](host::AVTool) { return gLog.type; });
  // Key code and modifiers go into one string, which a test can compare with the host's own
  // constants in a single step. Returning true reports the key as used.
  tool.keyDown = host::MakeHostCallback(+[](host::AVTool, int key, int modifiers) {
    gLog.events.push_back("key " + std::to_string(key) + " " + std::to_string(modifiers));
    return true;
  });
  // A drag turns the page it was made on a quarter, with an undo entry first.
  tool.doClick = host::MakeHostCallback(+[](host::AVTool, host::AVPageView view, int x, int y, int, int) {
    // Returns once the button is released, so the whole drag takes place inside this call. What is
    // recorded next still describes the page as it was dragged on, before the turn.
    gLog.dragged = gLog.view->PageViewDragRect(view, x, y);
    gLog.draggedOnPage = gLog.view->PageViewDeviceRectToPage(view, gLog.dragged);
    gLog.page = gLog.view->PageViewGetPageNum(view);
    host::AVDoc window = gLog.view->PageViewGetAVDoc(view);
    // The data is stored before AddUndo takes its address, and back() is the element just added.
    gUndoData.push_back(std::make_unique<UndoData>(UndoData{view, gLog.page}));
    gLog.view->AddUndo(window, &kUndoHandler, gUndoData.back().get());
    Rotate(window, gLog.page, 90);
    return true;
  });
  // Reached while the pointer moves without a button pressed. The test tells that the cursor was
  // taken over by its shape changing to a bitmap.
  tool.adjustCursor = host::MakeHostCallback(+[](host::AVTool, host::AVPageView, int, int) {
    gLog.view->SetCursor(2047);
    return true;
  });
  tool.doLeave = host::MakeHostCallback(+[](host::AVTool, host::AVPageView) {
    gLog.events.push_back("leave");
    return true;
  });
  return tool;
}

}  // namespace

// Qt Test runs the private slots as tests, apart from initTestCase, cleanup and the slot ending in
// _data. Each test makes its own DesktopHost, so windows, tools and undo entries do not carry
// over; the output folder and the global tool log do.
class DesktopHostTest : public QObject {
  Q_OBJECT

private slots:
  // The configuration folder is redirected before the first host exists, so that settings read or
  // written by the tests stay out of the user's own.
  void initTestCase() {
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(testing_support::TestOutputDir("gui-config").string()));
    dir_ = testing_support::TestOutputDir("desktop-host");
  }

  // A modal watcher a failed test left behind must not answer the next test's.
  void cleanup() {
    // Qt Test calls cleanup after a failed test as well, and a failed check returns from the test
    // early, which can leave its watcher unanswered.
    for (QTimer* watcher : qApp->findChildren<QTimer*>(gui_test::kModalWatcher)) {
      watcher->deleteLater();
    }
  }

  void extensionsMenuAndToolbarAsThePluginBuildsThem() {
    gui::DesktopHost host;
    QVERIFY2(host.PluginProblem().empty(), host.PluginProblem().c_str());
    gui::MainWindow* empty = host.EmptyWindow();
    empty->show();
    QCoreApplication::processEvents();

    QMenu* root = Submenu(*empty->ExtensionsMenu(), "KRVO:LeaforaRoot");
    QVERIFY(root != nullptr);
    QCOMPARE(root->title(), QString("&Leaforax Plug-in"));
    // The ampersands mark the keyboard mnemonics and belong to the action's text, so a changed
    // access key fails the comparison as a changed word or order does.
    const QStringList expected = {"&Tools",
                                  "Create &Booklet...",
                                  "&Change Page Size...",
                                  "&Divide Pages...",
                                  "D&uplicate Pages...",
                                  "&Move Pages...",
                                  "&Reverse Page Order...",
                                  "&Insert Blank Pages...",
                                  "Find and D&elete Duplicate Pages...",
                                  "Delete Blank Pages...",
                                  "&Flatten Form Fields and Annotations...",
                                  "Add &White Margins...",
                                  "-",
                                  "Add &Guides...",
                                  "Remove Guides...",
                                  "-",
                                  "Scale &To Margins...",
                                  "&Scale Page Content...",
                                  "Shift and &Align Page Content...",
                                  "R&otate Page Content...",
                                  "Repeat Page Content (Rows x Columns)...",
                                  "-",
                                  "Statistics",
                                  "-",
                                  "&Help..."};
    QCOMPARE(Titles(*root), expected);
    QCOMPARE(Titles(*Submenu(*root, "KRVO:LeaforaStatistics")),
             (QStringList{"For &Current File...", "For &Multiple Files...", "Count &Words in Multiple Files..."}));
    QCOMPARE(Titles(*Submenu(*empty->ExtensionsMenu(), "UsingExtensions")), QStringList{"Leaforax..."});
    QCOMPARE(Titles(*Submenu(*empty->ExtensionsMenu(), "AboutExtensions")), QStringList{"Leaforax..."});

    QToolBar* toolbar = empty->Plugins().ToolBarNamed("KRVO:LeaforaxToolbar");
    QVERIFY(toolbar != nullptr);
    QCOMPARE(toolbar->windowTitle(), QString("Leaforax"));
    QStringList buttons;
    // Buttons are compared by object name, which is also the name ActionNamed looks them up by.
    for (const QAction* action : toolbar->actions()) {
      buttons << action->objectName();
    }
    QCOMPARE(buttons,
             (QStringList{"KRVO:LeaforaxToolButton", "KRVO:LeaforaxRotate", "KRVO:LeaforaxScaleContent",
                          "KRVO:LeaforaxShiftContent", "KRVO:LeaforaxDividePage", "KRVO:LeaforaxRepeatContent",
                          "KRVO:LeaforaxRotateLeft", "KRVO:LeaforaxRotateRight", "KRVO:LeaforaxButtonMovePages",
                          "KRVO:LeaforaxButtonDeleteBlankPages", "KRVO:LeaforaxButtonDeleteDuplicatePages",
                          "KRVO:LeaforaxFlattenPages", "KRVO:LeaforaxShowHelp"}));
    // The positions follow the list just compared: 6 is the button that rotates left and 12, the
    // last, is the one for help.
    QCOMPARE(toolbar->actions().at(6)->toolTip(), QString("Rotate page 90\u00b0 left"));
    QCOMPARE(toolbar->actions().at(12)->text(), QString("User Manual..."));

    // Without a document only what needs none can be used.
    const char* kDocumentCommands[] = {"KRVO:LeaforaReverse", "KRVO:LeaforaScale", "KRVO:LeaforaxRotateLeft",
                                       "KRVO:LeaforaxRotateRight", "KRVO:LeaforaxScaleContent"};
    // Emitted by hand because the menu is not opened here; the signal is what a real opening would
    // send before the entries are seen.
    emit root->aboutToShow();
    for (const char* name : kDocumentCommands) {
      QVERIFY2(!empty->Plugins().ActionNamed(name)->isEnabled(), name);
    }
    QVERIFY(empty->Plugins().ActionNamed("KRVO:LeaforaHelp")->isEnabled());
    QVERIFY(empty->Plugins().ActionNamed("KRVO:LeaforaxShowHelp")->isEnabled());
    QVERIFY(empty->Plugins().ActionNamed("KRVO:LeaforaTools")->isEnabled());

    // The document gets a window with actions of its own, so the enabled states are looked up
    // there and not in the empty window.
    gui::MainWindow* window = host.OpenFile(QString::fromStdString(ColourPages(dir_).string()));
    QVERIFY(window != nullptr);
    emit window->ExtensionsMenu()->aboutToShow();
    for (const char* name : kDocumentCommands) {
      QVERIFY2(window->Plugins().ActionNamed(name)->isEnabled(), name);
    }

    // The view records the help pages it was asked for, which lets the test look at the path.
    window->Plugins().ActionNamed("KRVO:LeaforaHelp")->trigger();
    QCOMPARE(host.View().HelpShown().size(), std::size_t{1});
    QVERIFY(QString::fromStdString(host.View().HelpShown().back()).endsWith(".html"));
  }

  void reverseThroughTheMenuShowsTheNewOrder() {
    gui::DesktopHost host;
    gui::MainWindow* window = host.OpenFile(QString::fromStdString(ColourPages(dir_).string()));
    QVERIFY(window != nullptr);
    // Waiting for red first proves that the view showed the old order, so the later check sees a
    // change and not a first picture.
    QVERIFY(Shows(*window->Pages(), 0, kColours[0]));

    // The watcher must be set before the trigger: the command opens a modal dialog, and trigger
    // does not return until something closes it.
    gui_test::OnNextModal([](QWidget* dialog) { QVERIFY(gui_test::ClickButton(dialog, "OK")); });
    window->Plugins().ActionNamed("KRVO:LeaforaReverse")->trigger();

    // Reversing swaps pages 0 and 2. The middle page is green in either order and would prove
    // nothing.
    QVERIFY(Shows(*window->Pages(), 0, kColours[2]));
    QVERIFY(Shows(*window->Pages(), 2, kColours[0]));
    QVERIFY(window->isWindowModified());
  }

  void rotateLeftTurnsTheShownPage() {
    gui::DesktopHost host;
    gui::MainWindow* window = host.OpenFile(QString::fromStdString(ColourPages(dir_).string()));
    QVERIFY(window != nullptr);
    // The second page is chosen so that a command that turned the first page, whatever was shown,
    // would fail.
    window->GoToPage(1);
    const QRect before = window->Pages()->PageRect(1);
    // The page has to start upright, or the later check for a wider page would pass without a
    // turn.
    QVERIFY(before.height() > before.width());

    window->Plugins().ActionNamed("KRVO:LeaforaxRotateLeft")->trigger();

    host::PDPage page = host.PDModel().AcquirePage(window->Doc(), 1);
    // A left turn from 0 is stored as 270, as page rotations run clockwise from 0 to 270.
    QCOMPARE(host.PDModel().GetRotate(page), 270);
    host.PDModel().ReleasePage(page);
    // The model has changed by now, but the view follows through the event loop, so this check
    // retries.
    QTRY_VERIFY(window->Pages()->PageRect(1).width() > window->Pages()->PageRect(1).height());
  }

  // On a large document the whole snapshot takes a while to write: the pages
  // in view change at once from a preview, the write runs beside the user
  // interface, a command stops it and starts it again, and a tool's page not
  // yet shown since the change waits for it.
  void aLargeDocumentShowsChangesBeforeItsSnapshotIsWritten() {
    const fs::path file = testing_support::CorpusDir() / "pdflib-linearized_with_object_streams.pdf";
    if (!fs::exists(file)) {
      QSKIP("corpus file not found");
    }
    gui::DesktopHost host;
    gui::MainWindow* window = host.OpenFile(QString::fromStdString(file.string()));
    QVERIFY(window != nullptr);
    gui::PageView& pages = *window->Pages();
    // Page 150 is measured before any change. It must still be upright at the end, as only page 0
    // is turned.
    QVERIFY(pages.PageRect(150).height() > pages.PageRect(150).width());

    QAction* rotate = window->Plugins().ActionNamed("KRVO:LeaforaxRotateLeft");
    rotate->trigger();
    // No event has run since: the page in view is shown turned already.
    QVERIFY(pages.HasPreview(0));
    // A preview is made for pages in view, and page 150 is far from them.
    QVERIFY(!pages.HasPreview(150));
    QVERIFY(pages.PageRect(0).width() > pages.PageRect(0).height());
    QVERIFY(host.Snapshots().Running());
    // With these two the page has had three left turns: 270, then 180, then 90. It lies on its
    // side again, and each turn comes while the snapshot of the one before may still be being
    // written.
    rotate->trigger();
    rotate->trigger();
    QVERIFY(host.Snapshots().Running());
    QVERIFY(pages.PageRect(0).width() > pages.PageRect(0).height());

    // This is the call that waits for the write. Afterwards nothing runs or is queued, and the
    // preview has given way to the finished snapshot.
    window->ShowCurrent(150);
    QVERIFY(!host.Snapshots().Running());
    QVERIFY(!host.Snapshots().Waiting(*window));
    QVERIFY(!pages.HasPreview(0));
    // Three left turns make 90. A snapshot that had missed the last one would show 180, and one
    // written after the first alone 270.
    QCOMPARE(pages.Source()->Geometry(0).rotation, 90);
    QCOMPARE(pages.Source()->Geometry(150).rotation, 0);
    QVERIFY(pages.PageRect(150).height() > pages.PageRect(150).width());

    // A window closed while its snapshot is written takes nothing down.
    rotate->trigger();
    QVERIFY(host.Snapshots().Running());
    // The document is changed, so closing asks first; the watcher answers while close() is still
    // running.
    gui_test::OnNextModal([](QWidget* box) { gui_test::ClickButton(box, "Discard"); }, 5000);
    window->close();
    QVERIFY(!host.Snapshots().Running());
  }

  void progressShowsInTheStatusBar() {
    gui::DesktopHost host;
    gui::MainWindow* window = host.OpenFile(QString::fromStdString(ColourPages(dir_).string()));
    // The monitor is a table of functions, and this pointer has to be handed back to each of them.
    void* data = nullptr;
    const host::ProgressMonitor* monitor = host.View().GetDefaultProgressMonitor(window->AVDoc(), &data);
    QVERIFY(monitor != nullptr);
    auto* bar = window->statusBar()->findChild<QProgressBar*>();
    monitor->beginOperation(data);
    // The duration becomes the bar's maximum, so a value of 10 out of 40 shows as a quarter done.
    monitor->setDuration(40, data);
    monitor->setText("Processing pages...", data);
    monitor->setCurrentValue(10, data);
    // A widget counts as visible only if its window is visible too, so this also relies on
    // OpenFile having shown the window.
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->maximum(), 40);
    QCOMPARE(bar->value(), 10);
    monitor->endOperation(data);
    QVERIFY(!bar->isVisible());
  }

  void aToolGetsClicksDragsKeysAndLeavesAndItsUndoEntriesFollowTheActiveView() {
    gui::DesktopHost host;
    gLog = ToolLog{};
    // The reset comes before the pointers are set, as it clears them too. The type follows from
    // this host's own atom table.
    gLog.view = &host.View();
    gLog.pdModel = &host.PDModel();
    gLog.type = host.Runtime().Atoms().FromString("Test:TurnTool");
    host::AVToolRec tool = MakeTestTool();
    host.View().RegisterTool(&tool);

    gui::MainWindow* window = host.OpenFile(QString::fromStdString(ColourPages(dir_).string()));
    QVERIFY(window != nullptr);
    window->show();
    // Page rectangles and mouse positions are used from here on, so the window has to be laid out
    // and on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    gui::PageView& pages = *window->Pages();
    QWidget* viewport = pages.viewport();

    // The host's own tool lets clicks through to the view.
    Send(viewport, QEvent::MouseButtonPress, pages.PageRect(0).center(), Qt::LeftButton, Qt::LeftButton);
    Send(viewport, QEvent::MouseButtonRelease, pages.PageRect(0).center(), Qt::LeftButton, Qt::NoButton);
    // Still the starting value: the registered tool is not selected yet and got no click.
    QCOMPARE(gLog.page, -1);

    host.View().SetActiveTool(&tool, true);
    // The true passed to SetActiveTool reaches the tool's activate callback as its persistent
    // argument.
    QCOMPARE(gLog.events.back(), std::string("activate persistent"));
    QCOMPARE(host.View().ToolType(host.View().GetActiveTool()), gLog.type);

    // A drag from one point of page 0 to another.
    const QRect page0 = pages.PageRect(0);
    const QPoint from = page0.topLeft() + QPoint(20, 30);
    const QPoint to = page0.topLeft() + QPoint(120, 90);
    // Worked out before the drag, because the drag turns the page and the same pixels then map to
    // other page coordinates.
    const QRectF expected = QRectF(pages.DeviceToUser(0, from), pages.DeviceToUser(0, to)).normalized();
    // The release must be scheduled before the press is sent: the press runs the tool's click
    // handler, which stays in the drag until the button comes up. Without the timer the test would
    // hang on the press.
    QTimer::singleShot(50, viewport, [viewport, to] {
      Send(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
      Send(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    });
    Send(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The drag runs right and down, so its start is the left and top of the rectangle and its end
    // the right and bottom: 100 pixels wide and 60 high.
    QVERIFY2(gLog.dragged == (host::AVDevRect{from.x(), from.y(), to.x(), to.y()}),
             qPrintable(QStringLiteral("dragged %1,%2 %3,%4")
                            .arg(gLog.dragged.left)
                            .arg(gLog.dragged.top)
                            .arg(gLog.dragged.right)
                            .arg(gLog.dragged.bottom)));
    QCOMPARE(gLog.page, 0);
    QVERIFY(std::abs(host::FixedToDouble(gLog.draggedOnPage.left) - expected.left()) < 0.01);
    // In page coordinates y grows upwards, while a normalised QRectF calls the smaller y its top.
    // The upper edge of the page rectangle is therefore bottom() here.
    QVERIFY(std::abs(host::FixedToDouble(gLog.draggedOnPage.top) - expected.bottom()) < 0.01);
    QVERIFY(std::abs(host::FixedToDouble(gLog.draggedOnPage.right) - expected.right()) < 0.01);

    // The action happened, and the Edit menu offers its undo by title.
    host::PDPage page = host.PDModel().AcquirePage(window->Doc(), 0);
    QCOMPARE(host.PDModel().GetRotate(page), 90);
    // The Edit menu is not opened, so the signal that makes it refresh its titles is sent by hand.
    emit window->EditMenu()->aboutToShow();
    // Undo is the first entry of the menu and redo the second. The pointers stay in use below, so
    // the menu has to update these actions and not replace them.
    QAction* undo = window->EditMenu()->actions().at(0);
    QAction* redo = window->EditMenu()->actions().at(1);
    QCOMPARE(undo->text(), QString("Undo Turning Page 1"));
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    undo->trigger();
    // The page handle taken before the undo is kept until after the redo, and shows each change of
    // rotation made through other handles.
    QCOMPARE(host.PDModel().GetRotate(page), 0);
    QCOMPARE(redo->text(), QString("Redo Turning Page 1"));
    redo->trigger();
    QCOMPARE(host.PDModel().GetRotate(page), 90);
    host.PDModel().ReleasePage(page);

    // Another window active: this window's entries are not for the active view.
    fs::copy_file(ColourPages(dir_), dir_ / "second.pdf", fs::copy_options::overwrite_existing);
    gui::MainWindow* other = host.OpenFile(QString::fromStdString((dir_ / "second.pdf").string()));
    QVERIFY(other != nullptr);
    // Opening the second file made its window the active one. The entry still exists in the first
    // window, but ForActiveView now answers no.
    window->RefreshStates();
    QVERIFY(!undo->isEnabled());
    // Tells the host directly which window is active, in place of an activation by the window
    // system.
    host.Activated(window);
    QVERIFY(undo->isEnabled());

    // Keys with modifiers, the cursor while the pointer moves, leaving.
    QTest::keyClick(&pages, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(gLog.events.back(), "key " + std::to_string(host::kAVKeyLeft) + " " + std::to_string(host::kAVShift));
    // A move with no button held is hovering, which asks the tool for its cursor; a move with the
    // left button held is part of a drag.
    Send(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::NoButton);
    // The tool's own cursor: a picture with its hot spot on the cross hairs
    // (asked for once the snapshot of the change is written).
    QTRY_COMPARE(viewport->cursor().shape(), Qt::BitmapCursor);
    QVERIFY(!viewport->cursor().pixmap().isNull());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewport, &leave);
    QCOMPARE(gLog.events.back(), std::string("leave"));

    // Inverted lines: drawing one twice removes it; a redraw drops the overlay.
    host::AVPageView view = host.View().GetPageView(window->AVDoc());
    host.View().PageViewInvertLine(view, {10, 10}, {50, 50});
    QVERIFY(window->Surface().HasOverlay());
    host.View().PageViewInvertLine(view, {10, 10}, {50, 50});
    QVERIFY(!window->Surface().HasOverlay());
    // A rectangle is drawn first so that the redraw has something to drop.
    host.View().PageViewDrawRect(view, {5, 5, 12, 12});
    host.View().PageViewRedraw(view);
    QVERIFY(!window->Surface().HasOverlay());

    // Selecting the default tool is what makes the host deactivate the test tool.
    host.View().SetActiveTool(host.View().GetDefaultTool(), true);
    QCOMPARE(gLog.events.back(), std::string("deactivate"));
    // Closing the window (its change discarded) frees its undo entries.
    gui_test::OnNextModal([](QWidget* box) { QVERIFY(gui_test::ClickButton(box, "Discard")); });
    window->close();
    // One drag made one entry, and undoing and redoing it added none, so exactly one is freed.
    QCOMPARE(gLog.freed, 1);
  }

  void toolButtonsShowWhetherTheirToolIsSelectedAndFlyoutsUnfold() {
    gui::DesktopHost host;
    gLog = ToolLog{};
    gLog.view = &host.View();
    gLog.type = host.Runtime().Atoms().FromString("Test:TurnTool");
    host::AVToolRec tool = MakeTestTool();
    gui::GuiView& view = host.View();
    view.RegisterTool(&tool);

    // A button on the host's toolbar, pressed while its tool is selected, with
    // a flyout holding a second button.
    static host::AVTool sTool = nullptr;
    sTool = &tool;
    // The button is named by the tool's atom, so its action appears in the windows as
    // "Test:TurnTool".
    host::AVToolButton button = view.NewToolButton(gLog.type, 2034);
    view.ToolButtonSetExecuteProc(button, host::MakeHostCallback(+[](void*) { gLog.view->SetActiveTool(sTool, true); }),
                                  nullptr);
    // Having this callback is what makes the action checkable: it is asked whether the button
    // should look pressed, and says yes while the tool is active.
    view.ToolButtonSetComputeMarkedProc(
        button, host::MakeHostCallback(+[](void*) { return gLog.view->GetActiveTool() == sTool; }), nullptr);
    view.ToolButtonSetLabelText(button, "Turn Tool", 100);
    host::AVToolButton inner = view.NewToolButton(host.Runtime().Atoms().FromString("Test:Inner"), 2035);
    view.ToolButtonSetExecuteProc(inner, host::MakeHostCallback(+[](void*) {}), nullptr);
    host::AVToolBar flyout = view.NewFlyout();
    view.ToolBarAddButton(flyout, inner);
    view.ToolButtonSetFlyout(button, flyout);
    // The neighbour is looked up before the button is on the toolbar, when nothing there has the
    // tool's name yet.
    view.ToolBarAddButtonNear(view.GetToolBar(), button, true,
                              view.ToolBarGetButtonByName(view.GetToolBar(), gLog.type));

    gui::MainWindow* window = host.OpenFile(QString::fromStdString(ColourPages(dir_).string()));
    QVERIFY(window != nullptr);
    // Windows take over toolbar changes through the event loop, so the action may appear a little
    // after OpenFile returns.
    QTRY_VERIFY(window->Plugins().ActionNamed("Test:TurnTool") != nullptr);
    QAction* action = window->Plugins().ActionNamed("Test:TurnTool");
    QVERIFY(action->isCheckable());
    QVERIFY(!action->isChecked());
    action->trigger();
    QCOMPARE(view.GetActiveTool(), &tool);
    QTRY_VERIFY(action->isChecked());
    // The tool is changed behind the button's back, so the mark has to go without a click on the
    // button.
    view.SetActiveTool(view.GetDefaultTool(), true);
    QTRY_VERIFY(!action->isChecked());

    QToolButton* unfolding = nullptr;
    // The flyout hangs on the QToolButton and not on the action, so the widget is found by
    // comparing default actions.
    for (QToolButton* b : window->Plugins().ToolBarNamed("Leaforax:HostTools")->findChildren<QToolButton*>()) {
      unfolding = b->defaultAction() == action ? b : unfolding;
    }
    QVERIFY(unfolding != nullptr && unfolding->menu() != nullptr);
    QCOMPARE(unfolding->menu()->actions().size(), 1);
    QCOMPARE(unfolding->menu()->actions().front()->objectName(), QString("Test:Inner"));

    // Destroying the button takes it off the window's toolbar.
    view.DestroyToolButton(button);
    QTRY_VERIFY(window->Plugins().ActionNamed("Test:TurnTool") == nullptr);
  }

  // The plug-in's alert keeps its words; its details name the page the host
  // refused, why, and how to change the other pages. The log says it too.
  void aFailedCommandsAlertDetailsNameThePage() {
    const fs::path path = dir_ / "damaged.pdf";
    // Three pages, of which the one at index 1 has a content stream that names the Flate filter
    // but holds plain text, so decoding fails. The index counts from 0, which is why the message
    // speaks of page 2.
    fixtures::WriteRawPdf(path, fixtures::RawPagesOneDrawing(
                                    3, 1, fixtures::RawStream("this is not deflated data", "/Filter /FlateDecode")));
    gui::DesktopHost host;
    gui::MainWindow* window = host.OpenFile(QString::fromStdString(path.string()));
    QVERIFY(window != nullptr);

    QString text;
    QString details;
    // Shared by both alerts of this test. Accepting the box is what lets the command that raised
    // it return.
    const auto readAlert = [&](QWidget* box) {
      auto* alert = qobject_cast<QMessageBox*>(box);
      QVERIFY(alert != nullptr);
      text = alert->text();
      details = alert->detailedText();
      alert->accept();
    };
    // Two modal windows follow one another within one trigger, so the second watcher is set from
    // inside the first, once the dialog has been confirmed.
    gui_test::OnNextModal([&](QWidget* dialog) {
      QVERIFY(gui_test::ClickButton(dialog, "OK"));
      gui_test::OnNextModal(readAlert);
    });
    window->Plugins().ActionNamed("KRVO:LeaforaScale")->trigger();
    QCOMPARE(text, QString("Program error. Operation did not complete succesefully."));
    const QString cause =
        "page 2: its content stream cannot be decoded (error decoding stream data for object 7 0: "
        "stream inflate: inflate: data: incorrect header check)";
    // The details are the cause, an empty line and the advice. In the log the same cause follows
    // the alert's words on one line.
    QCOMPARE(details, cause + "\n\nTo change the other pages, run the command on a page range without page 2.");
    QVERIFY(QString::fromStdString(testing_support::FileBytes(TheApp().LogPath()))
                .contains("Program error. Operation did not complete succesefully. " + cause));

    // The next command starts with nothing to tell: its alert has no details.
    text.clear();
    gui_test::OnNextModal(readAlert);
    // Run as a command, because it is the start of a new command that drops the reason kept from
    // the last one.
    host.RunCommand([&host] { host.View().Alert("Something to say."); });
    QCOMPARE(text, QString("Something to say."));
    QVERIFY(details.isEmpty());
  }

  void closingAChangedDocumentAsksFirst() {
    gui::DesktopHost host;
    const fs::path path = ColourPages(dir_);
    gui::MainWindow* window = host.OpenFile(QString::fromStdString(path.string()));
    // A QPointer turns null when the window is destroyed, which tells a window that is gone from
    // one that is merely hidden.
    QPointer<gui::MainWindow> guard(window);
    window->Plugins().ActionNamed("KRVO:LeaforaxRotateRight")->trigger();
    QVERIFY(window->isWindowModified());

    QString question;
    gui_test::OnNextModal([&](QWidget* box) {
      question = static_cast<QMessageBox*>(box)->text();
      QVERIFY(gui_test::ClickButton(box, "Cancel"));
    });
    // Returns with the window still open, as the watcher answers Cancel.
    window->close();
    QCOMPARE(question, QString("Save changes to \"colours.pdf\" before closing?"));
    QVERIFY(guard && guard->isVisible());

    // Save As writes the change to a new file, atomically, and the window
    // then shows that file.
    const fs::path copy = dir_ / "turned.pdf";
    QVERIFY(window->SaveAs(QString::fromStdString(copy.string())));
    QVERIFY(!window->isWindowModified());
    QVERIFY(window->windowTitle().startsWith("turned.pdf"));
    // Read back from the disk without the host, so the check does not depend on what the window
    // holds in memory.
    const auto saved = pdf::Document::Open(copy.string(), std::nullopt);
    QCOMPARE(saved->PageCount(), 3);
    // The saving cleared the change, so no question is expected and no watcher is set.
    window->close();
    // The window is deleted through the event loop and not inside close(), hence the retry.
    QTRY_VERIFY(!guard);
  }

  // The test of the same name runs once per row. The file has three pages in each, so 0, 2 and 7
  // stand for a count of none, too few and too many.
  void aPageTreeWithAWrongCountShowsEveryPageTheEngineReads_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("fewer") << 2;
    QTest::newRow("more") << 7;
  }

  // poppler believes the tree's /Count; the engine, and so the plug-in's
  // commands, walk its three kids.
  void aPageTreeWithAWrongCountShowsEveryPageTheEngineReads() {
    QFETCH(int, count);
    fixtures::Document doc = ColourDocument();
    // Changed in the finished page tree, where the three kids stay as they are and just the number
    // is wrong.
    doc.Qpdf().getRoot().getKey("/Pages").replaceKey("/Count", QPDFObjectHandle::newInteger(count));
    const fs::path path = dir_ / ("count-" + std::to_string(count) + ".pdf");
    doc.Write(path);
    // Shows that the file does mislead poppler when read directly. If poppler found three pages
    // here, the checks on the window below would prove nothing.
    try {
      QVERIFY(pdf::RenderSource::FromFile(path.string(), std::nullopt)->PageCount() != 3);
    } catch (const host::HostError&) {
      // Pages poppler counts but cannot find: it does not read the file at all.
    }

    gui::DesktopHost host;
    gui::MainWindow* window = host.OpenFile(QString::fromStdString(path.string()));
    QVERIFY(window != nullptr);
    QCOMPARE(host.PDModel().GetNumPages(window->Doc()), 3);
    QCOMPARE(window->Pages()->PageCount(), 3);
    for (int page = 0; page < 3; ++page) {
      // The colours prove that the pages are the right ones in the right order, which the count
      // alone does not.
      QVERIFY2(Shows(*window->Pages(), page, kColours[page]), qPrintable(QString::number(page)));
    }
  }

  // poppler reads every pixel of an image however small it is drawn; a page
  // with a 100000 x 100000 one held the renderer for minutes, and the pages
  // after it with it.
  void aPageWithAHugeImageLetsTheOthersShowAndShowsAStandInForIt() {
    fixtures::Document doc = ColourDocument();
    // At three bytes a pixel this image would need 100000 x 100000 x 3 bytes, or 30 000 000 000.
    // The stream holds 3000, so the file stays small while the declared size is huge.
    const QPDFObjectHandle huge =
        doc.Stream(std::string(3000, '\0'),
                   "<< /Type /XObject /Subtype /Image /Width 100000 /Height 100000 /ColorSpace /DeviceRGB "
                   "/BitsPerComponent 8 >>");
    // The matrix draws the image 412 wide and 592 high from the point 100, 100. It covers 100 to
    // 512 across and 100 to 692 up, which leaves a red border of 100 points and puts the page's
    // centre inside the image.
    doc.PageAt(0).XObject("Huge", huge).Content("q 412 0 0 592 100 100 cm /Huge Do Q");
    const fs::path path = dir_ / "huge-image.pdf";
    doc.Write(path);

    gui::DesktopHost host;
    QPointer<gui::MainWindow> window = host.OpenFile(QString::fromStdString(path.string()));
    QVERIFY(window != nullptr);
    gui::PageView& view = *window->Pages();
    QCOMPARE(view.PageCount(), 3);
    // The pages after the heavy one are checked first, while it may still be waiting for its
    // picture.
    for (int page : {1, 2}) {
      QVERIFY2(Shows(view, page, kColours[page]), qPrintable(QString::number(page)));
    }
    // The first page: its red paper around a grey stand-in for the image.
    view.GoToPage(0);
    const QRect page = view.PageRect(0);
    // This page gets 30 seconds. The red paper cannot pass for the grey, as its green and blue are
    // 0 against 192.
    QTRY_VERIFY_WITH_TIMEOUT(
        Near(view.viewport()->grab().toImage().pixelColor(page.center()), QColor(0xc0, 0xc0, 0xc0)), 30000);
    const QImage shot = view.viewport()->grab().toImage();
    QVERIFY(Near(shot.pixelColor(page.topLeft() + QPoint(5, 5)), kColours[0]));

    // The window closes at once: no render holds it.
    window->close();
    QTRY_VERIFY(!window);
  }

  void droppedFilesOpenInWindowsOfTheirOwn() {
    gui::DesktopHost host;
    gui::MainWindow* empty = host.EmptyWindow();
    empty->show();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(ColourPages(dir_).string()))});
    // A drop is preceded by an enter event, and a widget that does not accept the enter would get
    // no drop from the window system. The events are sent directly, so the test checks the
    // acceptance itself.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(empty, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(empty, &drop);
    // The file opens in a new window, which becomes the active one; the window it was dropped on
    // stays empty.
    QVERIFY(host.ActiveWindow() != nullptr);
    QCOMPARE(host.PDModel().GetNumPages(host.ActiveWindow()->Doc()), 3);
    QVERIFY(host.RecentFiles().contains(QString::fromStdString((dir_ / "colours.pdf").string())));
  }

  void anEncryptedFileOpensOnceItsPasswordIsGivenAndItsChangesShow() {
    fixtures::Document locked;
    // The two fills are the first and last of kColours, so page 1 of this file is compared with
    // kColours[2] below.
    locked.AddPage(fixtures::kLetter).Content("1 0 0 rg 0 0 612 792 re f");
    locked.AddPage(fixtures::kLetter).Content("0 0 1 rg 0 0 612 792 re f");
    locked.Encrypt({"user-secret", "owner-secret"});
    const QString path = QString::fromStdString((dir_ / "locked.pdf").string());
    locked.Write(path.toStdString());

    gui::DesktopHost host;
    QStringList prompts;
    // Makes a handler for one password prompt. The password and the choice are copied into it
    // because it runs later, when the dialog appears; the prompts are held by reference so that
    // the texts add up across dialogs.
    const auto answer = [&prompts](const QString& password, bool accept) {
      return [&prompts, password, accept](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->textEchoMode(), QLineEdit::Password);
        prompts << dialog->labelText();
        dialog->setTextValue(password);
        accept ? dialog->accept() : dialog->reject();
      };
    };
    // Cancelled: nothing opens and nothing is reported.
    gui_test::OnNextModal(answer(QString(), false));
    QVERIFY(host.OpenFile(path) == nullptr);
    QCOMPARE(prompts, QStringList{"\"locked.pdf\" is protected by a password. Enter it to open the document:"});

    // A wrong password asks again; the right one opens the document (the
    // owner's, as the plug-in changes only documents their owner opened).
    gui_test::OnNextModal([&](QWidget* modal) {
      answer("guess", true)(modal);
      gui_test::OnNextModal(answer("owner-secret", true));
    });
    gui::MainWindow* window = host.OpenFile(path);
    QVERIFY(window != nullptr);
    // One prompt from the cancelled attempt and two from this one. The last has a different text,
    // which says that the password was wrong.
    QCOMPARE(prompts.size(), 3);
    QCOMPARE(prompts[2], "The password is wrong. Enter the password of \"locked.pdf\":");
    QVERIFY(Shows(*window->Pages(), 0, kColours[0]));

    // The view reads the changed, still encrypted document with the same password.
    window->Plugins().ActionNamed("KRVO:LeaforaxRotateLeft")->trigger();
    QTRY_VERIFY(window->Pages()->PageRect(0).width() > window->Pages()->PageRect(0).height());
    // A page that was not turned is checked as well: it too is drawn from the changed document,
    // and needs the password again.
    QVERIFY(Shows(*window->Pages(), 1, kColours[2]));
  }

  void aDocumentOpensInANewWindowUnderATemporaryTitle() {
    gui::DesktopHost host;
    // The document is opened in the model first and has no window until the view is given it.
    host::PDDoc doc = host.PDModel().OpenDoc(ColourPages(dir_).string(), std::nullopt);
    host::AVDoc window = host.View().OpenDocInNewWindow(doc, "Booklet of colours");
    QVERIFY(window != nullptr);
    QCOMPARE(host.View().GetActiveDoc(), window);
    // The title given replaces the file's name, which is still colours.pdf.
    QVERIFY(host.WindowOf(window)->windowTitle().startsWith("Booklet of colours"));
  }

  // Every Help entry and every dialog's "Help..." asks the host to open a page
  // that the build put in place, and no page links to one that is missing.
  void everyHelpEntryAndHelpButtonOpensAPageThatExists() {
    gui::DesktopHost host;
    gui::MainWindow* window = host.OpenFile(QString::fromStdString(ColourPages(dir_).string()));
    QVERIFY(window != nullptr);
    for (const char* entry : {"KRVO:LeaforaHelp", "KRVO:LeaforaMainHelp", "KRVO:LeaforaxShowHelp"}) {
      QAction* action = window->Plugins().ActionNamed(entry);
      QVERIFY2(action != nullptr, entry);
      action->trigger();
    }
    // Pairs a command's action with the file name its Help button has to open.
    const struct {
      const char* command;
      const char* topic;
    } kDialogs[] = {{"KRVO:LeaforaCreateBooklet", "CreateBooklet.htm"},
                    {"KRVO:LeaforaRepeat", "RepeatPageContent.htm"}};
    for (const auto& dialog : kDialogs) {
      bool helped = false;
      // Help leaves the dialog open, so Cancel must follow or the trigger would not return. The
      // flag stays false if there is no such button or no dialog came up.
      gui_test::OnNextModal([&helped](QWidget* modal) {
        helped = gui_test::ClickButton(modal, "Help...");
        QVERIFY(gui_test::ClickButton(modal, "Cancel"));
      });
      window->Plugins().ActionNamed(dialog.command)->trigger();
      QVERIFY2(helped, dialog.command);
      QCOMPARE(fs::path(host.View().HelpShown().back()).filename().string(), std::string(dialog.topic));
    }
    const std::vector<std::string>& shown = host.View().HelpShown();
    // Three menu and toolbar entries and two dialogs make five, in the order they were used. The
    // first three are the entries, which lead to the index page.
    QCOMPARE(shown.size(), std::size_t{5});
    for (std::size_t i = 0; i < 3; ++i) {
      QCOMPARE(fs::path(shown[i]).filename().string(), std::string("index.html"));
    }
    for (const std::string& page : shown) {
      QVERIFY2(fs::is_regular_file(page), page.c_str());
    }

    const fs::path help = fs::path(shown.front()).parent_path();
    // Captures a link's target up to the closing quote, a # or a colon: "A.htm#top" gives A.htm,
    // while "#top" within the same page gives no match and is passed over.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+)"));
    for (const fs::directory_entry& page : fs::directory_iterator(help)) {
      const QString text = QString::fromStdString(testing_support::FileBytes(page.path()));
      for (const QRegularExpressionMatch& match : link.globalMatch(text)) {
        // Targets are resolved against the one help folder, and the message names both the page
        // and its broken link.
        QVERIFY2(
            fs::is_regular_file(help / match.captured(1).toStdString()),
            qPrintable(QString::fromStdString(page.path().filename().string()) + " links to " + match.captured(1)));
      }
    }

    // The page a dialog opened, as a browser shows it, to look at.
    QTextBrowser browser;
    // Lets the browser find files that a page names relative to the help folder.
    browser.setSearchPaths({QString::fromStdString(help.string())});
    browser.setSource(QUrl::fromLocalFile(QString::fromStdString(shown.back())));
    browser.resize(900, 1000);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    // Checks that the page was loaded and parsed, since an empty browser could be grabbed and
    // saved just as well.
    QVERIFY(browser.toPlainText().contains("Repeat Page Content"));
    const fs::path out = fs::path(LEAFORAX_SCREENSHOT_DIR);
    fs::create_directories(out);
    QVERIFY(browser.grab().save(QString::fromStdString((out / "help-repeat-page-content.png").string())));
  }

  void screenshotOfTheWindowWithThePluginMenuUnfolded() {
    const std::vector<std::string> corpus = testing_support::CorpusFiles();
    // A missing corpus shows as a marker in first place and not as an empty list, so front() can
    // be read before the folder is known to exist.
    if (corpus.front() == testing_support::kCorpusMissing) {
      QSKIP("corpus folder not found");
    }
    gui::DesktopHost host;
    const fs::path file = testing_support::CorpusDir() / "pdflib-linearized_with_object_streams.pdf";
    // Prefers one fixed file, which keeps the picture comparable between runs, and falls back to
    // the first file of the corpus.
    gui::MainWindow* window = host.OpenFile(QString::fromStdString(
        fs::exists(file) ? file.string() : (testing_support::CorpusDir() / corpus.front()).string()));
    QVERIFY(window != nullptr);
    window->resize(1100, 800);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY_WITH_TIMEOUT(!window->Pages()->viewport()->grab().toImage().isNull(), 5000);
    QTest::qWait(1500);  // the first pages' images

    const fs::path out = fs::path(LEAFORAX_SCREENSHOT_DIR);
    fs::create_directories(out);
    QVERIFY(window->grab().save(QString::fromStdString((out / "main-window.png").string())));

    QMenu* extensions = window->ExtensionsMenu();
    QMenu* root = Submenu(*extensions, "KRVO:LeaforaRoot");
    // The menus are opened by hand where a click would put them: the first below its title in the
    // menu bar, the second to the right of its entry. The outer one has to be on screen first, as
    // the inner one's place is worked out from it.
    const QRect extensionsRect = window->menuBar()->actionGeometry(extensions->menuAction());
    extensions->popup(window->menuBar()->mapToGlobal(extensionsRect.bottomLeft()));
    QVERIFY(QTest::qWaitForWindowExposed(extensions));
    root->popup(extensions->mapToGlobal(extensions->actionGeometry(root->menuAction()).topRight()));
    QVERIFY(QTest::qWaitForWindowExposed(root));
    QTest::qWait(100);

    // Open menus are top-level windows of their own and do not appear in a grab of the main
    // window, so they are painted over it at their positions relative to the window.
    QImage shot = window->grab().toImage();
    QPainter painter(&shot);
    painter.drawPixmap(window->mapFromGlobal(extensions->pos()), extensions->grab());
    painter.drawPixmap(window->mapFromGlobal(root->pos()), root->grab());
    // The painter has to finish before the image it paints on is saved.
    painter.end();
    QVERIFY(shot.save(QString::fromStdString((out / "main-window-plugin-menu.png").string())));
    root->hide();
    extensions->hide();
  }

private:
  // Set in initTestCase and shared by the tests, several of which write colours.pdf here anew.
  fs::path dir_;
};

// Provides main with a QApplication, which the widgets need, and runs the slots of the class.
QTEST_MAIN(DesktopHostTest)
#include "DesktopHostTest.moc"
