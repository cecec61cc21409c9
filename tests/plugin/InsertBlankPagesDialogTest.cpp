// The Insert Blank Pages dialog as a user meets it: what it shows for a
// record, what OK takes back, and the values it refuses with its messages.

#include "controls/ColourPickerCB.h"
#include "dialogs/DlgInsertBlankPages.h"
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

// Replaces the text of a field through key events, as a user would: Ctrl+A, Delete, then one key
// per character, so the widget's own key handling and validation take part. QVERIFY returns only
// from this helper, so after a null widget the failure is recorded while the calling test goes on.
void Retype(QWidget* edit, const QString& text) {
  QVERIFY(edit != nullptr);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// The record most tests here start from. Page positions are zero-based: InsertAfter 4 means after
// the fifth page, and the dialog shows it as 5. FontName is a number and not a row in the list; 4
// is shown as Arial.
OperationSettings StampSettings() {
  OperationSettings settings;
  settings.NumCopies = 3;
  settings.InsertAfter = 4;
  settings.Text.Text = "Left blank";
  settings.Text.FontName = 4;
  settings.Text.FontSize = 36;
  settings.Text.Angle = 45;
  // Windows colours keep red in the low byte, so 0x0000FF is red and 0xFF0000, expected after
  // choosing "Blue", is blue.
  settings.Text.FillColor = ColourValue::FromWindowsColour(0x0000FF);
  return settings;
}

}  // namespace

// One object runs every slot in turn, so what must not pass from one test to the next belongs in
// init and cleanup. The dialogs are locals of the slots and are gone before cleanup ends the
// session.
class InsertBlankPagesDialogTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<testing_support::PluginSession> session_;

private slots:
  // Qt Test calls this before each test function and before each data row. A failed check here
  // skips the test, and whyNot gives the reason the plugin did not load.
  void init() {
    session_ = std::make_unique<testing_support::PluginSession>();
    QVERIFY2(session_->plugin != nullptr, session_->whyNot.c_str());
  }

  void cleanup() { session_.reset(); }

  // The dialog is never shown here: the constructor alone has to fill the controls from the
  // record.
  void showsTheRecord() {
    CDlgInsertBlankPages dialog(StampSettings(), true);
    QCOMPARE(dialog.windowTitle(), QString("Insert Blank Pages"));
    // The titles are compared exactly, with the blank at the end of "Add Text ".
    QCOMPARE(GroupTitles(dialog), (QStringList{"Information", "Parameters", "Add Text ", "Where To Insert"}));
    auto* count = dialog.findChild<QSpinBox*>("count");
    QCOMPARE(count->value(), 3);
    QCOMPARE(count->maximum(), 100000);
    auto* angle = dialog.findChild<QSpinBox*>("angle");
    QCOMPARE(angle->value(), 45);
    QCOMPARE(angle->minimum(), 0);
    QCOMPARE(angle->maximum(), 359);
    QCOMPARE(dialog.findChild<QLineEdit*>("text")->text(), QString("Left blank"));
    auto* font = dialog.findChild<QComboBox*>("font");
    // The list is in name order, so a row number is not a font number. The record's 4 must be
    // turned into a name before a row can be selected.
    QStringList names = Items(*font);
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(names, sorted);
    QCOMPARE(names.size(), 14);
    QCOMPARE(font->currentText(), QString("Arial"));
    auto* size = dialog.findChild<QComboBox*>("fontSize");
    // 36 stands at the head and is not repeated between 32 and 40, so this list is not in rising
    // order.
    QCOMPARE(Items(*size), (QStringList{"36", "8", "9", "10", "11", "12", "14", "16", "18", "20", "24", "28", "32",
                                        "40", "50", "60", "70"}));
    QCOMPARE(size->currentText(), QString("36"));
    QVERIFY(size->isEditable());
    QCOMPARE(dialog.findChild<CColourPickerCB*>("colour")->currentText(), QString("Red"));
    QVERIFY(dialog.findChild<QRadioButton*>("afterThisPage")->isChecked());
    // InsertAfter 4 plus one, since users count pages from 1.
    QCOMPARE(dialog.findChild<QSpinBox*>("destinationPage")->value(), 5);
  }

  // Changes every stamp field and the count, then reads the record after OK. The destination is
  // left alone to show that an untouched field comes back as it was.
  void okTakesTheStamp() {
    CDlgInsertBlankPages dialog(StampSettings(), true);
    dialog.show();
    // The key clicks that follow need a window on screen whose fields can take the focus.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Only "Draft copy" is expected in the record: the blanks in front and behind are dropped, the
    // one between the words stays.
    Retype(dialog.findChild<QLineEdit*>("text"), "  Draft copy \t");
    auto* font = dialog.findChild<QComboBox*>("font");
    // The row is looked up by name because the list is sorted; the record must then hold the
    // font's own number, 9.
    font->setCurrentIndex(font->findText("Courier New Bold"));
    // The size is read from its leading digits, so "12pt" gives 12. Text with no digits is one of
    // the refused rows below.
    Retype(dialog.findChild<QComboBox*>("fontSize")->lineEdit(), "12pt");
    auto* colour = dialog.findChild<CColourPickerCB*>("colour");
    colour->setCurrentIndex(colour->findText("Blue"));
    Retype(dialog.findChild<QSpinBox*>("angle"), "90");
    Retype(dialog.findChild<QSpinBox*>("count"), "7");
    Click(Button(dialog, QDialogButtonBox::Ok));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const OperationSettings& s = dialog.Settings();
    QCOMPARE(s.Text.Text, std::string("Draft copy"));
    QCOMPARE(s.Text.FontName, 9);
    QCOMPARE(s.Text.FontSize, 12);
    QCOMPARE(s.Text.Angle, 90);
    QVERIFY(s.Text.FillColor == ColourValue::FromWindowsColour(0xFF0000));
    // The dialog has one colour list, and OK writes its choice to both the fill and the stroke.
    QVERIFY(s.Text.StrokeColor == s.Text.FillColor);
    QCOMPARE(s.NumCopies, 7);
    QCOMPARE(s.InsertAfter, 4);
  }

  // Each row gives a font size, a page count and the message expected. Sizes 4 and 1001 lie just
  // outside the range of 5 to 1000 that the row names state.
  void refusalsKeepTheDialogOpen_data() {
    QTest::addColumn<QString>("fontSize");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("message");
    const QString size = "Font size outside of the valid range. Please enter a valid font size.";
    const QString count = "Number of pages should be 1 or greater. Please enter a valid number of pages to insert.";
    QTest::newRow("size below 5") << "4"
                                  << "2" << size;
    QTest::newRow("size above 1000") << "1001"
                                     << "2" << size;
    QTest::newRow("no digits") << "big"
                               << "2" << size;
    // Both values are wrong here, and the size message must come, which fixes the order of the
    // checks.
    QTest::newRow("size comes first") << "0"
                                      << "0" << size;
    QTest::newRow("no pages") << "12"
                              << "0" << count;
  }

  void refusalsKeepTheDialogOpen() {
    QFETCH(QString, fontSize);
    QFETCH(QString, count);
    CDlgInsertBlankPages dialog(StampSettings(), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Retype(dialog.findChild<QComboBox*>("fontSize")->lineEdit(), fontSize);
    Retype(dialog.findChild<QSpinBox*>("count"), count);
    // PressOkForMessage gives back the text of the message that OK brings up, and QTEST compares
    // it with the row's "message" column.
    QTEST(PressOkForMessage(dialog), "message");
    QVERIFY(dialog.isVisible());
    // The record still has the 3 it came with, although 2 or 0 was typed: a refused OK must not
    // take over some of the fields.
    QCOMPARE(dialog.Settings().NumCopies, 3);
  }

  // InsertAfter holds two kinds of value: -1 is the front, -2 the end, and from 0 up it is the
  // index of the page to follow. Index 11 is therefore page 12.
  void destinationCodesRoundTrip_data() {
    QTest::addColumn<int>("insertAfter");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<bool>("pageEnabled");
    QTest::newRow("front") << -1 << "beforeFirstPage" << false;
    QTest::newRow("end") << -2 << "afterLastPage" << false;
    QTest::newRow("after page 1") << 0 << "afterThisPage" << true;
    QTest::newRow("after page 12") << 11 << "afterThisPage" << true;
  }

  // Opens the dialog on each code and presses OK without touching anything. The same code must
  // come back, so -2 may not turn into -1, nor a page index move by one.
  void destinationCodesRoundTrip() {
    QFETCH(int, insertAfter);
    QFETCH(QString, radio);
    QFETCH(bool, pageEnabled);
    OperationSettings settings = StampSettings();
    settings.InsertAfter = insertAfter;
    CDlgInsertBlankPages dialog(settings, true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.findChild<QRadioButton*>(radio)->isChecked());
    // The page number counts only for "afterThisPage", so the field is off for the front and the
    // end.
    QCOMPARE(dialog.findChild<QSpinBox*>("destinationPage")->isEnabled(), pageEnabled);
    Click(Button(dialog, QDialogButtonBox::Ok));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Settings().InsertAfter, insertAfter);
  }

  // The menu command: the dialog on the stored record, the pages in the
  // active document, and the record kept for next time.
  void menuCommandInsertsIntoTheActiveDocument() {
    const fs::path file = testing_support::TestOutputDir("insert-blank-dialog-menu") / "in.pdf";
    fixtures::Document document;
    for (int i = 0; i < 2; ++i) {
      document.AddPage({0, 0, 500, 700}).Content("0 0 100 100 re f");
    }
    document.Write(file);
    pdf::HeadlessHost& host = session_->host;
    // The command works on the active document, so a window has to be open before it runs.
    const host::AVDoc window = host.View().OpenWindow(host.PDModel().OpenDoc(file.string(), std::nullopt));
    const host::PDDoc doc = host.View().GetPDDoc(window);
    // The handler must be set before Execute, which does not return until the modal dialog is
    // closed.
    WhenModal<CDlgInsertBlankPages>([](CDlgInsertBlankPages& dialog) {
      QVERIFY(!dialog.BatchMode());
      Click(dialog.findChild<QRadioButton*>("beforeFirstPage"));
      Retype(dialog.findChild<QSpinBox*>("count"), "2");
      Retype(dialog.findChild<QLineEdit*>("text"), "Cover");
      Click(Button(dialog, QDialogButtonBox::Ok));
    });
    const pdf::UiMenuItem* item = host.View().Ui().FindItem("KRVO:LeaforaInsertBlank");
    QVERIFY(item != nullptr && item->Execute());
    // The two pages of the file plus the two asked for.
    QCOMPARE(host.PDModel().GetNumPages(doc), 4);
    const OperationSettings& stored = TheApp().Settings().Record("InsertBlankPage");
    QCOMPARE(stored.NumCopies, 2);
    QCOMPARE(stored.InsertAfter, -1);
    QCOMPARE(stored.Text.Text, std::string("Cover"));
    QCOMPARE(host.View().Alerts().size(), std::size_t{0});
  }

  // Saves a picture of the dialog for people to look at. The test fails if the grab or the save
  // fails, but compares no pixels.
  void screenshot() {
    const fs::path folder = LEAFORAX_SCREENSHOT_DIR;
    fs::create_directories(folder);
    CDlgInsertBlankPages dialog(StampSettings(), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPixmap shot = dialog.grab();
    QVERIFY(!shot.isNull());
    const QString path = QString::fromStdString((folder / "insert-blank-pages.png").string());
    QVERIFY2(shot.save(path), qPrintable(path));
  }
};

// QTEST_MAIN supplies main for this class. The moc file is included below because a Q_OBJECT class
// defined in a source file needs its generated code in the same unit.
QTEST_MAIN(InsertBlankPagesDialogTest)
#include "InsertBlankPagesDialogTest.moc"
