// The duplicate tree as a user meets it: its items and check states, the page
// a selection shows, the alert and question of "Delete Checked Pages", and the
// menu command from the search to the deletion.

#include "analysis/FindDuplicatePages.h"
#include "dialogs/DlgDeleteDuplicatePages.h"
#include "fixtures/FixtureBuilder.h"
#include "pdf/UiModel.h"
#include "support/DialogTestSupport.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"
#include "support/TextPages.h"

#include <QTreeWidget>
#include <QtTest>

#include <filesystem>
#include <memory>

namespace {

using namespace dialog_testing;

namespace fs = std::filesystem;

// Each item as "text [x]" (checked) or "text [ ]", children indented.
QStringList TreeLines(const QTreeWidget& tree) {
  // Walks two levels, top items and their children, so an item nested deeper would not show up in
  // the result. The order is the tree's own, which lets a test compare structure and check states
  // in one step.
  QStringList lines;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) {
    const QTreeWidgetItem* top = tree.topLevelItem(i);
    // A partially checked item prints as "[ ]", because the state is compared with Qt::Checked
    // alone.
    const auto line = [](const QTreeWidgetItem* item, const QString& indent) {
      return indent + item->text(0) + (item->checkState(0) == Qt::Checked ? " [x]" : " [ ]");
    };
    lines << line(top, "");
    for (int k = 0; k < top->childCount(); ++k) {
      lines << line(top->child(k), "  ");
    }
  }
  return lines;
}

// Entries hold the earlier page, the later page and the number of differing characters, with pages
// counted from 0. So {1, 4, 0} becomes "Page 2" with "Duplicate page 5", and {2, 5, 1} becomes
// "Page 3" with a near-duplicate page 6.
const std::vector<DuplicatePageEntryX> kTwoPairs = {{1, 4, 0}, {2, 5, 1}};
// Three identical pages give three pairs, so index 2 is the later page twice and index 1 is both a
// later and an earlier page. The tests below use this overlap to check that pages are not counted
// twice.
const std::vector<DuplicatePageEntryX> kThreeIdentical = {{0, 1, 0}, {0, 2, 0}, {1, 2, 0}};

// Six pages: 2 and 5 alike, 6 one character from 3.
const std::vector<std::string> kSixPages = {"Cover page text that is unique",
                                            "The quick brown fox jumps\nover the lazy dog again",
                                            "Nothing on this page is like\nany other page of the file",
                                            "Short",
                                            "The quick brown fox jumps\nover the lazy dog again",
                                            "Nothing on this page is like\nany other page of the files"};

}  // namespace

// Qt Test calls init() before and cleanup() after each test slot, so alerts, questions, windows
// and the stored answer of one test do not reach the next.
class DeleteDuplicatePagesDialogTest : public QObject {
  Q_OBJECT

private:
  // Owns the host with the loaded plug-in. Views, documents and windows taken from it must not be
  // used after cleanup() resets it.
  std::unique_ptr<testing_support::PluginSession> session_;

  // Passes no password (std::nullopt), so an encrypted file opens with whatever rights it grants
  // without one.
  host::AVDoc OpenWindow(const fs::path& file) {
    pdf::HeadlessHost& host = session_->host;
    return host.View().OpenWindow(host.PDModel().OpenDoc(file.string(), std::nullopt));
  }

  // The name picks the output folder and the file in it is always "in.pdf", so callers need
  // different names to keep their files apart.
  host::AVDoc OpenTextPages(const char* name, const std::vector<std::string>& pages) {
    const fs::path file = testing_support::TestOutputDir(name) / "in.pdf";
    testing_support::WriteTextPages(file, pages);
    return OpenWindow(file);
  }

private slots:
  // A failed check here makes Qt Test skip the test function, and the message carries the
  // session's own reason for not loading the plug-in.
  void init() {
    session_ = std::make_unique<testing_support::PluginSession>();
    QVERIFY2(session_->plugin != nullptr, session_->whyNot.c_str());
  }

  void cleanup() { session_.reset(); }

  // The dialog is built from a list alone, with no document open, so this covers how entries turn
  // into items and nothing of the search.
  void treeListsEachEarlierPageWithItsDuplicates() {
    CDlgDeleteDuplicatePages dialog(kTwoPairs);
    QCOMPARE(dialog.windowTitle(), QString("Delete Duplicate Pages"));
    QCOMPARE(GroupTitles(dialog), (QStringList{"Information", "Duplicate and Near-Duplicate Pages"}));
    QCOMPARE(Button(dialog, QDialogButtonBox::Ok)->text(), QString("Delete Checked Pages"));
    QCOMPARE(Button(dialog, QDialogButtonBox::Cancel)->text(), QString("Close"));
    auto* tree = dialog.findChild<QTreeWidget*>("pages");
    // A difference of 0 starts checked, while a difference of 1 starts unchecked and names the
    // count. Earlier pages start unchecked, so accepting the defaults keeps one copy of each page.
    QCOMPARE(TreeLines(*tree), (QStringList{"Page 2 [ ]", "  Duplicate page 5 [x]", "Page 3 [ ]",
                                            "  Near-duplicate page 6 (1 character(s) difference) [ ]"}));
    QVERIFY(tree->topLevelItem(0)->isExpanded() && tree->topLevelItem(1)->isExpanded());

    CDlgDeleteDuplicatePages three(kThreeIdentical);
    // The pair {1, 2, 0} gives page 2 a top-level item of its own although it is already listed as
    // a duplicate of page 1. Page 3 therefore appears, checked, under both.
    QCOMPARE(TreeLines(*three.findChild<QTreeWidget*>("pages")),
             (QStringList{"Page 1 [ ]", "  Duplicate page 2 [x]", "  Duplicate page 3 [x]", "Page 2 [ ]",
                          "  Duplicate page 3 [x]"}));
  }

  // A page listed twice is marked once; a top-level item may be checked too.
  void deleteAsksAboutTheCheckedPagesOnce() {
    pdf::HeadlessView& view = session_->host.View();
    CDlgDeleteDuplicatePages dialog(kThreeIdentical);
    // The answer must be set before the click, since the question is asked and answered while the
    // click is being handled.
    view.SetAnswerYes(false);
    Click(Button(dialog, QDialogButtonBox::Ok));
    // Three items are checked at the start, page 2 once and page 3 twice, which makes two distinct
    // pages.
    QCOMPARE(view.Questions().back(), std::string("Do you want to delete 2 page(s) from the current document?"));
    // Answering no leaves the dialog unaccepted, so the same dialog can be clicked again below.
    QVERIFY(dialog.result() != QDialog::Accepted);

    auto* tree = dialog.findChild<QTreeWidget*>("pages");
    // Adds index 0 to the marked pages 1 and 2, which raises the count from 2 to 3. The top-level
    // item of page 2 stays unchecked, and the page still counts because its item under page 1 is
    // checked.
    tree->topLevelItem(0)->setCheckState(0, Qt::Checked);
    view.SetAnswerYes(true);
    Click(Button(dialog, QDialogButtonBox::Ok));
    QCOMPARE(view.Questions().back(), std::string("Do you want to delete 3 page(s) from the current document?"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Marked pages are keyed by page index from 0, so a second checked item for the same page
    // cannot add another entry.
    QCOMPARE(dialog.MarkedPages(), (std::map<int, int>{{0, 0}, {1, 1}, {2, 2}}));
  }

  void nothingCheckedIsRefusedAndTheDialogStays() {
    pdf::HeadlessView& view = session_->host.View();
    CDlgDeleteDuplicatePages dialog(kTwoPairs);
    // The near-duplicate in the second group starts unchecked, so clearing this one item leaves
    // the whole tree unchecked.
    dialog.findChild<QTreeWidget*>("pages")->topLevelItem(0)->child(0)->setCheckState(0, Qt::Unchecked);
    Click(Button(dialog, QDialogButtonBox::Ok));
    QCOMPARE(view.Alerts(), std::vector<std::string>{"No pages are marked for deletion."});
    // The empty selection is caught before the question, so the user is not asked about deleting 0
    // pages.
    QVERIFY(view.Questions().empty());
    QVERIFY(dialog.result() != QDialog::Accepted);
  }

  void selectingAnItemShowsItsPage() {
    const host::AVDoc window = OpenTextPages("duplicates-select", kSixPages);
    pdf::HeadlessView& view = session_->host.View();
    CDlgDeleteDuplicatePages dialog(kTwoPairs);
    auto* tree = dialog.findChild<QTreeWidget*>("pages");
    // Selects the near-duplicate "page 6", whose index is 5; GetCurrentPage counts from 0. The
    // window must be open by now, as the dialog itself is given just the list.
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    QCOMPARE(view.GetCurrentPage(window), 5);
    // A top-level item leads to its own page, here page 2 with index 1.
    tree->setCurrentItem(tree->topLevelItem(0));
    QCOMPARE(view.GetCurrentPage(window), 1);
  }

  // From the menu: the search, the tree with the identical page checked, and
  // that page deleted after the question.
  void menuCommandDeletesTheCheckedPages() {
    const host::AVDoc window = OpenTextPages("duplicates-menu", kSixPages);
    pdf::HeadlessHost& host = session_->host;
    host.View().SetAnswerYes(true);
    QStringList shown;
    // Registered before the command runs, because Execute does not return until the modal dialog
    // is closed. The tree is copied out and compared afterwards, since a failed QCOMPARE in the
    // lambda would leave the lambda but not the test.
    WhenModal<CDlgDeleteDuplicatePages>([&shown](CDlgDeleteDuplicatePages& dialog) {
      shown = TreeLines(*dialog.findChild<QTreeWidget*>("pages"));
      Click(Button(dialog, QDialogButtonBox::Ok));
    });
    const pdf::UiMenuItem* item = host.View().Ui().FindItem("KRVO:LeaforaDeleteDuplicatePages");
    QVERIFY(item != nullptr && item->Execute());
    QCOMPARE(shown, (QStringList{"Page 2 [ ]", "  Duplicate page 5 [x]", "Page 3 [ ]",
                                 "  Near-duplicate page 6 (1 character(s) difference) [ ]"}));
    // Compares the whole list, so a second question would fail the test as well as a wrong count.
    QCOMPARE(host.View().Questions(),
             std::vector<std::string>{"Do you want to delete 1 page(s) from the current document?"});
    QVERIFY(host.View().Alerts().empty());
    // Six pages less the one checked duplicate leave five; the near-duplicate page 6 stays because
    // its item is unchecked.
    QCOMPARE(host.PDModel().GetNumPages(host.View().GetPDDoc(window)), 5);
  }

  // The cases end before the duplicate dialog opens: too few pages, no duplicates, no text, or no
  // right to delete. Each must leave the page count as it was and ask nothing.
  void menuCommandAlertsAndStops() {
    struct Case {
      const char* name;
      std::vector<std::string> pages;
      bool locked;
      std::vector<std::string> alerts;
    };
    const Case cases[] = {
        {"duplicates-one-page",
         {"Only one page in this document"},
         false,
         {"The current document contains only one page. This operation requires an input document with 2 or more "
          "pages."}},
        {"duplicates-none",
         {"First page with its own text", "Second page unlike the first"},
         false,
         {"The current document does not contain any pages with duplicate text."}},
        // Scans without a text layer: nothing to compare, and nothing said.
        {"duplicates-no-text", {"", "", ""}, false, {}},
        {"duplicates-locked",
         {"Same text on both pages", "Same text on both pages"},
         true,
         {"Security settings do not permit deleting pages from this document."}},
    };
    for (const Case& c : cases) {
      // A new session for each case empties the alert list, which is compared as a whole below.
      // The session made by the framework's own init() is replaced in the first round.
      cleanup();
      init();
      const fs::path file = testing_support::TestOutputDir(c.name) / "in.pdf";
      // Built here and not through OpenTextPages, because the locked case has to set its
      // encryption before the file is written.
      fixtures::Document pages = testing_support::TextPages(c.pages);
      if (c.locked) {
        // Opened without the owner password, which alone allows page changes.
        pages.Encrypt({"", "owner", false});
      }
      pages.Write(file);
      const host::AVDoc window = OpenWindow(file);
      pdf::HeadlessHost& host = session_->host;
      const pdf::UiMenuItem* item = host.View().Ui().FindItem("KRVO:LeaforaDeleteDuplicatePages");
      // No modal handler is registered, so the command must come back on its own. It reports
      // success even where it ends with an alert.
      QVERIFY(item != nullptr && item->Execute());
      QCOMPARE(host.View().Alerts(), c.alerts);
      QVERIFY2(host.View().Questions().empty(), c.name);
      QCOMPARE(host.PDModel().GetNumPages(host.View().GetPDDoc(window)), static_cast<int>(c.pages.size()));
      QVERIFY2(QApplication::activeModalWidget() == nullptr, c.name);
    }
  }

  void screenshot() {
    const fs::path folder = LEAFORAX_SCREENSHOT_DIR;
    fs::create_directories(folder);
    // Mixes exact and near duplicates and lists index 7 under two earlier pages, so the picture
    // shows both kinds of item and a repeated page.
    const std::vector<DuplicatePageEntryX> list = {{0, 3, 0}, {0, 7, 0}, {1, 4, 1}, {2, 9, 3}, {3, 7, 0}};
    CDlgDeleteDuplicatePages dialog(list);
    dialog.show();
    // The window must be on screen before grab(), so that the picture shows the final layout.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPixmap shot = dialog.grab();
    QVERIFY(!shot.isNull());
    const QString path = QString::fromStdString((folder / "delete-duplicate-pages.png").string());
    QVERIFY2(shot.save(path), qPrintable(path));
  }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(DeleteDuplicatePagesDialogTest)
#include "DeleteDuplicatePagesDialogTest.moc"
