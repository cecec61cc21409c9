// The plug-in's dialogs as a user meets them: real widgets, clicks and typing,
// modal dialogs and message boxes answered while they are up. The commands run
// from the headless host's menu and toolbar with the plug-in loaded.

#include "dialogs/DlgAbout.h"
#include "dialogs/DlgReversePageOrder.h"
#include "dialogs/DlgScalePage.h"
#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/FixtureBuilder.h"
#include "host/Batch.h"
#include "pdf/BatchHost.h"
#include "settings/OperationSettings.h"
#include "shell/LeaforaApp.h"
#include "support/DialogTestSupport.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace dialog_testing;

namespace fs = std::filesystem;

// Sends real keys instead of calling setText, so the edit's validator sees each character. The
// edit must be enabled to take them, which is why callers choose "Pages from" first. A failed
// QVERIFY here returns from this helper and is recorded as a failure of the running test.
void Retype(QWidget& dialog, const char* name, const QString& text) {
  auto* edit = dialog.findChild<QLineEdit*>(name);
  QVERIFY(edit != nullptr);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Types into the combo box's inner line edit, so the text need not be one of the list entries.
void SetScaleText(CDlgScalePage& dialog, const QString& text) {
  auto* scale = dialog.findChild<QComboBox*>("scaleFactor");
  QVERIFY(scale != nullptr);
  scale->lineEdit()->selectAll();
  QTest::keyClick(scale->lineEdit(), Qt::Key_Delete);
  QTest::keyClicks(scale->lineEdit(), text);
}

// Returns the object name of the first checked radio button, or an empty string when none is
// checked. Tests compare object names so that they do not depend on the visible text.
QString Checked(QWidget& dialog) {
  for (auto* radio : dialog.findChildren<QRadioButton*>()) {
    if (radio->isChecked()) {
      return radio->objectName();
    }
  }
  return {};
}

// Settings compared through their dictionary form, field by field.
host::ParamDict Dict(const OperationSettings& settings) {
  // Two records are equal here when WriteToDict produces equal dictionaries, so a field it does
  // not write would not be compared.
  host::ParamDict dict;
  settings.WriteToDict(&dict);
  return dict;
}

// Notes whether the host's wait cursor is on whenever an engine starts
// reporting progress.
struct WaitCursorProbe : pdf::ProgressSink {
  // Attach it with SetProgressSink while a command runs. It keeps a reference to the view, which
  // must outlive it.
  explicit WaitCursorProbe(pdf::HeadlessView& v) : view(v) {}
  void Begin() override {
    ++begun;
    // Once one Begin finds the cursor off, the flag stays false for good.
    alwaysOn = alwaysOn && view.WaitCursorOn();
  }
  pdf::HeadlessView& view;
  int begun = 0;
  // Starts true, so it proves nothing until begun is above 0; tests have to check both.
  bool alwaysOn = true;
};

}  // namespace

// Each test, and each data row, gets a new plug-in session. Tests seed a stored record, register
// what to do once a dialog is up, run a command by name and then compare the stored record, the
// pages and the host's alerts. The handler has to come first because the command blocks while its
// dialog is open.
class DialogsTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<testing_support::PluginSession> session_;
  // Output folder of the running test function, set in init(); OpenWindow writes its documents
  // there.
  fs::path dir_;
  // Number of documents written in this test, used to give each one its own file name.
  int files_ = 0;

  pdf::HeadlessHost& Host() { return session_->host; }
  pdf::HeadlessView& View() { return session_->host.View(); }
  // Returns the plug-in's live record by reference. Assigning to it sets what the next dialog
  // opens on, and reading it after a command shows what was stored.
  OperationSettings& Stored(const char* section) { return TheApp().Settings().Record(section); }

  // `count` pages of 600 x 800 with a square over the whole page, in a window
  // of the headless host.
  host::AVDoc OpenWindow(int count) {
    fixtures::Document document;
    for (int i = 0; i < count; ++i) {
      // The filled rectangle makes the content bounds equal to the page, (0, 0) to (600, 800), so
      // a scaling shows up directly in Bounds().
      document.AddPage({0, 0, 600, 800}).Content("0 0 600 800 re f");
    }
    // The counter is raised before use, so the first file is in-1.pdf and a second document in the
    // same test does not overwrite it.
    const fs::path file = dir_ / ("in-" + std::to_string(++files_) + ".pdf");
    document.Write(file);
    return View().OpenWindow(Host().PDModel().OpenDoc(file.string(), std::nullopt));
  }

  // The pages' object numbers, in page order.
  std::vector<int> Order(host::PDDoc doc) {
    // An object number stays with its page when the page moves, so comparing two of these lists
    // shows exactly how pages were reordered, even when their content is identical.
    std::vector<int> order;
    for (int i = 0; i < Host().PDModel().GetNumPages(doc); ++i) {
      host::PDPage page = Host().PDModel().AcquirePage(doc, i);
      order.push_back(Host().Cos().GetObjectNumber(Host().PDModel().GetPageCosObj(page)));
      // Each acquired page is released within the loop, after its number has been read.
      Host().PDModel().ReleasePage(page);
    }
    return order;
  }

  // Gives the content bounds in PDF coordinates, where y grows upwards. A page that cannot be
  // acquired or measured gives an empty rectangle, which fails the comparison with any real
  // bounds.
  QRectF Bounds(host::PDDoc doc, int index) {
    CAcrobatDoc wrapper(doc, true);
    CAcrobatPage page;
    host::ASFixedRect box{};
    if (!wrapper.AcquirePage(page, index) || !page.GetContentBounds(box, false)) {
      return {};
    }
    // The box's bottom is passed as the y of QRectF's first corner, so the height comes out
    // positive. Expected values must be written the same way, lower left corner first.
    return QRectF(QPointF(host::FixedToDouble(box.left), host::FixedToDouble(box.bottom)),
                  QPointF(host::FixedToDouble(box.right), host::FixedToDouble(box.top)));
  }

  // Looks for a menu item first and then for a toolbar button with that name. The result is false
  // when neither exists, so a misspelt name fails the caller's check instead of passing unnoticed.
  bool Execute(const char* name) {
    if (const pdf::UiMenuItem* item = View().Ui().FindItem(name)) {
      return item->Execute();
    }
    const pdf::UiToolButton* button = View().Ui().FindButton(name);
    return button != nullptr && button->Execute();
  }

private slots:
  // Runs before every data row as well as every plain test. The rows of one function share a
  // folder, and as the file counter restarts they write the same file names again.
  void init() {
    session_ = std::make_unique<testing_support::PluginSession>();
    QVERIFY2(session_->plugin != nullptr, session_->whyNot.c_str());
    dir_ = testing_support::TestOutputDir(std::string("dialogs-") + QTest::currentTestFunction());
    files_ = 0;
  }

  void cleanup() { session_.reset(); }

  void reverseDialogShowsTheRangeAndEnablesItsEdits() {
    // Selection 2 means "Pages from". Start and end are stored from 0, so 2 and 4 must be shown as
    // 3 and 5.
    CDlgReversePageOrder dialog(RangeSettings(2, 2, 4), false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QString("Reverse Page Order"));
    QCOMPARE(dialog.findChild<QGroupBox*>("pageRange")->title(), QString("Processing Page Range"));
    QCOMPARE(dialog.findChild<QRadioButton*>("allPages")->text(), QString("All pages in the document"));
    QCOMPARE(dialog.findChild<QRadioButton*>("pagesFrom")->text(), QString("Pages from"));
    // This dialog has no "Current page" choice, unlike the scale dialog.
    QVERIFY(dialog.findChild<QRadioButton*>("currentPage") == nullptr);
    QVERIFY(dialog.findChild<QLabel*>() != nullptr);
    // An unnamed search returns the first label it finds, here the one between the two page
    // numbers.
    QCOMPARE(dialog.findChild<QLabel*>()->text(), QString(" to:"));
    QCOMPARE(Button(dialog, QDialogButtonBox::Ok)->text(), QString("OK"));
    QCOMPARE(Button(dialog, QDialogButtonBox::Cancel)->text(), QString("Cancel"));
    QCOMPARE(dialog.BatchMode(), false);

    // One-based numbers, enabled only while "Pages from" is chosen.
    auto* from = dialog.findChild<QLineEdit*>("fromPage");
    auto* to = dialog.findChild<QLineEdit*>("toPage");
    QCOMPARE(from->text(), QString("3"));
    QCOMPARE(to->text(), QString("5"));
    QCOMPARE(Checked(dialog), QString("pagesFrom"));
    QVERIFY(from->isEnabled() && to->isEnabled());
    // The edits have to follow the radio buttons in both directions, so the test leaves "Pages
    // from" and comes back to it.
    Click(dialog.findChild<QRadioButton*>("allPages"));
    QVERIFY(!from->isEnabled() && !to->isEnabled());
    Click(dialog.findChild<QRadioButton*>("pagesFrom"));
    QVERIFY(from->isEnabled() && to->isEnabled());

    // Any selection but 2 opens on "All pages"; the batch flag is kept.
    for (int selection : {0, 1, 7}) {
      CDlgReversePageOrder other(RangeSettings(selection, 0, 0), true);
      QCOMPARE(Checked(other), QString("allPages"));
      QVERIFY(!other.findChild<QLineEdit*>("fromPage")->isEnabled());
      QCOMPARE(other.BatchMode(), true);
    }
  }

  // Both edits are still read on OK although "All pages" has disabled them, so the range is there
  // again the next time the dialog opens. Typed 4 and 9 are stored as 3 and 8.
  void reverseDialogKeepsTheNumbersWhenAllPagesIsChosen() {
    CDlgReversePageOrder dialog(RangeSettings(2, 1, 2), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Retype(dialog, "fromPage", "4");
    Retype(dialog, "toPage", "9");
    Click(dialog.findChild<QRadioButton*>("allPages"));
    Click(Button(dialog, QDialogButtonBox::Ok));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Settings().PageSelection, 0);
    QCOMPARE(dialog.Settings().StartPage, 3);
    QCOMPARE(dialog.Settings().LastPage, 8);
  }

  void scaleDialogShowsItsListsGroupsAndEnabling() {
    // The values differ from the defaults so that each control has to read its own field: 0.5 must
    // show as 50.0, alignment 4 as the top left corner and subset 2 as even pages.
    OperationSettings settings = RangeSettings(2, 0, 5);
    settings.ScaleX = 0.5;
    settings.Alignment = 4;
    settings.PageSubset = 2;
    CDlgScalePage dialog(settings, false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QString("Scale Page Content"));
    QCOMPARE(dialog.findChild<QLabel*>("informationText")->text(),
             QString("This dialog allows you to enlarge or reduce size of the page content. Some page content can be "
                     "moved outside of the viewable page area as the result of this operation. Media size is not "
                     "affected by this operation."));
    QCOMPARE(GroupTitles(dialog), (QStringList{"Information", "Parameters", "Processing Page Range"}));
    QStringList labels;
    for (auto* label : dialog.findChildren<QLabel*>()) {
      // The long information text is checked above by name and skipped here, which leaves the
      // short labels in the order the dialog holds them.
      if (label->objectName() != "informationText") {
        labels << label->text();
      }
    }
    QCOMPARE(labels, (QStringList{"Scale factor:", "%", "Scale relative to:", " to:", "Subset:"}));
    QStringList radios;
    for (auto* radio : dialog.findChildren<QRadioButton*>()) {
      radios << radio->text();
    }
    QCOMPARE(radios, (QStringList{"All pages in the document", "Current page", "Pages from"}));

    auto* scale = dialog.findChild<QComboBox*>("scaleFactor");
    QVERIFY(scale->isEditable());
    // The list has no 100.0, so a factor of 1 can appear only as text in the editable field.
    QCOMPARE(Items(*scale), (QStringList{"25.0", "50.0", "75.0", "125.0", "150.0", "175.0", "200.0"}));
    QCOMPARE(scale->currentText(), QString("50.0"));
    auto* anchor = dialog.findChild<QComboBox*>("scaleRelativeTo");
    QCOMPARE(Items(*anchor), (QStringList{"Center of the page", "Bottom left corner", "Bottom right corner",
                                          "Top left corner", "Top right corner"}));
    // The data behind the entries are the alignment numbers that get stored. They start at 1, so
    // an entry's index is one less than its value.
    QCOMPARE(Values(*anchor), (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(anchor->currentText(), QString("Top left corner"));
    auto* subset = dialog.findChild<QComboBox*>("subset");
    QCOMPARE(Items(*subset), (QStringList{"All Pages", "Odd Pages Only", "Even Pages Only"}));
    QCOMPARE(Values(*subset), (QList<int>{0, 1, 2}));
    QCOMPARE(subset->currentText(), QString("Even Pages Only"));

    auto* from = dialog.findChild<QLineEdit*>("fromPage");
    auto* to = dialog.findChild<QLineEdit*>("toPage");
    QCOMPARE(from->text(), QString("1"));
    QCOMPARE(to->text(), QString("6"));
    QVERIFY(from->isEnabled() && to->isEnabled());
    // Outside batch mode the current page can be chosen, and choosing it disables the range edits
    // just as "All pages" does.
    auto* current = dialog.findChild<QRadioButton*>("currentPage");
    QVERIFY(current->isEnabled());
    Click(current);
    QVERIFY(!from->isEnabled() && !to->isEnabled());
    Click(dialog.findChild<QRadioButton*>("pagesFrom"));
    QVERIFY(from->isEnabled());
    Click(dialog.findChild<QRadioButton*>("allPages"));
    QVERIFY(!to->isEnabled());
  }

  // The first five columns are the stored values and the mode; the last four are what the dialog
  // must show for them.
  void scaleDialogOpensOnTheStoredChoices_data() {
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("subset");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<QString>("subsetText");
    // A factor of 1.0 shows as 100.0 although the list has no such entry.
    QTest::newRow("new record") << 1.0 << 0 << 1 << 0 << false << "100.0"
                                << "allPages"
                                << "Center of the page"
                                << "All Pages";
    // 0.255 has to keep its tenth of a percent and show as 25.5, not rounded to a whole number.
    QTest::newRow("current page") << 0.255 << 1 << 5 << 1 << false << "25.5"
                                  << "currentPage"
                                  << "Top right corner"
                                  << "Odd Pages Only";
    // Selection 9, alignment 9 and subset 7 have no matching control, so each falls back to its
    // first choice. The factor 12.5 is above the list's 200.0 and is shown as it stands.
    QTest::newRow("unknown values pick the first entries") << 12.5 << 9 << 9 << 7 << false << "1250.0"
                                                           << "allPages"
                                                           << "Center of the page"
                                                           << "All Pages";
    // In batch mode the button is disabled but stays checked, so opening the dialog does not
    // change a stored choice.
    QTest::newRow("batch keeps a current-page choice, disabled") << 2.0 << 1 << 2 << 0 << true << "200.0"
                                                                 << "currentPage"
                                                                 << "Bottom left corner"
                                                                 << "All Pages";
  }

  void scaleDialogOpensOnTheStoredChoices() {
    QFETCH(double, factor);
    QFETCH(int, selection);
    QFETCH(int, alignment);
    QFETCH(int, subset);
    QFETCH(bool, batch);
    OperationSettings settings = RangeSettings(selection, 0, 0);
    settings.ScaleX = factor;
    settings.Alignment = alignment;
    settings.PageSubset = subset;
    CDlgScalePage dialog(settings, batch);
    // QTEST compares with the current row's value in the named column, so expected texts need no
    // QFETCH.
    QTEST(dialog.findChild<QComboBox*>("scaleFactor")->currentText(), "text");
    QTEST(Checked(dialog), "radio");
    QTEST(dialog.findChild<QComboBox*>("scaleRelativeTo")->currentText(), "anchor");
    QTEST(dialog.findChild<QComboBox*>("subset")->currentText(), "subsetText");
    QCOMPARE(dialog.BatchMode(), batch);
    // Batch mode alone decides whether "Current page" is enabled; the stored selection plays no
    // part in it.
    QCOMPARE(dialog.findChild<QRadioButton*>("currentPage")->isEnabled(), !batch);
  }

  // The typed text is a percentage and the stored factor is a hundredth of it. For refused rows
  // the factor column is a filler that is never compared.
  void scaleDialogReadsTheFactorOrStaysOpen_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("factor");
    QTest::newRow("list entry") << "75.0" << true << 0.75;
    // Leading blanks are skipped and reading stops after the number, so "  62.5 %x" gives 62.5 and
    // is stored as 0.625.
    QTest::newRow("leading number, rest ignored") << "  62.5 %x" << true << 0.625;
    // Exponents are understood: 1e3 is 1000 percent, a factor of 10.
    QTest::newRow("exponent") << "1e3" << true << 10.0;
    QTest::newRow("no number reads 0") << "abc" << true << 0.0;
    // The limit itself is allowed: 10000000 percent gives 100000.0. The next row is one percent
    // more and is refused.
    QTest::newRow("largest") << "10000000" << true << 100000.0;
    QTest::newRow("beyond largest") << "10000001" << false << 0.0;
    QTest::newRow("negative") << "-5" << false << 0.0;
    // "nan" and "inf" must be recognised as numbers and then refused. If they were taken for plain
    // text they would read 0 and be accepted, as "abc" is.
    QTest::newRow("not a number") << "nan" << false << 0.0;
    QTest::newRow("infinite") << "inf" << false << 0.0;
  }

  void scaleDialogReadsTheFactorOrStaysOpen() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(double, factor);
    OperationSettings settings = RangeSettings(2, 4, 499);
    // Both flags are set to the opposite of what the dialog writes on OK, so the test can tell an
    // accepted run from a refused one that left the record alone.
    settings.ScaleMedia = true;
    settings.ScaleContent = false;
    settings.PageSubset = 1;
    CDlgScalePage dialog(settings, true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    SetScaleText(dialog, text);
    auto* anchor = dialog.findChild<QComboBox*>("scaleRelativeTo");
    // The third entry carries the value 3, which is the Alignment expected below.
    anchor->setCurrentIndex(anchor->findText("Bottom right corner"));
    Click(Button(dialog, QDialogButtonBox::Ok));
    // A refused factor says nothing: no message box, the dialog stays.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(dialog.isVisible(), !accepted);
    if (!accepted) {
      // Rejected is also a QDialog's result before it has been closed, so the visibility check
      // above is what shows that the dialog is still open.
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
      // A refused factor must leave the whole record as it was, including the alignment that was
      // already changed on screen.
      QVERIFY(Dict(dialog.Settings()) == Dict(settings));
      return;
    }
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const OperationSettings& out = dialog.Settings();
    // One number in the dialog sets both axes, so the content keeps its proportions.
    QCOMPARE(out.ScaleX, factor);
    QCOMPARE(out.ScaleY, factor);
    // The dialog scales content and never the media, whatever the record said before.
    QCOMPARE(out.ScaleMedia, false);
    QCOMPARE(out.ScaleContent, true);
    QCOMPARE(out.Alignment, 3);
    QCOMPARE(out.PageSubset, 1);
    // Batch mode: 5..500 is not checked against any document.
    QCOMPARE(out.PageSelection, 2);
    QCOMPARE(out.StartPage, 4);
    QCOMPARE(out.LastPage, 499);
  }

  void integerEditsRefuseWhatIsNoInteger() {
    CDlgReversePageOrder dialog(RangeSettings(2, 0, 1), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* from = dialog.findChild<QLineEdit*>("fromPage");
    // Keys that cannot make an integer do not get in.
    Retype(dialog, "fromPage", "x3.y");
    // The characters x, the point and y are turned away one by one while the 3 gets in, so the
    // edit ends up with "3".
    QCOMPARE(from->text(), QString("3"));
    // What still is no integer keeps the dialog open with the record as it was.
    for (const QString& text : {QString(""), QString("-"), QString("2.5"), QString("-2147483648")}) {
      // setText does not go through the validator, so it can put in texts that OK must then refuse
      // by itself. The last one is the smallest 32-bit int, which is refused as well.
      from->setText(text);
      Click(Button(dialog, QDialogButtonBox::Ok));
      QVERIFY2(dialog.isVisible(), qPrintable(text));
      QCOMPARE(dialog.Settings().StartPage, 0);
    }
    // The same dialog must still accept a good number after four refusals; 2 is stored as 1.
    from->setText("2");
    Click(Button(dialog, QDialogButtonBox::Ok));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.Settings().StartPage, 1);
  }

  // The rows cover the three range errors: end beyond the document, start after end and start
  // below 1. The page count in the texts comes from the three-page document the test opens.
  void pageRangeMessagesKeepTheDialogOpen_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("scale: end beyond the document")
        << "KRVO:LeaforaScale"
        << "1"
        << "500"
        << "Ending page number (500) is greater than number of pages in the document (3).\nPlease enter a valid "
           "page number.";
    QTest::newRow("reverse: end beyond the document")
        << "KRVO:LeaforaReverse"
        << "2"
        << "4"
        << "Ending page number (4) is greater than number of pages in the document (3).\nPlease enter a valid "
           "page number.";
    QTest::newRow("scale: start after end")
        << "KRVO:LeaforaScale"
        << "3"
        << "2"
        << "Starting page number is greater than ending page number.\nPlease enter a valid page number.";
    QTest::newRow("reverse: start below 1") << "KRVO:LeaforaReverse"
                                            << "0"
                                            << "2"
                                            << "Starting page number is less than 1. Please enter a valid page number.";
  }

  void pageRangeMessagesKeepTheDialogOpen() {
    QFETCH(QString, command);
    QFETCH(QString, from);
    QFETCH(QString, to);
    // Command names and settings sections do not match, so the section has to be chosen separately
    // for each command.
    const char* section = command == "KRVO:LeaforaScale" ? "ScaleSettings" : "Reverse";
    // A known record that opens on "All pages" makes any write by the refused OK visible when
    // compared with the copy taken next.
    Stored(section) = RangeSettings(0, 0, 0);
    const host::ParamDict before = Dict(Stored(section));
    const host::AVDoc window = OpenWindow(3);
    const std::vector<int> order = Order(View().GetPDDoc(window));

    QString shown;
    QString title;
    bool stayedOpen = false;
    // Handlers are nested because each modal window blocks the code that opened it. This one acts
    // on the command's dialog, and its OK click at the end opens the message box and waits there.
    WhenModal<QDialog>([&](QDialog& dialog) {
      Click(dialog.findChild<QRadioButton*>("pagesFrom"));
      Retype(dialog, "fromPage", from);
      Retype(dialog, "toPage", to);
      // Has to be registered before the OK click below, which does not return while the message
      // box is up.
      WhenModal<QMessageBox>([&](QMessageBox& box) {
        shown = box.text();
        title = box.windowTitle();
        QCOMPARE(box.buttons().size(), 1);
        // Registered while the box is still up, to run once it has closed and the dialog beneath
        // is active again. Comparing addresses proves it is the same dialog and not a new one.
        // Cancelling it lets the command return.
        WhenModal<QDialog>([&](QDialog& again) {
          stayedOpen = &again == &dialog && again.isVisible();
          Click(Button(again, QDialogButtonBox::Cancel));
        });
        Click(box.button(QMessageBox::Ok));
      });
      Click(Button(dialog, QDialogButtonBox::Ok));
    });
    QVERIFY(Execute(command.toUtf8().constData()));
    QTEST(shown, "message");
    QCOMPARE(title, QString("Leaforax Plug-in"));
    QVERIFY(stayedOpen);
    // The message is the plug-in's own box, not a host alert; nothing changed.
    QCOMPARE(View().Alerts().size(), std::size_t{0});
    // The cancelled dialog stores nothing, so both the record and the page order must equal the
    // copies taken before the command.
    QVERIFY(Dict(Stored(section)) == before);
    QVERIFY(Order(View().GetPDDoc(window)) == order);
  }

  void cancelKeepsTheStoredSettingsOkStoresThemEvenWhenTheEngineFails_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("section");
    QTest::newRow("reverse") << "KRVO:LeaforaReverse"
                             << "Reverse";
    QTest::newRow("scale") << "KRVO:LeaforaScale"
                           << "ScaleSettings";
  }

  void cancelKeepsTheStoredSettingsOkStoresThemEvenWhenTheEngineFails() {
    QFETCH(QString, command);
    QFETCH(QString, section);
    const std::string name = section.toStdString();
    // Both halves of the test work against this record: Cancel has to leave it alone, and OK has
    // to replace it.
    Stored(name.c_str()) = RangeSettings(0, 0, 0);
    const host::ParamDict before = Dict(Stored(name.c_str()));
    host::AVDoc window = OpenWindow(3);
    const host::PDDoc doc = View().GetPDDoc(window);
    const std::vector<int> order = Order(doc);

    // The typed range is valid for three pages, so nothing but the Cancel button keeps it from
    // being stored.
    WhenModal<QDialog>([&](QDialog& dialog) {
      Click(dialog.findChild<QRadioButton*>("pagesFrom"));
      Retype(dialog, "fromPage", "2");
      Retype(dialog, "toPage", "3");
      Click(Button(dialog, QDialogButtonBox::Cancel));
    });
    QVERIFY(Execute(command.toUtf8().constData()));
    QVERIFY(Dict(Stored(name.c_str())) == before);
    QVERIFY(Order(doc) == order);
    QCOMPARE(View().Alerts().size(), std::size_t{0});

    // The window goes away while the dialog is up: the range is no longer
    // checked against it and the engine finds no document.
    WhenModal<QDialog>([&](QDialog& dialog) {
      Click(dialog.findChild<QRadioButton*>("pagesFrom"));
      Retype(dialog, "fromPage", "2");
      Retype(dialog, "toPage", "3");
      // Closing the window after the dialog has opened gets the command past its checks on entry,
      // so the failure happens later, in the engine.
      View().CloseWindow(window);
      Click(Button(dialog, QDialogButtonBox::Ok));
    });
    QVERIFY(Execute(command.toUtf8().constData()));
    QVERIFY(View().Alerts() == std::vector<std::string>{"Program error. Operation did not complete succesefully."});
    // The wait cursor has to be switched off on the failing path too.
    QVERIFY(!View().WaitCursorOn());
    // The settings are stored although the operation failed: pages 2 to 3 are kept as 1 and 2.
    const OperationSettings& stored = Stored(name.c_str());
    QCOMPARE(stored.PageSelection, 2);
    QCOMPARE(stored.StartPage, 1);
    QCOMPARE(stored.LastPage, 2);
    QVERIFY(Order(doc) == order);
  }

  void reverseFromTheMenuReversesThePages() {
    Stored("Reverse") = RangeSettings(2, 1, 2);
    const host::AVDoc window = OpenWindow(4);
    const host::PDDoc doc = View().GetPDDoc(window);
    const std::vector<int> order = Order(doc);

    // The dialog opens on the stored range; the user takes every page.
    QString openedFrom;
    // The page number is copied out for the check after the command, where a failure ends the test
    // itself and not just the lambda.
    WhenModal<CDlgReversePageOrder>([&](CDlgReversePageOrder& dialog) {
      openedFrom = dialog.findChild<QLineEdit*>("fromPage")->text();
      Click(dialog.findChild<QRadioButton*>("allPages"));
      Click(Button(dialog, QDialogButtonBox::Ok));
    });
    WaitCursorProbe probe(View());
    // The view gets a pointer to a local object, so it is taken back right after the command.
    View().SetProgressSink(&probe);
    QVERIFY(Execute("KRVO:LeaforaReverse"));
    View().SetProgressSink(nullptr);
    // The count shows that the engine did report progress; without it, alwaysOn would still hold
    // its starting value of true.
    QVERIFY(probe.begun > 0 && probe.alwaysOn);
    QCOMPARE(openedFrom, QString("2"));
    QVERIFY(Order(doc) == (std::vector<int>{order[3], order[2], order[1], order[0]}));
    QCOMPARE(Stored("Reverse").PageSelection, 0);

    // Then pages 2 to 4 only.
    WhenModal<CDlgReversePageOrder>([&](CDlgReversePageOrder& dialog) {
      // The first run stored "All pages", so the range has to be chosen again. The start was kept
      // as 2, which is why just the end is typed.
      Click(dialog.findChild<QRadioButton*>("pagesFrom"));
      Retype(dialog, "toPage", "4");
      Click(Button(dialog, QDialogButtonBox::Ok));
    });
    QVERIFY(Execute("KRVO:LeaforaReverse"));
    // The pages now stand as 3, 2, 1, 0 by original index. Reversing positions 2 to 4 turns 2, 1,
    // 0 into 0, 1, 2 and leaves the first page in place.
    QVERIFY(Order(doc) == (std::vector<int>{order[3], order[0], order[1], order[2]}));
    QCOMPARE(View().Alerts().size(), std::size_t{0});
    QVERIFY(!View().WaitCursorOn());
  }

  void scaleToolbarButtonScalesTheChosenPages() {
    // Resets the record to its defaults, so the expected result depends just on what the handler
    // enters.
    Stored("ScaleSettings") = OperationSettings();
    const host::AVDoc window = OpenWindow(3);
    const host::PDDoc doc = View().GetPDDoc(window);
    // The subset is applied within the range: 1 to 3 with odd pages leaves pages 1 and 3.
    WhenModal<CDlgScalePage>([&](CDlgScalePage& dialog) {
      SetScaleText(dialog, "50");
      Click(dialog.findChild<QRadioButton*>("pagesFrom"));
      Retype(dialog, "fromPage", "1");
      Retype(dialog, "toPage", "3");
      auto* subset = dialog.findChild<QComboBox*>("subset");
      subset->setCurrentIndex(subset->findText("Odd Pages Only"));
      Click(Button(dialog, QDialogButtonBox::Ok));
    });
    QVERIFY(Execute("KRVO:LeaforaxScaleContent"));
    QCOMPARE(View().Alerts().size(), std::size_t{0});
    // Half size about the centre on pages 1 and 3; page 2 is even.
    QCOMPARE(Bounds(doc, 0), QRectF(QPointF(150, 200), QPointF(450, 600)));
    QCOMPARE(Bounds(doc, 1), QRectF(QPointF(0, 0), QPointF(600, 800)));
    QCOMPARE(Bounds(doc, 2), QRectF(QPointF(150, 200), QPointF(450, 600)));
    const OperationSettings& stored = Stored("ScaleSettings");
    QCOMPARE(stored.ScaleX, 0.5);
    QCOMPARE(stored.PageSubset, 1);
    QCOMPARE(stored.ScaleMedia, false);
  }

  void batchStepsEditTheirParametersInTheDialog_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("scale") << "KRVO_LeaforaScaleCommand";
    QTest::newRow("reverse") << "KRVO_LeaforaReversePageOrderCommand";
  }

  void batchStepsEditTheirParametersInTheDialog() {
    QFETCH(QString, command);
    // A document is open, but a batch step does not check page numbers against it.
    OpenWindow(2);
    // Runs the step through the batch host instead of the menu, so the settings travel in the
    // step's own parameter dictionary.
    pdf::BatchHost& batch = Host().Batch();
    std::unique_ptr<pdf::BatchStep> step = batch.CreateStep(command.toStdString());
    // Selection 1, the current page, cannot be chosen in batch mode, and a factor of 2 must show
    // as 200.0. Both let the handler see that the dialog opened on these parameters.
    OperationSettings settings = RangeSettings(1, 0, 0);
    settings.ScaleX = 2;
    host::ParamDict params;
    settings.WriteToDict(&params);
    QCOMPARE(batch.SetStepParams(step.get(), params), int(host::kCommandReady));
    // Copies the dictionary, so later edits to the step do not change what it is compared with.
    const host::ParamDict before = *step->Dict(host::batch_keys::kParams);

    // Both flags start with the value that fails the checks below, so a handler that never ran
    // cannot pass.
    bool batchMode = false;
    bool currentEnabled = true;
    WhenModal<QDialog>([&](QDialog& dialog) {
      // One handler serves both rows and finds out from the dialog's type which command opened it.
      if (auto* scale = qobject_cast<CDlgScalePage*>(&dialog)) {
        batchMode = scale->BatchMode();
        currentEnabled = dialog.findChild<QRadioButton*>("currentPage")->isEnabled();
        QCOMPARE(dialog.findChild<QComboBox*>("scaleFactor")->currentText(), QString("200.0"));
      } else if (auto* reverse = qobject_cast<CDlgReversePageOrder*>(&dialog)) {
        batchMode = reverse->BatchMode();
        // The reverse dialog has no "Current page" button to ask, so the flag is set by hand to
        // satisfy the shared check.
        currentEnabled = false;
      }
      Click(Button(dialog, QDialogButtonBox::Cancel));
    });
    QCOMPARE(batch.ShowDialog(*step), int(host::kCommandCancelled));
    QVERIFY(batchMode);
    QVERIFY(!currentEnabled);
    // Cancel must report itself to the batch host and leave the step's parameters untouched.
    QVERIFY(*step->Dict(host::batch_keys::kParams) == before);

    WhenModal<QDialog>([&](QDialog& dialog) {
      Click(dialog.findChild<QRadioButton*>("pagesFrom"));
      // The range 5 to 500 lies far beyond the open two-page document, so a check against that
      // document would keep the dialog open here.
      Retype(dialog, "fromPage", "5");
      Retype(dialog, "toPage", "500");
      Click(Button(dialog, QDialogButtonBox::Ok));
    });
    QCOMPARE(batch.ShowDialog(*step), int(host::kCommandReady));
    OperationSettings edited;
    // Reads the edited values back from the step, the place a batch run takes them from.
    edited.ReadFromDict(step->Dict(host::batch_keys::kParams));
    QCOMPARE(edited.PageSelection, 2);
    QCOMPARE(edited.StartPage, 4);
    QCOMPARE(edited.LastPage, 499);
    // The scale dialog reads 200.0 back as 2, while the reverse dialog has no such field and must
    // carry the value through unchanged.
    QCOMPARE(edited.ScaleX, 2.0);
    QCOMPARE(View().Alerts().size(), std::size_t{0});
  }

  void aboutEntryShowsTheAboutDialog() {
    QString title;
    QStringList texts;
    QString button;
    // The texts are copied while the dialog is up, because it belongs to the command and cannot be
    // relied on after Execute returns.
    WhenModal<CDlgAbout>([&](CDlgAbout& dialog) {
      title = dialog.windowTitle();
      for (const char* name : {"name", "version", "description"}) {
        texts << dialog.findChild<QLabel*>(name)->text();
      }
      QPushButton* ok = Button(dialog, QDialogButtonBox::Ok);
      button = ok->text();
      Click(ok);
    });
    QVERIFY(Execute("KRVO:AboutLeafora"));
    QCOMPARE(title, QString("About Leaforax Plug-in"));
    // The version line is compared as a whole, so a change to the version, build date or word size
    // shown by the dialog needs the same change here.
    QCOMPARE(texts, (QStringList{"Leaforax Plug-in for Adobe Acrobat", "Version 1.9.5, Build date: Jan 25 2023, 64-bit",
                                 "Advanced page content manipulation plug-in: divide, duplicate, scale, re-size, shift "
                                 "and rotate page content."}));
    QCOMPARE(button, QString("OK"));
  }

  void screenshotsOfTheDialogs() {
    const fs::path folder = LEAFORAX_SCREENSHOT_DIR;
    fs::create_directories(folder);
    // Stored pages 0 to 9 appear as 1 to 10, with "Pages from" chosen so that the pictures show
    // the range edits enabled.
    OperationSettings settings = RangeSettings(2, 0, 9);
    CDlgReversePageOrder reverse(settings, false);
    CDlgScalePage scale(settings, false);
    CDlgAbout about;
    // Holds plain pointers to the three local dialogs, which stay alive until the function ends.
    const std::pair<QDialog*, const char*> shots[] = {
        {&reverse, "reverse-page-order.png"}, {&scale, "scale-page-content.png"}, {&about, "about.png"}};
    for (const auto& [dialog, file] : shots) {
      // show() returns at once, unlike a modal run, so no handler is needed and the loop can wait
      // for the window and take its picture.
      dialog->show();
      QVERIFY(QTest::qWaitForWindowExposed(dialog));
      const QPixmap shot = dialog->grab();
      QVERIFY(!shot.isNull());
      const QString path = QString::fromStdString((folder / file).string());
      QVERIFY2(shot.save(path), qPrintable(path));
    }
  }
};

// Supplies main() with the QApplication that the widgets need; the .moc include that follows
// brings in the meta-object code for the test class defined in this .cpp file.
QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
