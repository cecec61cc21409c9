// The Add Guides dialog and the colour list as a user meets them: real widgets,
// clicks, arrow keys and typing, the colour dialog answered while it is up, and
// both guide commands run from the headless host's menu.

#include "controls/ColourPickerCB.h"
#include "controls/LengthSpinEdit.h"
#include "dialogs/DlgAddGuides.h"
#include "fixtures/FixtureBuilder.h"
#include "settings/OperationSettings.h"
#include "shell/LeaforaApp.h"
#include "support/DialogTestSupport.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace dialog_testing;

namespace fs = std::filesystem;

CLengthSpinEdit* Distance(QWidget& dialog, const char* name) {
  return dialog.findChild<CLengthSpinEdit*>(name);
}

// Replaces the text through key events, so the edit's own handling of typed input runs as it does
// for a user; setting the text directly would bypass it. QVERIFY returns from this helper only, so
// a missing field marks the test as failed but the calling test carries on.
void Retype(QWidget& dialog, const char* name, const QString& text) {
  CLengthSpinEdit* edit = Distance(dialog, name);
  QVERIFY(edit != nullptr);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// The edges are in points, in the order left, top, right, bottom. The four values differ, so a
// mix-up between two fields shows in the tests. Unit 2 is the third list entry, "in". Page numbers
// are zero-based, so 1 and 4 appear as 2 and 5 in the dialog. The colour holds red in its low
// byte.
OperationSettings GuideSettings() {
  OperationSettings settings;
  settings.WhiteEdges = {host::IntToFixed(72), host::IntToFixed(36), host::IntToFixed(18), host::IntToFixed(9)};
  settings.Units = 2;
  settings.DoubleSidePrinting = false;
  settings.ColorToUse = ColourValue::FromWindowsColour(0x0000FF);
  settings.PageSelection = 2;
  settings.StartPage = 1;
  settings.LastPage = 4;
  settings.PageSubset = 1;
  return settings;
}

// Picks an entry of the list with the keyboard, as a user does.
void PickWithKeys(QComboBox& list, int index) {
  list.setFocus();
  // Moves one entry per key press until the index is reached. The index must exist in the list:
  // past the last entry the Down key changes nothing and the loop would not end. If the entry is
  // already selected, no key is sent.
  while (list.currentIndex() < index) {
    QTest::keyClick(&list, Qt::Key_Down);
  }
  while (list.currentIndex() > index) {
    QTest::keyClick(&list, Qt::Key_Up);
  }
}

}  // namespace

// Qt Test runs the private slots as tests, calling `init` before and `cleanup` after each one. The
// session lives in a pointer so that each test gets a new plugin and host, with no alerts,
// settings or windows left from the previous test.
class GuidesDialogTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<testing_support::PluginSession> session_;
  fs::path dir_;

  pdf::HeadlessHost& Host() { return session_->host; }
  pdf::HeadlessView& View() { return session_->host.View(); }

  // Looks the command up in the menu by name and runs it. A missing item gives false, just like an
  // item that fails to run, so the callers' QVERIFY covers both.
  bool Execute(const char* name) {
    const pdf::UiMenuItem* item = View().Ui().FindItem(name);
    return item != nullptr && item->Execute();
  }

  // Annotation titles of each page.
  std::vector<QStringList> Titles(host::PDDoc doc) {
    std::vector<QStringList> pages;
    host::PDModelTable& model = Host().PDModel();
    for (int i = 0; i < model.GetNumPages(doc); ++i) {
      // Each page acquired here is released before the next one. The titles are copied into Qt
      // strings first, so nothing refers to the page afterwards.
      host::PDPage page = model.AcquirePage(doc, i);
      QStringList titles;
      for (int j = 0; j < model.GetNumAnnots(page); ++j) {
        titles << QString::fromStdString(model.AnnotGetTitle(model.GetAnnot(page, j)));
      }
      model.ReleasePage(page);
      pages.push_back(titles);
    }
    return pages;
  }

private slots:
  void init() {
    session_ = std::make_unique<testing_support::PluginSession>();
    QVERIFY2(session_->plugin != nullptr, session_->whyNot.c_str());
    dir_ = testing_support::TestOutputDir(std::string("guides-dialog-") + QTest::currentTestFunction());
  }

  // Without this, `init` would build the next session while the old one still existed, since the
  // assignment destroys the old object only after the new one is complete.
  void cleanup() { session_.reset(); }

  void colourListEntriesAndSelection() {
    CColourPickerCB list;
    QCOMPARE(Items(list), (QStringList{"Black", "White", "Grey", "Red", "Orange", "Yellow", "Green", "Cyan", "Blue",
                                       "Fuchsia", "Custom..."}));
    QCOMPARE(list.currentText(), QString("Black"));
    QCOMPARE(list.GetSelectedColour(), 0U);
    // "White" comes before "Custom...", which starts out white too.
    list.SelectColour(0xFFFFFF);
    QCOMPARE(list.currentText(), QString("White"));
    list.SelectColour(0x7F7F7F);
    QCOMPARE(list.currentText(), QString("Grey"));
    // No entry holds this colour, so a twelfth one named "Current" is added at index 11. Selecting
    // another colour and then this one again must find that entry instead of adding a thirteenth.
    list.SelectColour(0x123456);
    QCOMPARE(list.count(), 12);
    QCOMPARE(list.currentIndex(), 11);
    QCOMPARE(list.currentText(), QString("Current"));
    QCOMPARE(list.GetSelectedColour(), 0x123456U);
    list.SelectColour(0x00FF00);
    list.SelectColour(0x123456);
    QCOMPARE(list.count(), 12);
    QCOMPARE(list.currentIndex(), 11);
    // With nothing selected there is no colour to return, and a special value is reported instead
    // of a valid colour such as black, which is 0.
    list.setCurrentIndex(-1);
    QCOMPARE(list.GetSelectedColour(), CColourPickerCB::kNoColour);
  }

  void customOpensTheColourDialog() {
    CColourPickerCB list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // Cancelled: "Custom..." keeps its white.
    QColor initial;
    // The answer has to be set up before the key press. Reaching "Custom..." opens a modal dialog,
    // and the key call does not return until that dialog is closed.
    WhenModal<QColorDialog>([&](QColorDialog& dialog) {
      initial = dialog.currentColor();
      dialog.reject();
    });
    PickWithKeys(list, 10);
    // The dialog starts on black even though the entry itself holds white; cancelling leaves that
    // white in place.
    QCOMPARE(initial, QColor(Qt::black));
    QCOMPARE(list.currentText(), QString("Custom..."));
    QCOMPARE(list.GetSelectedColour(), 0xFFFFFFU);

    // Confirmed: "Custom..." stands for the colour chosen, by its Windows value.
    PickWithKeys(list, 9);
    WhenModal<QColorDialog>([](QColorDialog& dialog) {
      dialog.setCurrentColor(QColor(10, 20, 30));
      dialog.accept();
    });
    PickWithKeys(list, 10);
    // A Windows colour value has red in the lowest byte: blue 30 is 1E, green 20 is 14 and red 10
    // is 0A, which gives 0x1E140A.
    QCOMPARE(list.GetSelectedColour(), 0x1E140AU);
    QCOMPARE(list.itemText(10), QString("Custom..."));
    list.setCurrentIndex(0);
    // The chosen colour is now found in "Custom...", so no "Current" entry appears and the count
    // stays 11. No answer is prepared here, so selecting the entry from code must not open the
    // dialog.
    list.SelectColour(0x1E140A);
    QCOMPARE(list.currentIndex(), 10);
    QCOMPARE(list.count(), 11);
  }

  void dialogShowsLabelsListsAndEnabling() {
    CDlgAddGuides dialog(GuideSettings(), false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QString("Add Guides"));
    QCOMPARE(dialog.findChild<QLabel*>("informationText")->text(),
             QString::fromUtf8("This operation adds persistent guides to pages. Guides are added as line annotations. "
                               "Use \u201cRemove Guides\u201d menu to remove guides created by this operation."));
    QCOMPARE(GroupTitles(dialog), (QStringList{"Information", "Margin Controls", "Processing Page Range"}));
    QStringList labels;
    for (auto* label : dialog.findChildren<QLabel*>()) {
      if (label->objectName() != "informationText") {
        labels << label->text();
      }
    }
    QCOMPARE(labels, (QStringList{"Head margin:", "Foot margin:", "Back margin:", "Front margin:", "Units:",
                                  "Guide color:", " to:", "Subset:"}));
    QCOMPARE(dialog.findChild<QCheckBox*>("doubleSided")->text(), QString("Double-sided pages"));
    QVERIFY(!dialog.findChild<QCheckBox*>("doubleSided")->isChecked());

    // Distances in inches: back = left, front = right, head = top, foot = bottom.
    QCOMPARE(Distance(dialog, "headMargin")->text(), QString("0.5"));
    QCOMPARE(Distance(dialog, "footMargin")->text(), QString("0.125"));
    QCOMPARE(Distance(dialog, "backMargin")->text(), QString("1"));
    QCOMPARE(Distance(dialog, "frontMargin")->text(), QString("0.25"));
    auto* units = dialog.findChild<QComboBox*>("units");
    QCOMPARE(Items(*units), (QStringList{"mm", "cm", "in", "pt"}));
    QCOMPARE(units->currentText(), QString("in"));
    QCOMPARE(dialog.findChild<QComboBox*>("guideColor")->currentText(), QString("Red"));
    QCOMPARE(dialog.findChild<QComboBox*>("subset")->currentText(), QString("Odd Pages Only"));

    auto* from = dialog.findChild<QLineEdit*>("fromPage");
    auto* to = dialog.findChild<QLineEdit*>("toPage");
    QCOMPARE(from->text(), QString("2"));
    QCOMPARE(to->text(), QString("5"));
    QVERIFY(from->isEnabled() && to->isEnabled());
    // The two page fields are usable only while "pagesFrom" is selected. Returning to that choice
    // at the end checks that they are enabled again, not just disabled once.
    Click(dialog.findChild<QRadioButton*>("currentPage"));
    QVERIFY(!from->isEnabled() && !to->isEnabled());
    Click(dialog.findChild<QRadioButton*>("allPages"));
    QVERIFY(!from->isEnabled());
    Click(dialog.findChild<QRadioButton*>("pagesFrom"));
    QVERIFY(from->isEnabled() && to->isEnabled());
    for (const char* name : {"headMargin", "footMargin", "backMargin", "frontMargin"}) {
      QVERIFY(Distance(dialog, name)->isEnabled());
    }
    QVERIFY(units->isEnabled());

    // A colour no entry holds gets one; a batch step has no current page.
    OperationSettings batch = GuideSettings();
    batch.ColorToUse = ColourValue::FromWindowsColour(0x123456);
    CDlgAddGuides batchDialog(batch, true);
    QCOMPARE(batchDialog.findChild<QComboBox*>("guideColor")->currentText(), QString("Current"));
    QVERIFY(!batchDialog.findChild<QRadioButton*>("currentPage")->isEnabled());
    QVERIFY(batchDialog.BatchMode());
  }

  // The steps are 0.1 for cm, 0.5 for in, and 1 for mm and pt. From 0.3 in, a step down would
  // reach -0.2, so the value stops at 0; a step up gives 0.8. The key travels as an int column and
  // is turned back into a Qt::Key in the test.
  void spinButtonsStepByTheSelectedUnit_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("result");
    QTest::newRow("cm up") << "cm"
                           << "0.95" << int(Qt::Key_Up) << "1.05";
    QTest::newRow("in down stops at 0") << "in"
                                        << "0.3" << int(Qt::Key_Down) << "0";
    QTest::newRow("in up") << "in"
                           << "0.3" << int(Qt::Key_Up) << "0.8";
    QTest::newRow("mm up") << "mm"
                           << "5" << int(Qt::Key_Up) << "6";
    QTest::newRow("pt down") << "pt"
                             << "2.5" << int(Qt::Key_Down) << "1.5";
  }

  void spinButtonsStepByTheSelectedUnit() {
    QFETCH(QString, unit);
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(QString, result);
    CDlgAddGuides dialog(GuideSettings(), false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* units = dialog.findChild<QComboBox*>("units");
    // The unit is changed before the new number is typed, because the step is taken from the unit
    // selected when the arrow key arrives.
    units->setCurrentIndex(units->findText(unit));
    Retype(dialog, "headMargin", start);
    // The other numbers are not converted to the new unit.
    QCOMPARE(Distance(dialog, "footMargin")->text(), QString("0.125"));
    QTest::keyClick(Distance(dialog, "headMargin"), Qt::Key(key));
    QCOMPARE(Distance(dialog, "headMargin")->text(), result);
  }

  void okReadsTheDistancesInTheSelectedUnit() {
    CDlgAddGuides dialog(GuideSettings(), false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* units = dialog.findChild<QComboBox*>("units");
    units->setCurrentIndex(units->findText("mm"));
    // The four entries cover a rounded conversion, the smallest allowed value, a refused negative
    // one and an exact conversion, since 25.4 mm is one inch.
    Retype(dialog, "headMargin", "10");
    Retype(dialog, "footMargin", "0");
    Retype(dialog, "backMargin", "-1");
    Retype(dialog, "frontMargin", "25.4");
    Click(dialog.findChild<QCheckBox*>("doubleSided"));
    Click(dialog.findChild<QRadioButton*>("allPages"));
    dialog.findChild<QComboBox*>("guideColor")->setCurrentIndex(8);  // Blue

    // A negative distance: the alert, and the dialog stays open.
    Click(Button(dialog, QDialogButtonBox::Ok));
    // The refused OK must keep the dialog open with its entries, because the test then corrects
    // only the back margin and presses OK again.
    QVERIFY(dialog.isVisible());
    QCOMPARE(View().Alerts(), (std::vector<std::string>{"Margins can't be negative. Please enter a positive number."}));

    Retype(dialog, "backMargin", "20");
    Click(Button(dialog, QDialogButtonBox::Ok));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const OperationSettings& s = dialog.Settings();
    QCOMPARE(s.Units, 0);
    // 10 mm is 28.346 points and 20 mm is 56.693, and the stored results are rounded to
    // hundredths, 28.35 and 56.69. Both sides pass through the fixed-point type, so its own
    // rounding cancels out.
    QCOMPARE(host::FixedToDouble(s.WhiteEdges.top), host::FixedToDouble(host::FloatToFixed(28.35)));
    QCOMPARE(s.WhiteEdges.bottom, 0);
    QCOMPARE(host::FixedToDouble(s.WhiteEdges.left), host::FixedToDouble(host::FloatToFixed(56.69)));
    QCOMPARE(host::FixedToDouble(s.WhiteEdges.right), 72.0);
    QVERIFY(s.DoubleSidePrinting);
    QCOMPARE(s.PageSelection, 0);
    // The first and last page and the subset keep their earlier values although "allPages" was
    // chosen; only the selection itself changes.
    QCOMPARE(s.StartPage, 1);
    QCOMPARE(s.LastPage, 4);
    QCOMPARE(s.PageSubset, 1);
    // Windows colours have blue in the high byte, so the entry "Blue" reads back as 0xFF0000.
    QCOMPARE(s.ColorToUse.ToWindowsColour(), 0xFF0000U);
  }

  void menuCommandsAddAndRemoveGuides() {
    fixtures::Document document;
    for (int i = 0; i < 3; ++i) {
      fixtures::Page page = document.AddPage({0, 0, 600, 800});
      // The note is there to survive: it must stay first when guides are added and remain when
      // they are removed.
      page.Annotate(fixtures::Document::Parse("<< /Subtype /Text /Rect [10 10 30 30] /T (note) >>"));
    }
    const fs::path file = dir_ / "in.pdf";
    document.Write(file);
    const host::PDDoc doc = Host().PDModel().OpenDoc(file.string(), std::nullopt);
    View().OpenWindow(doc);

    // The answer is registered before the command runs, since the command blocks in the modal
    // dialog until it is closed. Pages 1 to 2 as typed are the first two of three, so the last
    // page shows whether the range was respected.
    WhenModal<CDlgAddGuides>([](CDlgAddGuides& dialog) {
      Click(dialog.findChild<QRadioButton*>("pagesFrom"));
      dialog.findChild<QLineEdit*>("fromPage")->setText("1");
      dialog.findChild<QLineEdit*>("toPage")->setText("2");
      Click(Button(dialog, QDialogButtonBox::Ok));
    });
    QVERIFY(Execute("KRVO:LeaforaAddPersistentGuides"));
    QVERIFY2(View().Alerts().empty(), View().Alerts().empty() ? "" : View().Alerts().front().c_str());
    const QStringList guided{"note", "Guide", "Guide", "Guide", "Guide"};
    QCOMPARE(Titles(doc), (std::vector<QStringList>{guided, guided, {"note"}}));
    // The range choice was stored with the "Guides" settings. This makes the removal below
    // meaningful, as it must ignore that stored range.
    QCOMPARE(TheApp().Settings().Record("Guides").PageSelection, 2);

    // No dialog, every page, whatever range Add Guides stored.
    QVERIFY(Execute("KRVO:LeaforaRemovePersistentGuides"));
    // No dialog answer is prepared for the removal, so the command has to finish without asking
    // anything.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(View().Alerts().size(), std::size_t{0});
    QCOMPARE(Titles(doc), (std::vector<QStringList>(3, {"note"})));
  }

  // Saves a picture of the dialog for people to look at. Nothing compares it with an earlier one;
  // the test fails only if the picture can't be taken or written.
  void screenshotOfTheDialog() {
    const fs::path folder = LEAFORAX_SCREENSHOT_DIR;
    fs::create_directories(folder);
    OperationSettings settings = GuideSettings();
    // Ticks the double-sided box, which the shared settings leave clear, so the picture shows it
    // in its checked state.
    settings.DoubleSidePrinting = true;
    CDlgAddGuides dialog(settings, false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPixmap shot = dialog.grab();
    QVERIFY(!shot.isNull());
    const QString path = QString::fromStdString((folder / "add-guides.png").string());
    QVERIFY2(shot.save(path), qPrintable(path));
  }
};

// Supplies main with a QApplication, which the widgets need. The class with Q_OBJECT is declared
// in a source file, not a header, so the generated .moc file has to be included after it.
QTEST_MAIN(GuidesDialogTest)
#include "GuidesDialogTest.moc"
