// The "Change Page Size" dialog as a user meets it: its texts and lists, the
// size shown for the chosen paper in the chosen unit, the custom size and its
// check, and the command run from the menu with the plug-in loaded.

#include "dialogs/DlgResizePages.h"
#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/FixtureBuilder.h"
#include "settings/OperationSettings.h"
#include "settings/PaperSizes.h"
#include "shell/LeaforaApp.h"
#include "support/DialogTestSupport.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <QCheckBox>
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
#include <utility>

namespace {

using namespace dialog_testing;

namespace fs = std::filesystem;

// Replaces the text of a field through key events, so the dialog sees the same signals and input
// checks as for a real user. A QVERIFY that fails here returns from Retype, not from the test that
// called it.
void Retype(QWidget& dialog, const char* name, const QString& text) {
  auto* edit = dialog.findChild<QLineEdit*>(name);
  QVERIFY(edit != nullptr);
  // The old text has to be selected first: Delete then clears it, and the typed characters do not
  // end up inside what was there.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Chooses the entry of `value` with the keyboard, as a user would.
void Choose(QComboBox& list, int value) {
  // Starts from the first entry and steps down until the entry's data equals the value, so the
  // result does not depend on what was chosen before. In the paper list, code 6 (Letter) stands at
  // position 17, which takes Home and 17 steps. The count bounds the loop when no entry has the
  // value, and the comparison at the end then fails.
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_Home);
  for (int i = 0; i < list.count() && list.currentData().toInt() != value; ++i) {
    QTest::keyClick(&list, Qt::Key_Down);
  }
  QCOMPARE(list.currentData().toInt(), value);
}

// The starting choices for most of these tests. Paper 4 is the code of A4, unit 0 is mm, rotation
// 2 shows as "Landscape" and alignment 4 as "Top left corner". The page numbers count from zero,
// so 1 and 4 appear in the dialog as 2 and 5.
OperationSettings A4InMillimetres() {
  OperationSettings settings;
  settings.Paper = 4;
  settings.Units = 0;
  settings.MediaRotation = 2;
  settings.Alignment = 4;
  settings.ScaleContent = false;
  settings.DeterminePageOrientationByPageSize = true;
  settings.PageSelection = 2;
  settings.StartPage = 1;
  settings.LastPage = 4;
  return settings;
}

}  // namespace

// QtTest runs the private slots as tests, with init before and cleanup after each. A dialog is
// either built directly from settings and read back through Settings(), or opened by the menu
// command, which needs the session's host and an open window.
class ChangePageSizeDialogTest : public QObject {
  Q_OBJECT

private:
  // Owns the host and the loaded plug-in. What View() returns belongs to it, and must not be kept
  // past cleanup.
  std::unique_ptr<testing_support::PluginSession> session_;
  fs::path dir_;

  pdf::HeadlessView& View() { return session_->host.View(); }

private slots:
  void init() {
    session_ = std::make_unique<testing_support::PluginSession>();
    // A failure here makes QtTest skip the test function, so the tests can use session_ without
    // checking it again.
    QVERIFY2(session_->plugin != nullptr, session_->whyNot.c_str());
    // The name of the running test is part of the folder name, which keeps the files of different
    // tests apart.
    dir_ = testing_support::TestOutputDir(std::string("change-size-dialog-") + QTest::currentTestFunction());
  }

  void cleanup() { session_.reset(); }

  void showsItsTextsListsAndTheSizeOfThePaper() {
    CDlgResizePages dialog(A4InMillimetres(), false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QString("Change Page Size"));
    QCOMPARE(dialog.findChild<QLabel*>("informationText")->text(),
             QString("This dialog allows you to change page size of the selected pages. Page content can be resized "
                     "proportionally to new page size."));
    QCOMPARE(GroupTitles(dialog), (QStringList{"Information", "Parameters", "Processing Page Range"}));
    QStringList labels;
    for (auto* label : dialog.findChildren<QLabel*>()) {
      // The long information text was compared above. The remaining labels are compared as a list,
      // so a label added, dropped or created in another order fails too.
      if (label->objectName() != "informationText") {
        labels << label->text();
      }
    }
    QCOMPARE(labels, (QStringList{"Media size:", "Width:", "Height:", "Units:", "Reference point:", "Orientation:",
                                  " to:", "Subset:"}));
    auto* scaleContent = dialog.findChild<QCheckBox*>("scaleContent");
    auto* determine = dialog.findChild<QCheckBox*>("determineOrientation");
    QCOMPARE(scaleContent->text(), QString("Scale page content proportionally to media size"));
    QCOMPARE(determine->text(), QString("Determine page orientation using page dimensions"));
    QVERIFY(!scaleContent->isChecked());
    QVERIFY(determine->isChecked());

    auto* paper = dialog.findChild<QComboBox*>("mediaSize");
    // The expected entries come from the paper table itself: the list must show the table in its
    // own order, and carry the paper code, not the position, as its data.
    QStringList names;
    QList<int> ids;
    for (const PaperSize& entry : StandardPaperSizes) {
      names << entry.name;
      ids << entry.id;
    }
    QCOMPARE(Items(*paper), names);
    QCOMPARE(Values(*paper), ids);
    QCOMPARE(paper->currentText(), QString("A4 (210 x 297 mm)"));
    auto* units = dialog.findChild<QComboBox*>("units");
    QCOMPARE(Items(*units), (QStringList{"mm", "cm", "in", "pt"}));
    QCOMPARE(units->currentText(), QString("mm"));
    auto* anchor = dialog.findChild<QComboBox*>("referencePoint");
    QCOMPARE(Items(*anchor), (QStringList{"Center of the page", "Bottom left corner", "Bottom right corner",
                                          "Top left corner", "Top right corner"}));
    // The data are the alignment codes as stored in the settings. They start at 1, so a list index
    // is one less than its code: code 4 is the entry at index 3.
    QCOMPARE(Values(*anchor), (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(anchor->currentText(), QString("Top left corner"));
    auto* orientation = dialog.findChild<QComboBox*>("orientation");
    QCOMPARE(Items(*orientation), (QStringList{"Do not change", "Portrait", "Landscape"}));
    QCOMPARE(Values(*orientation), (QList<int>{0, 1, 2}));
    QCOMPARE(orientation->currentText(), QString("Landscape"));

    // A4 in millimetres, with the unit's rounding; only a custom size is typed.
    auto* width = dialog.findChild<QLineEdit*>("width");
    auto* height = dialog.findChild<QLineEdit*>("height");
    // The table holds A4 as 595 x 842 points. 595 * 25.4 / 72 = 209.903 and 842 * 25.4 / 72 =
    // 297.039, which two decimals make 209.9 and 297.04 rather than the nominal 210 x 297.
    QCOMPARE(width->text(), QString("209.9"));
    QCOMPARE(height->text(), QString("297.04"));
    QVERIFY(!width->isEnabled() && !height->isEnabled() && !units->isEnabled());

    Choose(*paper, 6);
    // Letter is 612 x 792 points, which comes out even: 612 * 25.4 / 72 = 215.9 and 792 * 25.4 /
    // 72 = 279.4.
    QCOMPARE(width->text(), QString("215.9"));
    QCOMPARE(height->text(), QString("279.4"));
    QVERIFY(!width->isEnabled());
    // "Custom Size" starts from the size shown and opens it for typing.
    QTest::keyClick(paper, Qt::Key_End);
    // End reaches the custom entry because it is the last one in the table.
    QCOMPARE(paper->currentData().toInt(), kCustomPaper);
    QCOMPARE(width->text(), QString("215.9"));
    QVERIFY(width->isEnabled() && height->isEnabled() && units->isEnabled());
    // Another unit does not convert what is shown.
    Choose(*units, 2);
    // Unit 2 is "in", so the same 215.9 now stands for inches.
    QCOMPARE(width->text(), QString("215.9"));

    // The page numbers are there for "Pages from" only.
    auto* from = dialog.findChild<QLineEdit*>("fromPage");
    QCOMPARE(from->text(), QString("2"));
    QCOMPARE(dialog.findChild<QLineEdit*>("toPage")->text(), QString("5"));
    QVERIFY(from->isEnabled());
    // The click goes to the upper left corner, where the button draws its circle. The centre, the
    // default target, can lie beyond the label when a layout stretches the button.
    QTest::mouseClick(dialog.findChild<QRadioButton*>("allPages"), Qt::LeftButton, {}, QPoint(6, 6));
    QVERIFY(!from->isEnabled());
  }

  void batchModeOffersNoCurrentPageAndNoEntryMatchingSelectsNone() {
    OperationSettings settings;
    // No list has an entry for paper 99 or rotation 7. Unit 3 is points, so the width below reads
    // as the table has it, without conversion.
    settings.Paper = 99;
    settings.MediaRotation = 7;
    settings.Units = 3;
    CDlgResizePages dialog(settings, true);
    QVERIFY(!dialog.findChild<QRadioButton*>("currentPage")->isEnabled());
    QCOMPARE(dialog.findChild<QComboBox*>("mediaSize")->currentIndex(), -1);
    QCOMPARE(dialog.findChild<QComboBox*>("orientation")->currentIndex(), -1);
    // No paper counts as Letter: its size, locked.
    QCOMPARE(dialog.findChild<QLineEdit*>("width")->text(), QString("612"));
    QVERIFY(!dialog.findChild<QLineEdit*>("width")->isEnabled());
    // OK with nothing chosen: Letter and "Do not change".
    QTest::mouseClick(Button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    // The dialog was not run modally, so its outcome is read from result() instead of from a
    // return value of exec().
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Settings().Paper, 6);
    QCOMPARE(dialog.Settings().MediaRotation, 0);
    // The size comes back in points as a rectangle from the origin: right is the width and top is
    // the height.
    QCOMPARE(host::FixedToDouble(dialog.Settings().MediaSize.right), 612.0);
    QCOMPARE(host::FixedToDouble(dialog.Settings().MediaSize.top), 792.0);
  }

  void customSizeIsCheckedThenReadInTheChosenUnit() {
    OperationSettings settings = A4InMillimetres();
    settings.Paper = kCustomPaper;
    CDlgResizePages dialog(settings, true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // 0.005 mm is about 0.014 points.
    Retype(dialog, "width", "0.005");
    QString shown;
    QString title;
    // Has to be set up before the click on OK: that click does not return until the message box is
    // closed, and this handler is what closes it. The texts are copied out because the box is gone
    // by the time they are compared.
    WhenModal<QMessageBox>([&](QMessageBox& box) {
      shown = box.text();
      title = box.windowTitle();
      QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(Button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(shown, QString("Custom page size is too small. Please enter valid numbers for page width and height."));
    QCOMPARE(title, QString("Leaforax Plug-in"));
    // A refused size leaves the dialog open, so the same dialog can be corrected below.
    QVERIFY(dialog.isVisible());

    Retype(dialog, "width", "100");
    Retype(dialog, "height", "8");
    // The unit is chosen after the numbers are typed. As a change of unit leaves them alone, they
    // are read as 100 cm and 8 cm on OK.
    Choose(*dialog.findChild<QComboBox*>("units"), 1);
    QTest::mouseClick(Button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    const OperationSettings& result = dialog.Settings();
    QCOMPARE(result.Paper, kCustomPaper);
    QCOMPARE(result.Units, 1);
    // 100 cm and 8 cm in points, rounded to two decimals.
    QCOMPARE(host::FixedToDouble(result.MediaSize.right), host::FixedToDouble(host::FloatToFixed(2834.65)));
    QCOMPARE(host::FixedToDouble(result.MediaSize.top), host::FixedToDouble(host::FloatToFixed(226.77)));
    QCOMPARE(result.MediaSize.left, 0);
    QCOMPARE(result.MediaSize.bottom, 0);
  }

  void menuCommandResizesThePagesAndStoresItsChoices() {
    fixtures::Document document;
    for (int i = 0; i < 3; ++i) {
      document.AddPage(fixtures::kLetter).Content("0 0 612 792 re f");
    }
    const fs::path file = dir_ / "in.pdf";
    document.Write(file);
    auto& host = session_->host;
    const host::AVDoc window = View().OpenWindow(host.PDModel().OpenDoc(file.string(), std::nullopt));
    // Set up before Execute, which runs the dialog and comes back after it has closed.
    WhenModal<QDialog>([&](QDialog& dialog) {
      Choose(*dialog.findChild<QComboBox*>("mediaSize"), 4);
      Choose(*dialog.findChild<QComboBox*>("referencePoint"), 2);
      QTest::mouseClick(dialog.findChild<QRadioButton*>("pagesFrom"), Qt::LeftButton, {}, QPoint(6, 6));
      // Typed as a user counts pages: 2 to 3 are the indexes 1 and 2.
      Retype(dialog, "fromPage", "2");
      Retype(dialog, "toPage", "3");
      QTest::mouseClick(Button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    const pdf::UiMenuItem* item = View().Ui().FindItem("KRVO:LeaforaChangePageSize");
    QVERIFY(item != nullptr);
    QVERIFY(item->Execute());
    // QCOMPARE wants both sides of one type, hence the explicit size_t.
    QCOMPARE(View().Alerts().size(), std::size_t{0});

    CAcrobatDoc doc(View().GetPDDoc(window), true);
    // The first page is outside the range and keeps Letter; the other two become A4.
    const double expected[][2] = {{612, 792}, {595, 842}, {595, 842}};
    for (int i = 0; i < 3; ++i) {
      CAcrobatPage page;
      host::ASFixedRect media{};
      QVERIFY(doc.AcquirePage(page, i) && page.GetMediaBox(media));
      QCOMPARE(host::FixedToDouble(media.right), expected[i][0]);
      QCOMPARE(host::FixedToDouble(media.top), expected[i][1]);
    }
    // The command keeps the accepted choices in this record. The start page is stored counted from
    // zero, so the typed 2 is found as 1.
    const OperationSettings& stored = TheApp().Settings().Record("SetSize");
    QCOMPARE(stored.Paper, 4);
    QCOMPARE(stored.Alignment, 2);
    QCOMPARE(stored.StartPage, 1);
  }

  void screenshotOfTheDialog() {
    // Saves one picture with a standard paper and one with the custom size. The checks here are
    // that the window appears and the file is written; the look is not compared.
    const fs::path folder = LEAFORAX_SCREENSHOT_DIR;
    fs::create_directories(folder);
    OperationSettings settings = A4InMillimetres();
    settings.ScaleContent = true;
    for (const auto& [paper, file] :
         {std::pair{4, "change-page-size.png"}, {kCustomPaper, "change-page-size-custom.png"}}) {
      settings.Paper = paper;
      // The sides are given as left, top, right, bottom: 400 points wide and 500 high. It matters
      // for the custom picture, since a standard paper takes its size from the table.
      settings.MediaSize = {0, host::IntToFixed(500), host::IntToFixed(400), 0};
      CDlgResizePages dialog(settings, false);
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      const QPixmap shot = dialog.grab();
      const QString path = QString::fromStdString((folder / file).string());
      QVERIFY2(shot.save(path), qPrintable(path));
    }
  }
};

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ChangePageSizeDialogTest)
#include "ChangePageSizeDialogTest.moc"
