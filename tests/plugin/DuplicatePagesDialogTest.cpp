// The Duplicate Pages dialog as a user meets it: what it shows for a record,
// the spin arrows' range, what OK takes back, the counts it refuses, and the
// menu command on the active document.

#include "dialogs/DlgDuplicatePages.h"
#include "fixtures/FixtureBuilder.h"
#include "settings/OperationSettings.h"
#include "shell/LeaforaApp.h"
#include "support/DialogTestSupport.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include <filesystem>
#include <memory>

namespace {

using namespace dialog_testing;

namespace fs = std::filesystem;

// Replaces the text by key presses, as a user would, so the widget's own input handling takes
// part. A failed QVERIFY leaves only this helper, and the calling test goes on.
void Retype(QWidget* edit, const QString& text) {
  QVERIFY(edit != nullptr);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Page numbers in the record count from zero: StartPage 1 and LastPage 5 appear in the dialog as 2
// and 6. The values are chosen to be recognisable when they are shown or changed.
OperationSettings DuplicateSettings() {
  OperationSettings settings;
  settings.NumCopies = 4;
  settings.DuplicateMode = 1;
  settings.PageSelection = 2;
  settings.StartPage = 1;
  settings.LastPage = 5;
  settings.PageSubset = 2;
  return settings;
}

}  // namespace

// Qt Test runs the private slots as tests, with init and cleanup around each of them and around
// each data row. Widgets are found by object name, so renaming one in the dialog breaks these
// tests.
class DuplicatePagesDialogTest : public QObject {
  Q_OBJECT

private:
  // One test object serves all the tests, so the session sits behind a pointer that can be filled
  // and emptied for each.
  std::unique_ptr<testing_support::PluginSession> session_;

private slots:
  void init() {
    session_ = std::make_unique<testing_support::PluginSession>();
    QVERIFY2(session_->plugin != nullptr, session_->whyNot.c_str());
  }

  // Without this the old session would still be alive while init builds the next one, because the
  // assignment there creates the new session first.
  void cleanup() { session_.reset(); }

  void showsTheRecord() {
    // The second argument is the batch mode, which decides whether the current page can be chosen.
    CDlgDuplicatePages dialog(DuplicateSettings(), true);
    QCOMPARE(dialog.windowTitle(), QString("Duplicate Pages"));
    // The extra parentheses keep the commas of the list from being taken as separators between
    // macro arguments.
    QCOMPARE(GroupTitles(dialog), (QStringList{"Information", "Parameters", "Processing Page Range"}));
    QCOMPARE(dialog.findChild<QSpinBox*>("count")->value(), 4);
    auto* method = dialog.findChild<QComboBox*>("method");
    QCOMPARE(Items(*method), (QStringList{"Carbon Copy Duplication", "Page Range Duplication"}));
    QCOMPARE(method->currentText(), QString("Page Range Duplication"));
    QVERIFY(dialog.findChild<QRadioButton*>("pagesFrom")->isChecked());
    QCOMPARE(dialog.findChild<QLineEdit*>("fromPage")->text(), QString("2"));
    QCOMPARE(dialog.findChild<QLineEdit*>("toPage")->text(), QString("6"));
    QCOMPARE(dialog.findChild<QComboBox*>("subset")->currentText(), QString("Even Pages Only"));
    // A batch step has no current page.
    QVERIFY(!dialog.findChild<QRadioButton*>("currentPage")->isEnabled());

    // A mode that matches no entry is shown as the first method, so the box is never left without
    // a choice.
    OperationSettings unknown;
    unknown.DuplicateMode = 9;
    CDlgDuplicatePages other(unknown, false);
    QCOMPARE(other.findChild<QComboBox*>("method")->currentText(), QString("Carbon Copy Duplication"));
    QVERIFY(other.findChild<QRadioButton*>("currentPage")->isEnabled());
  }

  // The arrows stop at 1 and 10000; typing goes beyond.
  void arrowsStopWhereTypingDoesNot() {
    // From 9999 the first press reaches 10000 and the second must change nothing. Further down, 2
    // goes to 1 in the same way and stays there.
    OperationSettings settings = DuplicateSettings();
    settings.NumCopies = 9999;
    CDlgDuplicatePages dialog(settings, true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* count = dialog.findChild<QSpinBox*>("count");
    count->setFocus();
    QTest::keyClick(count, Qt::Key_Up);
    QTest::keyClick(count, Qt::Key_Up);
    QCOMPARE(count->value(), 10000);
    Retype(count, "2");
    QTest::keyClick(count, Qt::Key_Down);
    QTest::keyClick(count, Qt::Key_Down);
    QCOMPARE(count->value(), 1);
    // Ten times the arrows' limit is typed and OK accepts it, so the spin box must not clamp typed
    // numbers to the arrows' range.
    Retype(count, "100000");
    Click(Button(dialog, QDialogButtonBox::Ok));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Settings().NumCopies, 100000);
  }

  // The typed values and both combo box choices differ from the starting record, so a value that
  // OK failed to take back would show. Pages typed as 3 and 8 return as 2 and 7.
  void okTakesTheChoices() {
    CDlgDuplicatePages dialog(DuplicateSettings(), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Retype(dialog.findChild<QSpinBox*>("count"), "3");
    auto* method = dialog.findChild<QComboBox*>("method");
    // Entries are looked up by their text, which ties the stored number checked below to the
    // wording the user sees.
    method->setCurrentIndex(method->findText("Carbon Copy Duplication"));
    Retype(dialog.findChild<QLineEdit*>("fromPage"), "3");
    Retype(dialog.findChild<QLineEdit*>("toPage"), "8");
    auto* subset = dialog.findChild<QComboBox*>("subset");
    subset->setCurrentIndex(subset->findText("Odd Pages Only"));
    Click(Button(dialog, QDialogButtonBox::Ok));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const OperationSettings& s = dialog.Settings();
    QCOMPARE(s.NumCopies, 3);
    QCOMPARE(s.DuplicateMode, 0);
    QCOMPARE(s.PageSelection, 2);
    QCOMPARE(s.StartPage, 2);
    QCOMPARE(s.LastPage, 7);
    QCOMPARE(s.PageSubset, 1);
  }

  // Each row becomes a run of the test of the same name without _data. The rows include the values
  // right outside the range, 0 and 100001. The column name must match the one in QFETCH.
  void countsOutsideTheRangeAreRefused_data() {
    QTest::addColumn<QString>("count");
    QTest::newRow("none") << "0";
    QTest::newRow("one too many") << "100001";
    QTest::newRow("far too many") << "999999";
  }

  void countsOutsideTheRangeAreRefused() {
    QFETCH(QString, count);
    CDlgDuplicatePages dialog(DuplicateSettings(), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Retype(dialog.findChild<QSpinBox*>("count"), count);
    // The numbers have to reach the dialog's own check and be refused there with this message. A
    // spin box that corrected them silently would produce no message.
    QCOMPARE(PressOkForMessage(dialog), QString("Number of copies is outside of the valid range (1...100000).\n"
                                                "Please enter a valid number of copies."));
    // A refused count keeps the dialog open for correction and leaves the record as it was, with
    // its 4 copies.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.Settings().NumCopies, 4);
  }

  // The menu command: the dialog on the stored record, the copies in the
  // active document, and the record kept for next time.
  void menuCommandDuplicatesInTheActiveDocument() {
    const fs::path file = testing_support::TestOutputDir("duplicate-dialog-menu") / "in.pdf";
    fixtures::Document document;
    for (int i = 0; i < 3; ++i) {
      document.AddPage({0, 0, 500.0 + i, 700}).Content("0 0 100 100 re f");
    }
    document.Write(file);
    pdf::HeadlessHost& host = session_->host;
    const host::AVDoc window = host.View().OpenWindow(host.PDModel().OpenDoc(file.string(), std::nullopt));
    const host::PDDoc doc = host.View().GetPDDoc(window);
    // The index counts from zero, so the second of the three pages is the current one.
    host.View().SetCurrentPage(window, 1);
    // The steps must be in place before the command runs, because the dialog is modal and Execute
    // does not come back until it is closed.
    WhenModal<CDlgDuplicatePages>([](CDlgDuplicatePages& dialog) {
      QVERIFY(!dialog.BatchMode());
      Click(dialog.findChild<QRadioButton*>("currentPage"));
      Retype(dialog.findChild<QSpinBox*>("count"), "2");
      Click(Button(dialog, QDialogButtonBox::Ok));
    });
    const pdf::UiMenuItem* item = host.View().Ui().FindItem("KRVO:LeaforaDuplicate");
    QVERIFY(item != nullptr && item->Execute());
    // Three pages and two copies of the current one make five. The count is read from the open
    // document, since nothing has been saved.
    QCOMPARE(host.PDModel().GetNumPages(doc), 5);
    // The command keeps the accepted choices under its own record, where PageSelection 1 stands
    // for the current page.
    const OperationSettings& stored = TheApp().Settings().Record("Duplicate");
    QCOMPARE(stored.NumCopies, 2);
    QCOMPARE(stored.PageSelection, 1);
    QCOMPARE(host.View().Alerts().size(), std::size_t{0});
  }

  // Saves a picture of the dialog for people to look at. It is not compared with a stored image,
  // so the test fails only if the dialog cannot be shown, grabbed or saved.
  void screenshot() {
    const fs::path folder = LEAFORAX_SCREENSHOT_DIR;
    fs::create_directories(folder);
    CDlgDuplicatePages dialog(DuplicateSettings(), false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPixmap shot = dialog.grab();
    QVERIFY(!shot.isNull());
    const QString path = QString::fromStdString((folder / "duplicate-pages.png").string());
    QVERIFY2(shot.save(path), qPrintable(path));
  }
};

QTEST_MAIN(DuplicatePagesDialogTest)
#include "DuplicatePagesDialogTest.moc"
