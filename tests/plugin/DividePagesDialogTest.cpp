// The Divide Pages dialogs as a user meets them: the sample page and what is
// shown of it, automatic and custom regions, custom regions added through the
// region dialogs, saved to an "*.apd" file that the command line then runs,
// files that are refused, and screenshots of the three dialogs.

#include "controls/PaperSizeControl.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DlgAddOutputPage.h"
#include "dialogs/DlgCustomPageSizes.h"
#include "dialogs/DlgDividePages.h"
#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/FixtureBuilder.h"
#include "settings/DivideSettings.h"
#include "settings/Units.h"
#include "shell/LeaforaApp.h"
#include "support/CliRun.h"
#include "support/DialogTestSupport.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <qpdf/QPDF.hh>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace dialog_testing;

namespace fs = std::filesystem;

// Fills a field by key events, as a user would. setText would go past the field's validator and
// emit no textEdited signal, so a dialog that relies on either would not be tested. QVERIFY leaves
// only this helper: a missing field marks the test as failed, but the calling test runs on.
void Retype(QLineEdit* edit, const QString& text) {
  QVERIFY(edit != nullptr);
  // The old text has to go first, or the typed characters would be inserted into it.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Saves the widget's picture under the screenshot folder, creating the folder when needed. The
// suffix of the name decides the image format, and a picture that cannot be saved fails the test
// with its path as the message.
void Screenshot(QWidget& widget, const char* name) {
  const fs::path folder = LEAFORAX_SCREENSHOT_DIR;
  fs::create_directories(folder);
  const QString path = QString::fromStdString((folder / name).string());
  QVERIFY2(widget.grab().save(path), qPrintable(path));
}

// Types one region into the region dialog, in points, and confirms it.
void TypeRegion(CDlgAddOutputPage& dialog, double x, double y, double width, double height, const char* screenshot) {
  // The unit is chosen before the numbers are typed, because a later change of unit converts what
  // the fields already hold: 25.4 under mm turns into 1 under in.
  auto* units = dialog.findChild<QComboBox*>("units");
  units->setCurrentIndex(units->findText("pt"));
  // QString::number keeps six significant digits, which is enough for the whole points the callers
  // pass.
  Retype(dialog.findChild<QLineEdit*>("x"), QString::number(x));
  Retype(dialog.findChild<QLineEdit*>("y"), QString::number(y));
  Retype(dialog.findChild<QLineEdit*>("width"), QString::number(width));
  Retype(dialog.findChild<QLineEdit*>("height"), QString::number(height));
  if (screenshot != nullptr) {
    Screenshot(dialog, screenshot);
  }
  Click(Button(dialog, QDialogButtonBox::Ok));
}

// Qt Test runs each private slot except init and cleanup as a test, and calls those two around
// every one of them. All tests share one object of this class, so whatever must start fresh is
// rebuilt in init. The tests look up the dialogs' controls by object name; renaming a control in a
// dialog makes findChild return null here.
class DividePagesDialogTest : public QObject {
  Q_OBJECT

  pdf::HeadlessView& View() { return session_->host.View(); }

  // A window on a document of `pages` letter pages.
  fs::path OpenDocument(int pages) {
    fixtures::Document document;
    for (int p = 0; p < pages; ++p) {
      document.AddPage(fixtures::kLetter).Content("0 0 1 rg 100 100 400 600 re f");
    }
    const fs::path file = dir_ / "in.pdf";
    document.Write(file);
    // The document is opened in a window because the dialogs take their sample from what the view
    // shows. The path is returned for tests that also need the file itself as input.
    View().OpenWindow(session_->host.PDModel().OpenDoc(file.string(), std::nullopt));
    return file;
  }

private slots:
  void init() {
    session_ = std::make_unique<testing_support::PluginSession>();
    // A failure in init makes Qt Test skip the test function, so the tests can use session_
    // without checking it.
    QVERIFY2(session_->plugin != nullptr, session_->whyNot.c_str());
    dir_ = testing_support::TestOutputDir(std::string("divide-dialog-") + QTest::currentTestFunction());
  }

  // The session is destroyed here and not left to the next init: the assignment there builds the
  // new session before it drops the old one, so two would exist at once.
  void cleanup() { session_.reset(); }

  // No window is opened, so the command has no page to show. It must return false, as on a cancel,
  // and leave exactly one alert in the view.
  void withoutADocumentItSaysSoAndCancels() {
    DivideSettings settings;
    QVERIFY(!EditDivideSettings(settings, std::nullopt));
    QCOMPARE(View().Alerts().size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(View().Alerts().front()),
             QString("Please open a sample input document before configuring this command. Use \"File > Open...\" "
                     "menu to load a PDF document that has the same page dimensions as files you want to process."));
  }

  void showsTheSampleAndSwitchesBetweenAutomaticAndCustom() {
    OpenDocument(9);
    DivideSettings settings;
    // Settings count pages from zero and the fields count from one: 3 and 7 are shown as 4 and 8,
    // and come back as 3 and 7 after OK. The sample page passed to the dialog already counts from
    // one, so 2 is shown as 2.
    settings.PageSelection = 2;
    settings.StartPage = 3;
    settings.EndPage = 7;
    settings.NumAutoOutputPage = 2;
    CDlgDividePages dialog(settings, 2);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QString("Divide Pages"));
    QStringList groups;
    for (auto* group : dialog.findChildren<QGroupBox*>()) {
      groups << group->title();
    }
    QCOMPARE(groups, (QStringList{"Information", "Original Pages", "Output Pages", "Processing Page Range",
                                  "Processing Options", "Application Settings"}));
    QCOMPARE(dialog.findChild<QLineEdit*>("fromPage")->text(), QString("4"));
    QCOMPARE(dialog.findChild<QLineEdit*>("toPage")->text(), QString("8"));
    QCOMPARE(dialog.findChild<QSpinBox*>("samplePage")->value(), 2);
    QCOMPARE(dialog.findChild<QLabel*>("orientation")->text(), QString("0 degrees (Portrait)"));
    QCOMPARE(dialog.findChild<QLabel*>("paperSize")->text(), QString("Letter (8.5 x 11 in)"));
    // The expected text is built with the host's default unit, so the test does not depend on the
    // machine's measurement system. In inches, 612 x 792 points gives 8.5 x 11.0, with 8.5 padded
    // to four characters.
    const int unit = HostDefaultUnit();
    char dimensions[64];
    std::snprintf(dimensions, sizeof dimensions, "%4.1f x %4.1f %s", PointsToUnit(612, unit), PointsToUnit(792, unit),
                  UnitName(unit).c_str());
    QCOMPARE(dialog.findChild<QLabel*>("dimensions")->text(), QString(dimensions));
    QCOMPARE(Items(*dialog.findChild<QComboBox*>("orientationFilter")),
             (QStringList{"Both Landscape and Portrait Pages", "Only Landscape Pages", "Only Portrait Pages"}));
    // The stored values do not follow the order of the list: landscape is the second entry but has
    // value 2, portrait the third with value 1. Code must go by the item data, not by the row.
    QCOMPARE(Values(*dialog.findChild<QComboBox*>("orientationFilter")), (QList<int>{0, 2, 1}));
    auto* custom = dialog.findChild<QPushButton*>("defineCustomPages");
    auto* count = dialog.findChild<QComboBox*>("numberOfPages");
    QVERIFY(!custom->isEnabled());
    QVERIFY(count->isEnabled());
    // The page and four quarters.
    QCOMPARE(dialog.findChild<CPaperSizeControl*>("outputPreview")->Items().size(), std::size_t{5});

    // Custom starts from the automatic regions; back to automatic they are worked out anew.
    auto* mode = dialog.findChild<QComboBox*>("outputPageSize");
    // Entries are picked by their data and not by row, so the test survives a reordered list.
    mode->setCurrentIndex(mode->findData(DivideSettings::kCustom));
    QVERIFY(custom->isEnabled());
    QVERIFY(!count->isEnabled());
    // The count is changed from code while its box is disabled. The four quarters in use until now
    // would give 5 preview items; two halves and the page give 3, which proves that the regions
    // were worked out again.
    count->setCurrentIndex(count->findData(1));
    mode->setCurrentIndex(mode->findData(DivideSettings::kAutomatic));
    QCOMPARE(dialog.findChild<CPaperSizeControl*>("outputPreview")->Items().size(), std::size_t{3});

    // A sample page outside the document is refused and the previous one comes back.
    auto* sample = dialog.findChild<QSpinBox*>("samplePage");
    QString shown;
    // The handler is set up before the value changes, because setValue does not return until the
    // message box it brings up has been closed.
    WhenModal<QMessageBox>([&](QMessageBox& box) {
      shown = box.text();
      Click(box.button(QMessageBox::Ok));
    });
    // A spin box with a minimum of 1 would quietly turn 0 into 1 and no message would appear, so
    // the range check has to come from the dialog.
    sample->setValue(0);
    QCOMPARE(shown, QString("Page number should be in the range: 1 - 9. Please enter a valid page number."));
    QCOMPARE(sample->value(), 2);

    Click(Button(dialog, QDialogButtonBox::Ok));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.Settings().StartPage, 3);
    QCOMPARE(dialog.Settings().EndPage, 7);
    QCOMPARE(dialog.Settings().NumAutoOutputPage, 1);
    // The regions are stored along with the count: a count of 1 yields two halves, while the 2 it
    // started with yields four quarters.
    QCOMPARE(dialog.Settings().OutputPages.size(), std::size_t{2});
  }

  void customRegionsAddedSavedAndRunFromTheCommandLine() {
    const fs::path input = OpenDocument(2);
    CDlgDividePages dialog(DivideSettings(), 1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* mode = dialog.findChild<QComboBox*>("outputPageSize");
    mode->setCurrentIndex(mode->findData(DivideSettings::kCustom));

    // Shows that the handler ran at all. The checks inside it would otherwise be skipped without a
    // failure if the button opened nothing.
    bool sawCustom = false;
    WhenModal<CDlgCustomPageSizes>([&](CDlgCustomPageSizes& custom) {
      sawCustom = true;
      auto* list = custom.findChild<QListWidget*>("regions");
      // The automatic halves are the starting list; delete them both.
      QCOMPARE(list->count(), 2);
      // The second click works only if the dialog selects the remaining region after the first one
      // is deleted.
      Click(custom.findChild<QPushButton*>("delete"));
      Click(custom.findChild<QPushButton*>("delete"));
      QCOMPARE(list->count(), 0);
      QVERIFY(!custom.findChild<QPushButton*>("edit")->isEnabled());
      // Handlers nest: this one is set up while the outer dialog is still open, just before the
      // click that opens the inner one.
      WhenModal<CDlgAddOutputPage>(
          [](CDlgAddOutputPage& add) { TypeRegion(add, 0, 0, 200, 300, "divide-add-output-page.png"); });
      Click(custom.findChild<QPushButton*>("add"));
      // Origin and size, not corners: 200 + 412 = 612 and 300 + 492 = 792, so this region ends at
      // the upper right corner of the letter page.
      WhenModal<CDlgAddOutputPage>([](CDlgAddOutputPage& add) { TypeRegion(add, 200, 300, 412, 492, nullptr); });
      Click(custom.findChild<QPushButton*>("add"));
      QCOMPARE(list->count(), 2);
      // A region just added becomes the selected one. As it is the last of two, it can move up but
      // not down.
      QCOMPARE(list->currentRow(), 1);
      QVERIFY(list->item(1)->text().startsWith("Page 2, Origin: ("));
      QVERIFY(!custom.findChild<QPushButton*>("moveDown")->isEnabled());
      QVERIFY(custom.findChild<QPushButton*>("moveUp")->isEnabled());
      Screenshot(custom, "divide-custom-page-sizes.png");
      Click(Button(custom, QDialogButtonBox::Ok));
    });
    Click(dialog.findChild<QPushButton*>("defineCustomPages"));
    QVERIFY(sawCustom);
    // The page itself and the two regions just typed.
    QCOMPARE(dialog.findChild<CPaperSizeControl*>("outputPreview")->Items().size(), std::size_t{3});
    Screenshot(dialog, "divide-pages.png");

    const fs::path apd = dir_ / "regions.apd";
    WhenModal<QFileDialog>([&](QFileDialog& files) {
      QCOMPARE(files.defaultSuffix(), QString("apd"));
      // selectFile leaves the name field alone while it has the focus (the
      // dialog's "NewSettings" would be saved): the name is put in the field.
      files.setDirectory(QString::fromStdString(dir_.string()));
      auto* name = files.findChild<QLineEdit*>("fileNameEdit");
      QVERIFY(name != nullptr);
      name->setText(QString::fromStdString(apd.filename().string()));
      // accept is protected in QFileDialog but public in QDialog. The call through the base class
      // still reaches the file dialog's own version, because the function is virtual.
      static_cast<QDialog&>(files).accept();
    });
    Click(dialog.findChild<QPushButton*>("save"));
    QVERIFY(fs::exists(apd));

    std::ostringstream err;
    const fs::path out = dir_ / "out.pdf";
    // The command line gets its regions from the saved file alone, so this checks what was written
    // as well as what is read back. Zero is success.
    QCOMPARE(testing_support::RunCli(*session_, "divide-pages", {input.string()}, out, err, apd.string()), 0);
    QPDF qpdf;
    qpdf.processFile(out.c_str());
    QList<QList<double>> crops;
    // An output page shows its region through its crop box, given as left, bottom, right and top.
    for (QPDFObjectHandle page : qpdf.getAllPages()) {
      QPDFObjectHandle box = page.getKey("/CropBox");
      QList<double> values;
      for (int i = 0; i < 4; ++i) {
        values << box.getArrayItem(i).getNumericValue();
      }
      crops << values;
    }
    const QList<double> first{0, 0, 200, 300};
    const QList<double> second{200, 300, 612, 792};
    // Both regions of the first input page come before those of the second, so two pages and two
    // regions give four output pages.
    QCOMPARE(crops, (QList<QList<double>>{first, second, first, second}));
  }

  void foreignAndCorruptFilesAreRefusedAndTheRecordStays() {
    OpenDocument(1);
    struct Case {
      const char* content;
      const char* alert;
    };
    // Well-formed JSON without the expected settings gets a different message from text that
    // cannot be parsed, and an empty file counts as the latter.
    const Case cases[] = {
        {"{\"ScaleX\": 0.5}", "Corrupted or incorrect file format. Can't load settings."},
        {"{\"DividePageSettings\": ", "Invalid file format. Can't read settings from file."},
        {"", "Invalid file format. Can't read settings from file."},
    };
    for (const Case& c : cases) {
      const fs::path file = dir_ / "bad.apd";
      std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
      DivideSettings settings;
      // Two is not the default, so a refused file that reset the dialog would show up in the count
      // and in the preview below.
      settings.NumAutoOutputPage = 2;
      CDlgDividePages dialog(settings, 1);
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      // Alerts add up over the cases, which share one session, so each case compares with the
      // number before its own load.
      const std::size_t alerts = View().Alerts().size();
      // Past the file dialog, whose own listing thread makes it slow to
      // accept a name on a loaded machine: what matters is what the file does.
      dialog.LoadFile(file.string());
      QCOMPARE(View().Alerts().size(), alerts + 1);
      QCOMPARE(QString::fromStdString(View().Alerts().back()), QString(c.alert));
      QCOMPARE(SelectedValue(*dialog.findChild<QComboBox*>("numberOfPages"), 0), 2);
      QCOMPARE(dialog.findChild<CPaperSizeControl*>("outputPreview")->Items().size(), std::size_t{5});
    }
  }

  // A save that did not happen must not look like one that did.
  void aSettingsFileThatCannotBeWrittenIsReported() {
    OpenDocument(1);
    CDlgDividePages dialog(DivideSettings(), 1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const std::size_t alerts = View().Alerts().size();
    // A missing parent folder makes the write fail on every platform, whatever the user's
    // permissions.
    dialog.SaveFile((dir_ / "no-such-folder" / "settings.apd").string());
    QCOMPARE(View().Alerts().size(), alerts + 1);
    QCOMPARE(QString::fromStdString(View().Alerts().back()), QString("Can't save settings to a file. System error."));
    const fs::path saved = dir_ / "saved.apd";
    // The same dialog can still save after a failure, and a successful save raises no alert.
    dialog.SaveFile(saved.string());
    QCOMPARE(View().Alerts().size(), alerts + 1);
    QVERIFY(fs::exists(saved));
  }

  void theRegionDialogConvertsBetweenUnits() {
    CDlgAddOutputPage dialog(72, 0, 595.28, 421, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* units = dialog.findChild<QComboBox*>("units");
    units->setCurrentIndex(units->findText("mm"));
    // 25.4 mm is one inch or 72 points. The field follows the unit, while X() gives points
    // whatever unit is shown. QCOMPARE allows doubles a small relative error, so the conversions
    // need not be exact to the last bit.
    Retype(dialog.findChild<QLineEdit*>("x"), "25.4");
    units->setCurrentIndex(units->findText("in"));
    QCOMPARE(dialog.findChild<QLineEdit*>("x")->text(), QString("1"));
    Click(Button(dialog, QDialogButtonBox::Ok));
    QCOMPARE(dialog.X(), 72.0);
  }

  void addProposesHalfTheInputPage() {
    // A4 portrait: the whole width and half the height.
    const host::ASFixedRect a4{0, host::FloatToFixed(841.89), host::FloatToFixed(595.276), 0};
    CDlgCustomPageSizes custom(a4, 0, {});
    custom.show();
    QVERIFY(QTest::qWaitForWindowExposed(&custom));
    double width = 0;
    double height = 0;
    WhenModal<CDlgAddOutputPage>([&](CDlgAddOutputPage& add) {
      auto* units = add.findChild<QComboBox*>("units");
      units->setCurrentIndex(units->findText("pt"));
      width = add.findChild<QLineEdit*>("width")->text().toDouble();
      height = add.findChild<QLineEdit*>("height")->text().toDouble();
      // Cancelling must leave the list as it was, which is empty here.
      Click(Button(add, QDialogButtonBox::Cancel));
    });
    Click(custom.findChild<QPushButton*>("add"));
    QCOMPARE(std::round(width), 595.0);
    QCOMPARE(std::round(height), 421.0);
    QCOMPARE(custom.Regions().size(), std::size_t{0});
  }

  void deletingTheOnlyRegionDisablesOk() {
    OpenDocument(1);
    DivideSettings settings;
    settings.PageDivisionMode = DivideSettings::kCustom;
    // A single region of 10 x 10 points, so that one delete empties the list.
    settings.OutputPages = {{0, host::IntToFixed(10), host::IntToFixed(10), 0}};
    CDlgDividePages dialog(settings, 1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(Button(dialog, QDialogButtonBox::Ok)->isEnabled());
    WhenModal<CDlgCustomPageSizes>([](CDlgCustomPageSizes& custom) {
      Click(custom.findChild<QPushButton*>("delete"));
      Click(Button(custom, QDialogButtonBox::Ok));
    });
    Click(dialog.findChild<QPushButton*>("defineCustomPages"));
    // Custom division with no regions has nothing to produce, so the outer dialog must not be
    // confirmable.
    QVERIFY(!Button(dialog, QDialogButtonBox::Ok)->isEnabled());
  }

  void menuCommandDividesAndStoresItsChoices() {
    OpenDocument(2);
    // Set up before the menu item runs, since Execute returns only after the dialog has been
    // closed.
    WhenModal<CDlgDividePages>([](CDlgDividePages& dialog) {
      auto* count = dialog.findChild<QComboBox*>("numberOfPages");
      count->setCurrentIndex(count->findData(2));
      Click(Button(dialog, QDialogButtonBox::Ok));
    });
    const pdf::UiMenuItem* item = View().Ui().FindItem("KRVO:LeaforaDivide");
    QVERIFY(item != nullptr);
    QVERIFY(item->Execute());
    CAcrobatDoc doc(true);
    // The open document itself is divided: two pages of four quarters each make 8.
    QCOMPARE(doc.GetPageCount(), 8);
    QCOMPARE(TheApp().Settings().Divide().NumAutoOutputPage, 2);
    QCOMPARE(TheApp().Settings().Divide().OutputPages.size(), std::size_t{4});
  }

private:
  // Held by pointer so that each test can have its own session although the test object lives
  // through the whole run.
  std::unique_ptr<testing_support::PluginSession> session_;
  fs::path dir_;
};

}  // namespace

// Supplies main with an application object, which widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(DividePagesDialogTest)
#include "DividePagesDialogTest.moc"
