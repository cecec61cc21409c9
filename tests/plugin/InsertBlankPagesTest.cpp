// Insert Blank Pages on real files: where the new pages go, what they take from
// the page they follow, the stamp on them, and the progress they report.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/FixtureBuilder.h"
#include "ops/structure/InsertBlankPages.h"
#include "pdf/HeadlessView.h"
#include "shell/HostBinding.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using host::ASFixedRect;
using host::IntToFixed;

// GoogleTest builds a new fixture for each test, so every test has its own session, document and
// file counter.
class InsertBlank : public ::testing::Test {
protected:
  // A failed ASSERT in SetUp keeps the test body from running. The folder carries the test's name,
  // so tests do not write over each other's files.
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("insert-blank-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // Pages of 600 x 800 with a square on each, or the given first page.
  bool Open(int count, fixtures::Rect first = {0, 0, 600, 800}, int firstRotation = 0) {
    // Only the first page takes the given box and rotation; the others stay 600 x 800 and
    // unturned. A test can thus tell which page a new one was modelled on.
    fixtures::Document doc;
    for (int i = 0; i < count; ++i) {
      doc.AddPage(i == 0 ? first : fixtures::Rect{0, 0, 600, 800})
          .Rotate(i == 0 ? firstRotation : 0)
          .Content("10 10 50 50 re f");
    }
    // The counter gives in-1.pdf, in-2.pdf and so on, so a test that calls Open in a loop does not
    // write over the file doc_ had open before.
    const auto path = dir_ / ("in-" + std::to_string(++files_) + ".pdf");
    doc.Write(path);
    return doc_.OpenFile(path.string());
  }

  // Lists the pages by the object number of their page dictionaries. The number stays with a page
  // when its index changes, so two such lists show what moved and what is new.
  std::vector<int> Order() {
    std::vector<int> order;
    for (int i = 0; i < doc_.GetPageCount(); ++i) {
      CAcrobatPage page;
      EXPECT_TRUE(doc_.AcquirePage(page, i));
      order.push_back(session_.host.Cos().GetObjectNumber(session_.host.PDModel().GetPageCosObj(page.Page())));
    }
    return order;
  }

  // The indices of pages that were not there before.
  std::vector<int> NewIndices(const std::vector<int>& before) {
    // The earlier list must come from the same open document, as object numbers mean nothing
    // across files. With five pages and three added after the second, the result is 2, 3, 4.
    const std::set<int> old(before.begin(), before.end());
    std::vector<int> added;
    const std::vector<int> after = Order();
    for (int i = 0; i < static_cast<int>(after.size()); ++i) {
      if (old.count(after[static_cast<std::size_t>(i)]) == 0) {
        added.push_back(i);
      }
    }
    return added;
  }

  // Declared first so that it is destroyed last: members go in reverse order, and doc_ must be
  // gone before the session.
  testing_support::PluginSession session_;
  std::filesystem::path dir_;
  CAcrobatDoc doc_;
  int files_ = 0;
};

TEST_F(InsertBlank, PagesGoInOneBlockWhereAsked) {
  struct Case {
    const char* what;
    int pages, count, insertAfter;
    std::vector<int> added;
  };
  // insertAfter is a zero-based index: 1 puts three pages at 2, 3 and 4. Of the negative codes
  // only -2 means the end; -1 and -7 both mean the front. An index past the end, such as 50 with
  // ten pages, appends at 10.
  const std::vector<Case> cases = {
      {"three after page 2", 5, 3, 1, {2, 3, 4}},
      {"before the first page", 5, 2, -1, {0, 1}},
      {"any other negative code is the front", 3, 1, -7, {0}},
      {"after the last page", 5, 2, -2, {5, 6}},
      {"beyond the last page appends", 10, 2, 50, {10, 11}},
      {"after the last page by its index", 4, 1, 3, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Open(c.pages));
    // Taken after Open and before the insertion, since each case works on a new file.
    const std::vector<int> before = Order();
    OperationSettings settings;
    settings.NumCopies = c.count;
    settings.InsertAfter = c.insertAfter;
    ASSERT_TRUE(InsertBlankPages(settings, doc_));
    EXPECT_EQ(NewIndices(before), c.added);
    // The old pages keep their order around the block.
    std::vector<int> kept;
    // Leaves out the positions expected to be new. What remains must be the old list in its old
    // order.
    const std::vector<int> after = Order();
    for (int i = 0; i < static_cast<int>(after.size()); ++i) {
      if (std::find(c.added.begin(), c.added.end(), i) == c.added.end()) {
        kept.push_back(after[static_cast<std::size_t>(i)]);
      }
    }
    EXPECT_EQ(kept, before);
  }
}

TEST_F(InsertBlank, NewPagesTakeTheSizeAndRotationOfTheReferencePage) {
  // A4 landscape, shown turned.
  ASSERT_TRUE(Open(3, {0, 0, 842, 595}, 90));
  OperationSettings settings;
  settings.NumCopies = 2;
  // No page comes before the front, so the new pages are modelled on the first page of the
  // document.
  settings.InsertAfter = -1;
  ASSERT_TRUE(InsertBlankPages(settings, doc_));
  settings.NumCopies = 1;
  settings.InsertAfter = 3;  // the second of the old pages, now at index 3
  ASSERT_TRUE(InsertBlankPages(settings, doc_));
  ASSERT_EQ(doc_.GetPageCount(), 6);
  // Checks box, rotation and emptiness of one page. An ASSERT inside leaves only the lambda, so
  // the later calls still run.
  const auto expect = [&](int index, const ASFixedRect& media, int rotation) {
    SCOPED_TRACE(index);
    CAcrobatPage page;
    ASSERT_TRUE(doc_.AcquirePage(page, index));
    ASFixedRect box;
    ASSERT_TRUE(page.GetMediaBox(box));
    EXPECT_EQ(box, media);
    EXPECT_EQ(page.GetRotation(), rotation);
    // Empty: no text was asked for.
    ASSERT_TRUE(page.AcquireContent());
    EXPECT_EQ(plugin::PDFEditRead().NumElems(page.Content()), 0);
    page.ReleaseContent();
  };
  // ASFixedRect is filled as left, top, right, bottom, while the fixture's box is left, bottom,
  // right, top. The media box is not turned by the rotation: 842 stays the width at 90 degrees.
  const ASFixedRect a4Landscape = {0, IntToFixed(595), IntToFixed(842), 0};
  expect(0, a4Landscape, 90);
  expect(1, a4Landscape, 90);
  // This page follows a 600 x 800 page and takes its size, not that of the first page.
  expect(4, {0, IntToFixed(800), IntToFixed(600), 0}, 0);
}

TEST_F(InsertBlank, EveryNewPageCarriesTheStamp) {
  ASSERT_TRUE(Open(2));
  OperationSettings settings;
  settings.NumCopies = 3;
  // After index 0, so the three new pages are 1 to 3 and the old second page moves to 4.
  settings.InsertAfter = 0;
  settings.Text.Text = "Intentionally left blank";
  settings.Text.FontName = 5;
  ASSERT_TRUE(InsertBlankPages(settings, doc_));
  ASSERT_EQ(doc_.GetPageCount(), 5);
  host::PDFEditReadTable& read = plugin::PDFEditRead();
  for (int index : {1, 2, 3}) {
    SCOPED_TRACE(index);
    CAcrobatPage page;
    ASSERT_TRUE(doc_.AcquirePage(page, index));
    ASSERT_TRUE(page.AcquireContent());
    // The stamp is the page's only element: a container tagged "Watermark" with the text inside
    // it.
    ASSERT_EQ(read.NumElems(page.Content()), 1);
    host::PDEElement container = read.GetElem(page.Content(), 0);
    ASSERT_EQ(read.GetType(container), host::kPDEContainer);
    EXPECT_EQ(read.GetContainerTag(container), "Watermark");
    host::PDEElement text = read.GetElem(read.GetContainerContent(container), 0);
    EXPECT_EQ(read.TextGetRunText(text, 0), "Intentionally left blank");
    // Font number 5 has to end up as this font name on the page.
    EXPECT_EQ(read.TextGetRunFontName(text, 0), "Helvetica-Bold");
    page.ReleaseContent();
  }
  // The old second page is untouched.
  CAcrobatPage last;
  ASSERT_TRUE(doc_.AcquirePage(last, 4));
  ASSERT_TRUE(last.AcquireContent());
  // The page still begins with its own path and not with a stamp container.
  EXPECT_EQ(read.GetType(read.GetElem(last.Content(), 0)), host::kPDEPath);
  last.ReleaseContent();
}

TEST_F(InsertBlank, RefusesWithoutDocumentAndFailsWhenTheStampCannotBeMade) {
  CAcrobatDoc none;
  OperationSettings settings;
  EXPECT_FALSE(InsertBlankPages(settings, none));

  // A font number outside the table: the first page is made, its stamp is not,
  // and the engine says so instead of reporting success.
  ASSERT_TRUE(Open(2));
  settings.NumCopies = 3;
  settings.Text.Text = "stamp";
  settings.Text.FontName = 14;
  // Work stops at the first stamp that fails. Two old pages and one new one make 3, where full
  // success would have made 5, and the page already inserted is not taken back.
  EXPECT_FALSE(InsertBlankPages(settings, doc_));
  EXPECT_EQ(doc_.GetPageCount(), 3);
}

// Keeps every call in order for later comparison. A duration of -1 means that none was ever set.
class RecordingProgress : public pdf::ProgressSink {
public:
  void SetText(const std::string& line) override { texts.push_back(line); }
  void SetValue(int value) override { values.push_back(value); }
  void SetDuration(int steps) override { duration = steps; }
  std::vector<std::string> texts;
  std::vector<int> values;
  int duration = -1;
};

TEST_F(InsertBlank, ProgressAfterEveryOddPage) {
  ASSERT_TRUE(Open(1));
  session_.host.View().OpenWindow(doc_.Document());
  RecordingProgress progress;
  session_.host.View().SetProgressSink(&progress);
  OperationSettings settings;
  settings.NumCopies = 6;
  ASSERT_TRUE(InsertBlankPages(settings, doc_));
  // The view was given the address of a local object, so it is taken away before that object goes
  // out of scope.
  session_.host.View().SetProgressSink(nullptr);
  EXPECT_EQ(progress.duration, 6);
  // Reports come after pages 1, 3 and 5. With an even count such as 6 the last value stays one
  // below the duration.
  EXPECT_EQ(progress.values, (std::vector<int>{1, 3, 5}));
  // One opening line, then one line for each value. The blank at the end of the counted lines is
  // part of the text.
  EXPECT_EQ(progress.texts, (std::vector<std::string>{"Processing pages...", "Inserting blank pages: 1 out of 6 pages ",
                                                      "Inserting blank pages: 3 out of 6 pages ",
                                                      "Inserting blank pages: 5 out of 6 pages "}));
}

}  // namespace
