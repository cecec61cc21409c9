// The Move Pages dialog as a user meets it: its texts, the destination radios
// and their enabling, a range that cannot run backwards, the refusal of a
// destination inside the range, the menu command that runs it, and a
// screenshot filled in.

#include "dialogs/DlgMovePages.h"
#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/FixtureBuilder.h"
#include "settings/OperationSettings.h"
#include "shell/LeaforaApp.h"
#include "support/DialogTestSupport.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace dialog_testing;

namespace fs = std::filesystem;

// Enters a value through key events, as a user would, so the box's own signals and the dialog's
// reactions run. The old text is cleared first; otherwise the digits would be added to it. They
// arrive one at a time, so 12 is typed by way of 1.
void Retype(QSpinBox* spin, int value) {
  QVERIFY(spin != nullptr);
  spin->selectAll();
  QTest::keyClick(spin, Qt::Key_Delete);
  QTest::keyClicks(spin, QString::number(value));
}

// Pages count from 0 here and from 1 in the dialog. For insertAfter, -1 means before the first
// page and -2 after the last; 0 and up is the page to insert behind, so 6 appears as page 7.
OperationSettings MoveSettings(int start, int last, int insertAfter) {
  OperationSettings settings;
  settings.StartPage = start;
  settings.LastPage = last;
  settings.InsertAfter = insertAfter;
  return settings;
}

// Qt Test runs each private slot as a test of its own, with init before it and cleanup after it.
class MovePagesDialogTest : public QObject {
  Q_OBJECT

  pdf::HeadlessView& View() { return session_->host.View(); }

private slots:
  void init() {
    // A new session for every test keeps the choices stored by the menu command out of the others.
    session_ = std::make_unique<testing_support::PluginSession>();
    QVERIFY2(session_->plugin != nullptr, session_->whyNot.c_str());
    dir_ = testing_support::TestOutputDir(std::string("move-pages-dialog-") + QTest::currentTestFunction());
  }

  void cleanup() { session_.reset(); }

  void showsItsTextsAndTheStoredDestination() {
    struct Case {
      int insertAfter;
      const char* radio;
      int page;
    };
    // The last number is what the destination box shows. For the two fixed destinations there is
    // no page to show, so it stands at 1 and is disabled.
    const Case cases[] = {{-2, "afterLastPage", 1}, {-1, "beforeFirstPage", 1}, {6, "afterThisPage", 7}};
    for (const Case& c : cases) {
      CDlgMovePages dialog(MoveSettings(2, 4, c.insertAfter), true);
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      QCOMPARE(dialog.windowTitle(), QString("Move Pages"));
      QCOMPARE(dialog.findChild<QLabel*>("informationText")->text(),
               QString("This dialog allows you to move pages within the document. Please select pages that need to "
                       "be moved and destination location."));
      QCOMPARE(GroupTitles(dialog), (QStringList{"Information", "Pages To Move", "Where To Move"}));
      QCOMPARE(dialog.findChild<QRadioButton*>("beforeFirstPage")->text(),
               QString("Before first page of the document"));
      QCOMPARE(dialog.findChild<QRadioButton*>("afterLastPage")->text(), QString("After last page of the document"));
      QCOMPARE(dialog.findChild<QRadioButton*>("afterThisPage")->text(), QString("After this page:"));
      QVERIFY(dialog.findChild<QRadioButton*>(c.radio)->isChecked());
      auto* page = dialog.findChild<QSpinBox*>("destinationPage");
      QCOMPARE(page->value(), c.page);
      QCOMPARE(page->isEnabled(), c.insertAfter >= 0);
      // The stored range 2 to 4 is shown as pages 3 to 5.
      QCOMPARE(dialog.findChild<QSpinBox*>("fromPage")->value(), 3);
      QCOMPARE(dialog.findChild<QSpinBox*>("toPage")->value(), 5);
      QCOMPARE(Items(*dialog.findChild<QComboBox*>("subset")),
               (QStringList{"All Pages", "Odd Pages Only", "Even Pages Only"}));
    }
  }

  void theRangeNeverRunsBackwardsAndOkStoresTheChoice() {
    CDlgMovePages dialog(MoveSettings(2, 4, -2), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* from = dialog.findChild<QSpinBox*>("fromPage");
    auto* to = dialog.findChild<QSpinBox*>("toPage");
    // The range starts as 3 to 5. A first page of 9 pushes the last page up to 9, and a last page
    // of 4 then pulls the first page down to 4. The field just typed in wins and the other one
    // follows.
    Retype(from, 9);
    QCOMPARE(to->value(), 9);
    Retype(to, 4);
    QCOMPARE(from->value(), 4);
    // Leaves the range at 4 to 6, so destination 12 lies outside it and OK is accepted.
    Retype(to, 6);
    Click(dialog.findChild<QRadioButton*>("afterThisPage"));
    QVERIFY(dialog.findChild<QSpinBox*>("destinationPage")->isEnabled());
    Retype(dialog.findChild<QSpinBox*>("destinationPage"), 12);
    dialog.findChild<QComboBox*>("subset")->setCurrentIndex(2);
    Click(Button(dialog, QDialogButtonBox::Ok));
    QVERIFY(!dialog.isVisible());
    const OperationSettings& result = dialog.Settings();
    // Everything goes back to counting from 0: pages 4 to 6 become 3 to 5, and destination 12
    // becomes 11.
    QCOMPARE(result.StartPage, 3);
    QCOMPARE(result.LastPage, 5);
    QCOMPARE(result.InsertAfter, 11);
    QCOMPARE(result.PageSubset, 2);
    QCOMPARE(result.PageSelection, 2);
  }

  void aDestinationInsideTheRangeIsRefused() {
    struct Case {
      int start, last, insertAfter;
      const char* message;
    };
    // In the first case page 4 lies between pages 3 and 5. In the second, pages 1 and 2 would go
    // before the first page, where they already are; this is refused in the same way. The message
    // gives the range as the user sees it, counted from 1.
    const Case cases[] = {
        {2, 4, 3, "(3 - 5)"},
        {0, 1, -1, "(1 - 2)"},
    };
    for (const Case& c : cases) {
      CDlgMovePages dialog(MoveSettings(c.start, c.last, c.insertAfter), true);
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      QString shown;
      // Set up before the click, because the click on OK does not return until the message box has
      // been closed.
      WhenModal<QMessageBox>([&](QMessageBox& box) {
        shown = box.text();
        Click(box.button(QMessageBox::Ok));
      });
      Click(Button(dialog, QDialogButtonBox::Ok));
      QCOMPARE(shown, QString("Destination page number is inside the page range ") + c.message +
                          " that you want to move.\nCan't move pages according to the current settings.\nPlease "
                          "select a different destination page.");
      // After a refusal the dialog stays open, so the user can pick another destination.
      QVERIFY(dialog.isVisible());
    }
  }

  void menuCommandMovesThePagesAndStoresItsChoices() {
    fixtures::Document document;
    for (int p = 1; p <= 6; ++p) {
      // The width tells the pages apart after the move: page 1 is 101 points wide and page 6 is
      // 106.
      document.AddPage({0, 0, 100.0 + p, 400}).Content("0 0 10 10 re f");
    }
    const fs::path file = dir_ / "in.pdf";
    document.Write(file);
    auto& host = session_->host;
    const host::AVDoc window = View().OpenWindow(host.PDModel().OpenDoc(file.string(), std::nullopt));
    // The command opens its dialog inside Execute, so the answers have to be waiting before it is
    // called.
    WhenModal<QDialog>([&](QDialog& dialog) {
      Retype(dialog.findChild<QSpinBox*>("fromPage"), 2);
      Retype(dialog.findChild<QSpinBox*>("toPage"), 3);
      Click(dialog.findChild<QRadioButton*>("afterLastPage"));
      Click(Button(dialog, QDialogButtonBox::Ok));
    });
    const pdf::UiMenuItem* item = View().Ui().FindItem("KRVO:LeaforaMove");
    QVERIFY(item != nullptr);
    QVERIFY(item->Execute());
    QCOMPARE(View().Alerts().size(), std::size_t{0});
    CAcrobatDoc doc(View().GetPDDoc(window), true);
    QList<int> order;
    for (int i = 0; i < doc.GetPageCount(); ++i) {
      CAcrobatPage page;
      host::ASFixedRect media{};
      QVERIFY(doc.AcquirePage(page, i) && page.GetMediaBox(media));
      // Turns the width back into the original page number. This works because each media box
      // starts at 0, so its right edge is its width.
      order << static_cast<int>(host::FixedToDouble(media.right)) - 100;
    }
    // Pages 2 and 3 now follow page 6 in their old order.
    QCOMPARE(order, (QList<int>{1, 4, 5, 6, 2, 3}));
    // The command keeps what was chosen in its own record, counted from 0 and with -2 for the end
    // of the document.
    const OperationSettings& stored = TheApp().Settings().Record("Move");
    QCOMPARE(stored.StartPage, 1);
    QCOMPARE(stored.LastPage, 2);
    QCOMPARE(stored.InsertAfter, -2);
  }

  void screenshotOfTheDialog() {
    // The folder comes from the build and not from the test's output folder, so the picture is
    // found in one fixed place.
    const fs::path folder = LEAFORAX_SCREENSHOT_DIR;
    fs::create_directories(folder);
    OperationSettings settings = MoveSettings(2, 6, 9);
    settings.PageSubset = 1;
    CDlgMovePages dialog(settings, false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString path = QString::fromStdString((folder / "move-pages.png").string());
    // The test fails only if the picture can't be saved; what it looks like is not compared with
    // anything.
    QVERIFY2(dialog.grab().save(path), qPrintable(path));
  }

private:
  std::unique_ptr<testing_support::PluginSession> session_;
  fs::path dir_;
};

}  // namespace

// Supplies main with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(MovePagesDialogTest)
#include "MovePagesDialogTest.moc"
