// The Create Booklet dialog and command as a user meets them: the sheet at
// first use, papers and orientation, margins kept within the sheet, the creep
// and trim-and-bleed checks on OK, "Compute Size", "*.booklet" files saved and
// loaded (and refused), the menu command from dialog to result window, and
// screenshots of the dialog for each binding.

#include "controls/PaperSizeControl.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DlgCreateBooklet.h"
#include "dialogs/UnitSpinEdit.h"
#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/FixtureBuilder.h"
#include "ops/booklet/Imposition.h"
#include "pdf/HeadlessHost.h"
#include "pdf/PluginLoader.h"
#include "settings/BookletSettings.h"
#include "settings/PaperSizes.h"
#include "settings/Units.h"
#include "shell/LeaforaApp.h"
#include "shell/PlugInMain.h"
#include "support/DialogTestSupport.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace dialog_testing;

namespace fs = std::filesystem;

// Starts with a newline because it is appended to a first sentence; the trim-and-bleed test joins
// it to three different counts.
constexpr const char* kTrimAndBleedAdvice =
    "\nPlease turn off 'Use trim and bleed boxes' option to avoid unexpected "
    "results.";

// Takes left, top, right, bottom in points, with y growing upwards as in PDF, so a sheet has its
// height in `top` and zero in `bottom`: Points(0, 792, 1224, 0) is 1224 wide and 792 high. The
// tests also use it for margins, where the four values are separate distances: left, head, right,
// foot.
host::ASFixedRect Points(double left, double top, double right, double bottom) {
  return {host::FloatToFixed(left), host::FloatToFixed(top), host::FloatToFixed(right), host::FloatToFixed(bottom)};
}

// Saves what the widget looks like now, so units and settings have to be in place before the call.
// The check leaves only this helper when saving fails; the caller runs on with the failure
// recorded.
void Screenshot(QWidget& widget, const char* name) {
  const fs::path folder = LEAFORAX_SCREENSHOT_DIR;
  fs::create_directories(folder);
  const QString path = QString::fromStdString((folder / name).string());
  QVERIFY2(widget.grab().save(path), qPrintable(path));
}

// Finds the edit by its object name, giving null when there is none. Type() checks for that, but
// callers that use the result directly need a name that exists.
CUnitSpinEdit* Edit(QWidget& dialog, const char* name) {
  return dialog.findChild<CUnitSpinEdit*>(name);
}

// Types `text` over what the edit holds, key by key, and leaves the edit.
void Type(CUnitSpinEdit* edit, const QString& text) {
  // A failed check returns from this helper only, so the calling test continues with the edit
  // untouched.
  QVERIFY(edit != nullptr);
  edit->setFocus();
  // Selecting everything makes the first key replace the old text; otherwise the keys would be
  // added to what is already there.
  edit->selectAll();
  QTest::keyClicks(edit, text);
  // Tab moves the focus away, and leaving the edit is what makes the dialog take the text. Without
  // it the settings would still hold the old length.
  QTest::keyClick(edit, Qt::Key_Tab);
}

// Picks an entry by the value stored with it, not by its position, so the order of the list
// doesn't matter. A value that is not in the list fails the check and leaves the selection as it
// was.
void Choose(QWidget& dialog, const char* list, int value) {
  auto* combo = dialog.findChild<QComboBox*>(list);
  QVERIFY(combo != nullptr);
  const int index = combo->findData(value);
  QVERIFY(index >= 0);
  combo->setCurrentIndex(index);
}

// Puts the edits in points so that typed and shown numbers can be compared with page sizes without
// conversion. It has to come before any test reads or types a length in points.
void UsePoints(QWidget& dialog) {
  Choose(dialog, "units", kUnitPoint);
}

// Runs `action`, answering every message box it brings up; their texts.
QStringList MessagesOf(const std::function<void()>& action) {
  QStringList texts;
  QTimer answer;
  // The action blocks inside the box's own event loop, so the answer has to come from a timer that
  // keeps ticking there. It must be started before the action runs.
  answer.setInterval(20);
  QObject::connect(&answer, &QTimer::timeout, [&texts] {
    // The cast gives null both when nothing is modal and when the modal widget is another kind of
    // dialog, so such a tick does nothing. A box has to offer an OK button to be answered here.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      texts << box->text();
      box->button(QMessageBox::Ok)->click();
    }
  });
  answer.start();
  action();
  // Leaves time for about ten more ticks, so a box that comes up just after the action returns is
  // still recorded and closed.
  QTest::qWait(200);
  return texts;
}

// Two letter pages side by side: 2 x 612 = 1224 wide and 792 high. Every other field keeps its
// default, and tests change only the ones they are about.
BookletSettings LetterSpread() {
  BookletSettings settings;
  settings.OutputSheetSize = Points(0, 792, 1224, 0);
  return settings;
}

// Qt Test calls each private slot as a test, with init() before and cleanup() after it, so every
// test gets a new plug-in session and its own output folder. Tests reach the dialog in two ways:
// Show() opens it directly and lets the test drive it step by step, while RunMenuCommand() runs it
// modally, so the test must first hand WhenModal() the steps to take inside it.
class CreateBookletDialogTest : public QObject {
  Q_OBJECT

  pdf::HeadlessView& View() { return session_->host.View(); }

  // A window on a document of the given pages.
  void Open(fixtures::Document& document) {
    // The name is fixed, so a second call in the same test would write over the first document's
    // file.
    const fs::path file = dir_ / "in.pdf";
    document.Write(file);
    // The dialog's constructor gets settings only, so a test that expects page counts or sizes
    // must open its document before the dialog is shown.
    View().OpenWindow(session_->host.PDModel().OpenDoc(file.string(), std::nullopt));
  }

  // Makes identical letter pages, each with one filled rectangle, so that every page has content
  // to place on a sheet.
  void OpenLetterPages(int count) {
    fixtures::Document document;
    for (int p = 0; p < count; ++p) {
      document.AddPage(fixtures::kLetter).Content("0 0 1 rg 100 100 400 600 re f");
    }
    Open(document);
  }

  // Shows the dialog on `settings`, exposed and active so that focus moves.
  std::unique_ptr<CDlgCreateBooklet> Show(const BookletSettings& settings) {
    // The dialog is shown without being run modally, so control returns here and the test can work
    // its controls directly. The caller owns it and closes it by letting it go.
    auto dialog = std::make_unique<CDlgCreateBooklet>(settings);
    dialog->show();
    dialog->activateWindow();
    // Without an active window focus does not move and edits are not left.
    if (!QTest::qWaitForWindowActive(dialog.get())) {
      // Only a warning: the test goes on, and later checks on typed values may fail for this
      // reason.
      QWARN("the dialog did not become active");
    }
    return dialog;
  }

  // False when the menu has no such item or when executing it reports false. Cancelling the dialog
  // still counts as true, as the first-use test expects.
  bool RunMenuCommand() {
    const pdf::UiMenuItem* item = View().Ui().FindItem("KRVO:LeaforaCreateBooklet");
    return item != nullptr && item->Execute();
  }

private slots:
  void init() {
    session_ = std::make_unique<testing_support::PluginSession>();
    // When the plug-in does not load, this failure keeps the test function from running, so the
    // tests themselves need not check the session.
    QVERIFY2(session_->plugin != nullptr, session_->whyNot.c_str());
    // The folder is named after the running test, so files of the same name in different tests
    // don't meet.
    dir_ = testing_support::TestOutputDir(std::string("booklet-dialog-") + QTest::currentTestFunction());
  }

  // The host goes with the session, and with it the windows and alerts, which is why tests can
  // expect the alert count to start at zero.
  void cleanup() { session_.reset(); }

  void firstUseTakesTwoLargestPagesSideBySide() {
    OpenLetterPages(3);
    // The checks in the callback would be skipped silently if no dialog ever came up; this flag
    // makes that a failure.
    bool seen = false;
    WhenModal<CDlgCreateBooklet>([&](CDlgCreateBooklet& dialog) {
      seen = true;
      QCOMPARE(dialog.windowTitle(), QString("Create Booklet"));
      QCOMPARE(GroupTitles(dialog), (QStringList{"Output Sheet", "Page Margins", "Binding Settings and Alignment",
                                                 "Options", "Information", "Booklet Layout"}));
      // With no stored layout the sheet comes from the open document: all three pages are 612 x
      // 792, so two of them side by side need 2 x 612 = 1224 by 792.
      QCOMPARE(dialog.Settings().OutputSheetSize, Points(0, 792, 1224, 0));
      QCOMPARE(dialog.Settings().PaperSizeIndex, kCustomPaper);
      auto* paper = dialog.findChild<QComboBox*>("pageSize");
      QCOMPARE(paper->count(), kPaperCount);
      QCOMPARE(paper->currentText(), QString("Custom Size"));
      QVERIFY(Edit(dialog, "width")->isEnabled());
      QVERIFY(Edit(dialog, "height")->isEnabled());
      // A custom sheet takes its shape from the width and height edits, so orientation has no say
      // and is disabled. Creep and signature are disabled too, under the binding used at first.
      QVERIFY(!dialog.findChild<QComboBox*>("orientation")->isEnabled());
      QVERIFY(!Edit(dialog, "creep")->isEnabled());
      QVERIFY(!dialog.findChild<QComboBox*>("signature")->isEnabled());
      UsePoints(dialog);
      QCOMPARE(Edit(dialog, "width")->Text(), QString("1224"));
      QCOMPARE(Edit(dialog, "height")->Text(), QString("792"));
      // Two pages go on each output page, so three input pages need two, the second of them half
      // empty.
      QCOMPARE(dialog.findChild<QLabel*>("outputPageCount")->text(),
               QString("Number of pages in the output document: 2"));
      QCOMPARE(dialog.findChild<QLabel*>("inputPages")->text(),
               QString("Number of input pages: 3, Max. page size: 612.00 x 792.00 pt"));
      // The menu command waits for the dialog to close, so the callback has to end by pressing a
      // button.
      Click(Button(dialog, QDialogButtonBox::Cancel));
    });
    QVERIFY(RunMenuCommand());
    QVERIFY(seen);
    QVERIFY2(!HasLayout(TheApp().Booklet()), "Cancel leaves the stored settings as they were");
    QCOMPARE(View().Alerts().size(), std::size_t{0});
  }

  // Walks one dialog from custom to A4, through both orientations and back to custom, so each step
  // depends on the state left by the one before.
  void standardPapersTakeTheChosenOrientation() {
    auto dialog = Show(LetterSpread());
    Choose(*dialog, "pageSize", 4);  // A4
    QVERIFY(!Edit(*dialog, "width")->isEnabled());
    QVERIFY(dialog->findChild<QComboBox*>("orientation")->isEnabled());
    Choose(*dialog, "orientation", 1);
    // Orientation 1 is landscape and 0 portrait. The A4 sides are whole points, 595 and 842, and
    // changing orientation swaps them.
    QCOMPARE(dialog->Settings().OutputSheetSize, Points(0, 595, 842, 0));
    QCOMPARE(dialog->Settings().PaperSizeIndex, 4);
    Choose(*dialog, "orientation", 0);
    QCOMPARE(dialog->Settings().OutputSheetSize, Points(0, 842, 595, 0));
    UsePoints(*dialog);
    QCOMPARE(Edit(*dialog, "width")->Text(), QString("595"));
    QCOMPARE(Edit(*dialog, "height")->Text(), QString("842"));
    // Back to a custom size: the sheet stays what the edits show.
    Choose(*dialog, "pageSize", kCustomPaper);
    QCOMPARE(dialog->Settings().OutputSheetSize, Points(0, 842, 595, 0));
    Type(Edit(*dialog, "width"), "1000.5");
    // Only the width was typed, so the height keeps the 842 that came from A4.
    QCOMPARE(dialog->Settings().OutputSheetSize, Points(0, 842, 1000.5, 0));
  }

  void typedLengthsStayWithinTheSheet() {
    auto dialog = Show(LetterSpread());
    UsePoints(*dialog);
    // One row per typed length: the edit, the keys, the points the settings should hold and the
    // text the edit should show afterwards.
    struct Case {
      const char* edit;
      const char* typed;
      double points;  // what the settings take
      const char* shown;
    };
    // One dialog serves all rows, so order matters. Margins and gutter stop at the sheet, here
    // 1224 wide; a margin goes down to -1 and the gutter to 0. The width rows come last because
    // they change the sheet those limits depend on: 1 is raised to 3 and 99999 lowered to 14400.
    const Case cases[] = {
        {"left", "2000", 1224, "1224"},   {"left", "-5", -1, "-1"},           {"head", "10.5", 10.5, "10.5"},
        {"gutter", "5000", 1224, "1224"}, {"gutter", "-3", 0, "0"},           {"foot", "791", 791, "791"},
        {"width", "1", 3, "3"},           {"width", "99999", 14400, "14400"},
    };
    for (const Case& c : cases) {
      Type(Edit(*dialog, c.edit), c.typed);
      const BookletSettings& s = dialog->Settings();
      const std::string what = c.edit;
      // Any name not listed falls through to the sheet width, so a row for another edit, such as
      // the height, needs its own branch here.
      const host::ASFixed value = what == "left"     ? s.OutputSheetMargins.left
                                  : what == "head"   ? s.OutputSheetMargins.top
                                  : what == "foot"   ? s.OutputSheetMargins.bottom
                                  : what == "gutter" ? s.Gutter
                                                     : s.OutputSheetSize.right;
      QVERIFY2(value == host::FloatToFixed(c.points), qPrintable(QString("%1 = %2").arg(c.edit, c.typed)));
      // The edit has to show the limited value, not the keys typed, so that the user sees what was
      // taken.
      QCOMPARE(Edit(*dialog, c.edit)->Text(), QString(c.shown));
    }
    // Millimetres: the limits are converted, the -1 is not.
    Type(Edit(*dialog, "width"), "1224");
    // The width was put back to 1224 first, while the edits were still in points; in millimetres
    // the same digits would mean a far larger sheet.
    Choose(*dialog, "units", kUnitMillimetre);
    Type(Edit(*dialog, "right"), "-7");
    // The lowest margin is -1 in the chosen unit: typing -7 gives -1 mm, about -2.83 points, and
    // not -1 point.
    QCOMPARE(dialog->Settings().OutputSheetMargins.right, host::FloatToFixed(UnitToPoints(-1, kUnitMillimetre)));
    // The preview follows: the sheet and the back side's two frames.
    const auto& items = dialog->findChild<CPaperSizeControl*>("preview")->Items();
    // The sheet comes first in the list and the frames follow, which is why the checks below begin
    // at index 1.
    QCOMPARE(items.size(), std::size_t{3});
    QCOMPARE(items[1].label, std::string("Frame 1"));
    QCOMPARE(items[2].label, std::string("Frame 2"));
    QCOMPARE(items[1].fillColour, 0xB4FFFFu);
    QCOMPARE(items[1].borderColour, 0x808080u);
  }

  // Each row sets up a saddle dialog, switches to the binding under test and presses OK, to see
  // whether it closes or shows one message and stays.
  void creepIsCheckedOnlyForSaddleStitching() {
    struct Case {
      int binding;
      bool duplex;
      int signature;
      const char* creep;
      const char* message;  // none: the dialog closes
    };
    // With a gutter of 20 and 16-page signatures the greatest creep is 2.50 in duplex, which
    // equals 20 / 8, and half of that, 1.25, when printing one side. The limit itself is allowed,
    // so 2.5 passes while 3 does not. The last two rows use values that saddle stitching refuses
    // and expect the other bindings to accept them.
    const Case cases[] = {
        {BookletSettings::kSaddle, true, 16, "3",
         "The value of the creep is greater than maximum allowed (2.50) for the current settings (gutter and duplex "
         "printing)."},
        {BookletSettings::kSaddle, false, 16, "1.3",
         "The value of the creep is greater than maximum allowed (1.25) for the current settings (gutter and duplex "
         "printing)."},
        {BookletSettings::kSaddle, true, 16, "2.5", nullptr},
        {BookletSettings::kSaddle, true, 16, "-1", "Creep value should be greater or equal to zero."},
        {BookletSettings::kContinuous, true, 16, "3", nullptr},
        {BookletSettings::kCutStacks, true, 16, "-1", nullptr},
    };
    for (const Case& c : cases) {
      // Every row needs a new dialog, because an accepted one has closed.
      auto dialog = Show(LetterSpread());
      UsePoints(*dialog);
      // Saddle is chosen first whatever the row asks for, so that signature and creep can be
      // entered; the row's own binding is set last, just before OK, and the creep typed earlier
      // stays.
      Choose(*dialog, "binding", BookletSettings::kSaddle);
      Choose(*dialog, "signature", c.signature);
      auto* duplex = dialog->findChild<QCheckBox*>("duplex");
      // A click toggles the box, so it is clicked only when its state differs from the one wanted.
      if (duplex->isChecked() != c.duplex) {
        Click(duplex);
      }
      Type(Edit(*dialog, "gutter"), "20");
      Type(Edit(*dialog, "creep"), c.creep);
      Choose(*dialog, "binding", c.binding);
      const QStringList shown = MessagesOf([&] { Click(Button(*dialog, QDialogButtonBox::Ok)); });
      const QString context = QString("binding %1, creep %2").arg(c.binding).arg(c.creep);
      if (c.message == nullptr) {
        QVERIFY2(shown.isEmpty(), qPrintable(context + ": " + shown.join("|")));
        QVERIFY2(dialog->result() == QDialog::Accepted, qPrintable(context));
        QCOMPARE(dialog->Settings().Creep, host::FloatToFixed(QString(c.creep).toDouble()));
      } else {
        // Comparing the whole list also proves that exactly one message came up.
        QCOMPARE(shown, QStringList{c.message});
        QVERIFY2(dialog->isVisible(), qPrintable(context + " stays open"));
      }
    }
  }

  void pagesWithoutTrimOrBleedBoxesAreCounted() {
    fixtures::Document document;
    // The first page has both boxes, the second a trim box only and the third neither, so the
    // counts for bleed, trim and both together can be told apart.
    document.AddPage(fixtures::kLetter).TrimBox({10, 10, 602, 782}).BleedBox({5, 5, 607, 787});
    document.AddPage(fixtures::kLetter).TrimBox({10, 10, 602, 782});
    document.AddPage({0, 0, 500, 900});
    Open(document);
    auto dialog = Show(LetterSpread());
    UsePoints(*dialog);
    // The greatest width and height are found separately: 612 comes from the letter pages and 900
    // from the 500 x 900 page, though no page measures 612 x 900.
    QCOMPARE(dialog->findChild<QLabel*>("inputPages")->text(),
             QString("Number of input pages: 3, Max. page size: 612.00 x 900.00 pt"));
    const QStringList shown = MessagesOf([&] { Click(dialog->findChild<QCheckBox*>("trimAndBleed")); });
    // Checking the option brings up two messages, bleed before trim: one page has a bleed box and
    // two have a trim box. They only warn, so the option stays checked.
    QCOMPARE(shown, (QStringList{QString("Only 1 out of 3 pages have bleed box defined.") + kTrimAndBleedAdvice,
                                 QString("Only 2 out of 3 pages have trim box defined.") + kTrimAndBleedAdvice}));
    QVERIFY(dialog->findChild<QCheckBox*>("trimAndBleed")->isChecked());
    // On OK the count is 1, the first page, which has both boxes; the second, with only a trim
    // box, is not counted. This message keeps the dialog open.
    QCOMPARE(PressOkForMessage(*dialog),
             QString("Only 1 out of 3 pages do have trim or bleed box defined.") + kTrimAndBleedAdvice);
    QVERIFY(dialog->isVisible());
    // Unchecking needs no word.
    QVERIFY(MessagesOf([&] { Click(dialog->findChild<QCheckBox*>("trimAndBleed")); }).isEmpty());
  }

  void computeSizeFitsTwoLargestPagesWithMarginsAndGutter() {
    fixtures::Document document;
    document.AddPage({0, 0, 200, 300});
    document.AddPage(fixtures::kLetter);
    Open(document);
    BookletSettings settings = LetterSpread();
    // Starts from a standard paper entry so that the change to a custom size by the button can be
    // seen.
    settings.PaperSizeIndex = 4;
    settings.OutputSheetMargins = Points(30, 10, 40, 20);
    settings.Gutter = host::IntToFixed(12);
    auto dialog = Show(settings);
    QCOMPARE(dialog->findChild<QComboBox*>("pageSize")->currentData().toInt(), 4);
    Click(dialog->findChild<QPushButton*>("computeSize"));
    // Both halves get the size of the largest page, so the 200 x 300 page plays no part. Width: 2
    // x 612 + 30 + 40 margins + 12 gutter = 1306. Height: 792 + 10 head + 20 foot = 822.
    QCOMPARE(dialog->Settings().OutputSheetSize, Points(0, 822, 1306, 0));
    QCOMPARE(dialog->Settings().PaperSizeIndex, kCustomPaper);
    QCOMPARE(dialog->findChild<QComboBox*>("pageSize")->currentData().toInt(), kCustomPaper);
    QVERIFY(Edit(*dialog, "width")->isEnabled());
    UsePoints(*dialog);
    QCOMPARE(Edit(*dialog, "width")->Text(), QString("1306"));
    QCOMPARE(Edit(*dialog, "height")->Text(), QString("822"));
  }

  void savedSettingsLoadBack() {
    BookletSettings settings;
    settings.BindingMethod = BookletSettings::kCutStacks;
    settings.PageAlign = 4;
    settings.SignatureSize = 24;
    settings.PaperSizeIndex = kCustomPaper;
    // The halves and quarters used here have exact fixed-point values, so they can be compared for
    // equality after the round trip through the file.
    settings.OutputSheetSize = Points(0, 700.5, 1100.25, 0);
    settings.OutputSheetMargins = Points(36, 12.5, 18, 9);
    settings.Gutter = host::IntToFixed(24);
    settings.Creep = host::FloatToFixed(0.5);
    settings.DuplexPrint = false;
    settings.ScaleToFit = false;
    settings.AddFrameBorder = true;
    settings.AddCropMarks = true;
    settings.AddFoldingLine = true;
    settings.UseTrimAndBleed = false;
    // These two are not meant to come back unchanged: crop mark lengths end up in whole points,
    // checked further down.
    settings.CropMarkOffset = host::FloatToFixed(10.4);
    settings.CropMarkLength = host::FloatToFixed(20.5);
    const fs::path file = dir_ / "saved.booklet";
    {
      // The block ends this dialog before the second one is made, so the values found later can
      // only have come through the file.
      auto dialog = Show(settings);
      dialog->SaveFile(file.string());
    }
    QVERIFY(fs::exists(file));
    // The second dialog starts from a different sheet and default options, so that loading has
    // something to replace.
    auto dialog = Show(LetterSpread());
    const int paperBefore = dialog->findChild<QComboBox*>("pageSize")->currentIndex();
    dialog->LoadFile(file.string());
    QCOMPARE(View().Alerts().size(), std::size_t{0});
    const BookletSettings& loaded = dialog->Settings();
    QCOMPARE(loaded.BindingMethod, BookletSettings::kCutStacks);
    QCOMPARE(loaded.PageAlign, 4);
    QCOMPARE(loaded.SignatureSize, 24);
    QCOMPARE(loaded.PaperSizeIndex, kCustomPaper);
    QCOMPARE(loaded.OutputSheetSize, settings.OutputSheetSize);
    QCOMPARE(loaded.OutputSheetMargins, settings.OutputSheetMargins);
    QCOMPARE(loaded.Gutter, settings.Gutter);
    QCOMPARE(loaded.Creep, settings.Creep);
    QCOMPARE(loaded.DuplexPrint, false);
    QCOMPARE(loaded.ScaleToFit, false);
    QCOMPARE(loaded.AddFrameBorder, true);
    QCOMPARE(loaded.AddCropMarks, true);
    QCOMPARE(loaded.AddFoldingLine, true);
    QCOMPARE(loaded.UseTrimAndBleed, false);
    // 10.4 becomes 10 and 20.5 becomes 21: the nearest whole point, with a half going up. Sheet,
    // margins, gutter and creep keep their fractions.
    QCOMPARE(loaded.CropMarkOffset, host::IntToFixed(10));
    QCOMPARE(loaded.CropMarkLength, host::IntToFixed(21));
    // The controls show what was loaded; the paper list keeps its entry.
    QCOMPARE(dialog->findChild<QComboBox*>("binding")->currentText(), QString("Cut Stacks"));
    QCOMPARE(dialog->findChild<QComboBox*>("signature")->currentText(), QString("24 pages"));
    QCOMPARE(dialog->findChild<QComboBox*>("pageAlignment")->currentText(), QString("Top Left Corner"));
    // Follows from the loaded sheet, which is wider, 1100.25, than it is high, 700.5.
    QCOMPARE(dialog->findChild<QComboBox*>("orientation")->currentText(), QString("Landscape"));
    QVERIFY(!dialog->findChild<QCheckBox*>("duplex")->isChecked());
    QVERIFY(dialog->findChild<QCheckBox*>("foldingLine")->isChecked());
    QCOMPARE(dialog->findChild<QComboBox*>("pageSize")->currentIndex(), paperBefore);
    UsePoints(*dialog);
    QCOMPARE(Edit(*dialog, "left")->Text(), QString("36"));
    QCOMPARE(Edit(*dialog, "head")->Text(), QString("12.5"));
    QCOMPARE(Edit(*dialog, "creep")->Text(), QString("0.5"));
  }

  void filesThatAreNoBookletSettingsAreRefused() {
    struct Case {
      const char* content;
      const char* alert;
    };
    // Text that doesn't parse, an empty file and JSON whose root is an array count as an invalid
    // format. An object that parses but has no "CreateBooklet" entry counts as corrupted.
    const Case cases[] = {
        {"{\"CreateBooklet\": ", "Invalid file format. Can't read settings from file."},
        {"", "Invalid file format. Can't read settings from file."},
        {"[1, 2, 3]", "Invalid file format. Can't read settings from file."},
        {"{\"ScaleX\": 0.5}", "Corrupted file format. Can't load settings."},
    };
    for (const Case& c : cases) {
      const fs::path file = dir_ / "bad.booklet";
      // The temporary stream closes at the end of this statement, so the content is on disk before
      // the file is loaded. Truncating removes what the previous row wrote.
      std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
      BookletSettings settings = LetterSpread();
      settings.BindingMethod = BookletSettings::kSaddle;
      auto dialog = Show(settings);
      // Alerts pile up over the rows, as the session lasts for the whole test, so each row
      // compares with the count just before loading.
      const std::size_t alerts = View().Alerts().size();
      dialog->LoadFile(file.string());
      QCOMPARE(View().Alerts().size(), alerts + 1);
      QCOMPARE(QString::fromStdString(View().Alerts().back()), QString(c.alert));
      // What the dialog shows is what it holds.
      QCOMPARE(dialog->Settings().BindingMethod, BookletSettings::kSaddle);
      QCOMPARE(dialog->Settings().OutputSheetSize, Points(0, 792, 1224, 0));
    }
  }

  void aFileWithoutASheetKeepsTheCurrentOne() {
    const fs::path file = dir_ / "partial.booklet";
    // The only value given is the binding, 3, which is the cut-stacks one; everything else is left
    // out on purpose.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << R"({"CreateBooklet": {"BindingMethod": 3}})";
    auto dialog = Show(LetterSpread());
    dialog->LoadFile(file.string());
    QCOMPARE(View().Alerts().size(), std::size_t{0});
    QCOMPARE(dialog->Settings().OutputSheetSize, Points(0, 792, 1224, 0));
    QCOMPARE(dialog->Settings().BindingMethod, BookletSettings::kCutStacks);
    // With no paper index in the file the settings end up with 0, while the paper list goes on
    // showing its custom entry.
    QCOMPARE(dialog->Settings().PaperSizeIndex, 0);
    QCOMPARE(dialog->findChild<QComboBox*>("pageSize")->currentData().toInt(), kCustomPaper);
  }

  void aFileThatCannotBeWrittenSaysSo() {
    auto dialog = Show(LetterSpread());
    // The missing folder makes the write fail, since saving doesn't create it. The whole alert
    // list is compared, so one failure has to give exactly one alert.
    dialog->SaveFile((dir_ / "no such folder" / "x.booklet").string());
    QCOMPARE(View().Alerts(), (std::vector<std::string>{"Can't save settings to a file. System error."}));
  }

  void menuCommandOpensEveryResultInANumberedWindow() {
    OpenLetterPages(8);
    const host::AVDoc source = View().GetActiveDoc();
    // A result that no window takes uses no number.
    CAcrobatDoc nothing;
    // Asked for first, so that the title "Imposition Results 1" expected below shows that the
    // refused document took no number.
    QVERIFY(!TheApp().BookletWindows().Open(nothing));
    std::vector<std::string> titles;
    for (int run = 0; run < 2; ++run) {
      // The steps must be registered before the menu command, which returns only once the dialog
      // has closed.
      WhenModal<CDlgCreateBooklet>([run](CDlgCreateBooklet& dialog) {
        if (run == 0) {
          Choose(dialog, "binding", BookletSettings::kSaddle);
          Choose(dialog, "signature", 8);
        } else {
          // The second run starts from what the first one stored.
          QCOMPARE(dialog.findChild<QComboBox*>("binding")->currentText(), QString("Saddle/Perfect"));
          QCOMPARE(dialog.findChild<QComboBox*>("signature")->currentText(), QString("8 pages"));
        }
        Click(Button(dialog, QDialogButtonBox::Ok));
      });
      QVERIFY(RunMenuCommand());
      const host::AVDoc window = View().GetActiveDoc();
      // The new window becomes the active one; were the source still active, no result would have
      // been opened.
      QVERIFY(window != nullptr && window != source);
      titles.push_back(View().WindowTitle(window));
      CAcrobatDoc result(window);
      // Eight pages, two on each output page, fill one 8-page signature: four output pages.
      QCOMPARE(result.GetPageCount(), 4);
      CAcrobatPage page;
      QVERIFY(result.AcquirePage(page, 0));
      host::ASFixedRect media;
      QVERIFY(page.GetMediaBox(media));
      QCOMPARE(media, Points(0, 792, 1224, 0));
      // The result is closed so that the second run imposes the source again and not the first
      // result. The next title still counts on to 2, so closing a window doesn't free its number.
      View().CloseWindow(window);
    }
    QCOMPARE(titles, (std::vector<std::string>{"Imposition Results 1", "Imposition Results 2"}));
    QCOMPARE(View().Alerts().size(), std::size_t{0});
    QCOMPARE(TheApp().Booklet().BindingMethod, BookletSettings::kSaddle);
    // The command builds a new document, so the source must still have its eight pages.
    CAcrobatDoc still(source);
    QCOMPARE(still.GetPageCount(), 8);
  }

  void aFailedRunSaysSoShowsNothingAndUsesNoNumber() {
    // A host that refuses to read page content beyond 64 bytes: the pages of
    // the first document cannot be drawn onto the sheets.
    session_.reset();
    // The session made by init() was ended first because this test loads the plug-in itself, into
    // a host with its own configuration.
    pdf::HostConfig config;
    config.pageContentLimit = 64;
    // Declared before the plug-in, so that it is destroyed after it: the plug-in is loaded into
    // this host's runtime and must not outlive it.
    pdf::HeadlessHost host(config);
    std::string whyNot;
    const auto plugin = pdf::LoadedPlugin::Load(host.Runtime(), {&PlugInMain, &PlugInLibraryExit}, whyNot);
    QVERIFY2(plugin != nullptr, whyNot.c_str());
    // Writes four pages with the given content and opens them in a window. The two calls use
    // different file names, so the second doesn't write over the first.
    const auto openPages = [&](const std::string& content, const char* name) {
      fixtures::Document document;
      for (int p = 0; p < 4; ++p) {
        document.AddPage(fixtures::kLetter).Content(content);
      }
      const fs::path file = dir_ / name;
      document.Write(file);
      return host.View().OpenWindow(host.PDModel().OpenDoc(file.string(), std::nullopt));
    };
    const auto run = [&] {
      WhenModal<CDlgCreateBooklet>([](CDlgCreateBooklet& dialog) { Click(Button(dialog, QDialogButtonBox::Ok)); });
      const pdf::UiMenuItem* item = host.View().Ui().FindItem("KRVO:LeaforaCreateBooklet");
      // The item reports success even when the run behind it fails, so failure has to be read from
      // the alerts and windows.
      QVERIFY(item != nullptr && item->Execute());
    };
    std::string large;
    // Each line is 30 bytes, so ten make 300, well over the limit of 64. The single line used for
    // the second document is 29 bytes and fits.
    for (int i = 0; i < 10; ++i) {
      large += "0 0 1 rg 100 100 400 600 re f\n";
    }
    const host::AVDoc refused = openPages(large, "large.pdf");
    run();
    // The page that could not be read has told why; the command says it failed.
    QVERIFY(!host.View().Alerts().empty());
    QCOMPARE(host.View().Alerts().back(), std::string("Operation did not complete succesefully."));
    const std::size_t alerts = host.View().Alerts().size();
    // The source is still the active document, so the failed run left no result window behind.
    QCOMPARE(host.View().GetActiveDoc(), refused);
    host.View().CloseWindow(refused);
    const host::AVDoc source = openPages("0 0 1 rg 100 100 400 600 re f", "small.pdf");
    run();
    const host::AVDoc result = host.View().GetActiveDoc();
    QVERIFY(result != source);
    QCOMPARE(host.View().WindowTitle(result), std::string("Imposition Results 1"));
    // The successful run adds no alert to those left by the failed one.
    QCOMPARE(host.View().Alerts().size(), alerts);
  }

  void screenshotsOfEachBinding() {
    // Ten pages give the labels in the dialog real numbers to show in the pictures.
    OpenLetterPages(10);
    BookletSettings settings = LetterSpread();
    // Left and right differ, 36 and 18, so that mirrored margins can be told from plain ones in
    // the preview.
    settings.OutputSheetMargins = Points(36, 24, 18, 24);
    settings.Gutter = host::IntToFixed(24);
    const struct {
      int binding;
      const char* file;
    } shots[] = {
        {BookletSettings::kContinuous, "booklet-continuous.png"},
        {BookletSettings::kSaddle, "booklet-saddle.png"},
        {BookletSettings::kCutStacks, "booklet-cut-stacks.png"},
    };
    for (const auto& shot : shots) {
      settings.BindingMethod = shot.binding;
      auto dialog = Show(settings);
      UsePoints(*dialog);
      const auto& items = dialog->findChild<CPaperSizeControl*>("preview")->Items();
      QCOMPARE(items.size(), std::size_t{3});
      // Continuous keeps the front margins; the others mirror them on the back.
      const double left = shot.binding == BookletSettings::kContinuous ? 36 : 18;
      // The first frame on the back starts at 36 for continuous binding; for the others the right
      // margin, 18, has moved to the left.
      QCOMPARE(items[1].left, host::FloatToFixed(left));
      Screenshot(*dialog, shot.file);
    }
  }

private:
  // Made and dropped around every test and not kept for the whole class; the failed-run test also
  // empties it early, which cleanup() allows.
  std::unique_ptr<testing_support::PluginSession> session_;
  fs::path dir_;
};

}  // namespace

// Widgets need a QApplication, which this macro creates before running the slots. The moc output
// is included after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(CreateBookletDialogTest)
#include "CreateBookletDialogTest.moc"
