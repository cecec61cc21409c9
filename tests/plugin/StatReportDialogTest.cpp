// The "File Report" dialog and the menu commands that fill it: the rows it
// lists, the report it saves, and the flatten command's question.

#include "analysis/DocumentStatistics.h"
#include "dialogs/DlgStatReport.h"
#include "fixtures/Fixtures.h"
#include "pdf/UiModel.h"
#include "support/DialogTestSupport.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using namespace dialog_testing;

namespace fs = std::filesystem;

// Turns the dialog's table back into a Report, so a test can compare what is shown with what was
// put in. QTableWidget::item gives null for a cell that was never set, so both columns of each row
// must hold an item before this is called.
Report Rows(const QTableWidget& list) {
  Report rows;
  for (int row = 0; row < list.rowCount(); ++row) {
    rows.push_back({list.item(row, 0)->text().toStdString(), list.item(row, 1)->text().toStdString()});
  }
  return rows;
}

// Binary mode keeps the carriage returns, which a text-mode read would drop on Windows, so the
// saved line ends can be compared byte for byte. A file that can't be opened gives an empty
// string, not a failure.
std::string FileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Adds up the annotations page by page, form widgets included. A page is released in the same turn
// that acquired it, so none is still held when a command later changes the document.
int AnnotationCount(pdf::HeadlessHost& host, host::PDDoc doc) {
  int count = 0;
  for (int i = 0; i < host.PDModel().GetNumPages(doc); ++i) {
    const host::PDPage page = host.PDModel().AcquirePage(doc, i);
    count += host.PDModel().GetNumAnnots(page);
    host.PDModel().ReleasePage(page);
  }
  return count;
}

}  // namespace

// Qt Test runs the private slots as tests and calls init and cleanup around each of them. The two
// helpers stand under plain private, outside the slots section, so they are not taken for tests.
class StatReportDialogTest : public QObject {
  Q_OBJECT

private:
  // Made in init and dropped in cleanup, so alerts, questions and the preset answer of one test
  // don't reach the next.
  std::unique_ptr<testing_support::PluginSession> session_;

  // Opens a catalogue fixture in a window of the headless host.
  host::PDDoc OpenInWindow(const char* fixture, const std::string& folder) {
    // The fixture is built and written to disk first, because the host opens documents by path.
    // The folder is named by the caller, which keeps the files of different tests apart.
    const fs::path file = testing_support::TestOutputDir(folder) / (std::string(fixture) + ".pdf");
    fixtures::FindFixture(fixture)->build({}).Write(file);
    pdf::HeadlessHost& host = session_->host;
    // Opening the document alone would not do for the menu commands, which work on the active
    // document: it needs a window. The handle returned is the one the window reports.
    const host::AVDoc window = host.View().OpenWindow(host.PDModel().OpenDoc(file.string(), std::nullopt));
    return host.View().GetPDDoc(window);
  }

  // False means either that no menu item has this name or that the item was found and its own
  // Execute returned false.
  static bool Execute(pdf::HeadlessHost& host, const char* item) {
    const pdf::UiMenuItem* found = host.View().Ui().FindItem(item);
    return found != nullptr && found->Execute();
  }

private slots:
  void init() {
    session_ = std::make_unique<testing_support::PluginSession>();
    // A failure here makes Qt Test skip the test function, so the slots below can use
    // session_->host without checking the plugin again.
    QVERIFY2(session_->plugin != nullptr, session_->whyNot.c_str());
  }

  void cleanup() { session_.reset(); }

  void listsTheRowsInTwoColumns() {
    const Report report{
        {"Number of files:", "1"}, {"Total number of annotations:", "12"}, {"Title:", "Quarterly figures"}};
    CDlgStatReport dialog(report);
    QCOMPARE(dialog.windowTitle(), QString("File Report"));
    QCOMPARE(GroupTitles(dialog), QStringList{"File Statistics"});
    auto* list = dialog.findChild<QTableWidget*>("list");
    QVERIFY(list != nullptr);
    QCOMPARE(list->horizontalHeaderItem(0)->text(), QString("Parameter"));
    QCOMPARE(list->horizontalHeaderItem(1)->text(), QString("Value"));
    QVERIFY(list->showGrid());
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(Rows(*list) == report);
    QCOMPARE(dialog.findChild<QPushButton*>("save")->text(), QString("Save Report..."));
    QCOMPARE(dialog.findChild<QPushButton*>("ok")->text(), QString("OK"));
    dialog.show();
    // The column widths are compared with the list's real size, which is settled once the window
    // has been shown and laid out. Measured earlier, they could be those of a default geometry.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The labels take a third of the list, the values the rest but the scroll bar.
    QCOMPARE(list->columnWidth(0), list->width() / 3);
    // The two columns may pass the visible width by at most three pixels.
    QVERIFY(list->columnWidth(0) + list->columnWidth(1) < list->viewport()->width() + 4);
    // The longest label fits its column with room for the cell's padding.
    const int longest = list->fontMetrics().horizontalAdvance(QStringLiteral("Total number of annotations:"));
    // Twelve pixels on top of the text width stand for the padding, so a label that just fits
    // without it still fails.
    QVERIFY2(list->columnWidth(0) >= longest + 12,
             qPrintable(QString("column %1, label %2").arg(list->columnWidth(0)).arg(longest)));
  }

  void savesTheReportLines() {
    const fs::path folder = testing_support::TestOutputDir("stat-report-save");
    CDlgStatReport dialog({{"Number of pages:", "12"}, {"report.pdf", "12 pages, 4096 bytes"}});
    // Called directly with a path, so no file chooser opens. The first label brings its own colon
    // and gets just a space, while "report.pdf" has none and gets a colon and a space.
    dialog.SaveReportFile((folder / "File Report.txt").string());
    QCOMPARE(FileText(folder / "File Report.txt"),
             std::string("Number of pages: 12\r\nreport.pdf: 12 pages, 4096 bytes\r\n"));

    QString shown;
    // The handler has to be set up before the save, because the message box is modal and the call
    // doesn't return until the box is closed.
    WhenModal<QMessageBox>([&](QMessageBox& box) {
      shown = box.text();
      Click(box.button(QMessageBox::Ok));
    });
    dialog.SaveReportFile((folder / "no such folder" / "report.txt").string());
    QCOMPARE(shown, QString("Can't create output file."));
    // The failed save must not create the missing folder on its way.
    QVERIFY(!fs::exists(folder / "no such folder"));
  }

  // "For Current File...": the report of the active document.
  void currentFileCommandShowsTheActiveDocument() {
    pdf::HeadlessHost& host = session_->host;
    // Unit 1 is inches, which the "8 x 11 in" row below depends on.
    host.View().SetPageUnits(1);
    OpenInWindow("annotations", "stat-report-current");
    Report shown;
    // Set up before the command runs, since the dialog blocks inside Execute. The rows are copied
    // out while the dialog still exists, then accept lets the command finish.
    WhenModal<CDlgStatReport>([&](CDlgStatReport& dialog) {
      shown = Rows(*dialog.findChild<QTableWidget*>("list"));
      dialog.accept();
    });
    QVERIFY(Execute(host, "KRVO:LeaforaStatsCurrentFile"));
    // The checks below go by position, so the size is compared first. Adding or moving a row of
    // the current-file report shifts these indexes.
    QCOMPARE(shown.size(), std::size_t{24});
    QCOMPARE(shown[4], (ReportRow{"Page size:", "8 x 11 in"}));
    QCOMPARE(shown[9], (ReportRow{"Total number of annotations:", "7"}));
    QCOMPARE(shown[11], (ReportRow{"Number of text annotations:", "2"}));
    QCOMPARE(shown[16], (ReportRow{"Number of attached files:", "1"}));
    QVERIFY(host.View().Alerts().empty());
  }

  // The flatten command asks first; no leaves the document as it was, yes
  // flattens it.
  void flattenCommandAsksFirst() {
    pdf::HeadlessHost& host = session_->host;
    const host::PDDoc doc = OpenInWindow("acroform", "stat-report-flatten");
    QCOMPARE(AnnotationCount(host, doc), 6);
    // The answer is set beforehand because the question is asked and answered within Execute.
    host.View().SetAnswerYes(false);
    QVERIFY(Execute(host, "KRVO:LeaforaFlattenPages"));
    QCOMPARE(host.View().Questions().size(), std::size_t{1});
    QCOMPARE(host.View().Questions().back(),
             std::string("This operation is going to flatten all form fields and annotations in the current "
                         "document. Do you want to continue?"));
    QCOMPARE(AnnotationCount(host, doc), 6);
    // The count alone could miss a change that leaves the number of annotations alone, so the
    // modified flag is checked as well.
    QVERIFY(!host.PDModel().IsModified(doc));
    host.View().SetAnswerYes(true);
    QVERIFY(Execute(host, "KRVO:LeaforaFlattenPages"));
    QCOMPARE(AnnotationCount(host, doc), 0);
    QVERIFY(host.View().Alerts().empty());
  }

  void screenshot() {
    pdf::HeadlessHost& host = session_->host;
    host.View().SetPageUnits(1);
    OpenInWindow("acroform", "stat-report-screenshot");
    const fs::path folder = LEAFORAX_SCREENSHOT_DIR;
    fs::create_directories(folder);
    // Stays false if the dialog doesn't appear or the image can't be written, and the last check
    // then fails.
    bool saved = false;
    WhenModal<CDlgStatReport>([&](CDlgStatReport& dialog) {
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      const QString path = QString::fromStdString((folder / "statistics-report.png").string());
      saved = dialog.grab().save(path);
      dialog.accept();
    });
    QVERIFY(Execute(host, "KRVO:LeaforaStatsCurrentFile"));
    QVERIFY(saved);
  }
};

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(StatReportDialogTest)
#include "StatReportDialogTest.moc"
