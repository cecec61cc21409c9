// The page thumbnails of a document window: selection with the mouse and the
// keys, the selection as the page range command dialogs open with, moving
// pages by dragging and deleting them with the Delete key, both undoable.
// Real widgets, headless, real PDFs.

#include "GuiTestSupport.h"
#include "gui/DesktopHost.h"
#include "gui/MainWindow.h"
#include "gui/PageView.h"
#include "gui/PluginUi.h"
#include "gui/ThumbnailSidebar.h"
#include "pdf/Document.h"
#include "pdf/Page.h"
#include "support/NumberedPages.h"
#include "support/TestPaths.h"

#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using gui::ThumbnailSidebar;
using gui_test::Send;

// The one-based numbers of the numbered pages (page p is 100 + p points wide)
// in their order in the open document.
std::vector<int> Order(pdf::Document& document) {
  std::vector<int> order;
  for (int i = 0; i < document.PageCount(); ++i) {
    const host::ASFixedRect box = document.PageAt(i).MediaBox();
    order.push_back(static_cast<int>(std::lround(host::FixedToDouble(box.right - box.left))) - 100);
  }
  return order;
}

std::vector<int> Iota(int count) {
  std::vector<int> numbers(static_cast<std::size_t>(count));
  std::iota(numbers.begin(), numbers.end(), 1);
  return numbers;
}

QPoint Centre(ThumbnailSidebar& thumbs, int page) {
  return thumbs.PageRect(page).center();
}

void ClickPage(ThumbnailSidebar& thumbs, int page, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  thumbs.scrollTo(thumbs.model()->index(page, 0));
  QTest::mouseClick(thumbs.viewport(), Qt::LeftButton, modifiers, Centre(thumbs, page));
}

// A drag with the left button, in steps, as a hand would make it.
void DragTo(ThumbnailSidebar& thumbs, QPoint from, QPoint to) {
  QWidget* viewport = thumbs.viewport();
  Send(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int step = 1; step <= 4; ++step) {
    Send(viewport, QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
  }
  Send(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

QAction* UndoAction(gui::MainWindow& window) {
  emit window.EditMenu()->aboutToShow();
  return window.EditMenu()->actions().at(0);
}

QAction* RedoAction(gui::MainWindow& window) {
  emit window.EditMenu()->aboutToShow();
  return window.EditMenu()->actions().at(1);
}

// A page number in a dialog's edit or spin box.
QString NumberIn(QWidget* dialog, const char* name) {
  if (auto* edit = dialog->findChild<QLineEdit*>(name)) {
    return edit->text();
  }
  if (auto* spin = dialog->findChild<QSpinBox*>(name)) {
    return QString::number(spin->value());
  }
  return QStringLiteral("<none>");
}

struct Opened {
  gui::MainWindow* window = nullptr;
  ThumbnailSidebar* thumbs = nullptr;
  pdf::Document* document = nullptr;
};

}  // namespace

class ThumbnailSidebarTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(testing_support::TestOutputDir("thumbs-config").string()));
    dir_ = testing_support::TestOutputDir("thumbnails");
    numbered_ = dir_ / "numbered.pdf";
    testing_support::WriteNumberedPages(numbered_, 8);
  }

  void cleanup() {
    for (QTimer* watcher : qApp->findChildren<QTimer*>(gui_test::kModalWatcher)) {
      watcher->deleteLater();
    }
  }

  void clicksShiftClicksCtrlClicksAndCtrlASelect() {
    gui::DesktopHost host;
    const Opened opened = Open(host, numbered_);
    ThumbnailSidebar& thumbs = *opened.thumbs;
    QTRY_VERIFY_WITH_TIMEOUT(thumbs.HasThumbnail(0), 10000);

    ClickPage(thumbs, 1);
    QCOMPARE(thumbs.SelectedPages(), (std::vector<int>{1}));
    QCOMPARE(opened.window->CurrentPage(), 1);  // a click shows the page

    ClickPage(thumbs, 3, Qt::ShiftModifier);
    QCOMPARE(thumbs.SelectedPages(), (std::vector<int>{1, 2, 3}));
    ClickPage(thumbs, 5, Qt::ControlModifier);
    QCOMPARE(thumbs.SelectedPages(), (std::vector<int>{1, 2, 3, 5}));
    ClickPage(thumbs, 2, Qt::ControlModifier);
    QCOMPARE(thumbs.SelectedPages(), (std::vector<int>{1, 3, 5}));
    // Separate runs give the host's range from the first to the last.
    QCOMPARE(opened.window->SelectedPageRange(), (host::AVPageRange{1, 5}));

    // A plain click on a selected page keeps only that one.
    ClickPage(thumbs, 3);
    QCOMPARE(thumbs.SelectedPages(), (std::vector<int>{3}));

    QTest::keyClick(&thumbs, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(thumbs.SelectedPages(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    thumbs.clearSelection();
    QCOMPARE(opened.window->SelectedPageRange(), std::nullopt);

    // The thumbnails follow the page view and mark its page.
    opened.window->GoToPage(6);
    QCOMPARE(thumbs.currentIndex().row(), 6);
    QVERIFY(thumbs.viewport()->rect().intersects(thumbs.PageRect(6)));
    QCOMPARE(opened.window->CurrentPage(), 6);
  }

  void dialogsOpenOnTheSelectedPages_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("hasRadio");
    QTest::newRow("Scale Page Content") << "KRVO:LeaforaScale" << true;
    QTest::newRow("Move Pages") << "KRVO:LeaforaMove" << false;
    QTest::newRow("Divide Pages") << "KRVO:LeaforaDivide" << true;
    QTest::newRow("Delete Blank Pages") << "KRVO:LeaforaDeleteBlankPages" << true;
  }

  void dialogsOpenOnTheSelectedPages() {
    QFETCH(QString, action);
    QFETCH(bool, hasRadio);
    gui::DesktopHost host;
    const Opened opened = Open(host, numbered_);
    ThumbnailSidebar& thumbs = *opened.thumbs;
    QAction* command = opened.window->Plugins().ActionNamed(action.toStdString());
    QVERIFY(command != nullptr);

    struct Shown {
      bool range = false;
      QString from, to;
    };
    const auto open = [&] {
      Shown shown;
      gui_test::OnNextModal([&](QWidget* dialog) {
        if (auto* radio = dialog->findChild<QRadioButton*>("pagesFrom")) {
          shown.range = radio->isChecked();
        }
        shown.from = NumberIn(dialog, "fromPage");
        shown.to = NumberIn(dialog, "toPage");
        QVERIFY(gui_test::ClickButton(dialog, "Cancel"));
      });
      emit opened.window->ExtensionsMenu()->aboutToShow();
      command->trigger();
      return shown;
    };

    const Shown before = open();
    ClickPage(thumbs, 2);
    ClickPage(thumbs, 4, Qt::ShiftModifier);
    Shown shown = open();
    QCOMPARE(shown.from, QString("3"));
    QCOMPARE(shown.to, QString("5"));
    QCOMPARE(shown.range, hasRadio);

    // Separate runs: from the first to the last selected page.
    ClickPage(thumbs, 1);
    ClickPage(thumbs, 6, Qt::ControlModifier);
    shown = open();
    QCOMPARE(shown.from, QString("2"));
    QCOMPARE(shown.to, QString("7"));

    // Cancelled, the prefilled copy left the stored settings as they were.
    thumbs.clearSelection();
    const Shown after = open();
    QCOMPARE(after.from, before.from);
    QCOMPARE(after.to, before.to);
    QCOMPARE(after.range, before.range);
  }

  void draggingMovesTheSelectedPagesUndoably_data() {
    QTest::addColumn<std::vector<int>>("selected");
    QTest::addColumn<int>("before");
    QTest::addColumn<std::vector<int>>("expected");
    QTest::newRow("3-4 before page 1") << std::vector<int>{2, 3} << 0 << std::vector<int>{3, 4, 1, 2, 5, 6, 7, 8};
    QTest::newRow("2-3 behind page 6") << std::vector<int>{1, 2} << 6 << std::vector<int>{1, 4, 5, 6, 2, 3, 7, 8};
    QTest::newRow("2 and 5 to the end") << std::vector<int>{1, 4} << 8 << std::vector<int>{1, 3, 4, 6, 7, 8, 2, 5};
    QTest::newRow("1 and 7 before page 4") << std::vector<int>{0, 6} << 3 << std::vector<int>{2, 3, 1, 7, 4, 5, 6, 8};
    QTest::newRow("3-4 between themselves") << std::vector<int>{2, 3} << 3 << Iota(8);
    QTest::newRow("3-4 behind page 4") << std::vector<int>{2, 3} << 4 << Iota(8);
  }

  void draggingMovesTheSelectedPagesUndoably() {
    QFETCH(std::vector<int>, selected);
    QFETCH(int, before);
    QFETCH(std::vector<int>, expected);
    gui::DesktopHost host;
    const Opened opened = Open(host, numbered_, 1500);
    ThumbnailSidebar& thumbs = *opened.thumbs;
    ClickPage(thumbs, selected.front());
    for (std::size_t i = 1; i < selected.size(); ++i) {
      ClickPage(thumbs, selected[i], Qt::ControlModifier);
    }
    // The drop point: the top quarter of the page it goes in front of, the
    // bottom of the last one for the end.
    const QRect target = thumbs.PageRect(std::min(before, 7));
    const QPoint drop = before < 8 ? QPoint(target.center().x(), target.top() + target.height() / 4)
                                   : QPoint(target.center().x(), target.bottom() - 2);
    // Every thumbnail in sight: nothing scrolls under the pointer.
    QVERIFY(thumbs.viewport()->rect().contains(thumbs.PageRect(7)));
    DragTo(thumbs, Centre(thumbs, selected.front()), drop);

    QCOMPARE(Order(*opened.document), expected);
    if (expected == Iota(8)) {
      QVERIFY(!UndoAction(*opened.window)->isEnabled());
      QVERIFY(!opened.window->isWindowModified());
      return;
    }
    QVERIFY(opened.window->isWindowModified());
    // The moved pages stay selected where they are now.
    const int start =
        static_cast<int>(std::find(expected.begin(), expected.end(), selected.front() + 1) - expected.begin());
    std::vector<int> now(selected.size());
    std::iota(now.begin(), now.end(), start);
    QCOMPARE(thumbs.SelectedPages(), now);

    QAction* undo = UndoAction(*opened.window);
    QCOMPARE(undo->text(), QString("Undo Move Pages"));
    undo->trigger();
    QCOMPARE(Order(*opened.document), Iota(8));
    QAction* redo = RedoAction(*opened.window);
    QCOMPARE(redo->text(), QString("Redo Move Pages"));
    redo->trigger();
    QCOMPARE(Order(*opened.document), expected);

    // The file saved has the new order.
    const fs::path saved = dir_ / "moved.pdf";
    QVERIFY(opened.window->SaveAs(QString::fromStdString(saved.string())));
    QCOMPARE(testing_support::NumberedPageOrder(saved), expected);
  }

  // A command without an undo entry of its own changes the document under the
  // move's entry: undoing it then would move other pages (the reversed order
  // keeps the count, the inserted page does not), so the entry goes.
  void aMoveIsNotUndoneOnceACommandChangedTheDocument_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<std::vector<int>>("expected");
    QTest::newRow("Reverse Page Order") << "KRVO:LeaforaReverse" << std::vector<int>{8, 7, 6, 5, 2, 1, 4, 3};
    // The blank page has the size, and so the number, of the page it follows.
    QTest::newRow("Insert Blank Pages") << "KRVO:LeaforaInsertBlank" << std::vector<int>{3, 4, 1, 2, 5, 6, 7, 8, 8};
  }

  void aMoveIsNotUndoneOnceACommandChangedTheDocument() {
    QFETCH(QString, action);
    QFETCH(std::vector<int>, expected);
    gui::DesktopHost host;
    const Opened opened = Open(host, numbered_, 1500);
    ThumbnailSidebar& thumbs = *opened.thumbs;
    ClickPage(thumbs, 2);
    ClickPage(thumbs, 3, Qt::ShiftModifier);
    DragTo(thumbs, Centre(thumbs, 2), thumbs.PageRect(0).topLeft() + QPoint(20, 10));
    QCOMPARE(Order(*opened.document), (std::vector<int>{3, 4, 1, 2, 5, 6, 7, 8}));
    QVERIFY(UndoAction(*opened.window)->isEnabled());

    thumbs.clearSelection();
    gui_test::OnNextModal([](QWidget* dialog) { QVERIFY(gui_test::ClickButton(dialog, "OK")); });
    emit opened.window->ExtensionsMenu()->aboutToShow();
    opened.window->Plugins().ActionNamed(action.toStdString())->trigger();
    QVERIFY(!UndoAction(*opened.window)->isEnabled());
    UndoAction(*opened.window)->trigger();
    const fs::path saved = dir_ / "after-command.pdf";
    QVERIFY(opened.window->SaveAs(QString::fromStdString(saved.string())));
    QCOMPARE(testing_support::NumberedPageOrder(saved), expected);
  }

  // Without the owner password the document's security forbids reordering
  // and deleting pages: the sidebar says so and changes nothing.
  void securityThatForbidsAssemblingRefusesMovesAndDeletions() {
    // The numbered pages, openable without a password, under an owner password.
    const fs::path file = dir_ / "owner.pdf";
    QCOMPARE(
        QProcess::execute("qpdf", {"--encrypt", "", "leaforax-owner", "256", "--assemble=n", "--modify=none", "--",
                                   QString::fromStdString(numbered_.string()), QString::fromStdString(file.string())}),
        0);
    gui::DesktopHost host;
    const Opened opened = Open(host, file);
    QVERIFY(opened.window != nullptr);
    ThumbnailSidebar& thumbs = *opened.thumbs;
    const int count = opened.document->PageCount();
    QVERIFY(count >= 2);
    const std::vector<int> order = Order(*opened.document);

    QString alert;
    const auto expectAlert = [&] {
      gui_test::OnNextModal([&](QWidget* box) {
        alert = static_cast<QMessageBox*>(box)->text();
        QVERIFY(gui_test::ClickButton(box, "OK"));
      });
    };
    ClickPage(thumbs, 1);
    expectAlert();
    QTest::keyClick(&thumbs, Qt::Key_Delete);
    QVERIFY(alert.contains("security"));
    alert.clear();
    expectAlert();
    DragTo(thumbs, Centre(thumbs, 1), thumbs.PageRect(0).topLeft() + QPoint(20, 10));
    QVERIFY(alert.contains("security"));
    QCOMPARE(opened.document->PageCount(), count);
    QCOMPARE(Order(*opened.document), order);
    QVERIFY(!UndoAction(*opened.window)->isEnabled());
  }

  void deleteAsksAndDeletesUndoably() {
    gui::DesktopHost host;
    const Opened opened = Open(host, numbered_);
    ThumbnailSidebar& thumbs = *opened.thumbs;
    ClickPage(thumbs, 1);
    ClickPage(thumbs, 2, Qt::ShiftModifier);
    ClickPage(thumbs, 5, Qt::ControlModifier);

    const auto pressDelete = [&](const QString& answer) {
      QString question;
      gui_test::OnNextModal([&](QWidget* box) {
        question = static_cast<QMessageBox*>(box)->text();
        QVERIFY(gui_test::ClickButton(box, answer));
      });
      QTest::keyClick(&thumbs, Qt::Key_Delete);
      return question;
    };

    QCOMPARE(pressDelete("No"), QString("Delete pages 2-3, 6?"));
    QCOMPARE(Order(*opened.document), Iota(8));
    QVERIFY(!UndoAction(*opened.window)->isEnabled());

    QCOMPARE(pressDelete("Yes"), QString("Delete pages 2-3, 6?"));
    QCOMPARE(Order(*opened.document), (std::vector<int>{1, 4, 5, 7, 8}));
    QTRY_COMPARE_WITH_TIMEOUT(thumbs.model()->rowCount(), 5, 10000);
    QCOMPARE(UndoAction(*opened.window)->text(), QString("Undo Delete Pages"));

    UndoAction(*opened.window)->trigger();
    QCOMPARE(Order(*opened.document), Iota(8));
    QTRY_COMPARE_WITH_TIMEOUT(thumbs.model()->rowCount(), 8, 10000);
    // The pages put back are pages of the file again.
    const fs::path saved = dir_ / "restored.pdf";
    QVERIFY(opened.window->SaveAs(QString::fromStdString(saved.string())));
    QCOMPARE(testing_support::NumberedPageOrder(saved), Iota(8));

    RedoAction(*opened.window)->trigger();
    QCOMPARE(Order(*opened.document), (std::vector<int>{1, 4, 5, 7, 8}));
    QTRY_COMPARE_WITH_TIMEOUT(thumbs.model()->rowCount(), 5, 10000);

    // One page alone.
    ClickPage(thumbs, 4);
    QCOMPARE(pressDelete("Yes"), QString("Delete page 5?"));
    QCOMPARE(Order(*opened.document), (std::vector<int>{1, 4, 5, 7}));
    QTRY_COMPARE_WITH_TIMEOUT(thumbs.model()->rowCount(), 4, 10000);

    // Never every page: refused, with a note.
    QTest::keyClick(&thumbs, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(pressDelete("OK"), QString("A document keeps at least one page: not every page can be deleted."));
    QCOMPARE(Order(*opened.document), (std::vector<int>{1, 4, 5, 7}));
  }

  void aThousandPagesRenderOnlyWhatIsInSight() {
    const fs::path file = dir_ / "thousand.pdf";
    testing_support::WriteLabelledPages(file, 1000, 300, 400);
    gui::DesktopHost host;
    const Opened opened = Open(host, file);
    ThumbnailSidebar& thumbs = *opened.thumbs;
    QCOMPARE(thumbs.model()->rowCount(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(thumbs.HasThumbnail(0), 10000);
    QTest::qWait(200);
    QVERIFY(!thumbs.HasThumbnail(500));
    QVERIFY(!thumbs.HasThumbnail(999));

    // Following the page view to the end brings the last pages in sight.
    opened.window->GoToPage(999);
    QTRY_VERIFY_WITH_TIMEOUT(thumbs.HasThumbnail(999), 10000);
    QTest::keyClick(&thumbs, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(opened.window->SelectedPageRange(), (host::AVPageRange{0, 999}));
  }

  void screenshotOfTheSidebarWithASelection() {
    const fs::path file = dir_ / "labelled.pdf";
    testing_support::WriteLabelledPages(file, 12, 300, 400);
    gui::DesktopHost host;
    const Opened opened = Open(host, file);
    ThumbnailSidebar& thumbs = *opened.thumbs;
    ClickPage(thumbs, 1);
    ClickPage(thumbs, 3, Qt::ShiftModifier);
    opened.window->GoToPage(2);
    QTRY_VERIFY_WITH_TIMEOUT(thumbs.HasThumbnail(0) && thumbs.HasThumbnail(4), 10000);
    QTest::qWait(500);  // the page view's own pictures
    const fs::path out = fs::path(LEAFORAX_SCREENSHOT_DIR);
    fs::create_directories(out);
    QVERIFY(opened.window->grab().save(QString::fromStdString((out / "thumbnail-sidebar.png").string())));
  }

private:
  Opened Open(gui::DesktopHost& host, const fs::path& file, int height = 760) {
    Opened opened;
    opened.window = host.OpenFile(QString::fromStdString(file.string()));
    if (opened.window == nullptr) {
      return opened;
    }
    opened.window->resize(1000, height);
    opened.window->show();
    (void)QTest::qWaitForWindowExposed(opened.window);
    opened.thumbs = opened.window->Thumbnails();
    opened.document = host.DocumentOf(opened.window->Doc());
    return opened;
  }

  fs::path dir_;
  fs::path numbered_;
};

QTEST_MAIN(ThumbnailSidebarTest)
#include "ThumbnailSidebarTest.moc"
