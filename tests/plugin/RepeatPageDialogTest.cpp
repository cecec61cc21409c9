// The Repeat Page Content dialog as a user meets it: the size it computes, the
// grid it previews, the values it refuses with its messages, its help, and
// the menu command that runs it on the active document.

#include "controls/PageViewControl.h"
#include "controls/PaperSizeControl.h"
#include "dialogs/DlgRepeatPage.h"
#include "dialogs/UnitSpinEdit.h"
#include "fixtures/FixtureBuilder.h"
#include "ops/structure/RepeatPage.h"
#include "pdf/UiModel.h"
#include "settings/OperationSettings.h"
#include "settings/Units.h"
#include "shell/LeaforaApp.h"
#include "support/DialogTestSupport.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QtTest>

#include <filesystem>
#include <memory>

namespace {

using namespace dialog_testing;

namespace fs = std::filesystem;

// Replaces the text with real key events, so the widget reacts as it does to a user. A failed
// check returns only from this helper, not from the test that called it.
void Retype(QWidget* edit, const QString& text) {
  QVERIFY(edit != nullptr);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Two rows of three copies at 30 %, 10 points apart, inside 20-point margins.
OperationSettings GridSettings() {
  OperationSettings settings;
  settings.NumRows = 2;
  settings.NumCols = 3;
  settings.ScaleX = 0.3;
  settings.RowOffsetX = 10;
  settings.RowOffsetY = 10;
  settings.WhiteEdges = {host::IntToFixed(20), host::IntToFixed(20), host::IntToFixed(20), host::IntToFixed(20)};
  settings.AutoComputePageSize = true;
  settings.AddCropMarks = true;
  settings.NumCopies = 3;
  settings.RepeatPlacement = kRepeatAfterSourcePage;
  return settings;
}

// Collects the item labels in the order the preview holds them. The sheet comes first with an
// empty label, followed by the copies.
QStringList Labels(const CPaperSizeControl& preview) {
  QStringList labels;
  for (const PAPER_RECTANGLE& item : preview.Items()) {
    labels << QString::fromStdString(item.label);
  }
  return labels;
}

}  // namespace

// Qt Test runs init and cleanup around each slot, so every test has its own plug-in session and
// host. Tests that need a page open the window themselves; the batch and help tests do without
// one.
class RepeatPageDialogTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<testing_support::PluginSession> session_;
  host::AVDoc window_ = nullptr;

  // Five letter pages in a window, showing page `current` (zero-based).
  void OpenWindow(int current, const char* name) {
    const fs::path file = testing_support::TestOutputDir(name) / "in.pdf";
    fixtures::Document document;
    for (int i = 0; i < 5; ++i) {
      document.AddPage({0, 0, 612, 792}).Content("0 0 1 rg 50 50 200 300 re f 1 0 0 rg 300 500 200 200 re f");
    }
    document.Write(file);
    pdf::HeadlessHost& host = session_->host;
    window_ = host.View().OpenWindow(host.PDModel().OpenDoc(file.string(), std::nullopt));
    host.View().SetCurrentPage(window_, current);
  }

private slots:
  void init() {
    session_ = std::make_unique<testing_support::PluginSession>();
    QVERIFY2(session_->plugin != nullptr, session_->whyNot.c_str());
  }

  void cleanup() {
    // The window handle belongs to the session's host, so it is cleared before the session goes.
    window_ = nullptr;
    session_.reset();
  }

  // The expected size follows from GridSettings and a 612 by 792 page. Across: 3 x 612 x 0.3 =
  // 550.8, plus two gaps of 10 and two margins of 20, gives 610.8. Down: 2 x 792 x 0.3 = 475.2,
  // plus one gap of 10 and the margins, gives 525.2.
  void computesTheSizeThatFitsTheGrid() {
    OpenWindow(0, "repeat-dialog-size");
    CDlgRepeatPage dialog(GridSettings(), false);
    QCOMPARE(dialog.windowTitle(), QString("Repeat Page Content"));
    const int unit = HostDefaultUnit();
    const std::string unitName = UnitName(unit);
    QCOMPARE(dialog.findChild<QLabel*>("sourceSize")->text(), QString("Cropped page size %1 by %2 %3")
                                                                  .arg(PointsToUnit(612, unit), 4, 'f', 2)
                                                                  .arg(PointsToUnit(792, unit), 4, 'f', 2)
                                                                  .arg(QString::fromStdString(unitName)));
    auto* width = dialog.findChild<QLineEdit*>("width");
    auto* height = dialog.findChild<QLineEdit*>("height");
    // While the size is computed, neither the fields nor the paper list can be edited.
    QVERIFY(!width->isEnabled() && !height->isEnabled());
    QVERIFY(!dialog.findChild<QComboBox*>("paper")->isEnabled());
    QCOMPARE(dialog.findChild<QComboBox*>("paper")->currentData().toInt(), 9);
    // 610.8 x 525.2 points, shown in the unit.
    QVERIFY2(std::abs(UnitToPoints(width->text().toDouble(), unit) - 610.8) < 0.05, qPrintable(width->text()));
    QVERIFY2(std::abs(UnitToPoints(height->text().toDouble(), unit) - 525.2) < 0.05, qPrintable(height->text()));
    auto* preview = dialog.findChild<CPaperSizeControl*>("layoutPreview");
    // The first entry is the sheet, then come two rows of three copies numbered from 1.
    QCOMPARE(Labels(*preview), (QStringList{"", "1", "2", "3", "4", "5", "6"}));
    // The source preview follows the page number.
    auto* source = dialog.findChild<CPageViewControl*>("sourcePreview");
    QCOMPARE(source->PageIndex(), 0);
    // The user types page numbers from 1 while the preview counts from 0, so 4 becomes index 3.
    // StartPage below is zero-based as well.
    Retype(dialog.findChild<QSpinBox*>("sourcePageNumber"), "4");
    QCOMPARE(source->PageIndex(), 3);

    // Without the computed size, a standard paper gives its size.
    Click(dialog.findChild<QCheckBox*>("autoSize"));
    auto* paper = dialog.findChild<QComboBox*>("paper");
    QVERIFY(paper->isEnabled());
    // This entry sets the width to 595 points and keeps the field locked, even though the computed
    // size is off.
    paper->setCurrentIndex(paper->findData(4));
    QCOMPARE(width->text(), LengthText(PointsToUnit(595, unit)));
    QVERIFY(!width->isEnabled());

    Click(Button(dialog, QDialogButtonBox::Ok));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const OperationSettings& taken = dialog.Settings();
    QCOMPARE(taken.Paper, 4);
    QCOMPARE(taken.AutoComputePageSize, false);
    QCOMPARE(taken.NumRows, 2);
    QCOMPARE(taken.NumCols, 3);
    QVERIFY(std::abs(taken.ScaleX - 0.3) < 1e-9);
    // The spacing went through a text field in the host's unit, so it comes back rounded to that
    // field's decimals; hence the wider tolerance than for the scale.
    QVERIFY(std::abs(taken.RowOffsetX - 10) < 0.05);
    QCOMPARE(taken.StartPage, 3);
    QCOMPARE(taken.RepeatPlacement, int(kRepeatAfterSourcePage));
  }

  // A grid of 21 by 20 is 420 copies, and the preview shows a single item with a message instead.
  // A grid of 6 by 5 is still drawn, as the sheet and 30 copies, but without numbers.
  void previewLeavesOutLargeGridsAndTheirNumbers() {
    OpenWindow(0, "repeat-dialog-preview");
    CDlgRepeatPage dialog(GridSettings(), false);
    auto* preview = dialog.findChild<CPaperSizeControl*>("layoutPreview");
    Retype(dialog.findChild<QSpinBox*>("rows"), "21");
    Retype(dialog.findChild<QSpinBox*>("columns"), "20");
    QCOMPARE(Labels(*preview), QStringList{"No Preview Available"});
    Retype(dialog.findChild<QSpinBox*>("rows"), "6");
    Retype(dialog.findChild<QSpinBox*>("columns"), "5");
    QCOMPARE(preview->Items().size(), std::size_t{31});
    QVERIFY(Labels(*preview).join("").isEmpty());
    QVERIFY(!preview->AxesIcon());
  }

  void refusesWithItsMessages() {
    OpenWindow(0, "repeat-dialog-messages");
    struct Case {
      const char* field;
      const char* text;
      const char* message;
    };
    // The first member is the object name of the field to spoil. Columns share their upper-limit
    // message with rows, and 1001 is the first count refused, since the menu test below gets 1000
    // accepted.
    const Case cases[] = {
        {"rows", "0", kRepeatTooFewRowsMessage},         {"columns", "1001", kRepeatTooManyRowsMessage},
        {"scale", "0.5", kRepeatScaleMessage},           {"count", "0", kRepeatTooFewPagesMessage},
        {"count", "100001", kRepeatTooManyPagesMessage}, {"rowSpacing", "-1", kRepeatSpacingMessage},
    };
    for (const Case& c : cases) {
      // A new dialog for each case starts from valid settings, so only the field under test can
      // cause the message.
      CDlgRepeatPage dialog(GridSettings(), false);
      QWidget* field = dialog.findChild<QWidget*>(c.field);
      // An editable combo box takes its typing in the line edit inside it, so the keys have to go
      // there.
      if (auto* list = qobject_cast<QComboBox*>(field)) {
        field = list->lineEdit();
      }
      Retype(field, c.text);
      QCOMPARE(PressOkForMessage(dialog), QString(c.message));
      QVERIFY2(dialog.isVisible() || dialog.result() != QDialog::Accepted, c.field);
    }
    CDlgRepeatPage dialog(GridSettings(), false);
    // The width can be typed only after the computed size is switched off and this paper entry is
    // chosen, hence the order of the steps.
    Click(dialog.findChild<QCheckBox*>("autoSize"));
    auto* paper = dialog.findChild<QComboBox*>("paper");
    paper->setCurrentIndex(paper->findData(9));
    Retype(dialog.findChild<QLineEdit*>("width"), "0.1");
    QCOMPARE(PressOkForMessage(dialog), QString(kRepeatPageSizeMessage));
  }

  // Batch mode has no source page to show, so the page preview is hidden and both the size text
  // and the layout preview say that nothing is available. The stored placement, a new document, is
  // not on offer here; the dialog falls back to placing after the source page and returns that on
  // OK.
  void batchModeOffersNoNewDocumentAndNoSourcePage() {
    OperationSettings settings = GridSettings();
    settings.RepeatPlacement = kRepeatNewDocument;
    CDlgRepeatPage dialog(settings, true);
    auto* placement = dialog.findChild<QComboBox*>("placement");
    QCOMPARE(Items(*placement), (QStringList{"After source page", "Before first page", "After last page"}));
    QCOMPARE(placement->currentData().toInt(), int(kRepeatAfterSourcePage));
    QVERIFY(dialog.findChild<QWidget*>("sourcePreview")->isHidden());
    QCOMPARE(dialog.findChild<QLabel*>("sourceSize")->text(), QString("Page dimension is not available"));
    QCOMPARE(Labels(*dialog.findChild<CPaperSizeControl*>("layoutPreview")), QStringList{"Not Available"});
    Click(Button(dialog, QDialogButtonBox::Ok));
    QCOMPARE(dialog.Settings().RepeatPlacement, int(kRepeatAfterSourcePage));
  }

  void helpOpensItsTopic() {
    CDlgRepeatPage dialog(GridSettings(), true);
    auto* help = dialog.findChild<QPushButton*>("help");
    QVERIFY(help != nullptr);
    QCOMPARE(help->text(), QString("Help..."));
    Click(help);
    const std::vector<std::string>& shown = session_->host.View().HelpShown();
    QCOMPARE(shown.size(), std::size_t{1});
    // Only the file name is compared because the folder depends on where the help is installed;
    // the next check makes sure the file is there.
    QCOMPARE(fs::path(shown.front()).filename().string(), std::string("RepeatPageContent.htm"));
    QVERIFY(fs::exists(shown.front()));
  }

  // From the menu: the page shown is the source, the new pages follow it and
  // the view moves to the first of them.
  void menuCommandRepeatsThePageShown() {
    OpenWindow(1, "repeat-dialog-menu");
    pdf::HeadlessHost& host = session_->host;
    // The command reads its settings from this record, so the grid is stored before the menu item
    // runs.
    TheApp().Settings().Record("Repeat") = GridSettings();
    int sourcePage = 0;
    // The handler has to be in place before Execute, which does not return until the modal dialog
    // is closed.
    WhenModal<CDlgRepeatPage>([&sourcePage](CDlgRepeatPage& dialog) {
      QVERIFY(!dialog.BatchMode());
      sourcePage = dialog.findChild<QSpinBox*>("sourcePageNumber")->value();
      Click(Button(dialog, QDialogButtonBox::Ok));
    });
    const pdf::UiMenuItem* item = host.View().Ui().FindItem("KRVO:LeaforaRepeat");
    QVERIFY(item != nullptr && item->Execute());
    // The window shows index 1, which the dialog displays as page 2. Three copies make the five
    // pages eight, and the first new page lands at index 2, right after its source.
    QCOMPARE(sourcePage, 2);
    const host::PDDoc doc = host.View().GetPDDoc(window_);
    QCOMPARE(host.PDModel().GetNumPages(doc), 8);
    QCOMPARE(host.View().GetCurrentPage(window_), 2);
    QCOMPARE(host.View().Alerts().size(), std::size_t{0});
    const OperationSettings& stored = TheApp().Settings().Record("Repeat");
    QCOMPARE(stored.StartPage, 1);
    // The dialog keeps spacings and margins to its unit's decimals.
    QVERIFY(std::abs(host::FixedToDouble(stored.MediaSize.right) - 610.8) < 0.1);

    // A grid the dialog takes but whose computed page would be beyond 32767
    // points: the engine refuses it, with the alert, and makes no page.
    WhenModal<CDlgRepeatPage>([](CDlgRepeatPage& dialog) {
      // Each copy is about 183 points wide at 30 %, so a thousand of them need more than 183000
      // points before any spacing.
      Retype(dialog.findChild<QSpinBox*>("columns"), "1000");
      Click(Button(dialog, QDialogButtonBox::Ok));
    });
    // Execute still returns true, so the refusal shows only in the unchanged page count and the
    // alert. The full list is compared, which also rules out a second alert.
    QVERIFY(item->Execute());
    QCOMPARE(host.PDModel().GetNumPages(doc), 8);
    QCOMPARE(host.View().Alerts(),
             std::vector<std::string>{"Invalid input parameter used. Operation did not complete succesefully."});
  }

  // Saves a picture of the dialog, opened on the third page, in the folder set at build time. The
  // file name is fixed, so each run replaces the last picture. The test checks that the dialog can
  // be shown, grabbed and written, not how it looks.
  void screenshot() {
    OpenWindow(2, "repeat-dialog-screenshot");
    const fs::path folder = LEAFORAX_SCREENSHOT_DIR;
    fs::create_directories(folder);
    CDlgRepeatPage dialog(GridSettings(), false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPixmap shot = dialog.grab();
    QVERIFY(!shot.isNull());
    const QString path = QString::fromStdString((folder / "repeat-page-content.png").string());
    QVERIFY2(shot.save(path), qPrintable(path));
  }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(RepeatPageDialogTest)
#include "RepeatPageDialogTest.moc"
