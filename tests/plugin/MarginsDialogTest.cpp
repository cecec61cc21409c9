// The dialogs of Scale To Margins and Add White Margins as a user meets them:
// labels, lists and enabling, the spin buttons' steps, "Constrain margin
// sizes", and presets added, chosen and removed through the settings store.

#include "dialogs/DlgAddWhiteMargins.h"
#include "dialogs/DlgScaleToMargins.h"
#include "dialogs/PresetNameDialog.h"
#include "dialogs/UnitSpinEdit.h"
#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/FixtureBuilder.h"
#include "host/ParamDict.h"
#include "settings/MarginPresets.h"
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
#include <QMessageBox>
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

// Finds a margin field by its object name at any depth; the result is null when there is none.
CUnitSpinEdit* Edit(QWidget& dialog, const char* name) {
  return dialog.findChild<CUnitSpinEdit*>(name);
}

// The margin field is a composite, so the keys go to the line edit inside it. Typing instead of
// setting the text lets the dialog react to each change as it would for a user.
void Retype(QWidget& dialog, const char* name, const QString& text) {
  auto* edit = Edit(dialog, name);
  QVERIFY(edit != nullptr);
  auto* line = edit->findChild<QLineEdit*>();
  line->selectAll();
  QTest::keyClick(line, Qt::Key_Delete);
  QTest::keyClicks(line, text);
}

// Collects the label texts in the order of the object tree. The long information text is left out
// because the tests compare it separately.
QStringList Labels(QWidget& dialog) {
  QStringList labels;
  for (auto* label : dialog.findChildren<QLabel*>()) {
    if (label->objectName() != "informationText") {
      labels << label->text();
    }
  }
  return labels;
}

// setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the signal
// is sent by hand. An unknown text ends the helper before an index of -1 can clear the selection.
void Choose(QComboBox& list, const QString& text) {
  const int index = list.findText(text);
  QVERIFY(index >= 0);
  list.setCurrentIndex(index);
  emit list.activated(index);
}

// Margins of 10 mm at top and bottom and 15 mm at the sides, centred, pages 2 to 4.
OperationSettings MarginSettings() {
  OperationSettings settings;
  // Widths are kept in points whatever the unit: 28.35 for 10 mm and 42.52 for 15 mm. The order is
  // left, top, right, bottom.
  settings.MediaSize = {host::FloatToFixed(42.52), host::FloatToFixed(28.35), host::FloatToFixed(42.52),
                        host::FloatToFixed(28.35)};
  settings.WhiteEdges = settings.MediaSize;
  // The unit is a row of the list "mm", "cm", "in", "pt". The alignment is counted from 1, so 1 is
  // "Center", the first row. Page indices are zero-based, so 1 to 3 are pages 2 to 4.
  settings.Units = 0;
  settings.Alignment = 1;
  settings.PageSelection = 2;
  settings.StartPage = 1;
  settings.LastPage = 3;
  return settings;
}

}  // namespace

// The dialogs get the path of a settings store, so the preset tests can look into the same file
// through CMarginPresets. Messages reach the tests in two ways: through the headless view's lists,
// or as a QMessageBox caught by WhenModal.
class MarginsDialogTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<testing_support::PluginSession> session_;
  fs::path dir_;
  std::string store_;

  pdf::HeadlessView& View() { return session_->host.View(); }

private slots:
  // Builds a new session and an own folder for each test function; the rows of one function share
  // the folder. Deleting the profile keeps a choice saved there by one test from reaching the
  // next.
  void init() {
    session_ = std::make_unique<testing_support::PluginSession>();
    QVERIFY2(session_->plugin != nullptr, session_->whyNot.c_str());
    dir_ = testing_support::TestOutputDir(std::string("margins-dialogs-") + QTest::currentTestFunction());
    store_ = (dir_ / "Leafora.cfs").string();
    fs::remove(TheApp().ProfilePath());
  }

  void cleanup() { session_.reset(); }

  void scaleToMarginsShowsItsLabelsListsAndEnabling() {
    CDlgScaleToMargins dialog(MarginSettings(), false, store_, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QString("Scale To Margins"));
    QCOMPARE(dialog.findChild<QLabel*>("informationText")->text(),
             QString("This dialog allows you to scale page content to fit the margins. Content is proportionally "
                     "scaled the best way and aligned to fit the desired margins. "));
    QCOMPARE(GroupTitles(dialog), (QStringList{"Information", "Margins Controls", "Processing Page Range", "Presets"}));
    // The blank in " to:" is part of the label, and the order is that in which the dialog makes
    // its controls.
    QCOMPARE(Labels(dialog), (QStringList{"Top:", "Bottom:", "Left:", "Right:", "Units:", "Align page content to:",
                                          " to:", "Subset:", "Select settings:"}));
    QCOMPARE(dialog.findChild<QCheckBox*>("constrainMargins")->text(), QString("Constrain margin sizes"));
    QCOMPARE(dialog.findChild<QCheckBox*>("scaleProportionally")->text(), QString("Scale page content proportionally"));
    QVERIFY(dialog.findChild<QCheckBox*>("scaleProportionally")->isChecked());
    QCOMPARE(Items(*dialog.findChild<QComboBox*>("units")), (QStringList{"mm", "cm", "in", "pt"}));
    QCOMPARE(dialog.findChild<QComboBox*>("units")->currentText(), QString("mm"));
    QCOMPARE(
        Items(*dialog.findChild<QComboBox*>("alignment")),
        (QStringList{"Center", "Bottom left corner", "Bottom right corner", "Top left corner", "Top right corner"}));
    QCOMPARE(dialog.findChild<QPushButton*>("addPreset")->text(), QString("Add Current Settings To Presets..."));
    QCOMPARE(dialog.findChild<QPushButton*>("removePreset")->text(), QString("Remove..."));
    // The points of the record are shown in the selected unit and rounded: 28.35 as 10, and 42.52
    // as 15.
    QCOMPARE(Edit(dialog, "top")->Text(), QString("10"));
    QCOMPARE(Edit(dialog, "bottom")->Text(), QString("10"));
    QCOMPARE(Edit(dialog, "left")->Text(), QString("15"));
    QCOMPARE(Edit(dialog, "right")->Text(), QString("15"));
    QCOMPARE(dialog.findChild<QLineEdit*>("fromPage")->text(), QString("2"));
    // No presets: the list and "Remove..." are off.
    QVERIFY(!dialog.findChild<QComboBox*>("presetList")->isEnabled());
    QVERIFY(!dialog.findChild<QPushButton*>("removePreset")->isEnabled());
    QVERIFY(dialog.findChild<QRadioButton*>("currentPage")->isEnabled());
    QVERIFY(dialog.findChild<QLineEdit*>("fromPage")->isEnabled());

    // The second argument marks a batch run, in which "currentPage" is off.
    CDlgScaleToMargins batch(MarginSettings(), true, store_, nullptr);
    QVERIFY(!batch.findChild<QRadioButton*>("currentPage")->isEnabled());

    // OK reads the margins in the unit selected then, without converting them.
    dialog.findChild<QComboBox*>("units")->setCurrentIndex(3);
    // Changing the unit leaves the digits alone, so 10 mm becomes 10 points here. OK then stores
    // exactly 10.0 and not 28.35.
    QCOMPARE(Edit(dialog, "top")->Text(), QString("10"));
    Retype(dialog, "right", "0.5");
    Click(Button(dialog, QDialogButtonBox::Ok));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const OperationSettings& out = dialog.Settings();
    QCOMPARE(out.Units, 3);
    QCOMPARE(host::FixedToDouble(out.MediaSize.top), 10.0);
    QCOMPARE(host::FixedToDouble(out.MediaSize.right), 0.5);
    // The page range is shown counted from 1 and must go back to the zero-based indices.
    QCOMPARE(out.StartPage, 1);
    QCOMPARE(out.LastPage, 3);
  }

  // Linking works within the pairs top and bottom, left and right, and in both directions once the
  // box is ticked.
  void constrainCopiesTopToBottomAndLeftToRight() {
    CDlgScaleToMargins dialog(MarginSettings(), false, store_, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Retype(dialog, "top", "12");
    QCOMPARE(Edit(dialog, "bottom")->Text(), QString("10"));
    // Ticking at once copies top to bottom, so the 12 typed before replaces 10. Left and right are
    // already equal at 15, so nothing shows there.
    Click(dialog.findChild<QCheckBox*>("constrainMargins"));
    QCOMPARE(Edit(dialog, "bottom")->Text(), QString("12"));
    QCOMPARE(Edit(dialog, "right")->Text(), QString("15"));
    // From now on the field typed in leads, so the second of a pair changes the first too.
    Retype(dialog, "right", "7");
    QCOMPARE(Edit(dialog, "left")->Text(), QString("7"));
    Retype(dialog, "bottom", "3");
    QCOMPARE(Edit(dialog, "top")->Text(), QString("3"));
    Click(Button(dialog, QDialogButtonBox::Ok));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // The choice is kept for the next dialog.
    CDlgScaleToMargins next(MarginSettings(), false, store_, nullptr);
    // The dialog was given the same MarginSettings as the first, so the tick comes from what the
    // first dialog saved on OK and not from the record.
    QVERIFY(next.findChild<QCheckBox*>("constrainMargins")->isChecked());
    Retype(next, "left", "4");
    QCOMPARE(Edit(next, "right")->Text(), QString("4"));
  }

  void presetsAreAddedChosenAndRemoved() {
    // Sets the answer that the headless view gives to yes-or-no questions, since nobody is there
    // to click.
    View().SetAnswerYes(true);
    CDlgScaleToMargins dialog(MarginSettings(), false, store_, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* list = dialog.findChild<QComboBox*>("presetList");
    auto* add = dialog.findChild<QPushButton*>("addPreset");

    // An empty name is refused with a message; the proposal names the settings.
    QString proposed;
    QString refusal;
    // Each handler is set just before the click that opens its window, because that click does not
    // return while the window is up. The order is: name dialog with an empty name, message, name
    // dialog again, this time with the proposed name.
    WhenModal<CDlgEnterPresetName>([&](CDlgEnterPresetName& ask) {
      QCOMPARE(ask.windowTitle(), QString("Add To Presets"));
      QCOMPARE(ask.findChild<QGroupBox*>()->title(), QString("Enter configuration settings name"));
      auto* name = ask.findChild<QLineEdit*>("presetName");
      proposed = name->text();
      name->clear();
      WhenModal<QMessageBox>([&](QMessageBox& box) {
        refusal = box.text();
        // Has to be set before the message is closed, because the name dialog comes back as soon
        // as it is.
        WhenModal<CDlgEnterPresetName>([&](CDlgEnterPresetName& again) {
          again.findChild<QLineEdit*>("presetName")->setText(proposed);
          Click(Button(again, QDialogButtonBox::Ok));
        });
        Click(box.button(QMessageBox::Ok));
      });
      Click(Button(ask, QDialogButtonBox::Ok));
    });
    Click(add);
    // The captured strings can be read here because the click on "Add" returns only after all the
    // nested windows are closed. The name gives top, bottom, left, right, then the unit and the
    // alignment.
    QCOMPARE(proposed, QString("Margins 10,10,15,15 (mm) - Center"));
    QCOMPARE(refusal, QString("Please enter settings name."));
    QCOMPARE(Items(*list), (QStringList{"Margins 10,10,15,15 (mm) - Center"}));
    QCOMPARE(list->currentIndex(), 0);
    QVERIFY(list->isEnabled());
    QVERIFY(dialog.findChild<QPushButton*>("removePreset")->isEnabled());
    // A separate CMarginPresets on the same path finds the name, so the preset is already in the
    // file and not only in the list.
    QVERIFY(CMarginPresets(store_).Names() == std::vector<std::string>{"Margins 10,10,15,15 (mm) - Center"});

    // A second preset, then the same name again: refused, nothing stored.
    Retype(dialog, "top", "5");
    WhenModal<CDlgEnterPresetName>([&](CDlgEnterPresetName& ask) {
      ask.findChild<QLineEdit*>("presetName")->setText("A small top");
      Click(Button(ask, QDialogButtonBox::Ok));
    });
    Click(add);
    // The newer preset stands first: the list goes by name and not by the order of adding.
    QCOMPARE(Items(*list), (QStringList{"A small top", "Margins 10,10,15,15 (mm) - Center"}));
    QString duplicate;
    WhenModal<CDlgEnterPresetName>([&](CDlgEnterPresetName& ask) {
      ask.findChild<QLineEdit*>("presetName")->setText("A small top");
      // Only the message is awaited here. Unlike after an empty name, no handler is set for
      // another name dialog.
      WhenModal<QMessageBox>([&](QMessageBox& box) {
        duplicate = box.text();
        Click(box.button(QMessageBox::Ok));
      });
      Click(Button(ask, QDialogButtonBox::Ok));
    });
    Click(add);
    QCOMPARE(duplicate, QString("The preset with this name already exists. Please enter a different name."));
    QCOMPARE(CMarginPresets(store_).Names().size(), std::size_t{2});

    // Choosing a preset shows what it holds.
    Choose(*list, "Margins 10,10,15,15 (mm) - Center");
    QCOMPARE(Edit(dialog, "top")->Text(), QString("10"));
    Choose(*list, "A small top");
    QCOMPARE(Edit(dialog, "top")->Text(), QString("5"));

    // A new dialog lists both; removing asks first and takes it from the store.
    CDlgScaleToMargins other(OperationSettings(), false, store_, nullptr);
    auto* otherList = other.findChild<QComboBox*>("presetList");
    QCOMPARE(Items(*otherList), (QStringList{"A small top", "Margins 10,10,15,15 (mm) - Center"}));
    // Nothing is chosen at the start, so no preset overrides the record that the dialog was given.
    QCOMPARE(otherList->currentIndex(), -1);
    Choose(*otherList, "A small top");
    // First the answer no, which must leave both presets, then yes for the same preset.
    View().SetAnswerYes(false);
    Click(other.findChild<QPushButton*>("removePreset"));
    QCOMPARE(otherList->count(), 2);
    View().SetAnswerYes(true);
    Click(other.findChild<QPushButton*>("removePreset"));
    QCOMPARE(Items(*otherList), (QStringList{"Margins 10,10,15,15 (mm) - Center"}));
    // The button goes off after the removal even though one preset is left.
    QVERIFY(!other.findChild<QPushButton*>("removePreset")->isEnabled());
    QVERIFY(CMarginPresets(store_).Names() == std::vector<std::string>{"Margins 10,10,15,15 (mm) - Center"});
    QVERIFY(View().Questions().back() == "Do you really want to delete <A small top> configuration?");
    // The refusals above were message boxes, so the view's own list of alerts stays empty.
    QVERIFY(View().Alerts().empty());
  }

  void addWhiteMarginsShowsItsControls() {
    OperationSettings settings = MarginSettings();
    CDlgAddWhiteMargins dialog(settings, false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QString("Add White Margins"));
    QCOMPARE(dialog.findChild<QLabel*>("informationText")->text(),
             QString("This operation adds white margins to pages. White margins will cover all existing page content "
                     "except annotations. Cropping box will be set to the media size."));
    QCOMPARE(GroupTitles(dialog), (QStringList{"Information", "Margin Controls", "Processing Page Range"}));
    QCOMPARE(Labels(dialog), (QStringList{"Top:", "Bottom:", "Left:", "Right:", "Units:", " to:", "Subset:"}));
    QCOMPARE(dialog.findChild<QPushButton*>("setToZero")->text(), QString("Set To Zero"));
    auto* useCropBox = dialog.findChild<QCheckBox*>("useCropBoxForMargins");
    QCOMPARE(useCropBox->text(), QString("Use page crop box for margins"));
    // The crop box option is made but is neither shown nor enabled. The check for visibility needs
    // the dialog on screen, or every control would count as hidden.
    QVERIFY(!useCropBox->isVisible() && !useCropBox->isEnabled());
    QCOMPARE(Edit(dialog, "left")->Text(), QString("15"));
    QVERIFY(Edit(dialog, "left")->isEnabled());

    // A stored "use the crop box" locks the widths and the unit.
    settings.UseCropBoxForMargins = true;
    CDlgAddWhiteMargins locked(settings, true);
    // isEnabled gives the right answer without showing the dialog, so this one is only built.
    QVERIFY(!Edit(locked, "top")->isEnabled());
    QVERIFY(!locked.findChild<QComboBox*>("units")->isEnabled());
    QVERIFY(!locked.findChild<QRadioButton*>("currentPage")->isEnabled());
  }

  // The step depends on the unit: 1 for mm and pt, 0.1 for cm, 0.125 for inches. It is added to
  // the value as it stands, without rounding to a multiple: 0.95 cm becomes 1.05. Going down ends
  // at 0, so 0.05 less 0.1 gives 0.
  void spinButtonsStepByTheSelectedUnit_data() {
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("result");
    QTest::newRow("cm up") << 1 << "0.95" << 1 << "1.05";
    QTest::newRow("cm down stops at 0") << 1 << "0.05" << -1 << "0";
    QTest::newRow("mm up") << 0 << "2.5" << 1 << "3.5";
    QTest::newRow("in down") << 2 << "1" << -1 << "0.875";
    QTest::newRow("pt up twice") << 3 << "0" << 2 << "2";
  }

  void spinButtonsStepByTheSelectedUnit() {
    QFETCH(int, unit);
    QFETCH(QString, start);
    QFETCH(int, steps);
    CDlgAddWhiteMargins dialog(MarginSettings(), false);
    // The unit is chosen before stepping because it sets the step. The text is put in afterwards,
    // so each row starts from its own number.
    dialog.findChild<QComboBox*>("units")->setCurrentIndex(unit);
    CUnitSpinEdit* top = Edit(dialog, "top");
    top->SetText(start);
    top->stepBy(steps);
    QTEST(top->Text(), "result");
  }

  void addWhiteMarginsRefusesNegativeWidthsAndReadsPoints() {
    CDlgAddWhiteMargins dialog(MarginSettings(), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Retype(dialog, "bottom", "-1");
    Click(Button(dialog, QDialogButtonBox::Ok));
    QVERIFY(dialog.isVisible());
    // This refusal goes to the view's alerts, so no handler for a message box is needed. The
    // dialog stays open for another try.
    QVERIFY(View().Alerts() == std::vector<std::string>{"Margins can't be negative. Please enter a positive number."});

    // Clears all four fields, among them the refused -1, so the next OK can pass.
    Click(dialog.findChild<QPushButton*>("setToZero"));
    QCOMPARE(Edit(dialog, "bottom")->Text(), QString("0"));
    QCOMPARE(Edit(dialog, "left")->Text(), QString("0"));
    Retype(dialog, "top", "10");
    Click(Button(dialog, QDialogButtonBox::Ok));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const OperationSettings& out = dialog.Settings();
    // This dialog turns the typed 10 mm into points with 2.835 points to the mm, where Scale To
    // Margins keeps the digits as typed. The small tolerance covers the rounding of the
    // fixed-point number.
    QVERIFY(qAbs(host::FixedToDouble(out.WhiteEdges.top) - 28.35) < 1e-4);
    QCOMPARE(out.WhiteEdges.left, 0);
    QCOMPARE(out.WhiteEdges.bottom, 0);
    // The unit is still stored, though the widths are now in points, so that the dialog can show
    // them in mm again.
    QCOMPARE(out.Units, 0);
    QCOMPARE(out.PageSelection, 2);
    QCOMPARE(out.LastPage, 3);
  }

  // Runs both commands one after the other on the same pages, so the second also has to fit the
  // bands that the first one added.
  void menuCommandsEditTheStoredRecordAndChangeThePages() {
    fixtures::Document document;
    for (int i = 0; i < 4; ++i) {
      document.AddPage({0, 0, 612, 792}).Content("100 100 200 300 re f");
    }
    const fs::path file = dir_ / "in.pdf";
    document.Write(file);
    const host::AVDoc window = View().OpenWindow(session_->host.PDModel().OpenDoc(file.string(), std::nullopt));
    const host::PDDoc doc = View().GetPDDoc(window);
    // The commands start from these stored records, so they are filled before the menu items run.
    // The keys must be spelled exactly like this.
    TheApp().Settings().Record("WhitesEdges") = MarginSettings();
    TheApp().Settings().Record("ScaleToMargin") = MarginSettings();
    // With this off, width and height are scaled separately and the content can reach the margins
    // on every side. The checks of left and bottom at the end rely on that.
    TheApp().Settings().Record("ScaleToMargin").ScaleProportionally = false;

    QString shownTop;
    WhenModal<CDlgAddWhiteMargins>([&](CDlgAddWhiteMargins& dialog) {
      shownTop = Edit(dialog, "top")->Text();
      // A width of 0 draws no band, which is why three bands and not four are counted later.
      Retype(dialog, "left", "0");
      Click(Button(dialog, QDialogButtonBox::Ok));
    });
    QVERIFY(View().Ui().FindItem("KRVO:LeaforaAddWhiteMargins")->Execute());
    QCOMPARE(shownTop, QString("10"));
    // The edited width has to be in the stored record, ready for the next run.
    QCOMPARE(TheApp().Settings().Record("WhitesEdges").WhiteEdges.left, 0);

    // Accepts the stored values unchanged.
    WhenModal<CDlgScaleToMargins>([&](CDlgScaleToMargins& dialog) { Click(Button(dialog, QDialogButtonBox::Ok)); });
    QVERIFY(View().Ui().FindItem("KRVO:LeaforaScaleToMargins")->Execute());
    QVERIFY(View().Alerts().empty());

    // Pages 2 to 4 got three bands (no left one), then their content and
    // bands were fitted into 15 mm sides and 10 mm top and bottom; page 1 is as it was.
    CAcrobatDoc wrapper(doc, true);
    for (int index = 0; index < 4; ++index) {
      CAcrobatPage page;
      QVERIFY(wrapper.AcquirePage(page, index));
      int elements = 0;
      // Only counts. The result is true at every visit, since the counter is at least 1 by then,
      // so the walk goes on.
      page.ForEachElement([&](const ElementVisit&, host::PDEElement, int) { return ++elements > 0; });
      // Page 1 lies outside the range and keeps its single path; the others have the path and
      // three bands.
      QCOMPARE(elements, index == 0 ? 1 : 4);
      host::ASFixedRect box{};
      QVERIFY(page.GetContentBounds(box, false));
      const double left = host::FixedToDouble(box.left);
      const double bottom = host::FixedToDouble(box.bottom);
      // Page 1 keeps the 100 at which its rectangle starts. The others start at the 15 mm margin,
      // 42.52 points, with 0.05 allowed for rounding in the scaling.
      QVERIFY2(qAbs(left - (index == 0 ? 100 : 42.52)) < 0.05, qPrintable(QString::number(left)));
      QVERIFY2(qAbs(bottom - (index == 0 ? 100 : 28.35)) < 0.05, qPrintable(QString::number(bottom)));
    }
  }

  // Takes a picture of each margin dialog and checks only that it could be grabbed and saved.
  void screenshotsOfTheMarginDialogs() {
    const fs::path folder = LEAFORAX_SCREENSHOT_DIR;
    fs::create_directories(folder);
    {
      // Puts one preset straight into the store file, under the key "0" of the presets section.
      // This has to come before the dialog is built, so that its list has an entry to choose.
      host::ParamDict root;
      OperationSettings preset = MarginSettings();
      preset.SettingsName = "Margins 10,10,15,15 (mm) - Center";
      preset.WriteToDict(&root.PutDict(CMarginPresets::kSection).PutDict("0"));
      host::WriteParamDictFile(store_, root);
    }
    OperationSettings settings = MarginSettings();
    settings.PageSubset = 1;
    CDlgScaleToMargins scale(settings, false, store_, nullptr);
    CDlgAddWhiteMargins white(settings, false);
    Choose(*scale.findChild<QComboBox*>("presetList"), "Margins 10,10,15,15 (mm) - Center");
    // Both dialogs are handled through their common base QDialog, so the same steps serve for the
    // two pictures.
    const std::pair<QDialog*, const char*> shots[] = {{&scale, "scale-to-margins.png"},
                                                      {&white, "add-white-margins.png"}};
    for (const auto& [dialog, file] : shots) {
      dialog->show();
      QVERIFY(QTest::qWaitForWindowExposed(dialog));
      const QPixmap shot = dialog->grab();
      QVERIFY(!shot.isNull());
      const QString path = QString::fromStdString((folder / file).string());
      QVERIFY2(shot.save(path), qPrintable(path));
    }
  }
};

// Supplies main for this class; the moc file below completes the Q_OBJECT class defined in this
// source.
QTEST_MAIN(MarginsDialogTest)
#include "MarginsDialogTest.moc"
