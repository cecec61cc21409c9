/*
 * Runs the CAcrobatDoc and CAcrobatPage wrappers against real fixture files, with the plug-in
 * loaded into a headless host. A typical test writes a file into its own directory, opens it,
 * edits pages through the wrapper and then reads the result back as page order, boxes or page
 * content. Page order is compared by object number, which identifies a page wherever it has moved.
 * One wrapper is often reused for several documents, so a test detaches its page wrapper before
 * opening the next file. Progress is observed either through the view's sink or through a monitor
 * given to the document.
 */
#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/Rects.h"
#include "fixtures/Fixtures.h"
#include "pdf/HeadlessHost.h"
#include "pdf/PluginLoader.h"
#include "shell/HostBinding.h"
#include "shell/PlugInMain.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using host::FixedMatrix;
using host::FixedToDouble;
using host::IntToFixed;

// Builds a rectangle from whole points in the order left, top, right, bottom. In user space top is
// the larger number, as in R(0, 792, 612, 0) for a letter page; in view space it is the smaller
// one.
ASFixedRect R(int left, int top, int right, int bottom) {
  return {IntToFixed(left), IntToFixed(top), IntToFixed(right), IntToFixed(bottom)};
}

// The plug-in loaded into a headless host, and fixture files on disk.
class DocumentWrapper : public ::testing::Test {
protected:
  void SetUp() override {
    std::string whyNot;
    // On failure Load returns null and leaves the reason in whyNot, which the assertion prints
    // before it ends the test.
    plugin_ = pdf::LoadedPlugin::Load(host_.Runtime(), {&PlugInMain, &PlugInLibraryExit}, whyNot);
    ASSERT_NE(plugin_, nullptr) << whyNot;
    // The directory carries the name of the running test, so equal file names in different tests
    // do not meet.
    dir_ = testing_support::TestOutputDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // A document of `count` letter pages, each showing its number.
  std::string Pages(int count) {
    // The count is in the name, so a test can use documents of different lengths side by side;
    // asking again for the same count writes the same path again.
    const std::string path = (dir_ / ("pages-" + std::to_string(count) + ".pdf")).string();
    fixtures::LargeDocument(count).Write(path);
    return path;
  }

  // Object numbers of the pages, in document order: who is where.
  std::vector<int> Order(const CAcrobatDoc& doc) {
    std::vector<int> order;
    for (int i = 0; i < doc.GetPageCount(); ++i) {
      // The wrapper lives for one pass only, so each page is let go before the next one is
      // acquired.
      CAcrobatPage page;
      EXPECT_TRUE(doc.AcquirePage(page, i));
      order.push_back(host_.Cos().GetObjectNumber(host_.PDModel().GetPageCosObj(page.Page())));
    }
    return order;
  }

  // The host comes before the plug-in because members are destroyed in reverse order: the plug-in
  // has to be unloaded while the host it was loaded into still exists.
  pdf::HeadlessHost host_;
  std::unique_ptr<pdf::LoadedPlugin> plugin_;
  std::filesystem::path dir_;
};

TEST_F(DocumentWrapper, WithoutDocumentEverythingAnswersEmpty) {
  CAcrobatDoc active(true);  // no window is open
  EXPECT_EQ(active.Document(), nullptr);
  EXPECT_EQ(active.GetPageCount(), 0);
  CAcrobatPage page;
  EXPECT_FALSE(active.AcquirePage(page, 0));
  EXPECT_FALSE(active.InsertBlankPage(0));
  EXPECT_FALSE(active.MovePage(-1, 0));
  EXPECT_FALSE(active.DeletePageList({0}, true));
  EXPECT_FALSE(active.ReversePageRange(0, 0));
  // Without a document the answer is -1, distinct from the 0 that a granted permission gives.
  EXPECT_EQ(active.RequestDocumentPermission(host::kPermOprModify), -1);
  EXPECT_EQ(active.RequestPagePermission(host::kPermOprDelete), -1);
  EXPECT_TRUE(active.GetFilePath().empty());
  std::string info;
  EXPECT_FALSE(active.GetInfoString("Title", info));

  // The page wrapper was never attached, since AcquirePage failed above, so its numbers are -1 and
  // its box queries answer false.
  EXPECT_EQ(page.GetPageNumber(), -1);
  EXPECT_EQ(page.GetAnnotationCount(), -1);
  ASFixedRect box;
  EXPECT_FALSE(page.GetMediaBox(box));
  EXPECT_FALSE(page.IsLandscape());
}

TEST_F(DocumentWrapper, ActiveWindowIsBorrowedAndOwnedFilesAreClosed) {
  CAcrobatDoc owner;
  ASSERT_TRUE(owner.OpenFile(Pages(3)));
  host_.View().OpenWindow(owner.Document());
  {
    // A wrapper made with true finds the document of the window opened above. The inner scope
    // destroys it before the owner is asked for its page count again.
    CAcrobatDoc active(true);
    EXPECT_TRUE(active.IsAttached());
    EXPECT_EQ(active.GetPageCount(), 3);
  }
  EXPECT_EQ(owner.GetPageCount(), 3) << "the borrowing wrapper did not close the document";
  // A failed open leaves the wrapper empty; it does not fall back to the three-page document it
  // held before.
  EXPECT_FALSE(owner.OpenFile((dir_ / "missing.pdf").string()));
  EXPECT_EQ(owner.Document(), nullptr);
}

TEST_F(DocumentWrapper, InsertBlankPage) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.CreateDocument());
  ASSERT_TRUE(doc.InsertBlankPage(0));
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 0));
  ASFixedRect media;
  ASSERT_TRUE(page.GetMediaBox(media));
  EXPECT_EQ(media, R(0, 828, 612, 0)) << "an empty document gets a 612 x 828 page";
  page.Detach();

  ASSERT_TRUE(doc.OpenFile(Pages(3)));
  const std::vector<int> before = Order(doc);
  ASSERT_TRUE(doc.AcquirePage(page, 2));
  // The last page gets a crop box unlike its letter-size media box, so the size of the inserted
  // page shows which of the two was taken.
  ASSERT_TRUE(page.SetCropBox(R(36, 700, 500, 72)));
  page.Detach();
  ASSERT_TRUE(doc.InsertBlankPage(5));  // beyond the end: after the last page
  const std::vector<int> after = Order(doc);
  ASSERT_EQ(after.size(), 4u);
  // The old pages keep their object numbers and places, which proves that the new page was
  // appended.
  EXPECT_EQ(std::vector<int>(after.begin(), after.begin() + 3), before);
  ASSERT_TRUE(doc.AcquirePage(page, 3));
  ASSERT_TRUE(page.GetMediaBox(media));
  EXPECT_EQ(media, R(36, 700, 500, 72)) << "the new page takes the crop box of the page before it";
}

TEST_F(DocumentWrapper, DeletePageListSkipsMissingPagesAndDeletesFromTheEnd) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenFile(Pages(6)));
  const std::vector<int> before = Order(doc);
  // The numbers refer to the order before the call. Removing 3 and then 1 leaves pages 0, 2, 4 and
  // 5; had 1 gone first, index 3 would have meant before[4]. Pages 9 and 40 do not exist and do
  // not make the call fail.
  ASSERT_TRUE(doc.DeletePageList({1, 3, 9, 40}, true));
  EXPECT_EQ(Order(doc), (std::vector<int>{before[0], before[2], before[4], before[5]}));

  // The keys are the page indexes, and an entry marks its page although its value is 0. Of the
  // four pages left, 0 and 3 are before[0] and before[5]; -1 and 17 match nothing.
  std::map<int, int> marks{{-1, 0}, {0, 0}, {3, 0}, {17, 0}};
  ASSERT_TRUE(doc.DeleteMarkedPages(marks, false));
  EXPECT_EQ(Order(doc), (std::vector<int>{before[2], before[4]}));
}

TEST_F(DocumentWrapper, DeletingEveryPageLeavesOneBlankPage) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenFile(Pages(1)));
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 0));
  ASSERT_TRUE(page.SetCropBox(R(10, 600, 400, 20)));
  page.Detach();
  ASSERT_TRUE(doc.DeletePageList({0}, false));
  // The count stays at 1 because a new page takes the place of the deleted one, with the old crop
  // box as its media box.
  ASSERT_EQ(doc.GetPageCount(), 1);
  ASSERT_TRUE(doc.AcquirePage(page, 0));
  ASFixedRect media;
  ASSERT_TRUE(page.GetMediaBox(media));
  EXPECT_EQ(media, R(10, 600, 400, 20));

  // The page says why it is there: one line of 16-point Times-Roman, black,
  // centred on the page.
  ASSERT_TRUE(page.AcquireContent());
  host::PDFEditReadTable& read = plugin::PDFEditRead();
  ASSERT_EQ(read.NumElems(page.Content()), 1);
  host::PDEElement text = read.GetElem(page.Content(), 0);
  ASSERT_EQ(read.GetType(text), host::kPDEText);
  EXPECT_EQ(read.TextGetRunText(text, 0), "All pages from this document have been deleted");
  EXPECT_EQ(read.TextGetRunFontName(text, 0), "Times-Roman");
  EXPECT_EQ(read.TextGetRunFontSize(text, 0), 16);
  const ASFixedRect box = read.GetBBox(text);
  // The page runs from 10 to 400 across and from 20 to 600 upwards, so its centre is (205, 310).
  EXPECT_NEAR(FixedToDouble(box.left + box.right) / 2, 205, 1.0);
  EXPECT_NEAR(FixedToDouble(box.top + box.bottom) / 2, 310, 1.0);
  page.ReleaseContent();
}

TEST_F(DocumentWrapper, StampedTextIsCentredAtEveryAngleAndBehindWhenAsked) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenFile(Pages(2)));
  host::PDFEditReadTable& read = plugin::PDFEditRead();
  EXPECT_TRUE(doc.StampText(true, 0, "", 16, 0, 0, 1.0, false)) << "nothing to write is no failure";
  for (const double angle : {0.0, 30.0, 90.0, 200.0}) {
    SCOPED_TRACE(angle);
    // Each pass adds another stamp to the same page. Because it goes behind the existing content,
    // element 0 is the stamp of the current pass.
    ASSERT_TRUE(doc.StampText(false, 1, "Centred", 24, angle, 2, 0.5, true));
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 1));
    ASFixedRect crop;
    ASSERT_TRUE(page.GetCropBox(crop));
    ASSERT_TRUE(page.AcquireContent());
    // Behind: the stamp is the first element, under what was there.
    host::PDEElement text = read.GetElem(page.Content(), 0);
    ASSERT_EQ(read.GetType(text), host::kPDEText);
    const ASFixedRect box = read.GetBBox(text);
    // Turned boxes are measured around the turned glyph boxes; their centres
    // still meet within the whole-point rounding of the offset.
    EXPECT_NEAR(FixedToDouble(box.left + box.right) / 2, FixedToDouble(crop.left + crop.right) / 2, 1.5);
    EXPECT_NEAR(FixedToDouble(box.top + box.bottom) / 2, FixedToDouble(crop.top + crop.bottom) / 2, 1.5);
    const FixedMatrix m = read.TextGetRunMatrix(text, 0);
    // The expected values use 3.14 for pi, and so must the stamp. At 90 degrees cos(1.57) is about
    // 0.0008, whereas exact pi would give 0, which is outside the tolerance of 1e-4.
    EXPECT_NEAR(FixedToDouble(m.a), std::cos(angle * 3.14 / 180), 1e-4);
    EXPECT_NEAR(FixedToDouble(m.b), std::sin(angle * 3.14 / 180), 1e-4);
    page.ReleaseContent();
  }
}

// Keeps the values in the order they arrive, but only the latest duration and text. A duration of
// -1 means that none was set.
class RecordingProgress : public pdf::ProgressSink {
public:
  void Begin() override { ++begun; }
  void End() override { ++ended; }
  void SetDuration(int steps) override { duration = steps; }
  void SetValue(int value) override { values.push_back(value); }
  void SetText(const std::string& line) override { text = line; }
  int begun = 0, ended = 0, duration = -1;
  std::vector<int> values;
  std::string text;
};

TEST_F(DocumentWrapper, ReversePageRange) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenFile(Pages(7)));
  host_.View().OpenWindow(doc.Document());
  RecordingProgress progress;
  // The view holds a pointer to a local object, so the sink is taken out again at the end of the
  // test.
  host_.View().SetProgressSink(&progress);
  const std::vector<int> before = Order(doc);

  // Both ends belong to the range: pages 2, 3, 4 and 5 change places, while 0, 1 and 6 stay.
  ASSERT_TRUE(doc.ReversePageRange(2, 5));
  EXPECT_EQ(Order(doc),
            (std::vector<int>{before[0], before[1], before[5], before[4], before[3], before[2], before[6]}));
  EXPECT_EQ(progress.values, (std::vector<int>{1, 2, 3})) << "a range of four pages takes three moves";
  EXPECT_EQ(progress.duration, 3);
  EXPECT_EQ(progress.text, "Moving pages...");
  EXPECT_EQ(progress.begun, 1);
  EXPECT_EQ(progress.ended, 1);

  // Two full reversals cancel each other out, so the order must equal the one after the first
  // call.
  ASSERT_TRUE(doc.ReversePageRange(0, 6));
  ASSERT_TRUE(doc.ReversePageRange(0, 6));
  ASSERT_TRUE(doc.ReversePageRange(3, 3)) << "one page: nothing to move";
  EXPECT_EQ(Order(doc),
            (std::vector<int>{before[0], before[1], before[5], before[4], before[3], before[2], before[6]}));
  // With seven pages the valid indexes are 0 to 6; a range that reaches past either end is
  // refused.
  EXPECT_FALSE(doc.ReversePageRange(-1, 3));
  EXPECT_FALSE(doc.ReversePageRange(0, 7));
  host_.View().SetProgressSink(nullptr);
}

TEST_F(DocumentWrapper, BatchMonitorIsUsedAsGiven) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenFile(Pages(2)));
  host_.View().OpenWindow(doc.Document());
  RecordingProgress windowProgress;
  host_.View().SetProgressSink(&windowProgress);

  static int batchValues = 0;
  host::ProgressMonitor batch;
  // The lambda captures nothing and reaches the counter through the client data pointer handed
  // over with the monitor.
  batch.setCurrentValue = [](int, void* data) { ++*static_cast<int*>(data); };
  doc.SetProgressMonitor(&batch, &batchValues);
  EXPECT_EQ(doc.GetProgressMonitor(), &batch);
  EXPECT_EQ(doc.ProgressClientData(), &batchValues);
  // Reversing two pages takes one move, so the batch monitor receives one value and the window's
  // sink none.
  ASSERT_TRUE(doc.ReversePageRange(0, 1));
  EXPECT_EQ(batchValues, 1);
  EXPECT_TRUE(windowProgress.values.empty());
  host_.View().SetProgressSink(nullptr);
}

TEST_F(DocumentWrapper, PermissionsOfAnEncryptedDocument) {
  const std::string path = (dir_ / "owner.pdf").string();
  fixtures::FindFixture("encrypted-owner")->build({}).Write(path);
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenFile(path));
  // Opened without a password, the document refuses modification with a nonzero answer. The same
  // file opened with the owner password answers 0, as does a file without encryption.
  EXPECT_NE(doc.RequestDocumentPermission(host::kPermOprModify), 0);
  ASSERT_TRUE(doc.OpenFile(path, std::string(fixtures::kOwnerPassword)));
  EXPECT_EQ(doc.RequestDocumentPermission(host::kPermOprModify), 0);
  ASSERT_TRUE(doc.OpenFile(Pages(1)));
  EXPECT_EQ(doc.RequestDocumentPermission(host::kPermOprModify), 0);
  EXPECT_EQ(doc.RequestPagePermission(host::kPermOprDelete), 0);
}

TEST_F(DocumentWrapper, FileFacts) {
  CAcrobatDoc doc;
  const std::string path = (dir_ / "sample.pdf").string();
  fixtures::SampleDocument().Write(path);
  ASSERT_TRUE(doc.OpenFile(path));
  EXPECT_EQ(doc.GetFilePath(), path);
  // The flag decides whether the extension is kept.
  EXPECT_EQ(doc.GetFileName(true), "sample.pdf");
  EXPECT_EQ(doc.GetFileName(false), "sample");
  EXPECT_EQ(doc.GetFileSize(), std::filesystem::file_size(path));
  std::string title;
  EXPECT_TRUE(doc.GetInfoString("Title", title));
  EXPECT_FALSE(title.empty());
  EXPECT_FALSE(doc.GetInfoString("NoSuchKey", title));
}

struct LandscapeCase {
  int width, height, rotation;
  bool landscape;
};

TEST_F(DocumentWrapper, PageGeometry) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.CreateDocument());
  CAcrobatPage page;
  // The cases fix the rule for squares too. Upright, a page is landscape when its width exceeds
  // its height; after a quarter turn it is landscape unless its width exceeds its height, so 612 x
  // 612 answers false at 0 and true at 270.
  for (const LandscapeCase& c :
       {LandscapeCase{595, 842, 90, true}, LandscapeCase{595, 842, 180, false}, LandscapeCase{612, 612, 0, false},
        LandscapeCase{612, 612, 270, true}, LandscapeCase{842, 595, 0, true}, LandscapeCase{842, 595, 90, false}}) {
    // Creating after index -1 puts each new page at the front, which is why the page number
    // checked at the end is 0 although six pages were made earlier.
    ASSERT_TRUE(doc.CreatePage(page, -1, R(0, c.height, c.width, 0)));
    page.SetRotation(static_cast<std::int16_t>(c.rotation));
    EXPECT_EQ(page.IsLandscape(), c.landscape) << c.width << "x" << c.height << " at " << c.rotation;
  }

  ASSERT_TRUE(doc.CreatePage(page, -1, R(0, 792, 612, 0)));
  ASFixedRect user;
  ASSERT_TRUE(page.ViewRectToUserRect(R(10, 20, 110, 70), user));
  // View coordinates run down from the top left corner, so on this page, 792 points high, 20
  // becomes 772 and 70 becomes 722; x is unchanged.
  EXPECT_EQ(user, R(10, 772, 110, 722));
  page.SetRotation(90);
  ASSERT_TRUE(page.ViewRectToUserRect(R(10, 20, 110, 70), user));
  // A quarter turn swaps the axes: view x from 10 to 110 becomes user y, and view y from 20 to 70
  // becomes user x.
  EXPECT_EQ(user, R(20, 110, 70, 10));
  page.SetRotation(180);
  ASSERT_TRUE(page.ViewRectToUserRect(R(10, 20, 110, 70), user));
  // Here x is mirrored in the width, 612 - 110 = 502 and 612 - 10 = 602, while y is taken over as
  // it is.
  EXPECT_EQ(user, R(502, 70, 602, 20));
  page.SetRotation(270);
  ASSERT_TRUE(page.ViewRectToUserRect(R(10, 20, 110, 70), user));
  // The axes swap and both are mirrored: 612 - 70 = 542 and 612 - 20 = 592 across, 792 - 110 = 682
  // and 792 - 10 = 782 upwards.
  EXPECT_EQ(user, R(542, 782, 592, 682));

  double sx = 0, sy = 0;
  page.SetRotation(90);
  // The turned page shows 792 wide and 612 high, so fitting it into 396 x 306 gives 396 / 792 and
  // 306 / 612. Without the swap the two factors would differ.
  ASSERT_TRUE(page.ComputeFitScale(R(0, 306, 396, 0), R(0, 792, 612, 0), sx, sy));
  EXPECT_DOUBLE_EQ(sx, 0.5);
  EXPECT_DOUBLE_EQ(sy, 0.5);
  EXPECT_FALSE(page.ComputeFitScale(R(0, 306, 396, 0), R(0, 0, 612, 0), sx, sy)) << "a source without height";

  ASFixedRect box;
  EXPECT_FALSE(page.GetTrimBox(box)) << "a page without a trim box";
  ASSERT_TRUE(page.SetAllBoxes(R(0, 500, 400, 0)));
  EXPECT_TRUE(page.GetTrimBox(box));
  EXPECT_TRUE(page.GetBleedBox(box));
  EXPECT_TRUE(page.GetArtBox(box));
  // The variable now holds the art box, the last of the three boxes read.
  EXPECT_EQ(box, R(0, 500, 400, 0));
  EXPECT_EQ(page.GetPageNumber(), 0);
  EXPECT_FALSE(page.HasTransition());
}

}  // namespace
