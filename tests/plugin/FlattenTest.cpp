// Flattening: every form field and annotation becomes page content that draws
// as the annotation drew, and the host runs no script but the one call.

#include "docmodel/AcrobatDoc.h"
#include "fixtures/Fixtures.h"
#include "host/Forms.h"
#include "host/HostError.h"
#include "support/PluginSession.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using fixtures::Document;

// How many annotations the pages of a file hold, and whether it has a form.
struct Remaining {
  int annotations = 0;
  bool form = false;
};

// Reads the saved file with qpdf instead of asking the host, so the result reflects what was
// really written. A page without /Annots yields a null object, which is not an array and adds 0.
Remaining RemainingIn(const fs::path& file) {
  QPDF qpdf;
  qpdf.processFile(file.c_str());
  Remaining remaining;
  for (QPDFObjectHandle page : qpdf.getAllPages()) {
    QPDFObjectHandle annots = page.getKey("/Annots");
    remaining.annotations += annots.isArray() ? annots.getArrayNItems() : 0;
  }
  remaining.form = qpdf.getRoot().hasKey("/AcroForm");
  return remaining;
}

class Flatten : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("flatten-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // Builds the named fixture with default options and writes it into this test's own folder, so
  // tests don't overwrite each other's files.
  fs::path WriteFixture(const std::string& name) {
    const fs::path path = dir_ / (name + ".pdf");
    fixtures::FindFixture(name)->build({}).Write(path);
    return path;
  }

  // Flattening changes the open document only. The annotation count and the renderer both work on
  // files, so the document has to be saved through the host before either can see the result.
  fs::path Save(CAcrobatDoc& doc, const std::string& name) {
    const fs::path path = dir_ / name;
    session_.host.PDModel().SaveDoc(doc.Document(), path.string());
    return path;
  }

  testing_support::PluginSession session_;
  fs::path dir_;
};

// Form fields of every kind and annotations of every common kind, with their
// appearances: none remains, and the pages draw as they drew with them.
TEST_F(Flatten, FieldsAndAnnotationsBecomeContentThatDrawsAlike) {
  for (const char* fixture : {"acroform", "annotations"}) {
    const fs::path original = WriteFixture(fixture);
    // Makes sure there is something to flatten; with a fixture that has no annotations the zero
    // expected below would prove nothing.
    ASSERT_GT(RemainingIn(original).annotations, 0);
    CAcrobatDoc doc;
    ASSERT_TRUE(doc.OpenFile(original.string()));
    ASSERT_TRUE(doc.FlattenDocument()) << fixture;
    const fs::path flattened = Save(doc, std::string(fixture) + "-flat.pdf");
    const Remaining remaining = RemainingIn(flattened);
    EXPECT_EQ(remaining.annotations, 0) << fixture;
    EXPECT_FALSE(remaining.form) << fixture;
    // Compares the first page of both files. The removal checks above would also pass if the
    // annotations were simply deleted, and only this comparison shows that their drawing was kept.
    EXPECT_TRUE(testing_support::PagesRenderAlike(original, 0, flattened, 0, {}, std::string("flatten-") + fixture));
  }
}

// A field whose value has no appearance yet (the form asks the viewer to make
// them) gets one made and drawn: its value shows on the flattened page.
TEST_F(Flatten, MissingFieldAppearancesAreMadeFirst) {
  Document doc;
  fixtures::Page page = doc.AddPage({0, 0, 300, 100});
  // One dictionary serves as both form field and widget annotation, so the returned object is also
  // listed under /Fields below. It has a value but no /AP, which leaves the appearance to be made
  // from the font and size in /DA.
  QPDFObjectHandle field = page.Annotate(Document::Parse(
      "<< /Subtype /Widget /FT /Tx /T (name) /V (WWWWWWWW) /DA (/Helv 24 Tf 0 g) /Rect [10 30 290 70] /F 4 >>"));
  QPDFObjectHandle form = Document::Parse("<< /NeedAppearances true /DA (/Helv 0 Tf 0 g) >>");
  form.replaceKey("/Fields", QPDFObjectHandle::newArray({field}));
  // The /DA string names its font Helv, and that name is resolved through these default resources.
  form.replaceKey("/DR", doc.FontResources({{"Helv", "Helvetica"}}));
  doc.Catalog().replaceKey("/AcroForm", form);
  const fs::path original = dir_ / "need-appearances.pdf";
  doc.Write(original);

  CAcrobatDoc flattening;
  ASSERT_TRUE(flattening.OpenFile(original.string()));
  ASSERT_TRUE(flattening.FlattenDocument());
  const fs::path flattened = Save(flattening, "need-appearances-flat.pdf");
  EXPECT_EQ(RemainingIn(flattened).annotations, 0);
  // At 72 dpi one pixel covers one point, so the image is about 300 by 100 pixels. The text is
  // black on white, so testing one colour channel of a pixel is enough to tell text from
  // background. Eight wide letters at 24 points leave far more than a few stray dark pixels.
  const testing_support::Image image = testing_support::RenderPage(flattened, 0, 72);
  int dark = 0;
  for (const std::uint32_t pixel : image.pixels) {
    dark += (pixel & 0xFF) < 128 ? 1 : 0;
  }
  EXPECT_GT(dark, 200) << "the field's value was not drawn";
}

// Marks viewers draw from the annotation's dictionary alone, having no
// appearance stream, are drawn as the renderer draws them; marks viewers do
// not show (hidden ones) stay undrawn.
TEST_F(Flatten, AnnotationsWithoutAppearancesDrawAsViewersDrawThem) {
  struct Case {
    const char* name;
    const char* annotation;
    bool drawn;
  };
  // None of these dictionaries has an /AP entry, so the drawing must come from keys such as /C,
  // /IC, /BS, /Border and /QuadPoints. The last one has flag value 2, which PDF defines as Hidden.
  const Case cases[] = {
      {"square", "<< /Subtype /Square /Rect [20 20 120 80] /C [1 0 0] /IC [0 0 1] /BS << /W 3 >> >>", true},
      {"circle", "<< /Subtype /Circle /Rect [20 20 120 80] /C [0 0 1] /Border [0 0 4] >>", true},
      {"line", "<< /Subtype /Line /Rect [15 15 185 85] /L [20 20 180 80] /C [0 0.5 0] /BS << /W 4 >> >>", true},
      {"ink",
       "<< /Subtype /Ink /Rect [15 15 145 85] /InkList [[20 20 60 80 100 20 140 80]] /C [0 0 1] /BS << /W 3 >> >>",
       true},
      {"polygon", "<< /Subtype /Polygon /Rect [15 15 185 85] /Vertices [20 20 100 80 180 20] /C [0 0 0] /IC [1 1 0] >>",
       true},
      {"polyline", "<< /Subtype /PolyLine /Rect [15 15 185 85] /Vertices [20 20 100 80 180 20] /BS << /W 3 >> >>",
       true},
      {"highlight", "<< /Subtype /Highlight /Rect [20 50 180 80] /QuadPoints [20 80 180 80 20 50 180 50] /C [1 1 0] >>",
       true},
      {"translucent highlight",
       "<< /Subtype /Highlight /Rect [20 50 180 80] /QuadPoints [20 80 180 80 20 50 180 50] /C [0 0 1] /CA 0.5 >>",
       true},
      {"underline", "<< /Subtype /Underline /Rect [15 45 185 85] /QuadPoints [20 80 180 80 20 50 180 50] /C [1 0 0] >>",
       true},
      {"strike-out",
       "<< /Subtype /StrikeOut /Rect [20 50 180 80] /QuadPoints [20 80 180 80 20 50 180 50] /C [1 0 0] >>", true},
      {"squiggly", "<< /Subtype /Squiggly /Rect [20 50 180 80] /QuadPoints [20 80 180 80 20 50 180 50] /C [0 0 1] >>",
       true},
      {"note", "<< /Subtype /Text /Rect [20 60 40 80] /Contents (a note) >>", true},
      {"link border", "<< /Subtype /Link /Rect [20 20 180 80] /Border [0 0 2] /C [0 0 1] >>", true},
      {"hidden square", "<< /Subtype /Square /Rect [20 20 120 80] /IC [0 0 1] /F 2 >>", false},
  };
  // One percent of differing pixels is allowed, 200 of the 20,000 on a 200 by 100 page at 72 dpi,
  // which leaves room for small differences at edges.
  testing_support::RenderCompareOptions options;
  options.dpi = 72;
  options.maxDifferingShare = 0.01;
  for (const Case& c : cases) {
    Document doc;
    doc.AddPage({0, 0, 200, 100}).Annotate(Document::Parse(c.annotation));
    const fs::path original = dir_ / (std::string(c.name) + ".pdf");
    doc.Write(original);
    CAcrobatDoc flattening;
    ASSERT_TRUE(flattening.OpenFile(original.string())) << c.name;
    ASSERT_TRUE(flattening.FlattenDocument()) << c.name;
    const fs::path flattened = Save(flattening, std::string(c.name) + "-flat.pdf");
    EXPECT_EQ(RemainingIn(flattened).annotations, 0) << c.name;
    EXPECT_TRUE(testing_support::PagesRenderAlike(original, 0, flattened, 0, options, c.name));
    // The comparison above would also succeed if both files rendered blank, so the flattened page
    // is examined by itself as well.
    const testing_support::Image image = testing_support::RenderPage(flattened, 0, 72);
    int marked = 0;
    for (const std::uint32_t pixel : image.pixels) {
      // The mask drops the top byte, and a pixel counts as marked when its remaining colour is not
      // pure white.
      marked += (pixel & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
    }
    // The check works in both directions: visible marks need more than 50 pixels, and the hidden
    // square must stay at or below that. If it were drawn, its 100 by 60 area would mark about
    // 6,000.
    EXPECT_EQ(marked > 50, c.drawn) << c.name << ": " << marked << " pixels marked";
  }
}

// Pages inserted and moved since the file was opened are covered too: the
// host flattens the document's own page order, not the file's page tree.
TEST_F(Flatten, PagesAddedSinceOpeningAreCovered) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenFile(WriteFixture("annotations").string()));
  ASSERT_TRUE(doc.InsertBlankPage(-1));
  ASSERT_TRUE(doc.DuplicatePage(1, 1));
  ASSERT_TRUE(doc.MovePage(-1, 2));
  // Fixes the page count before flattening, so that the three pages found in the saved file show
  // that flattening neither lost nor added one.
  ASSERT_EQ(doc.GetPageCount(), 3);
  ASSERT_TRUE(doc.FlattenDocument());
  const fs::path flattened = Save(doc, "moved-flat.pdf");
  EXPECT_EQ(RemainingIn(flattened).annotations, 0);
  QPDF qpdf;
  qpdf.processFile(flattened.c_str());
  EXPECT_EQ(qpdf.getAllPages().size(), 3u);
}

// The host interprets the flattening call over the whole document and
// nothing else; a refused script changes nothing.
TEST_F(Flatten, TheHostRunsOnlyTheWholeDocumentCall) {
  struct Case {
    const char* script;
    bool runs;
  };
  // The document has three pages, so 0 to 2 is the one range that covers it. Spaces and a missing
  // semicolon are tolerated, but a second statement is not. The 20-digit number exceeds 64 bits
  // and must be refused with the same host error as the other bad calls.
  const Case cases[] = {
      {"this.flattenPages(0,2);", true},
      {" this.flattenPages( 0 , 2 ) ", true},
      {"this.flattenPages(0,1);", false},
      {"this.flattenPages(1,2);", false},
      {"this.flattenPages(0,3);", false},
      {"this.flattenPages(-1,2);", false},
      {"this.flattenPages(0,2); app.alert('x');", false},
      {"app.alert('x');", false},
      {"this.flattenPages(0,99999999999999999999);", false},
      {"", false},
  };
  const fs::path original = dir_ / "three.pdf";
  Document three;
  for (int i = 0; i < 3; ++i) {
    three.AddPage(fixtures::kLetter).Annotate(Document::Parse("<< /Subtype /Square /Rect [10 10 50 50] >>"));
  }
  three.Write(original);
  host::PDModelTable& model = session_.host.PDModel();
  for (const Case& c : cases) {
    // The file is opened afresh for each case, so the modified state of one script can't carry
    // over into the next check.
    const host::PDDoc doc = model.OpenDoc(original.string(), std::nullopt);
    // The cast to a reference throws std::bad_cast if the runtime returns another kind of table,
    // so a wrong table can't go unnoticed.
    host::FormsTable& forms =
        dynamic_cast<host::FormsTable&>(*session_.host.Runtime().GetTable(host::table_names::kForms, 0));
    if (c.runs) {
      EXPECT_NO_THROW(forms.ExecuteThisScript(doc, c.script)) << c.script;
      EXPECT_TRUE(model.IsModified(doc)) << c.script;
    } else {
      // The line after the call is reached only when the script was accepted, and it then records
      // a failure. Only host errors are caught here, so another kind of exception fails the test
      // too.
      try {
        forms.ExecuteThisScript(doc, c.script);
        ADD_FAILURE() << "ran: " << c.script;
      } catch (const host::HostError& e) {
        EXPECT_EQ(e.Code(), host::kErrBadParameter) << c.script;
      }
      // Being refused is not enough: the document must also be unmodified, which rules out a
      // script that does part of its work before the error.
      EXPECT_FALSE(model.IsModified(doc)) << c.script;
    }
    model.CloseDoc(doc);
  }
}

}  // namespace
