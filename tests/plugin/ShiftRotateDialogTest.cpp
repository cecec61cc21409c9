// The shift-and-align and rotate dialogs as a user meets them: their texts,
// lists and enabling, what OK stores, the menu commands that run them, the
// batch steps that edit them, and a screenshot of each filled in.

#include "dialogs/DlgRotateContent.h"
#include "dialogs/DlgShiftPageContent.h"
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

#include <QCheckBox>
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

// Works through key events, so the field reacts as it does to typing, which setText would bypass.
// A field that is disabled ignores the keys, so callers first tick the box or radio button that
// enables it.
void Retype(QLineEdit* edit, const QString& text) {
  QVERIFY(edit != nullptr);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Picks an entry by its exact visible text. A failed check leaves only this helper, not the
// calling test; it also keeps a missing text from passing index -1 on, which would clear the
// selection.
void Choose(QWidget& dialog, const char* list, const QString& text) {
  auto* combo = dialog.findChild<QComboBox*>(list);
  QVERIFY(combo != nullptr);
  const int index = combo->findText(text);
  QVERIFY2(index >= 0, qPrintable(text));
  combo->setCurrentIndex(index);
}

// Group titles, then every label but the information text, in creation order.
QStringList Texts(QWidget& dialog) {
  QStringList texts = GroupTitles(dialog);
  for (auto* label : dialog.findChildren<QLabel*>()) {
    if (label->objectName() != "informationText") {
      texts << label->text();
    }
  }
  return texts;
}

}  // namespace

// QtTest runs init before every test function, and again for every data row, so tests share no
// session.
class ShiftRotateDialogTest : public QObject {
  Q_OBJECT

private:
  // Null outside the span from init to cleanup; the helpers below dereference it unchecked.
  std::unique_ptr<testing_support::PluginSession> session_;
  fs::path dir_;

  pdf::HeadlessView& View() { return session_->host.View(); }
  // Returns a reference into the plug-in's live settings, so a test can reset a section by
  // assignment and later read what a command stored there.
  OperationSettings& Stored(const char* section) { return TheApp().Settings().Record(section); }

  // Pages of 600 x 800 with a 100-point square at (100, 600), in a window.
  host::AVDoc OpenWindow(int count) {
    fixtures::Document document;
    for (int i = 0; i < count; ++i) {
      document.AddPage({0, 0, 600, 800}).Content("100 600 100 100 re f");
    }
    // The file name is fixed, so a second call within one test would write over the first
    // document.
    const fs::path file = dir_ / "in.pdf";
    document.Write(file);
    return View().OpenWindow(session_->host.PDModel().OpenDoc(file.string(), std::nullopt));
  }

  // Content bounds of a page, zero-based index, without annotations. A page that cannot be
  // acquired or has no bounds gives a null rectangle, which fails the caller's comparison.
  QRectF Bounds(host::PDDoc doc, int index) {
    CAcrobatDoc wrapper(doc, true);
    CAcrobatPage page;
    host::ASFixedRect box{};
    if (!wrapper.AcquirePage(page, index) || !page.GetContentBounds(box, false)) {
      return {};
    }
    // PDF y grows upwards while QRectF counts downwards, so top() of the result is the lower edge
    // on the page.
    return QRectF(QPointF(host::FixedToDouble(box.left), host::FixedToDouble(box.bottom)),
                  QPointF(host::FixedToDouble(box.right), host::FixedToDouble(box.top)));
  }

  // False both when the menu has no such item and when the item refuses to run.
  bool Execute(const char* name) {
    const pdf::UiMenuItem* item = View().Ui().FindItem(name);
    return item != nullptr && item->Execute();
  }

private slots:
  // A failure here makes QtTest skip the test body. The data rows of one function get the same
  // folder name, since currentTestFunction leaves the row out.
  void init() {
    session_ = std::make_unique<testing_support::PluginSession>();
    QVERIFY2(session_->plugin != nullptr, session_->whyNot.c_str());
    dir_ = testing_support::TestOutputDir(std::string("shift-rotate-dialogs-") + QTest::currentTestFunction());
  }

  void cleanup() { session_.reset(); }

  void shiftDialogShowsItsTextsListsAndEnabling() {
    // The first argument is the page selection, where 1 stands for the current page, as the radio
    // button check further down confirms.
    OperationSettings settings = RangeSettings(1, 0, 0);
    settings.Alignment = 9;
    settings.Units = 0;
    settings.ShiftX = 28.35;
    settings.ShiftY = -14.17;
    settings.OffsetContent = false;
    CDlgShiftPageContent dialog(settings, false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QString("Shift and Align Page Content"));
    QCOMPARE(dialog.findChild<QLabel*>("informationText")->text(),
             QString("This dialog allows you to automatically align or shift content (such as text, images, forms, "
                     "annotations) on the selected pages. "));
    // The order counts as well as the words, so a label created in another place fails this
    // comparison.
    QCOMPARE(Texts(dialog), (QStringList{"Information", "Parameters", "Processing Page Range", "Align page content:",
                                         "Horizontal offset:", "Vertical offset:", "Units:", " to:", "Subset:"}));
    auto* shift = dialog.findChild<QCheckBox*>("shiftPageContent");
    QCOMPARE(shift->text(), QString("Shift page content"));

    auto* alignment = dialog.findChild<QComboBox*>("alignPageContent");
    QCOMPARE(Items(*alignment), (QStringList{"None", "Center of the page", "Center horizontally", "Center vertically",
                                             "Left", "Right", "Top", "Bottom", "Bottom left corner",
                                             "Bottom right corner", "Top left corner", "Top right corner"}));
    // The list order is not the code order: the single-direction alignments 6 to 11 stand before
    // the corners 2 to 5. The stored code 9 therefore sits at index 5, "Right", and an index must
    // never be stored as a code.
    QCOMPARE(Values(*alignment), (QList<int>{0, 1, 6, 7, 8, 9, 10, 11, 2, 3, 4, 5}));
    QCOMPARE(alignment->currentText(), QString("Right"));
    auto* units = dialog.findChild<QComboBox*>("units");
    QCOMPARE(Items(*units), (QStringList{"mm", "cm", "in", "pt"}));
    QCOMPARE(units->currentText(), QString("mm"));
    // Offsets in the stored unit: 28.35 pt is 10 mm.
    auto* horizontal = dialog.findChild<QLineEdit*>("horizontalOffset");
    auto* vertical = dialog.findChild<QLineEdit*>("verticalOffset");
    // The texts are rounded: 28.35 * 25.4 / 72 is 10.00125 and -14.17 * 25.4 / 72 is about
    // -4.9989, shown as 10 and -5.
    QCOMPARE(horizontal->text(), QString("10"));
    QCOMPARE(vertical->text(), QString("-5"));

    // Offsets and unit only while "Shift page content" is ticked.
    QVERIFY(!shift->isChecked());
    QVERIFY(!horizontal->isEnabled() && !vertical->isEnabled() && !units->isEnabled());
    // Ticking and unticking again shows that the fields follow the box and are not just disabled
    // at the start.
    Click(shift);
    QVERIFY(horizontal->isEnabled() && vertical->isEnabled() && units->isEnabled());
    Click(shift);
    QVERIFY(!horizontal->isEnabled() && !units->isEnabled());

    // Page numbers only with "Pages from"; "Current page" was stored.
    QVERIFY(dialog.findChild<QRadioButton*>("currentPage")->isChecked());
    auto* from = dialog.findChild<QLineEdit*>("fromPage");
    QVERIFY(!from->isEnabled());
    Click(dialog.findChild<QRadioButton*>("pagesFrom"));
    QVERIFY(from->isEnabled());

    // Batch mode has no current page; a code no entry has selects nothing,
    // a unit no entry has shows the offsets in the host's unit.
    settings.Alignment = 42;
    settings.Units = 7;
    // This dialog is never shown; enabling and selection are already settled by the constructor.
    CDlgShiftPageContent batch(settings, true);
    QVERIFY(!batch.findChild<QRadioButton*>("currentPage")->isEnabled());
    QCOMPARE(batch.findChild<QComboBox*>("alignPageContent")->currentIndex(), -1);
    QCOMPARE(batch.findChild<QComboBox*>("units")->currentIndex(), -1);
  }

  void shiftDialogStoresTheOffsetsInPoints() {
    OperationSettings settings = RangeSettings(0, 0, 0);
    settings.Alignment = 42;
    // Unit 2 is inches, so the stored 72 points show as 1.
    settings.Units = 2;
    settings.ShiftX = 72;
    CDlgShiftPageContent dialog(settings, true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* horizontal = dialog.findChild<QLineEdit*>("horizontalOffset");
    QCOMPARE(horizontal->text(), QString("1"));
    // Has to come before the typing below, because the offset fields stay disabled until the box
    // is ticked.
    Click(dialog.findChild<QCheckBox*>("shiftPageContent"));
    // Another unit does not convert the numbers shown: they are read in it.
    Choose(dialog, "units", "mm");
    QCOMPARE(horizontal->text(), QString("1"));
    Retype(horizontal, "10");
    Retype(dialog.findChild<QLineEdit*>("verticalOffset"), "-5");
    Choose(dialog, "subset", "Even Pages Only");
    Click(Button(dialog, QDialogButtonBox::Ok));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const OperationSettings& out = dialog.Settings();
    QCOMPARE(out.Units, 0);
    // OK converts back to points with two decimals: 10 mm is 28.3465 and is stored as 28.35, -5 mm
    // is -14.1732 and is stored as -14.17.
    QCOMPARE(out.ShiftX, 28.35);
    QCOMPARE(out.ShiftY, -14.17);
    QCOMPARE(out.OffsetContent, true);
    QCOMPARE(out.PageSubset, 2);
    // No alignment entry was chosen: the stored code stays.
    QCOMPARE(out.Alignment, 42);

    // An offset that is no number keeps the dialog open and the record as it was.
    CDlgShiftPageContent again(settings, true);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    Click(again.findChild<QCheckBox*>("shiftPageContent"));
    // Nothing at all, a sign without digits, and a number too large for a double. The horizontal
    // field still holds a valid 1, so the vertical one alone holds OK back.
    for (const QString& text : {QString(""), QString("-"), QString("1e999")}) {
      // setText puts the text in even where a validator would reject the typed keys.
      again.findChild<QLineEdit*>("verticalOffset")->setText(text);
      Click(Button(again, QDialogButtonBox::Ok));
      QVERIFY2(again.isVisible(), qPrintable(text));
      // The box is ticked by now, yet the record still says false: a refused OK must not store
      // part of the input.
      QCOMPARE(again.Settings().OffsetContent, false);
    }
  }

  // The column names have to match the QFETCH variables and the names given to QTEST in the test
  // below.
  void rotateDialogShowsItsTextsAndStoredAngle_data() {
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("centre");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("around");
    QTest::newRow("zero shows as clockwise") << 0.0 << 0 << "0.0"
                                             << "Clockwise"
                                             << "Center of the page";
    QTest::newRow("positive is counterclockwise") << 45.0 << 4 << "45.0"
                                                  << "Counterclockwise"
                                                  << "Top right corner";
    QTest::newRow("negative is clockwise") << -90.0 << 1 << "90.0"
                                           << "Clockwise"
                                           << "Bottom left corner";
    // A centre code without an entry falls back to the page centre here, whereas the shift dialog
    // selects nothing for an unknown alignment.
    QTest::newRow("one decimal, unknown centre") << 12.34 << 9 << "12.3"
                                                 << "Counterclockwise"
                                                 << "Center of the page";
  }

  void rotateDialogShowsItsTextsAndStoredAngle() {
    QFETCH(double, angle);
    QFETCH(int, centre);
    // Pages are stored from zero and shown from one: the start page 1 appears as "2" in the field.
    OperationSettings settings = RangeSettings(2, 1, 3);
    settings.RotationAngle = angle;
    settings.RotationCenter = centre;
    CDlgRotateContent dialog(settings, false);
    QCOMPARE(dialog.windowTitle(), QString("Rotate Page Content"));
    QCOMPARE(dialog.findChild<QLabel*>("informationText")->text(),
             QString("This dialog allows you to rotate page content around selected location on the page."));
    QCOMPARE(Texts(dialog), (QStringList{"Information", "Parameters", "Processing Page Range",
                                         "Rotation angle:", "degree(s)", "Rotate around:", " to:", "Subset:"}));
    auto* angleList = dialog.findChild<QComboBox*>("rotationAngle");
    // The list offers three angles only, so it must be editable to show a stored 45.0 or 12.3.
    QVERIFY(angleList->isEditable());
    QCOMPARE(Items(*angleList), (QStringList{"45", "90", "180"}));
    auto* direction = dialog.findChild<QComboBox*>("direction");
    QCOMPARE(Items(*direction), (QStringList{"Clockwise", "Counterclockwise"}));
    // The direction is not stored by itself. It is the sign of the angle: above zero is
    // counterclockwise, zero and below is clockwise.
    QCOMPARE(Values(*direction), (QList<int>{1, 2}));
    auto* around = dialog.findChild<QComboBox*>("rotateAround");
    QCOMPARE(Items(*around), (QStringList{"Center of the page", "Bottom left corner", "Bottom right corner",
                                          "Top left corner", "Top right corner"}));
    QCOMPARE(Values(*around), (QList<int>{0, 1, 2, 3, 4}));
    // QTEST compares with the named column of the current row.
    QTEST(angleList->currentText(), "text");
    QTEST(direction->currentText(), "direction");
    QTEST(around->currentText(), "around");
    QVERIFY(dialog.findChild<QRadioButton*>("pagesFrom")->isChecked());
    QCOMPARE(dialog.findChild<QLineEdit*>("fromPage")->text(), QString("2"));
    QVERIFY(dialog.findChild<QRadioButton*>("currentPage")->isEnabled());
    CDlgRotateContent batch(settings, true);
    QVERIFY(!batch.findChild<QRadioButton*>("currentPage")->isEnabled());
  }

  void rotateDialogReadsTheAngleAndDirection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("angle");
    QTest::newRow("90 clockwise") << "90"
                                  << "Clockwise" << true << -90.0;
    QTest::newRow("90 counterclockwise") << "90"
                                         << "Counterclockwise" << true << 90.0;
    QTest::newRow("leading number, rest ignored") << " 12.5 deg"
                                                  << "Counterclockwise" << true << 12.5;
    // Clockwise negates whatever was typed, so -30 becomes -(-30) = 30, a counterclockwise turn.
    QTest::newRow("negative clockwise turns back") << "-30"
                                                   << "Clockwise" << true << 30.0;
    // The negated zero is -0.0, which compares equal to 0.0.
    QTest::newRow("no number reads 0") << "abc"
                                       << "Clockwise" << true << -0.0;
    QTest::newRow("large, not checked") << "1e6"
                                        << "Counterclockwise" << true << 1e6;
    // Both this text and "inf" parse as floating-point values but are not finite, so OK is
    // refused. The angle column is not read for these rows.
    QTest::newRow("not a number") << "nan"
                                  << "Clockwise" << false << 0.0;
    QTest::newRow("infinite") << "inf"
                              << "Counterclockwise" << false << 0.0;
  }

  void rotateDialogReadsTheAngleAndDirection() {
    QFETCH(QString, text);
    QFETCH(QString, direction);
    QFETCH(bool, accepted);
    QFETCH(double, angle);
    OperationSettings settings = RangeSettings(0, 0, 0);
    // A value no row produces, so that a refused OK can be seen to have left the record alone.
    settings.RotationAngle = 7;
    // Both scale flags start as the opposite of what OK is expected to write, otherwise the last
    // two checks would pass without the dialog doing anything.
    settings.ScaleMedia = true;
    settings.ScaleContent = false;
    CDlgRotateContent dialog(settings, true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* angleList = dialog.findChild<QComboBox*>("rotationAngle");
    Retype(angleList->lineEdit(), text);
    Choose(dialog, "direction", direction);
    Choose(dialog, "rotateAround", "Bottom right corner");
    Click(Button(dialog, QDialogButtonBox::Ok));
    // Accepting hides the dialog, so visibility tells whether OK went through.
    QCOMPARE(dialog.isVisible(), !accepted);
    if (!accepted) {
      QCOMPARE(dialog.Settings().RotationAngle, 7.0);
      return;
    }
    const OperationSettings& out = dialog.Settings();
    QCOMPARE(out.RotationAngle, angle);
    QCOMPARE(out.RotationCenter, 2);
    QCOMPARE(out.ScaleMedia, false);
    QCOMPARE(out.ScaleContent, true);
  }

  void menuCommandsRunTheEnginesAndStoreTheirSections() {
    // Both sections go back to defaults first, so the dialogs open with known values and the
    // checks at the end see only what these commands stored.
    Stored("Shift") = OperationSettings();
    Stored("Rotate") = OperationSettings();
    const host::AVDoc window = OpenWindow(2);
    const host::PDDoc doc = View().GetPDDoc(window);

    // Top right corner plus 10 points down, on page 2 only.
    WhenModal<CDlgShiftPageContent>([](CDlgShiftPageContent& dialog) {
      Choose(dialog, "alignPageContent", "Top right corner");
      Click(dialog.findChild<QCheckBox*>("shiftPageContent"));
      Choose(dialog, "units", "pt");
      Retype(dialog.findChild<QLineEdit*>("horizontalOffset"), "0");
      Retype(dialog.findChild<QLineEdit*>("verticalOffset"), "-10");
      // Enables the two page fields, which would otherwise ignore the typing that follows.
      Click(dialog.findChild<QRadioButton*>("pagesFrom"));
      Retype(dialog.findChild<QLineEdit*>("fromPage"), "2");
      Retype(dialog.findChild<QLineEdit*>("toPage"), "2");
      Click(Button(dialog, QDialogButtonBox::Ok));
    });
    QVERIFY(Execute("KRVO:LeaforaShift"));
    QCOMPARE(Bounds(doc, 0), QRectF(QPointF(100, 600), QPointF(200, 700)));
    // The 100-point square in the top right corner of a 600 x 800 page spans (500, 700) to (600,
    // 800); 10 points down makes that 690 to 790. Page 1 lies outside the range and stays as
    // drawn.
    QCOMPARE(Bounds(doc, 1), QRectF(QPointF(500, 690), QPointF(600, 790)));
    QCOMPARE(Stored("Shift").Alignment, 5);
    QCOMPARE(Stored("Shift").ShiftY, -10.0);
    QCOMPARE(Stored("Shift").Units, 3);

    // A half turn about the centre of page 1.
    WhenModal<CDlgRotateContent>([](CDlgRotateContent& dialog) {
      // The direction is left at clockwise, where a zero angle puts it, hence the -180 stored
      // below.
      Retype(dialog.findChild<QComboBox*>("rotationAngle")->lineEdit(), "180");
      Click(dialog.findChild<QRadioButton*>("pagesFrom"));
      Retype(dialog.findChild<QLineEdit*>("fromPage"), "1");
      Retype(dialog.findChild<QLineEdit*>("toPage"), "1");
      Click(Button(dialog, QDialogButtonBox::Ok));
    });
    QVERIFY(Execute("KRVO:LeaforaRotate"));
    const QRectF turned = Bounds(doc, 0);
    // About (300, 400) a point (x, y) goes to (600 - x, 800 - y), so the square lands on (400,
    // 100) to (500, 200). The tolerance absorbs the rounding of fixed-point matrices.
    QVERIFY2(std::abs(turned.left() - 400) < 0.02 && std::abs(turned.top() - 100) < 0.02,
             qPrintable(QString("%1 %2").arg(turned.left()).arg(turned.top())));
    QCOMPARE(Stored("Rotate").RotationAngle, -180.0);
    // Neither command may have reported a problem to the user.
    QCOMPARE(View().Alerts().size(), std::size_t{0});
  }

  void batchStepsEditTheirParametersInTheDialogs() {
    pdf::BatchHost& batch = session_->host.Batch();
    for (const char* command : {"KRVO_LeaforaRotateCommand", "KRVO_LeaforaShiftCommand"}) {
      std::unique_ptr<pdf::BatchStep> step = batch.CreateStep(command);
      // Set from inside the handler. If no dialog comes up it stays false and the check after
      // ShowDialog fails.
      bool batchMode = false;
      // Waits for the common base class because the loop covers both dialogs; the cast inside
      // tells them apart.
      WhenModal<QDialog>([&](QDialog& dialog) {
        batchMode = !dialog.findChild<QRadioButton*>("currentPage")->isEnabled();
        if (qobject_cast<CDlgRotateContent*>(&dialog) != nullptr) {
          Retype(dialog.findChild<QComboBox*>("rotationAngle")->lineEdit(), "45");
        } else {
          Choose(dialog, "alignPageContent", "Bottom");
        }
        Click(Button(dialog, QDialogButtonBox::Ok));
      });
      QCOMPARE(batch.ShowDialog(*step), int(host::kCommandReady));
      QVERIFY2(batchMode, command);
      // The result is read back from the step's own parameter dictionary, so the check covers the
      // writing and reading of the record as well as the dialog.
      OperationSettings edited;
      edited.ReadFromDict(step->Dict(host::batch_keys::kParams));
      if (std::string(command) == "KRVO_LeaforaRotateCommand") {
        // Negative because the direction was left at clockwise.
        QCOMPARE(edited.RotationAngle, -45.0);
      } else {
        QCOMPARE(edited.Alignment, 11);
      }
    }
  }

  void screenshotsOfTheDialogsFilledIn() {
    const fs::path folder = LEAFORAX_SCREENSHOT_DIR;
    fs::create_directories(folder);
    // Pages 1 to 10 as displayed, stored from zero.
    OperationSettings settings = RangeSettings(2, 0, 9);
    settings.PageSubset = 1;
    settings.Alignment = 5;
    settings.OffsetContent = true;
    settings.Units = 0;
    settings.ShiftX = 28.35;
    settings.ShiftY = -14.17;
    // Appears as 30.0 with "Clockwise", since the sign goes into the direction list.
    settings.RotationAngle = -30;
    settings.RotationCenter = 3;
    CDlgShiftPageContent shift(settings, false);
    CDlgRotateContent rotate(settings, false);
    const std::pair<QDialog*, const char*> shots[] = {{&shift, "shift-page-content.png"},
                                                      {&rotate, "rotate-page-content.png"}};
    for (const auto& [dialog, file] : shots) {
      dialog->show();
      // The window must be exposed first, so that the layout is final when the picture is taken.
      QVERIFY(QTest::qWaitForWindowExposed(dialog));
      // grab renders the widget itself rather than the screen, so the first dialog, still open,
      // cannot cover the second.
      const QPixmap shot = dialog->grab();
      QVERIFY(!shot.isNull());
      const QString path = QString::fromStdString((folder / file).string());
      // The image format follows from the .png ending; save returns false if the file cannot be
      // written.
      QVERIFY2(shot.save(path), qPrintable(path));
    }
  }
};

// Creates the QApplication that the widgets need and runs the private slots as tests. The moc
// output is included after it because the Q_OBJECT class is defined in a source file, not a
// header.
QTEST_MAIN(ShiftRotateDialogTest)
#include "ShiftRotateDialogTest.moc"
