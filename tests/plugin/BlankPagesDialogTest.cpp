// Delete Blank Pages as a user meets it: the sensitivity dialog with its
// slider, default and sample page, the settings dialog that edits the
// threshold through it, the review list, and the menu command from the search
// to the closing alert.

#include "controls/PageViewControl.h"
#include "dialogs/DlgBlankImageSettings.h"
#include "dialogs/DlgDeleteBlankPages.h"
#include "dialogs/DlgSelectPages.h"
#include "fixtures/FixtureBuilder.h"
#include "pdf/UiModel.h"
#include "shell/LeaforaApp.h"
#include "support/DialogTestSupport.h"
#include "support/PluginSession.h"
#include "support/ScanNoise.h"
#include "support/TestPaths.h"

#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

namespace {

using namespace dialog_testing;

namespace fs = std::filesystem;

// Compared as a whole with the last alert the host recorded, so a change of wording in the dialog
// has to be made here too.
constexpr const char* kDifferentPage = "Please select a different page.";
constexpr const char* kOutOfRange =
    "Image parameters are outside of the valid range for a blank page. Please select a different page.";

// One Letter page per character: '.' empty, 'x' a drawn square, 'n' 100 noise
// pixels, 'h' the left half black, 'k' all black, '?' unreadable by poppler.
void WritePages(const fs::path& file, const std::string& pattern) {
  // Pages are added in pattern order: the character at position i becomes page index i, which the
  // dialogs show as page i + 1.
  fixtures::Document document;
  for (const char c : pattern) {
    fixtures::Page page = document.AddPage({0, 0, 612, 792});
    switch (c) {
      case 'x':
        // The blue rectangle alone keeps this page from being blank: it has neither red nor green,
        // the two channels the whiteness count examines.
        page.Content("0 0 1 rg 50 50 200 300 re f 1 0 0 rg 300 500 200 200 re f");
        break;
      case 'n': {
        std::string content;
        // Ten rows of ten specks: 100 pixels.
        for (int row = 0; row < 10; ++row) {
          // q and Q enclose the shift, so it does not add up from row to row: row 0 stays in
          // place, row 3 lies 120 points lower and row 9 lies 360 points lower.
          content +=
              "q 1 0 0 1 0 " + std::to_string(-row * 40) + " cm " + testing_support::LetterPageNoiseDots(10) + " Q ";
        }
        page.Content(content);
        break;
      }
      case 'h':
        page.Content("0 g 0 0 306 792 re f");
        break;
      case 'k':
        page.Content("0 g 0 0 612 792 re f");
        break;
      case '?':
        // An integer is neither a stream nor an array of streams, so the page has no readable
        // content. It still counts as a page and can be selected in the dialogs.
        page.Object().replaceKey("/Contents", QPDFObjectHandle::newInteger(5));
        break;
      // Any character not listed above ends here and gives an empty page, not just '.'.
      default:
        break;
    }
  }
  document.Write(file);
}

}  // namespace

// Qt Test calls init() and cleanup() around each test slot, so a test starts with its own plugin
// session and an empty alert list. A test that needs pages calls OpenWindow() first, then builds a
// dialog or runs the menu command, and checks widgets, alerts and page count. Dialogs that open
// modally are answered by a handler that WhenModal() registers beforehand.
class BlankPagesDialogTest : public QObject {
  Q_OBJECT

private:
  // Held by pointer so that a test can also replace the session halfway, as the menu test does for
  // each of its cases.
  std::unique_ptr<testing_support::PluginSession> session_;
  // A handle from the host inside session_. It means nothing once that session is gone, so it has
  // to be set again through OpenWindow() after a reset.
  host::PDDoc doc_ = nullptr;

  // The dialogs are given no document; they take their pages from the window opened here. Call
  // this before constructing one. The name selects the output directory, and each call uses a
  // different one.
  void OpenWindow(const std::string& pattern, const char* name) {
    const fs::path file = testing_support::TestOutputDir(name) / "in.pdf";
    WritePages(file, pattern);
    pdf::HeadlessHost& host = session_->host;
    doc_ = host.PDModel().OpenDoc(file.string(), std::nullopt);
    host.View().OpenWindow(doc_);
  }

  int PageCount() { return session_->host.PDModel().GetNumPages(doc_); }
  // The list grows for as long as the session lives, so a test that clicks several times compares
  // sizes before and after. The reference ends with the session.
  const std::vector<std::string>& Alerts() { return session_->host.View().Alerts(); }

private slots:
  void init() {
    session_ = std::make_unique<testing_support::PluginSession>();
    // A failure here makes Qt Test skip the test slot, so the slots can use the plugin without
    // checking it again.
    QVERIFY2(session_->plugin != nullptr, session_->whyNot.c_str());
  }

  void cleanup() {
    doc_ = nullptr;
    session_.reset();
  }

  void theSliderTakesTheRangeAndTheDefault() {
    // 999 lies above the slider's range and comes out as 400 below: the constructor's value is
    // limited to the range, not refused.
    CDlgBlankImageSettings dialog(999);
    QCOMPARE(dialog.windowTitle(), QString("Blank Page Settings"));
    auto* slider = dialog.findChild<QSlider*>("sensitivity");
    QCOMPARE(slider->minimum(), 0);
    // One slider step is 0.0001 of the threshold, as the settings test shows with 37 * 0.0001. The
    // upper end of 400 is thus 0.04, and the default of 10 is 0.001.
    QCOMPARE(slider->maximum(), 400);
    QCOMPARE(slider->pageStep(), 10);
    QCOMPARE(slider->tickInterval(), 10);
    QCOMPARE(dialog.Value(), 400);
    Click(dialog.findChild<QPushButton*>("setDefault"));
    QCOMPARE(dialog.Value(), 10);
    // Without a document there is no sample page to take.
    QVERIFY(!dialog.findChild<QSpinBox*>("samplePage")->isEnabled());
    QVERIFY(!dialog.findChild<QPushButton*>("setFromPage")->isEnabled());
  }

  void aSamplePageSetsTheSensitivityOrIsRefused() {
    OpenWindow(".nkh?", "blank-dialog-sample");
    CDlgBlankImageSettings dialog(10);
    auto* page = dialog.findChild<QSpinBox*>("samplePage");
    auto* preview = dialog.findChild<CPageViewControl*>("preview");
    QVERIFY(page->isEnabled());
    QCOMPARE(page->maximum(), 5);
    // For a refused page, value is what the case before it left behind, since a refusal must not
    // move the slider. The cases therefore depend on their order: pages 4 and 5 expect the 232 set
    // by page 3.
    struct SampleCase {
      int page;
      int value;  // after the click
      const char* alert;
    };
    // 100 noise pixels of 7524: x = 132.9, v = 133. All black: the white
    // share 174/7524 is the noise, x = 231.3, v = 232. Half black is no blank
    // page; nor is an empty one a measure of noise beyond 0 (v = 1).
    const std::vector<SampleCase> cases = {
        {2, 133, nullptr}, {1, 1, nullptr}, {3, 232, nullptr}, {4, 232, kOutOfRange}, {5, 232, kDifferentPage},
    };
    for (const SampleCase& c : cases) {
      page->setValue(c.page);
      // The preview follows the spin box at once, before the button is clicked. The box counts
      // from 1, the preview from 0.
      QCOMPARE(preview->PageIndex(), c.page - 1);
      const std::size_t alerts = Alerts().size();
      Click(dialog.findChild<QPushButton*>("setFromPage"));
      // The values fit "next whole step above x": 132.9 gives 133, 231.3 gives 232 and 0 gives 1.
      // Rounding would give 231 for the black page, and 231 * 0.0001 = 0.0231 is below its share
      // of 0.02313, so the sample page itself would not be found blank.
      QCOMPARE(dialog.Value(), c.value);
      if (c.alert != nullptr) {
        QCOMPARE(Alerts().size(), alerts + 1);
        QCOMPARE(Alerts().back(), std::string(c.alert));
      } else {
        QCOMPARE(Alerts().size(), alerts);
      }
    }
    // Typed page numbers stay within the document.
    page->setValue(9);
    // The spin box limits 9 to its maximum, the page count of 5.
    QCOMPARE(page->value(), 5);
  }

  void theSettingsDialogEditsTheThresholdInSteps() {
    OpenWindow("x.", "blank-dialog-settings");
    OperationSettings settings;
    // 0.00257 / 0.0001 is 25.7. The slider takes whole steps and the fraction is cut off, not
    // rounded to 26.
    settings.BlankPageThreshold = 0.00257;  // shown as 25
    CDlgDeleteBlankPages dialog(settings, false);
    QCOMPARE(dialog.windowTitle(), QString("Delete Blank Pages"));
    int shown = -1;
    // Registered before the click, because the click opens the dialog modally and the code after
    // it waits until the handler has closed it. The initial -1 in shown exposes a handler that
    // never ran.
    WhenModal<CDlgBlankImageSettings>([&shown](CDlgBlankImageSettings& sensitivity) {
      shown = sensitivity.Value();
      sensitivity.findChild<QSlider*>("sensitivity")->setValue(37);
      Click(Button(sensitivity, QDialogButtonBox::Ok));
    });
    Click(dialog.findChild<QPushButton*>("sensitivity"));
    QCOMPARE(shown, 25);
    Click(Button(dialog, QDialogButtonBox::Ok));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Settings().BlankPageThreshold, 37 * 0.0001);

    // Cancelling the sensitivity keeps the threshold.
    CDlgDeleteBlankPages again(settings, false);
    WhenModal<CDlgBlankImageSettings>(
        [](CDlgBlankImageSettings& sensitivity) { Click(Button(sensitivity, QDialogButtonBox::Cancel)); });
    Click(again.findChild<QPushButton*>("sensitivity"));
    Click(Button(again, QDialogButtonBox::Ok));
    // The exact 0.00257 must survive, not the 0.0025 that the slider position of 25 would give if
    // it were written back.
    QCOMPARE(again.Settings().BlankPageThreshold, 0.00257);
  }

  void theReviewListKeepsWhatTheUserLeavesIn() {
    OpenWindow("x.x..", "blank-dialog-review");
    // Zero-based indices with the last page first, the order in which the search reports them. The
    // list shows them as page numbers, so index 4 reads "Page 5".
    CDlgSelectPages dialog({4, 3, 1});
    QCOMPARE(dialog.windowTitle(), QString("Delete Pages"));
    auto* list = dialog.findChild<QListWidget*>("pages");
    auto* remove = dialog.findChild<QPushButton*>("remove");
    auto* previous = dialog.findChild<QPushButton*>("previous");
    auto* next = dialog.findChild<QPushButton*>("next");
    auto* deletePages = dialog.findChild<QPushButton*>("deletePages");
    auto* preview = dialog.findChild<CPageViewControl*>("preview");
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(0)->text(), QString("Page 5"));
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(preview->PageIndex(), 4);
    QVERIFY(remove->isEnabled() && !previous->isEnabled() && next->isEnabled() && deletePages->isEnabled());
    Click(next);
    QCOMPARE(preview->PageIndex(), 3);
    QVERIFY(previous->isEnabled() && next->isEnabled());
    Click(remove);  // "Page 4" goes; "Page 2" is now selected in its place
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(preview->PageIndex(), 1);
    QVERIFY(!next->isEnabled());
    // Indices() follows the list as it stands now and keeps its order: removing index 3 from {4,
    // 3, 1} leaves {4, 1}.
    QCOMPARE(dialog.Indices(), (std::vector<int>{4, 1}));
    Click(remove);  // the last entry goes: nothing is selected
    QCOMPARE(list->currentRow(), -1);
    // Removing and previewing need a selected entry, while deleting needs just a list that is not
    // empty: "Page 5" is still in it.
    QVERIFY(!remove->isEnabled() && preview->isHidden() && deletePages->isEnabled());
    list->setCurrentRow(0);
    Click(remove);
    // With the last entry gone there is nothing to delete, so the button must be disabled as well.
    QVERIFY(!deletePages->isEnabled());
    QCOMPARE(dialog.Indices(), std::vector<int>{});
  }

  void theMenuCommandDeletesThePagesLeftInTheReview() {
    struct MenuCase {
      const char* pattern;
      bool dialogs[2];     // whether the settings dialog and the review come up
      int removeInReview;  // entries the user takes out (-1: cancel the review)
      int pagesLeft;
      std::vector<std::string> alerts;
    };
    // In the first case pages 5, 4 and 2 of "x.x.." are blank. The review opens with "Page 5"
    // selected, one click takes it out, two pages are deleted and 5 - 2 = 3 remain. Cancelling in
    // the second case leaves the five pages and shows no alert.
    const std::vector<MenuCase> cases = {
        {"x.x..", {true, true}, 1, 3, {"Total number of blank pages deleted: 2"}},
        {"x.x..", {true, true}, -1, 5, {}},
        {"x",
         {false, false},
         0,
         1,
         {"The current document contains only a single page. This operation requires an input document with 2 or more "
          "pages."}},
        {"xx",
         {true, false},
         0,
         2,
         {"No blank pages have been found. Please change processing parameters and try again."}},
        // Every page blank: the review lists all four, the document keeps one.
        {"....", {true, true}, 0, 1, {"Total number of blank pages deleted: 3"}},
    };
    int run = 0;
    for (const MenuCase& c : cases) {
      // The old session is destroyed before the next is built; assigning alone would let both
      // exist for a moment. The new one also starts without alerts, so each case can compare the
      // complete list. doc_ is stale until OpenWindow() sets it.
      session_.reset();
      session_ = std::make_unique<testing_support::PluginSession>();
      const std::string name = "blank-dialog-menu-" + std::to_string(++run);
      OpenWindow(c.pattern, name.c_str());
      if (c.dialogs[0]) {
        WhenModal<CDlgDeleteBlankPages>(
            [](CDlgDeleteBlankPages& dialog) { Click(Button(dialog, QDialogButtonBox::Ok)); });
      }
      if (c.dialogs[1]) {
        // The handler runs during Execute() further down, within the same loop pass, so the
        // captured reference to c is still valid. With removeInReview at -1 the loop does nothing
        // and the click goes to Cancel.
        WhenModal<CDlgSelectPages>([&c](CDlgSelectPages& review) {
          for (int i = 0; i < c.removeInReview; ++i) {
            Click(review.findChild<QPushButton*>("remove"));
          }
          Click(c.removeInReview < 0 ? Button(review, QDialogButtonBox::Cancel)
                                     : review.findChild<QPushButton*>("deletePages"));
        });
      }
      const pdf::UiMenuItem* item = session_->host.View().Ui().FindItem("KRVO:LeaforaDeleteBlankPages");
      // Execute() returns after the dialogs are closed and the alert has been shown, so the
      // results can be read right away. It must return true in each case, also when the command
      // refuses a single page or the user cancels.
      QVERIFY(item != nullptr && item->Execute());
      QCOMPARE(PageCount(), c.pagesLeft);
      QCOMPARE(Alerts(), c.alerts);
    }
  }

  void screenshots() {
    OpenWindow("x.n..", "blank-dialog-screenshots");
    const fs::path folder = LEAFORAX_SCREENSHOT_DIR;
    fs::create_directories(folder);
    // QVERIFY returns from the lambda, not from the test: a picture that fails is recorded as a
    // failure, and the remaining ones are still taken.
    const auto save = [&folder](QWidget& widget, const char* file) {
      widget.show();
      QVERIFY(QTest::qWaitForWindowExposed(&widget));
      const QString path = QString::fromStdString((folder / file).string());
      QVERIFY2(widget.grab().save(path), qPrintable(path));
    };
    CDlgDeleteBlankPages settings(OperationSettings{}, false);
    save(settings, "delete-blank-pages.png");
    CDlgBlankImageSettings sensitivity(10);
    // Page 3 is the 'n' of the pattern, so the preview in the picture shows the specks.
    sensitivity.findChild<QSpinBox*>("samplePage")->setValue(3);
    save(sensitivity, "blank-page-settings.png");
    // The noisy page 3 selected, as a user checks a doubtful one.
    CDlgSelectPages review({4, 2, 1});
    review.findChild<QListWidget*>("pages")->setCurrentRow(1);
    save(review, "delete-pages-review.png");
  }
};

// Creates the application object that widgets need and runs the private slots. The class with
// Q_OBJECT is defined in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(BlankPagesDialogTest)
#include "BlankPagesDialogTest.moc"
