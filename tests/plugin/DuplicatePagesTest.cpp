// Duplicating pages: where the copies go for both methods, and what a copy
// carries over from its source (boxes, presentation, content, annotations).

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/FixtureBuilder.h"
#include "ops/structure/DuplicatePages.h"
#include "settings/PageSelection.h"
#include "support/NumberedPages.h"
#include "support/PluginSession.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test gets a session and folder of its own, as GoogleTest builds a new fixture object for
// every test. Most tests open a generated document in doc_, run the operation on it, and then
// either read the page order back from doc_ or save it and examine the file with qpdf.
class DuplicatePages : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
    // session.
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("duplicate-pages-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // Replaces the document in doc_ with a new one whose pages carry their own numbers. It may be
  // called repeatedly within a test: the counter gives each document its own file name, and the
  // previous one is closed before the next is opened.
  void OpenNumberedPages(int count) {
    const fs::path path = dir_ / ("in-" + std::to_string(++files_) + ".pdf");
    testing_support::WriteNumberedPages(path, count);
    doc_.Close();
    ASSERT_TRUE(doc_.OpenFile(path.string()));
  }

  // Gives the number carried by each page, from first to last. A copy has its source's number, so
  // 1, 1, 2 means that page 1 is followed by its copy.
  std::vector<int> Order() { return testing_support::NumberedPageOrder(doc_); }

  // Writes the document out so that a test can examine the result with qpdf, independently of the
  // document classes that produced it.
  fs::path Save(const std::string& name) {
    const fs::path path = dir_ / name;
    session_.host.PDModel().SaveDoc(doc_.Document(), path.string());
    return path;
  }

  testing_support::PluginSession session_;
  fs::path dir_;
  // Declared after session_ and therefore destroyed before it, so the document is let go while the
  // host it came from still exists.
  CAcrobatDoc doc_;
  int files_ = 0;
};

TEST_F(DuplicatePages, CopiesGoBehindEachPageOrAfterTheLastPage) {
  // Start and last count from zero, while the names and the expected order count from one. Mode 0
  // puts the copies behind each source page; other values append them after the last page.
  struct Case {
    const char* what;
    int pages, selection, start, last, subset, copies, mode;
    bool result;
    std::vector<int> order;
  };
  // The subset goes by page number in the document, not by place in the range. Start 1 and last 2
  // select pages 2 and 3; even keeps page 2, although it is the first of the range. Appended
  // copies repeat the whole selection in turn, 1, 2, 3, 1, 2, 3, rather than page by page. A start
  // of 3 in a three-page document is past the end, so the call returns false and changes nothing.
  const std::vector<Case> cases = {
      {"carbon copy, all, 2 copies", 3, kSelectAllPages, 0, 0, kSubsetAll, 2, 0, true, {1, 1, 1, 2, 2, 2, 3, 3, 3}},
      {"page range, all, 2 copies", 3, kSelectAllPages, 0, 0, kSubsetAll, 2, 1, true, {1, 2, 3, 1, 2, 3, 1, 2, 3}},
      {"any other mode acts as page range", 3, kSelectAllPages, 0, 0, kSubsetAll, 1, 7, true, {1, 2, 3, 1, 2, 3}},
      {"carbon copy, even pages of 2-3", 4, kSelectPageRange, 1, 2, kSubsetEven, 1, 0, true, {1, 2, 2, 3, 4}},
      {"page range, even pages of 2-3", 4, kSelectPageRange, 1, 2, kSubsetEven, 1, 1, true, {1, 2, 3, 4, 2}},
      {"carbon copy, odd pages of 1-5", 5, kSelectPageRange, 0, 4, kSubsetOdd, 1, 0, true, {1, 1, 2, 3, 3, 4, 5, 5}},
      {"a range past the end stops at the last page",
       3,
       kSelectPageRange,
       1,
       40,
       kSubsetAll,
       1,
       0,
       true,
       {1, 2, 2, 3, 3}},
      {"a range starting past the end", 3, kSelectPageRange, 3, 5, kSubsetAll, 1, 0, false, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenNumberedPages(c.pages);
    OperationSettings settings;
    settings.PageSelection = c.selection;
    settings.StartPage = c.start;
    settings.LastPage = c.last;
    settings.PageSubset = c.subset;
    settings.NumCopies = c.copies;
    settings.DuplicateMode = c.mode;
    EXPECT_EQ(DuplicatePageRange(settings, doc_), c.result);
    EXPECT_EQ(Order(), c.order);
  }
  // A document object with nothing opened in it must be refused with false.
  OperationSettings settings;
  CAcrobatDoc none;
  EXPECT_FALSE(DuplicatePageRange(settings, none));
}

TEST_F(DuplicatePages, TheCurrentPageIsFollowedByItsCopies) {
  OpenNumberedPages(9);
  // The current page belongs to a window, so the document needs one. Index 4 is page 5, which with
  // three copies appears four times in a row.
  const host::AVDoc window = session_.host.View().OpenWindow(doc_.Document());
  session_.host.View().SetCurrentPage(window, 4);
  OperationSettings settings;
  settings.PageSelection = kSelectCurrentPage;
  settings.NumCopies = 3;
  settings.DuplicateMode = 0;
  ASSERT_TRUE(DuplicatePageRange(settings, doc_));
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 4, 5, 5, 5, 5, 6, 7, 8, 9}));
  session_.host.View().CloseWindow(window);
}

// Keeps every reported line in order, so a test can compare the full sequence and notice extra
// lines as well as missing ones.
class RecordingProgress : public pdf::ProgressSink {
public:
  void SetText(const std::string& line) override { texts.push_back(line); }
  std::vector<std::string> texts;
};

// Carbon copies report at every tenth page of the document; appended copies
// report every page of every fifth copy.
TEST_F(DuplicatePages, ProgressTexts) {
  struct Case {
    const char* what;
    int start, last, copies, mode;
    std::vector<std::string> texts;
  };
  // In the first case the report falls on page index 10, the ninth page of a range starting at
  // index 2: 10 - 2 + 1 = 9. In the second, six copies give reports for copies 1 and 6 only, with
  // two pages each.
  const std::vector<Case> cases = {
      {"carbon copy of pages 3-12", 2, 11, 1, 0, {"Duplicating pages...", "Duplicating: 9 out of 10 pages "}},
      {"six copies of pages 11-12 at the end",
       10,
       11,
       6,
       1,
       {"Duplicating pages...", "Duplicating: 1 out of 2 pages (Copy 1 out of 6)",
        "Duplicating: 2 out of 2 pages (Copy 1 out of 6)", "Duplicating: 1 out of 2 pages (Copy 6 out of 6)",
        "Duplicating: 2 out of 2 pages (Copy 6 out of 6)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenNumberedPages(12);
    const host::AVDoc window = session_.host.View().OpenWindow(doc_.Document());
    RecordingProgress progress;
    session_.host.View().SetProgressSink(&progress);
    OperationSettings settings;
    settings.PageSelection = kSelectPageRange;
    settings.StartPage = c.start;
    settings.LastPage = c.last;
    settings.NumCopies = c.copies;
    settings.DuplicateMode = c.mode;
    EXPECT_TRUE(DuplicatePageRange(settings, doc_));
    EXPECT_EQ(progress.texts, c.texts);
    // The view holds a plain pointer to a local of this loop, so it has to be detached before the
    // local goes out of scope.
    session_.host.View().SetProgressSink(nullptr);
    session_.host.View().CloseWindow(window);
  }
}

// One page with everything a copy keeps, and things it must not keep.
fs::path WriteRichPage(const fs::path& dir) {
  fixtures::Document doc;
  // The crop box is smaller than the media box and the page is rotated. The red line joins two
  // opposite corners of the crop box, so a shifted or differently cropped copy would look
  // different when rendered.
  fixtures::Page page = doc.AddPage(fixtures::kLetter)
                            .CropBox({36, 36, 576, 756})
                            .TrimBox({50, 50, 560, 740})
                            .Rotate(90)
                            .Font("F1", "Helvetica")
                            .Content(
                                "0 0 1 rg 40 40 200 100 re f BT /F1 30 Tf 60 400 Td (Copied page) Tj ET "
                                "1 0 0 RG 4 w 36 36 m 576 756 l S");
  page.Object().replaceKey("/Trans", fixtures::Document::Parse("<< /Type /Trans /S /Dissolve /D 2 >>"));
  page.Object().replaceKey("/Dur", QPDFObjectHandle::newReal(7.5, 1));
  // Carries both entries that a copy keeps, such as the border and action, and /H, which it drops.
  page.Annotate(fixtures::Document::Parse(
      "<< /Subtype /Link /Rect [100 100 200 150] /F 4 /C [0 0 1] /Border [0 0 3] /M (D:20240301120000Z) "
      "/A << /S /URI /URI (https://example.org/) >> /H /P >>"));
  page.Annotate(fixtures::Document::Parse(
      "<< /Subtype /FreeText /Rect [300 300 500 350] /Contents (Free words) /DA (/Helv 12 Tf 0 g) /F 4 >>"));
  page.Annotate(
      fixtures::Document::Parse("<< /Subtype /Text /Rect [50 700 70 720] /Contents (A note) /C [1 1 0] /F 28 >>"));
  // A form field's widget: left behind.
  page.Annotate(fixtures::Document::Parse("<< /Subtype /Widget /FT /Tx /T (name) /Rect [300 500 500 520] >>"));
  // Beyond the media box: left behind.
  page.Annotate(fixtures::Document::Parse("<< /Subtype /Square /Rect [700 800 760 860] /F 4 >>"));
  // The destination is added after parsing because it must refer to this document's own page
  // object.
  QPDFObjectHandle toSelf = fixtures::Document::Parse("<< /Subtype /Link /Rect [400 600 500 650] >>");
  toSelf.replaceKey("/Dest", doc.Destination(0));
  page.Annotate(toSelf);
  const fs::path path = dir / "rich.pdf";
  doc.Write(path);
  return path;
}

// Returns an empty list for anything that is not an array, so a missing box shows as a failed
// comparison instead of an error in the middle of the test.
std::vector<double> Numbers(QPDFObjectHandle array) {
  std::vector<double> numbers;
  if (array.isArray()) {
    for (QPDFObjectHandle item : array.getArrayAsVector()) {
      numbers.push_back(item.getNumericValue());
    }
  }
  return numbers;
}

TEST_F(DuplicatePages, ACopyKeepsBoxesPresentationContentAndAnnotations) {
  const fs::path in = WriteRichPage(dir_);
  ASSERT_TRUE(doc_.OpenFile(in.string()));
  // Page index 0 is copied and the copy lands directly behind it, at index 1 of the saved file.
  ASSERT_TRUE(doc_.DuplicatePage(0, 0));
  const fs::path out = Save("duplicated.pdf");

  QPDF qpdf;
  qpdf.processFile(out.c_str());
  std::vector<QPDFObjectHandle> pages = qpdf.getAllPages();
  ASSERT_EQ(pages.size(), 2U);
  QPDFObjectHandle copy = pages[1];
  // Different object numbers show that the page tree holds a real second page and not the same
  // page twice.
  EXPECT_NE(copy.getObjGen(), pages[0].getObjGen());
  EXPECT_EQ(Numbers(copy.getKey("/MediaBox")), (std::vector<double>{0, 0, 612, 792}));
  EXPECT_EQ(Numbers(copy.getKey("/CropBox")), (std::vector<double>{36, 36, 576, 756}));
  // The trim box is not carried over, unlike the media and crop boxes.
  EXPECT_FALSE(copy.hasKey("/TrimBox"));
  EXPECT_EQ(copy.getKey("/Rotate").getIntValue(), 90);
  EXPECT_EQ(copy.getKey("/Trans").getKey("/S").getName(), "/Dissolve");
  EXPECT_DOUBLE_EQ(copy.getKey("/Dur").getNumericValue(), 7.5);
  // A content stream of its own, not the source's.
  EXPECT_NE(copy.getKey("/Contents").getObjGen(), pages[0].getKey("/Contents").getObjGen());

  std::vector<QPDFObjectHandle> annots = copy.getKey("/Annots").getArrayAsVector();
  // Six annotations were put on the source; the form field's widget and the square outside the
  // media box stay behind. The remaining four keep their order, which the indexes below depend on.
  ASSERT_EQ(annots.size(), 4U);
  QPDFObjectHandle link = annots[0];
  EXPECT_EQ(link.getKey("/Subtype").getName(), "/Link");
  EXPECT_EQ(Numbers(link.getKey("/Rect")), (std::vector<double>{100, 100, 200, 150}));
  EXPECT_EQ(link.getKey("/A").getKey("/URI").getStringValue(), "https://example.org/");
  EXPECT_EQ(Numbers(link.getKey("/Border")), (std::vector<double>{0, 0, 3}));
  EXPECT_EQ(Numbers(link.getKey("/C")), (std::vector<double>{0, 0, 1}));
  EXPECT_EQ(link.getKey("/F").getIntValue(), 4);
  EXPECT_EQ(link.getKey("/M").getStringValue(), "D:20240301120000Z");
  EXPECT_FALSE(link.hasKey("/H")) << "only the listed entries are copied";
  // The link must name the copy as its page, not the source it was taken from.
  EXPECT_EQ(link.getKey("/P").getObjGen(), copy.getObjGen());

  QPDFObjectHandle freeText = annots[1];
  EXPECT_EQ(freeText.getKey("/Subtype").getName(), "/FreeText");
  // The text of a free text annotation is dropped, whereas the note below keeps its own.
  EXPECT_FALSE(freeText.hasKey("/Contents"));
  EXPECT_EQ(Numbers(freeText.getKey("/Rect")), (std::vector<double>{300, 300, 500, 350}));

  QPDFObjectHandle note = annots[2];
  EXPECT_EQ(note.getKey("/Subtype").getName(), "/Text");
  EXPECT_EQ(note.getKey("/Contents").getUTF8Value(), "A note");
  EXPECT_EQ(note.getKey("/F").getIntValue(), 28);

  // A destination named in the link itself still leads to the source page.
  EXPECT_EQ(annots[3].getKey("/Dest").getArrayItem(0).getObjGen(), pages[0].getObjGen());

  // First the copy is compared with its source inside the saved file, then the source with the
  // input file, so a change to the original page would be noticed too.
  EXPECT_TRUE(testing_support::PagesRenderAlike(out, 0, out, 1, {}, "duplicate-rich"));
  EXPECT_TRUE(testing_support::PagesRenderAlike(in, 0, out, 0, {}, "duplicate-rich-source"));
}

// Page arithmetic holds ±32767 points; beyond it (the command line refuses
// such a document) the copy's boxes stay at the limit, never wrap around.
TEST_F(DuplicatePages, BoxesBeyondPageArithmeticStayAtItsLimit) {
  fixtures::Document fixture;
  // 84751 points is far above what a 16.16 fixed-point number can hold, which is just under 32768.
  fixture.AddPage({0, 0, 300, 84751}).CropBox({0, 0, 300, 84751}).Content("0 0 1 rg 20 20 100 100 re f");
  const fs::path in = dir_ / "tall.pdf";
  fixture.Write(in);
  ASSERT_TRUE(doc_.OpenFile(in.string()));
  ASSERT_TRUE(doc_.DuplicatePage(0, 0));
  const fs::path out = Save("tall-duplicated.pdf");

  QPDF qpdf;
  qpdf.processFile(out.c_str());
  std::vector<QPDFObjectHandle> pages = qpdf.getAllPages();
  ASSERT_EQ(pages.size(), 2U);
  const std::vector<double> media = Numbers(pages[1].getKey("/MediaBox"));
  ASSERT_EQ(media.size(), 4U);
  // Above 32767 means the top edge stayed at the very end of the range; a wrapped value would be
  // smaller or negative. The crop box had the same size and must end up at the same limit.
  EXPECT_GT(media[3], 32767);
  EXPECT_EQ(Numbers(pages[1].getKey("/CropBox")), media);
}

TEST_F(DuplicatePages, CopiesMadeByTheEngineRenderLikeTheirSources) {
  fixtures::Document doc;
  doc.AddPage({0, 0, 300, 200})
      .Font("F1", "Times-Roman")
      .Content("1 0 0 rg 20 20 100 60 re f BT /F1 24 Tf 30 120 Td (One) Tj ET");
  // This page's media box starts at -50, -50 and its crop box at 0, 0, so a copy that assumed an
  // origin of zero or lost the crop box would render differently.
  doc.AddPage({-50, -50, 250, 350})
      .CropBox({0, 0, 200, 300})
      .Font("F1", "Helvetica")
      .Content("0 0.5 0 rg -40 -40 100 100 re f BT /F1 18 Tf 10 250 Td (Two) Tj ET");
  const fs::path in = dir_ / "two.pdf";
  doc.Write(in);
  ASSERT_TRUE(doc_.OpenFile(in.string()));
  OperationSettings settings;
  // The selection is left at its default, which takes in both pages.
  settings.NumCopies = 2;
  settings.DuplicateMode = 1;
  ASSERT_TRUE(DuplicatePageRange(settings, doc_));
  const fs::path out = Save("copies.pdf");
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // Appended copies run 1, 2, 1, 2, 1, 2, so output page i comes from input page i % 2; index 3,
    // for example, is a copy of the second page. The originals at 0 and 1 are compared as well.
    EXPECT_TRUE(testing_support::PagesRenderAlike(in, i % 2, out, i, {}, "duplicate-engine"));
  }
}

}  // namespace
