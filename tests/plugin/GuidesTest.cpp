// Guides end to end on real files: where the four lines go (and how front and
// back change sides on double-sided documents), that a second run adds none,
// that removal takes guides and nothing else, and the annotation entries the
// page wrapper writes, read back with qpdf from the saved file.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/PathObjects.h"
#include "fixtures/FixtureBuilder.h"
#include "host/Batch.h"
#include "ops/transform/PersistentGuides.h"
#include "pdf/BatchHost.h"
#include "pdf/BatchSequence.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QUtil.hh>

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

using host::IntToFixed;

// Integers and reals both come back as doubles, so an expected list such as {0, 772, 612, 772}
// compares equal whichever way the file writes its numbers.
std::vector<double> Numbers(QPDFObjectHandle array) {
  std::vector<double> numbers;
  for (QPDFObjectHandle n : array.getArrayAsVector()) {
    numbers.push_back(n.getNumericValue());
  }
  return numbers;
}

// One annotation as the saved file has it.
struct SavedAnnot {
  // Name with its leading slash, as in "/Line".
  std::string subtype;
  std::string title;  // UTF-8
  // Title and contents are empty both when the key is missing and when the string is empty. Tests
  // that must tell these apart ask dict.
  std::string contents;
  std::vector<double> line;  // /L
  // Refers to an object of the QPDF held in qpdf_, so it may be used only until the next call of
  // Saved() replaces that one.
  QPDFObjectHandle dict;
};

class Guides : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so the tests can use the session
  // without checking the plug-in again. The folder carries the test's name, which keeps tests from
  // overwriting each other's files.
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("guides-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // The counter is shared with Saved(), so a test that opens and saves twice gets in-1, out-2,
  // in-3 and out-4. No file is overwritten while a document or a QPDF may still be reading it.
  bool Open(fixtures::Document& doc) {
    const auto path = dir_ / ("in-" + std::to_string(++files_) + ".pdf");
    doc.Write(path);
    return doc_.OpenFile(path.string());
  }

  // Pages of 612 x 792 points, as many as asked.
  bool OpenLetterPages(int count) {
    fixtures::Document doc;
    for (int i = 0; i < count; ++i) {
      doc.AddPage({0, 0, 612, 792}).Content("0 0 1 rg 100 100 200 200 re f");
    }
    return Open(doc);
  }

  // Saves the document and reads each page's annotations back with qpdf.
  std::vector<std::vector<SavedAnnot>> Saved() {
    const auto path = dir_ / ("out-" + std::to_string(++files_) + ".pdf");
    session_.host.PDModel().SaveDoc(doc_.Document(), path.string());
    // Frees the document of the previous call, and with it what the dict handles of earlier
    // results point to.
    qpdf_ = std::make_unique<QPDF>();
    qpdf_->processFile(path.c_str());
    std::vector<std::vector<SavedAnnot>> pages;
    for (QPDFObjectHandle page : qpdf_->getAllPages()) {
      std::vector<SavedAnnot> annots;
      // A missing key gives a null object, for which isArray() is false. Such a page still gets an
      // empty list, so the index in the result stays the page index.
      QPDFObjectHandle array = page.getKey("/Annots");
      for (int i = 0; array.isArray() && i < array.getArrayNItems(); ++i) {
        QPDFObjectHandle a = array.getArrayItem(i);
        SavedAnnot saved{a.getKey("/Subtype").getName(), {}, {}, {}, a};
        if (a.getKey("/T").isString()) {
          saved.title = a.getKey("/T").getUTF8Value();
        }
        if (a.getKey("/Contents").isString()) {
          saved.contents = a.getKey("/Contents").getUTF8Value();
        }
        if (a.getKey("/L").isArray()) {
          saved.line = Numbers(a.getKey("/L"));
        }
        annots.push_back(saved);
      }
      pages.push_back(annots);
    }
    return pages;
  }

  // The edges go in as left, top, right, bottom, which puts the back margin on the left and the
  // front margin on the right, as on a front page. Distances are whole points; a test that needs
  // fractions sets the edge afterwards.
  OperationSettings GuideSettings(int back, int head, int front, int foot, bool doubleSided) {
    OperationSettings settings;
    settings.WhiteEdges = {IntToFixed(back), IntToFixed(head), IntToFixed(front), IntToFixed(foot)};
    settings.DoubleSidePrinting = doubleSided;
    // Windows colours hold red in the lowest byte, so this value must come out as /C [1 0 0] in
    // the file.
    settings.ColorToUse = ColourValue::FromWindowsColour(0x0000FF);  // red
    return settings;
  }

  // Declared before doc_ and so destroyed after it: the document is let go while the host still
  // exists.
  testing_support::PluginSession session_;
  std::filesystem::path dir_;
  CAcrobatDoc doc_;
  std::unique_ptr<QPDF> qpdf_;
  int files_ = 0;
};

// The lines of the four guides by contents text.
std::map<std::string, std::vector<double>> LinesByContents(const std::vector<SavedAnnot>& annots) {
  std::map<std::string, std::vector<double>> lines;
  for (const SavedAnnot& a : annots) {
    lines[a.contents] = a.line;
  }
  return lines;
}

TEST_F(Guides, FrontAndBackChangeSidesOnEvenPagesWhenDoubleSided) {
  struct Case {
    const char* what;
    bool doubleSided;
    double frontX[2];  // on page indices 0 and 1
    double backX[2];
  };
  // On a page 612 wide, a front margin of 36 lies at 612 - 36 = 576 on the right, or at 36 once
  // the sides change. A back margin of 72 lies at 72, or at 612 - 72 = 540.
  const Case cases[] = {
      {"double-sided", true, {576, 36}, {72, 540}},
      {"single-sided", false, {576, 576}, {72, 72}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a new document, since guides left from the case before would count as
    // duplicates and could block the new ones.
    ASSERT_TRUE(OpenLetterPages(3));
    OperationSettings settings = GuideSettings(72, 20, 36, 30, c.doubleSided);
    ASSERT_TRUE(AddPersistentGuides(settings, doc_));
    const auto pages = Saved();
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      // Must be fatal, because at() below throws when a text is missing.
      ASSERT_EQ(pages[static_cast<std::size_t>(i)].size(), 4U);
      const auto lines = LinesByContents(pages[static_cast<std::size_t>(i)]);
      // Head and foot do not depend on the side: 792 - 20 = 772 from the top and 30 from the
      // bottom on both pages.
      EXPECT_EQ(lines.at("Head Margin 20 pt"), (std::vector<double>{0, 772, 612, 772}));
      EXPECT_EQ(lines.at("Foot Margin 30 pt"), (std::vector<double>{0, 30, 612, 30}));
      EXPECT_EQ(lines.at("Front Margin 36 pt"), (std::vector<double>{c.frontX[i], 0, c.frontX[i], 792}));
      EXPECT_EQ(lines.at("Back Margin 72 pt"), (std::vector<double>{c.backX[i], 0, c.backX[i], 792}));
    }
    // The third page (index 2) is a front page again.
    EXPECT_EQ(LinesByContents(pages[2]).at("Front Margin 36 pt")[0], 576);
  }
}

TEST_F(Guides, SecondRunAddsNoneAndACoveringLineBlocksThem) {
  fixtures::Document doc;
  doc.AddPage({0, 0, 612, 792});
  fixtures::Page covered = doc.AddPage({0, 0, 612, 792});
  // This line has no title and so is no guide, yet its /Rect spans the page and takes in the
  // rectangles of all four guides. That alone is enough to keep them off.
  covered.Annotate(fixtures::Document::Parse("<< /Subtype /Line /Rect [0 0 612 792] /L [0 0 612 792] >>"));
  // An annotation of another subtype over the whole page does not count.
  fixtures::Page square = doc.AddPage({0, 0, 612, 792});
  square.Annotate(fixtures::Document::Parse("<< /Subtype /Square /Rect [0 0 612 792] >>"));
  ASSERT_TRUE(Open(doc));
  OperationSettings settings = GuideSettings(10, 10, 10, 10, true);
  ASSERT_TRUE(AddPersistentGuides(settings, doc_));
  // Adding nothing is still a success: the second run returns true although its guides are all
  // there already.
  ASSERT_TRUE(AddPersistentGuides(settings, doc_));
  const auto pages = Saved();
  // Four guides from the first run only, then the covering line alone, then the square plus four
  // guides.
  EXPECT_EQ(pages[0].size(), 4U);
  EXPECT_EQ(pages[1].size(), 1U);
  EXPECT_EQ(pages[2].size(), 5U);
}

TEST_F(Guides, DistancesOfZeroLieOnTheCropBoxAndContentsRoundToWholePoints) {
  fixtures::Document doc;
  // The crop box differs from the media box on all four sides, so a guide measured from the wrong
  // box would show in its position as well as in its length.
  doc.AddPage({0, 0, 612, 792}).CropBox({50, 60, 550, 700});
  ASSERT_TRUE(Open(doc));
  OperationSettings settings = GuideSettings(0, 0, 0, 0, false);
  // Only the text is rounded: it says 28 pt, while the line lies at 700 - 28.35 = 671.65. The
  // check allows a small difference because 28.35 has no exact fixed-point form.
  settings.WhiteEdges.top = host::FloatToFixed(28.35);  // 10 mm
  // One half is exact in fixed point, so the line can be compared exactly at 60 + 0.5 = 60.5. In
  // the text the half rounds up to 1 pt.
  settings.WhiteEdges.bottom = host::FloatToFixed(0.5);
  ASSERT_TRUE(AddPersistentGuides(settings, doc_));
  const auto lines = LinesByContents(Saved()[0]);
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_NEAR(lines.at("Head Margin 28 pt")[1], 700 - 28.35, 1e-4);
  EXPECT_EQ(lines.at("Foot Margin 1 pt"), (std::vector<double>{50, 60.5, 550, 60.5}));
  EXPECT_EQ(lines.at("Front Margin 0 pt"), (std::vector<double>{550, 60, 550, 700}));
  EXPECT_EQ(lines.at("Back Margin 0 pt"), (std::vector<double>{50, 60, 50, 700}));
}

TEST_F(Guides, RangeAndSubsetChooseThePages) {
  ASSERT_TRUE(OpenLetterPages(5));
  OperationSettings settings = GuideSettings(10, 10, 10, 10, true);
  // With this selection the run keeps to StartPage up to LastPage, both counted from 0 and both
  // included. The subset then goes by page number: of indices 1 to 3, pages 2 and 4 are even and
  // page 3 drops out.
  settings.PageSelection = 2;
  settings.StartPage = 1;
  settings.LastPage = 3;
  settings.PageSubset = 2;  // even page numbers: indices 1 and 3
  ASSERT_TRUE(AddPersistentGuides(settings, doc_));
  std::vector<std::size_t> counts;
  for (const auto& page : Saved()) {
    counts.push_back(page.size());
  }
  EXPECT_EQ(counts, (std::vector<std::size_t>{0, 4, 0, 4, 0}));

  // A range wholly past the end of the five pages chooses no page, and that is reported as
  // failure, unlike a run that finds its guides already there.
  settings.StartPage = 9;
  settings.LastPage = 9;
  EXPECT_FALSE(AddPersistentGuides(settings, doc_));
}

// Guides are recognised by subtype and exact title only, on every page, whatever
// range the settings carry.
TEST_F(Guides, RemoveTakesOnlyGuides) {
  fixtures::Document doc;
  for (int i = 0; i < 2; ++i) {
    fixtures::Page page = doc.AddPage({0, 0, 612, 792});
    page.Annotate(fixtures::Document::Parse(
        "<< /Subtype /Link /Rect [10 10 100 30] /A << /S /URI /URI (https://example.org/) >> >>"));
    page.Annotate(
        fixtures::Document::Parse("<< /Subtype /Text /Rect [200 200 220 220] /T (Guide) /Contents (note) >>"));
    // The next two lines have the right subtype but miss the title, one by case and one by an
    // extra letter. Both must stay, which rules out a comparison that ignores case or looks only
    // at the beginning.
    page.Annotate(fixtures::Document::Parse("<< /Subtype /Line /Rect [0 0 5 5] /L [0 0 5 5] /T (guide) >>"));
    page.Annotate(fixtures::Document::Parse("<< /Subtype /Line /Rect [0 0 6 6] /L [0 0 6 6] /T (Guides) >>"));
    // Removed although the plug-in did not make it: nothing but subtype and title tells a guide
    // from another line.
    page.Annotate(fixtures::Document::Parse("<< /Subtype /Line /Rect [0 0 7 7] /L [0 0 7 7] /T (Guide) >>"));
    // A popup with the guide title goes too. Its title is written as UTF-16BE with a byte-order
    // mark, so it matches only if the text is decoded before it is compared.
    page.Annotate(fixtures::Document::Parse("<< /Subtype /Popup /Rect [0 0 8 8] /T <FEFF00470075006900640065> >>"));
  }
  ASSERT_TRUE(Open(doc));
  OperationSettings add = GuideSettings(10, 10, 10, 10, true);
  ASSERT_TRUE(AddPersistentGuides(add, doc_));

  OperationSettings remove;
  // The range names only the second page, yet the first must lose its guides as well.
  remove.PageSelection = 2;
  remove.StartPage = 1;
  remove.LastPage = 1;
  ASSERT_TRUE(RemoveGuidesFromAllPages(remove, doc_));
  for (const auto& page : Saved()) {
    std::vector<std::string> left;
    for (const SavedAnnot& a : page) {
      left.push_back(a.subtype + " " + a.title);
    }
    // The link has no title, hence the blank at the end of its entry. What stays also keeps its
    // order, so removing one annotation must not make the loop skip or move its neighbours.
    EXPECT_EQ(left, (std::vector<std::string>{"/Link ", "/Text Guide", "/Line guide", "/Line Guides"}));
  }
}

TEST_F(Guides, GuideEntriesInTheSavedFile) {
  ASSERT_TRUE(OpenLetterPages(1));
  OperationSettings settings = GuideSettings(72, 36, 36, 36, false);
  ASSERT_TRUE(AddPersistentGuides(settings, doc_));
  const auto pages = Saved();
  ASSERT_EQ(pages[0].size(), 4U);
  // The tests below rely on the order in which guides are added: the head guide is first and the
  // front guide third.
  const SavedAnnot& head = pages[0][0];
  QPDFObjectHandle a = head.dict;
  EXPECT_EQ(head.subtype, "/Line");
  EXPECT_EQ(a.getKey("/Type").unparse(), "/Annot");
  // Text entries are UTF-16BE with the byte-order mark.
  EXPECT_EQ(a.getKey("/T").getStringValue(), std::string("\xFE\xFF\0G\0u\0i\0d\0e", 12));
  EXPECT_EQ(head.contents, "Head Margin 36 pt");
  EXPECT_FALSE(a.hasKey("/Subj"));
  // Flag value 4 is the Print bit, so guides appear on paper as well as on screen.
  EXPECT_EQ(a.getKey("/F").getIntValue(), 4);
  EXPECT_EQ(a.getKey("/BS").unparse(), "<< /S /S /W 0 >>");
  EXPECT_EQ(Numbers(a.getKey("/C")), (std::vector<double>{1, 0, 0}));
  // A guide's rectangle has no height: top and bottom are both 792 - 36 = 756.
  EXPECT_EQ(Numbers(a.getKey("/Rect")), (std::vector<double>{0, 756, 612, 756}));
  EXPECT_EQ(Numbers(a.getKey("/L")), (std::vector<double>{0, 756, 612, 756}));
  EXPECT_EQ(Numbers(a.getKey("/QuadPoints")), (std::vector<double>{0, 756, 612, 756, 0, 756, 612, 756}));
  EXPECT_TRUE(a.getKey("/P").isPageObject());
  // The whole string must match, so the date ends after the seconds and carries no time zone.
  EXPECT_TRUE(std::regex_match(a.getKey("/M").getStringValue(), std::regex("D:\\d{14}")))
      << a.getKey("/M").getStringValue();
  QPDFObjectHandle front = pages[0][2].dict;
  EXPECT_EQ(Numbers(front.getKey("/Rect")), (std::vector<double>{576, 0, 576, 792}));
  // The corners come as top left, top right, bottom left, bottom right. With left and right both
  // at 576, they fall together in pairs.
  EXPECT_EQ(Numbers(front.getKey("/QuadPoints")), (std::vector<double>{576, 792, 576, 792, 576, 0, 576, 0}));
}

// The page wrapper's own rules: quadrilaterals on turned pages, rounding of the
// border width, empty texts left out, and duplicates judged by subtype.
TEST_F(Guides, CreatedAnnotationEntries) {
  fixtures::Document doc;
  doc.AddPage({0, 0, 612, 792}).Rotate(90);
  ASSERT_TRUE(Open(doc));
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc_.AcquirePage(page, 0));
    // Left 10, top 20, right 30, bottom 5. The annotations below share this rectangle, so only the
    // subtype can tell them apart.
    const host::ASFixedRect rect{IntToFixed(10), IntToFixed(20), IntToFixed(30), IntToFixed(5)};
    host::PDEColourValue grey;
    grey.space = host::kPDEDeviceGray;
    grey.value[0] = host::kFixedOne / 2;
    EXPECT_TRUE(page.AddAnnotation("Square", "", "", "", grey, 0.4, rect, true));
    // Refused although title, colour and width differ from the first square: same subtype and same
    // rectangle are enough when the last argument asks for the duplicate check.
    EXPECT_FALSE(page.AddAnnotation("Square", "x", "", "", BlackColour(), 0.5, rect, true));
    EXPECT_TRUE(page.AddAnnotation("Circle", "x", "subject \xC3\xA9", "", BlackColour(), 0.5, rect, true));
    // Without the duplicate check the same note goes in twice, at indices 2 and 3. Index 3 is then
    // removed, and the one left at 2 still makes the checked call fail.
    EXPECT_TRUE(page.AddAnnotation("Text", "", "", "note", RgbColour(0, 1, 0), 0, rect, false));
    EXPECT_TRUE(page.AddAnnotation("Text", "", "", "note", RgbColour(0, 1, 0), 0, rect, false));
    EXPECT_TRUE(page.RemoveAnnotation(3));
    EXPECT_FALSE(page.AddAnnotation("Text", "", "", "note", RgbColour(0, 1, 0), 0, rect, true));
  }
  const auto pages = Saved();
  ASSERT_EQ(pages[0].size(), 3U);
  QPDFObjectHandle square = pages[0][0].dict;
  // On a page turned by 90 degrees the corners start at the top right: top right, bottom right,
  // top left, bottom left. The coordinates themselves stay in unrotated page space.
  EXPECT_EQ(Numbers(square.getKey("/QuadPoints")), (std::vector<double>{30, 20, 30, 5, 10, 20, 10, 5}));
  // Width 0.4 rounds down to 0, while the circle's 0.5 rounds up to 1.
  EXPECT_EQ(square.getKey("/BS").getKey("/W").getIntValue(), 0);
  EXPECT_EQ(Numbers(square.getKey("/C")), (std::vector<double>{0.5}));
  for (const char* key : {"/T", "/Subj", "/Contents", "/L", "/Name"}) {
    EXPECT_FALSE(square.hasKey(key)) << key;
  }
  QPDFObjectHandle circle = pages[0][1].dict;
  EXPECT_EQ(circle.getKey("/BS").getKey("/W").getIntValue(), 1);
  EXPECT_EQ(circle.getKey("/Subj").getUTF8Value(), "subject \xC3\xA9");
  QPDFObjectHandle text = pages[0][2].dict;
  EXPECT_EQ(text.getKey("/Name").unparse(), "/Comment");
  // A note takes over the page's rotation. It has no border entry at all, whereas a guide of width
  // 0 does have one.
  EXPECT_EQ(text.getKey("/Rotate").getIntValue(), 90);
  EXPECT_FALSE(text.hasKey("/BS"));
  EXPECT_EQ(Numbers(text.getKey("/C")), (std::vector<double>{0, 1, 0}));
}

// An /Annots array that pages share through one indirect object: a guide put on
// one page stays on that page.
TEST_F(Guides, SharedAnnotationArrayChangesOnlyThePageGuided) {
  fixtures::Document doc;
  fixtures::Page first = doc.AddPage({0, 0, 612, 792});
  fixtures::Page second = doc.AddPage({0, 0, 612, 792});
  QPDFObjectHandle link = doc.Indirect(fixtures::Document::Parse("<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] >>"));
  // The array is itself an indirect object, so both pages hold a reference to the same one. A
  // guide appended to it in place would turn up on the second page too, giving 5 and 5 instead of
  // 5 and 1.
  QPDFObjectHandle shared = doc.Indirect(QPDFObjectHandle::newArray({link}));
  first.Object().replaceKey("/Annots", shared);
  second.Object().replaceKey("/Annots", shared);
  ASSERT_TRUE(Open(doc));
  OperationSettings settings = GuideSettings(10, 10, 10, 10, false);
  settings.PageSelection = 2;
  settings.StartPage = 0;
  settings.LastPage = 0;
  ASSERT_TRUE(AddPersistentGuides(settings, doc_));
  const auto pages = Saved();
  EXPECT_EQ(pages[0].size(), 5U);
  EXPECT_EQ(pages[1].size(), 1U);
}

// The batch steps: Remove Guides has no dialog and says so once reset, and takes
// every page whatever range its parameters carry.
TEST_F(Guides, BatchStepsAddAndRemove) {
  ASSERT_TRUE(OpenLetterPages(3));
  pdf::BatchHost& batch = session_.host.Batch();
  std::unique_ptr<pdf::BatchStep> remove = batch.CreateStep("KRVO_LeaforaRemoveGuides");
  // The parameters have to be reset before the properties are asked for, as the answer about the
  // dialog is expected only after that.
  batch.ResetParams(*remove);
  EXPECT_EQ(batch.GetProps(*remove, {}).GetBool(host::batch_keys::kCanShowDialog), std::optional<bool>(false));
  std::unique_ptr<pdf::BatchStep> add = batch.CreateStep("KRVO_LeaforaAddGuides");
  batch.ResetParams(*add);
  EXPECT_EQ(batch.GetProps(*add, {}).GetBool(host::batch_keys::kCanShowDialog), std::optional<bool>(true));

  OperationSettings range = GuideSettings(10, 10, 10, 10, true);
  range.PageSelection = 2;
  range.StartPage = 1;
  range.LastPage = 1;
  host::ParamDict params;
  range.WriteToDict(&params);
  pdf::BatchSequence sequence;
  sequence.steps.push_back({"KRVO_LeaforaAddGuides", {}});
  // Only the removing step gets the range, which names the second page. The first and third pages
  // must come out empty as well.
  sequence.steps.push_back({"KRVO_LeaforaRemoveGuides", params});
  for (const pdf::StepOutcome& outcome : batch.RunSequence(sequence, doc_.Document())) {
    EXPECT_TRUE(outcome.Succeeded()) << outcome.message;
  }
  for (const auto& page : Saved()) {
    EXPECT_TRUE(page.empty());
  }
}

}  // namespace
