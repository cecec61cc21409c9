// The editable page-content model: parsing each kind of element, clips shared
// between elements, text runs and their matrices, robustness against damaged
// content, moving one element, and writing an unchanged model back.

#include "fixtures/Fixtures.h"
#include "host/HostError.h"
#include "pdf/ContentModel.h"
#include "pdf/ContentTables.h"
#include "pdf/EngineTestSupport.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine_test::Engine;

// The engine with the content tables, and one open document.
struct ContentEngine {
  // The engine stands first because members are built in declaration order: the page and write
  // layers below take a reference to its model while they are being constructed.
  Engine engine;
  pdf::PagePDEContentImpl pages{engine.model};
  pdf::PDFEditReadImpl read;
  pdf::PDFEditWriteImpl write{engine.model};
  host::PDDoc doc = nullptr;

  // The document is opened in the body, after the member initialisers have run, so the model and
  // the layers on top of it are ready by then. Without a password an empty optional is passed on.
  explicit ContentEngine(const fs::path& file, const std::optional<std::string>& password = std::nullopt) {
    doc = engine.model.OpenDoc(file.string(), password);
  }
};

// The test's output folder, emptied on first use only, so that the files a test
// writes there one after another stay side by side.
fs::path Dir(const std::string& test) {
  // The map lives as long as the test process and is keyed by the exact name. TestOutputDir
  // therefore runs once for a name, and a later lookup cannot wipe an input or reference file
  // already written there.
  static std::map<std::string, fs::path> dirs;
  auto found = dirs.find(test);
  if (found == dirs.end()) {
    found = dirs.emplace(test, testing_support::TestOutputDir(test)).first;
  }
  return found->second;
}

// The same test and file name give the same path again, so a test that needs an input and a
// reference side by side has to pass a different name for the second one.
fs::path WriteDoc(fixtures::Document& doc, const std::string& test, const std::string& name = "in.pdf") {
  const fs::path file = Dir(test) / name;
  doc.Write(file);
  return file;
}

// A small page whose content is `operators`, with Helvetica as /F1.
fs::path OnePage(const std::string& test, const std::string& operators, const std::string& name = "in.pdf") {
  fixtures::Document doc;
  doc.AddPage({0, 0, 200, 200}).Font("F1", "Helvetica").Content(operators);
  return WriteDoc(doc, test, name);
}

// The cast is to a reference, so a handle of another dynamic type throws std::bad_cast rather than
// yielding a null pointer. The handle itself must not be null. It opens up fields such as raw and
// formMatrix that the tests do not reach through the read interface.
pdf::content::Element& El(host::PDEElement e) {
  return dynamic_cast<pdf::content::Element&>(*e);
}

// Lists the direct elements in content order and does not go down into containers or forms; for
// those the caller fetches the inner content and calls this again.
std::vector<host::PDEElement> Elements(ContentEngine& ce, host::PDEContent content) {
  std::vector<host::PDEElement> all;
  for (int i = 0; i < ce.read.NumElems(content); ++i) {
    all.push_back(ce.read.GetElem(content, i));
  }
  return all;
}

// A container or form counts as one entry whatever it holds, so the expected lists in the tests
// describe a single nesting level.
std::vector<int> Types(ContentEngine& ce, host::PDEContent content) {
  std::vector<int> types;
  for (host::PDEElement e : Elements(ce, content)) {
    types.push_back(ce.read.GetType(e));
  }
  return types;
}

// The host matrix is in fixed point, so converting it back does not restore a value such as
// 120.008 exactly. The tolerance of 1e-3 absorbs that rounding and is still far below a visible
// shift.
void ExpectMatrixNear(const host::FixedMatrix& got, const pdf::content::Matrix& want) {
  const pdf::content::Matrix m = pdf::content::FromFixed(got);
  EXPECT_TRUE(pdf::content::Near(m, want, 1e-3))
      << m.a << " " << m.b << " " << m.c << " " << m.d << " " << m.e << " " << m.f << " vs " << want.a << " " << want.b
      << " " << want.c << " " << want.d << " " << want.e << " " << want.f;
}

// Writes the acquired content of `page` back, releases it and saves; the page
// must render like page 1 of `reference`.
void ExpectWrittenBackLike(ContentEngine& ce, host::PDPage page, const fs::path& reference, const std::string& test) {
  // Expects the caller to hold both the page and its content, and gives both up, so neither handle
  // may be used afterwards. The content is written before its release, and the page is released
  // before the save. Page indexes count from zero, so the two zeros in the comparison mean the
  // first page of each file.
  ce.pages.SetContent(page, nullptr);
  ce.pages.ReleaseContent(page, nullptr);
  ce.engine.model.ReleasePage(page);
  const fs::path out = Dir(test) / "out.pdf";
  ce.engine.model.SaveDoc(ce.doc, out.string());
  EXPECT_TRUE(testing_support::PagesRenderAlike(reference, 0, out, 0, {}, test + "/compare"));
}

// Acquires every page's content, writes it back unchanged and saves.
fs::path RoundTrip(ContentEngine& ce, const fs::path& out) {
  // Acquire and release are paired within each turn, and the save comes once after the last page.
  // Since nothing is edited in between, a difference in the output comes from parsing or writing.
  for (int i = 0; i < ce.engine.model.GetNumPages(ce.doc); ++i) {
    host::PDPage page = ce.engine.model.AcquirePage(ce.doc, i);
    ce.pages.AcquireContent(page, nullptr);
    ce.pages.SetContent(page, nullptr);
    ce.pages.ReleaseContent(page, nullptr);
    ce.engine.model.ReleasePage(page);
  }
  ce.engine.model.SaveDoc(ce.doc, out.string());
  return out;
}

TEST(ContentParse, PathsUnderOneClipShareIt) {
  // A fixture is looked up by name and a miss gives null, so the assertion has to stop the test
  // before the pointer is used.
  const fixtures::Fixture* fixture = fixtures::FindFixture("paths");
  ASSERT_NE(fixture, nullptr);
  fixtures::Document doc = fixture->build({});
  ContentEngine ce(WriteDoc(doc, "ContentParse.SharedClip"));
  host::PDPage page = ce.engine.model.AcquirePage(ce.doc, 0);
  host::PDEContent content = ce.pages.AcquireContent(page, nullptr);

  std::vector<host::PDEElement> clipped;
  for (host::PDEElement e : Elements(ce, content)) {
    if (ce.read.GetClip(e) != nullptr) {
      clipped.push_back(e);
    }
  }
  // This must be a fatal assertion, because the lines below index the first two entries.
  ASSERT_EQ(clipped.size(), 2u);
  EXPECT_EQ(ce.read.GetType(clipped[0]), host::kPDEPath);
  EXPECT_EQ(ce.read.GetType(clipped[1]), host::kPDEPath);
  host::PDEClip clip = ce.read.GetClip(clipped[0]);
  // Compares the handles themselves: both paths must refer to one clip object, and two clips with
  // equal outlines would not do.
  EXPECT_EQ(ce.read.GetClip(clipped[1]), clip);
  ASSERT_EQ(ce.read.ClipNumElems(clip), 1);
  host::PDEElement circle = ce.read.ClipGetElem(clip, 0);
  EXPECT_EQ(ce.read.GetType(circle), host::kPDEPath);
  // The circle of radius 110 about (306, 250).
  const host::ASFixedRect box = ce.read.GetBBox(circle);
  // The centre and radius give left 306 - 110 = 196, right 306 + 110 = 416 and top 250 + 110 =
  // 360. One unit of tolerance leaves room for a box computed from curves instead of a true
  // circle.
  EXPECT_NEAR(host::FixedToDouble(box.left), 196, 1);
  EXPECT_NEAR(host::FixedToDouble(box.right), 416, 1);
  EXPECT_NEAR(host::FixedToDouble(box.top), 360, 1);

  ce.pages.ReleaseContent(page, nullptr);
  ce.engine.model.ReleasePage(page);
}

TEST(ContentParse, TextRunsAndTheirStartMatricesWithStandardWidths) {
  // Helvetica widths: A 667, B 667, C 722, space 278.
  ContentEngine ce(OnePage("ContentParse.TextRuns",
                           "BT /F1 12 Tf 2 Tc 100 150 Td (AB) Tj (C ) Tj 0 -20 Td [(A) -500 (B)] TJ ET\n"
                           "q 2 0 0 2 10 10 cm BT /F1 10 Tf 1 0 0 1 5 5 Tm 150 Tz (C) Tj (A) ' ET Q"));
  host::PDPage page = ce.engine.model.AcquirePage(ce.doc, 0);
  host::PDEContent content = ce.pages.AcquireContent(page, nullptr);
  // Each BT to ET block becomes one text element, while q, cm and Q add no elements of their own
  // and show up in the matrices instead.
  ASSERT_EQ(Types(ce, content), (std::vector<int>{host::kPDEText, host::kPDEText}));

  host::PDEElement first = ce.read.GetElem(content, 0);
  ASSERT_EQ(ce.read.TextNumRuns(first), 3);
  // The first run starts exactly where the first Td puts it. The later runs are measured from
  // here, either by adding advances or by a further Td.
  ExpectMatrixNear(ce.read.TextGetRunMatrix(first, 0), {1, 0, 0, 1, 100, 150});
  // (AB): 2 glyphs of 667/1000 * 12 plus 2 Tc each.
  ExpectMatrixNear(ce.read.TextGetRunMatrix(first, 1), {1, 0, 0, 1, 100 + 2 * (8.004 + 2), 150});
  // Td moves from the start of the current line and not from the end of the last string, so the
  // third run is back at x 100 with y 150 - 20 = 130. The advances of the two earlier strings have
  // no effect on it.
  ExpectMatrixNear(ce.read.TextGetRunMatrix(first, 2), {1, 0, 0, 1, 100, 130});
  EXPECT_EQ(ce.read.TextGetRunText(first, 1), "C ");
  // A TJ array makes one run: its strings are joined, and the -500 between them is spacing that
  // does not appear in the text.
  EXPECT_EQ(ce.read.TextGetRunText(first, 2), "AB");
  EXPECT_EQ(ce.read.TextGetRunFontName(first, 0), "Helvetica");
  EXPECT_DOUBLE_EQ(ce.read.TextGetRunFontSize(first, 0), 12);
  // The run box reaches from the start to the advance: C (8.664 + 2) and a
  // space (3.336 + 2).
  const host::ASFixedRect runBox = ce.read.TextGetRunBBox(first, 1);
  // The glyphs take 8.664 + 3.336 = 12 and the character spacing 2 + 2 = 4, which makes 16. The
  // spacing after the last glyph is part of the box.
  EXPECT_NEAR(host::FixedToDouble(runBox.right) - host::FixedToDouble(runBox.left), 16, 0.01);

  // Under a cm, with horizontal scaling and a move to the next line (leading 0).
  host::PDEElement second = ce.read.GetElem(content, 1);
  ASSERT_EQ(ce.read.TextNumRuns(second), 2);
  // The text position (5, 5) goes through the cm: 2 * 5 + 10 = 20 on both axes. Font size and the
  // 150 percent scaling are not part of a run matrix. The quote operator goes back to the line
  // start, and with leading 0 that is the same point, so the width of C does not move the second
  // run.
  ExpectMatrixNear(ce.read.TextGetRunMatrix(second, 0), {2, 0, 0, 2, 20, 20});
  ExpectMatrixNear(ce.read.TextGetRunMatrix(second, 1), {2, 0, 0, 2, 20, 20});
  // The element's own matrix is the cm alone; the Tm shows only in the matrices of the runs.
  ExpectMatrixNear(ce.read.GetMatrix(second), {2, 0, 0, 2, 10, 10});

  ce.pages.ReleaseContent(page, nullptr);
  ce.engine.model.ReleasePage(page);
}

// Standard-font widths follow each document's own encoding, also where two
// documents keep their differences under the same object number.
TEST(ContentParse, StandardWidthsFollowEachDocumentsDifferences) {
  struct Case {
    const char* glyph;
    double advance;  // Helvetica at 10 points
  };
  // The advances are the glyph widths times the font size, 944/1000 * 10 = 9.44 and 222/1000 * 10
  // = 2.22. W comes back after i so that a width carried over from the document before would show
  // as 2.22 where 9.44 is due, or the other way round.
  const Case cases[] = {{"W", 9.44}, {"i", 2.22}, {"W", 9.44}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glyph);
    const std::string test = std::string("ContentParse.StandardWidthsDifferences/") + c.glyph;
    fixtures::Document doc;
    // The differences rename code 65, the letter A, to the glyph of the case, so showing (A) must
    // advance by that glyph's width. The array is made indirect before anything else is added,
    // which gives it the same object number in each document.
    QPDFObjectHandle differences = doc.Indirect(fixtures::Document::Parse(std::string("[65 /") + c.glyph + "]"));
    QPDFObjectHandle font = fixtures::Document::Parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    font.replaceKey("/Encoding", QPDFObjectHandle::newDictionary({{"/Differences", differences}}));
    doc.AddPage({0, 0, 200, 200}).Resource("Font", "F1", doc.Indirect(font)).Content("BT /F1 10 Tf (A) Tj (A) Tj ET");
    ContentEngine ce(WriteDoc(doc, test));
    host::PDPage page = ce.engine.model.AcquirePage(ce.doc, 0);
    host::PDEContent content = ce.pages.AcquireContent(page, nullptr);
    host::PDEElement text = ce.read.GetElem(content, 0);
    ASSERT_EQ(ce.read.TextNumRuns(text), 2);
    // The text starts at the origin, as there is no Td, so the x of the second run is exactly the
    // advance of the first string.
    ExpectMatrixNear(ce.read.TextGetRunMatrix(text, 1), {1, 0, 0, 1, c.advance, 0});
    ce.pages.ReleaseContent(page, nullptr);
    ce.engine.model.ReleasePage(page);
  }
}

TEST(ContentParse, NestedFormsAreParsedWhenAcquired) {
  const fixtures::Fixture* fixture = fixtures::FindFixture("form-xobjects");
  ASSERT_NE(fixture, nullptr);
  fixtures::Document doc = fixture->build({});
  ContentEngine ce(WriteDoc(doc, "ContentParse.NestedForms"));
  host::PDPage page = ce.engine.model.AcquirePage(ce.doc, 0);
  host::PDEContent content = ce.pages.AcquireContent(page, nullptr);

  host::PDEElement form = nullptr;
  for (host::PDEElement e : Elements(ce, content)) {
    if (ce.read.GetType(e) == host::kPDEForm) {
      form = e;
      break;
    }
  }
  ASSERT_NE(form, nullptr);
  const pdf::content::Element& f = El(form);
  // The matrix reported for a form has the form's own matrix applied first and then the ctm in
  // effect at the Do. The operands of Mul stand in that order, and swapping them gives another
  // result as soon as scaling and shifts are mixed.
  ExpectMatrixNear(ce.read.GetMatrix(form), pdf::content::Mul(f.formMatrix, f.state.ctm));
  host::PDEContent inner = ce.read.AcquireFormContent(form);
  // A second acquire returns the same content instead of parsing again, but it counts as a hold of
  // its own. That is why two releases pass below and the third throws.
  EXPECT_EQ(ce.read.AcquireFormContent(form), inner);
  const std::vector<int> types = Types(ce, inner);
  EXPECT_NE(std::find(types.begin(), types.end(), host::kPDEForm), types.end()) << "the nested form";
  ce.read.ReleaseFormContent(form);
  ce.read.ReleaseFormContent(form);
  EXPECT_THROW(ce.read.ReleaseFormContent(form), host::HostError);

  ce.pages.ReleaseContent(page, nullptr);
  ce.engine.model.ReleasePage(page);
}

TEST(ContentParse, InlineImageKeptByteExact) {
  // Binary samples that look like operators and like the end of the image.
  const std::string image = std::string("BI /W 4 /H 1 /CS /G /BPC 8 ID ") + std::string("\x00\xffQ\x0a", 4) + " EI";
  // The four sample bytes match 4 pixels of one 8-bit gray component. They include a zero byte,
  // which is why the string is built with an explicit length, and a Q that must not end the q
  // opened here. The rectangle after the image shows that parsing picks up again at the right
  // byte.
  ContentEngine ce(OnePage("ContentParse.InlineImage", "q 100 0 0 20 50 50 cm " + image + " Q 0 0 5 5 re f"));
  host::PDPage page = ce.engine.model.AcquirePage(ce.doc, 0);
  host::PDEContent content = ce.pages.AcquireContent(page, nullptr);
  ASSERT_EQ(Types(ce, content), (std::vector<int>{host::kPDEInlineImage, host::kPDEPath}));
  host::PDEElement inlineImage = ce.read.GetElem(content, 0);
  // The raw text runs from BI through EI, with the spaces inside it unchanged.
  EXPECT_EQ(El(inlineImage).raw, image);
  ExpectMatrixNear(ce.read.GetMatrix(inlineImage), {100, 0, 0, 20, 50, 50});
  // The search compares the full length of the string, zero byte included, so a written image cut
  // off at that byte would not be found.
  EXPECT_NE(pdf::content::Write(dynamic_cast<pdf::content::Content&>(*content)).find(image), std::string::npos);
  ce.pages.ReleaseContent(page, nullptr);
  ce.engine.model.ReleasePage(page);
}

TEST(ContentParse, MarkedContentNests) {
  fixtures::Document doc;
  doc.AddPage({0, 0, 200, 200})
      .Properties("MC0", fixtures::Document::Parse("<< /Type /OCG /Name (Layer) >>"))
      .Content(
          "/Outer BMC /Span << /MCID 3 >> BDC 0 0 10 10 re f EMC 1 g 20 20 5 5 re f EMC "
          "/OC /MC0 BDC 30 30 5 5 re f EMC /Point MP");
  ContentEngine ce(WriteDoc(doc, "ContentParse.MarkedContent"));
  host::PDPage page = ce.engine.model.AcquirePage(ce.doc, 0);
  host::PDEContent content = ce.pages.AcquireContent(page, nullptr);
  // Three containers stand at the top level: Outer, the OC section and the single point. Span
  // belongs to Outer and must not turn up here.
  ASSERT_EQ(Types(ce, content), (std::vector<int>{host::kPDEContainer, host::kPDEContainer, host::kPDEContainer}));

  host::PDEElement outer = ce.read.GetElem(content, 0);
  EXPECT_EQ(ce.read.GetContainerTag(outer), "Outer");
  // BMC carries a tag without properties, and that is reported as a default CosObj.
  EXPECT_EQ(ce.read.GetContainerDict(outer), host::CosObj{});
  host::PDEContent outerContent = ce.read.GetContainerContent(outer);
  ASSERT_EQ(Types(ce, outerContent), (std::vector<int>{host::kPDEContainer, host::kPDEPath}));
  host::PDEElement span = ce.read.GetElem(outerContent, 0);
  EXPECT_EQ(ce.read.GetContainerTag(span), "Span");
  // Span has its dictionary written in the content itself, which counts as inline. The OC section
  // further down names an entry of the page's resources, so it is not inline but still has a
  // dictionary.
  EXPECT_TRUE(ce.read.IsContainerInline(span));
  EXPECT_EQ(Types(ce, ce.read.GetContainerContent(span)), (std::vector<int>{host::kPDEPath}));

  host::PDEElement oc = ce.read.GetElem(content, 1);
  EXPECT_FALSE(ce.read.IsContainerInline(oc));
  EXPECT_NE(ce.read.GetContainerDict(oc), host::CosObj{});
  host::PDEElement point = ce.read.GetElem(content, 2);
  EXPECT_EQ(ce.read.GetContainerTag(point), "Point");
  // MP marks a point and encloses nothing, so it is modelled as a container whose content is
  // empty.
  EXPECT_EQ(ce.read.NumElems(ce.read.GetContainerContent(point)), 0);

  // Written back with the same nesting.
  const std::string written = pdf::content::Write(dynamic_cast<pdf::content::Content&>(*content));
  // Finds the first occurrence. The first EMC in the written text is therefore the one that closes
  // Span, and it has to come after both opening operators.
  const auto at = [&](const std::string& what) { return written.find(what); };
  EXPECT_LT(at("/Outer BMC"), at("/Span << /MCID 3 >> BDC"));
  EXPECT_LT(at("/Span << /MCID 3 >> BDC"), at("EMC"));
  EXPECT_NE(at("/Point MP"), std::string::npos);
  ce.pages.ReleaseContent(page, nullptr);
  ce.engine.model.ReleasePage(page);
}

// Damage inside a stream is kept or repaired, and the page still renders as
// it did. (A Q before any q is left out: poppler then drops its own page
// setup and paints nothing, which no written content could match.)
TEST(ContentParse, DamagedStreamsParseAndRenderAlike) {
  struct Case {
    const char* name;
    const char* operators;
    // The number of top-level elements expected to be kept as unknown. In "1 2 frobnicate ... /X
    // foo" it is 2, one for each operator together with its operands, while the known operators
    // between them are still parsed as usual.
    int unknowns;
  };
  // In the line-width case the graphics state sets width 8, the inner q changes it to 1 and the Q
  // restores 8. The third line must come out as thick as the first, which fails if the writer
  // tracks only widths set by the w operator.
  const Case cases[] = {
      {"unclosed-q", "q q 1 0 0 rg 10 10 50 50 re f q 0 0 1 rg 2 0 0 2 0 0 cm 40 40 20 20 re f", 0},
      {"unclosed-BT", "BT /F1 24 Tf 20 100 Td (Open) Tj", 0},
      {"ET-without-BT", "ET 0 1 0 rg 10 10 80 80 re f ET", 0},
      {"q-inside-BT", "BT /F1 20 Tf 20 100 Td q 1 0 0 rg (q) Tj Q (Q) Tj q 0 0 1 rg (open) Tj ET 0 0 30 30 re f", 0},
      {"Q-inside-BT", "q 0 1 0 rg BT /F1 20 Tf 20 100 Td (a) Tj Q 30 0 Td (b) Tj ET 0 0 30 30 re f", 0},
      {"unknown-operators", "1 2 frobnicate 0 0 1 rg 20 20 50 50 re f /X foo", 2},
      {"compatibility-section", "BX /Foo 1 bar 1 0 0 rg EX 20 20 50 50 re f", 1},
      {"inline-image-in-BT", "BT /F1 20 Tf 20 100 Td (a) Tj BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI (b) Tj ET", 0},
      {"line-width-from-ExtGState", "/Wide gs 10 10 m 190 10 l S q 1 w 10 40 m 190 40 l S Q 10 70 m 190 70 l S", 0},
      {"missing-resources", "/Nope Do /Shade sh /GS9 gs BT /F9 12 Tf 20 20 Td (x) Tj ET 10 10 20 20 re f", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string test = std::string("ContentParse.Damaged/") + c.name;
    fixtures::Document doc;
    // Each case gets the same two resources, F1 and Wide. Names such as /Nope, /GS9 and /F9 in the
    // last case therefore lead nowhere.
    doc.AddPage({0, 0, 200, 200})
        .Font("F1", "Helvetica")
        .ExtGState("Wide", fixtures::Document::Parse("<< /Type /ExtGState /LW 8 >>"))
        .Content(c.operators);
    // The input is also the reference: the written page has to look like whatever the renderer
    // makes of the damaged one.
    const fs::path in = WriteDoc(doc, test);
    ContentEngine ce(in);
    host::PDPage page = ce.engine.model.AcquirePage(ce.doc, 0);
    host::PDEContent content = ce.pages.AcquireContent(page, nullptr);
    const std::vector<int> types = Types(ce, content);
    EXPECT_EQ(std::count(types.begin(), types.end(), host::kPDEUnknown), c.unknowns);
    ExpectWrittenBackLike(ce, page, in, test);
  }
}

// Operators kept as found (unknown ones, text operators outside BT) between
// elements under one clip: the clip is written once, not again after each of
// them, which made the output grow with their number times the clip's size.
TEST(ContentParse, OperatorsKeptAsFoundLeaveTheClipInEffect) {
  // The modulo keeps the coordinates between 10 and 189, inside the page. With 200 points the clip
  // takes about 1,800 characters, long enough for repeated copies to dominate the output size. The
  // q is closed only after the last square, so the clip covers them all.
  std::string clip = "q 10 10 m";
  for (int i = 0; i < 200; ++i) {
    clip += " " + std::to_string(10 + (i * 7) % 180) + " " + std::to_string(10 + (i * 13) % 180) + " l";
  }
  clip += " h W n";
  std::string operators = clip;
  // Even turns add a Td outside BT and odd turns an unknown operator, each followed by a small
  // square. That makes 200 kept operators, and the x of a square stays below 190 so that its 8
  // units fit on the page.
  for (int i = 0; i < 200; ++i) {
    operators += (i % 2 == 0 ? " 0 -2 Td" : " 1 2 frobnicate") + std::string(" 0 0 1 rg ") + std::to_string(i % 190) +
                 " 20 8 8 re f";
  }
  operators += " Q";
  const std::string test = "ContentParse.KeptAsFoundUnderAClip";
  const fs::path in = OnePage(test, operators);
  ContentEngine ce(in);
  host::PDPage page = ce.engine.model.AcquirePage(ce.doc, 0);
  host::PDEContent content = ce.pages.AcquireContent(page, nullptr);
  const std::vector<int> types = Types(ce, content);
  EXPECT_EQ(std::count(types.begin(), types.end(), host::kPDEUnknown), 200);
  const std::string written = pdf::content::Write(dynamic_cast<pdf::content::Content&>(*content));
  // The input is about 9,000 characters, so the limit is near 27,000. Writing the clip again after
  // each of the 200 kept operators would add some 360,000.
  EXPECT_LT(written.size(), 3 * operators.size());
  std::size_t clips = 0;
  // The search moves on by one character after each hit, so further copies of the clip are counted
  // too.
  for (std::size_t at = written.find("W n"); at != std::string::npos; at = written.find("W n", at + 1)) {
    ++clips;
  }
  EXPECT_EQ(clips, 1U);
  ExpectWrittenBackLike(ce, page, in, test);
}

// Content made to hurt: deep nesting, garbage bytes, a stream cut inside a
// dictionary or an inline image. Parsing and writing must neither crash nor
// recurse without bound.
TEST(ContentParse, HostileContentDoesNotCrash) {
  // Neither the 20,000 marked-content sections nor the 20,000 q are ever closed, so the parser
  // also has to cope with an end of input at full depth.
  std::string deep;
  for (int i = 0; i < 20000; ++i) {
    deep += "/A BMC q ";
  }
  deep += "0 0 10 10 re f";
  std::string garbage;
  // The bytes are the same on each run: 13, 252, 235 and so on. As 7919 is odd, 256 turns in a row
  // give every byte value once, including zero, brackets and other delimiters.
  for (int i = 0; i < 4000; ++i) {
    garbage += static_cast<char>((i * 7919 + 13) % 256);
  }
  const std::string cases[] = {
      deep,
      garbage,
      "q 1 0 0 rg 0 0 10 10 re f /P << /MCID 1 ",
      "BI /W 10 /H 10 /CS /G /BPC 8 ID abc",
      "BT /F1 12 Tf [(a) 10 (b) /x ] TJ ET ] >> ) ( W* W n",
  };
  int i = 0;
  for (const std::string& operators : cases) {
    SCOPED_TRACE(i);
    // The index is raised here, after the trace has used it, so each case gets a folder of its
    // own.
    ContentEngine ce(OnePage("ContentParse.Hostile/" + std::to_string(i++), operators));
    host::PDPage page = ce.engine.model.AcquirePage(ce.doc, 0);
    // Two outcomes are accepted: the content is parsed and written back, or a HostError with the
    // bad-PDF code is thrown. Another exception type is not caught here and fails the test.
    try {
      host::PDEContent content = ce.pages.AcquireContent(page, nullptr);
      ce.read.NumElems(content);
      ce.pages.SetContent(page, nullptr);
      ce.pages.ReleaseContent(page, nullptr);
    } catch (const host::HostError& e) {
      EXPECT_EQ(e.Code(), host::kErrBadPdf) << e.Message();
    }
    // Stands after the try block so that the page is given back on both outcomes.
    ce.engine.model.ReleasePage(page);
  }
}

// Where reading stops part-way, the bytes not understood are written back as
// they stand, once: operands already read for an operator still to come, and
// an inline image without its end, from its BI on.
TEST(ContentParse, DamagePartWayKeepsTheUnreadBytesOnce) {
  // The kept text must appear in the output unbroken, and the shorter piece inside it exactly
  // once.
  struct Case {
    std::string operators;
    std::string kept;
    std::string once;
  };
  // In the first case 1 and 2 are already read as operands when the invalid hex string stops the
  // reading. The text kept has to start at the 1 and not at the string, or the l would lose its
  // operands. The other cases do the same with a TJ, an image without EI and a bad name escape.
  const Case cases[] = {
      {"0 0 m 1 2 <zz> l S", "1 2 <zz> l S", "<zz>"},
      {"q BI /W 1 /H 1 /BPC 8 /CS /G ID abc", "BI /W 1 /H 1 /BPC 8 /CS /G ID abc", "abc"},
      {"BT /F1 1 Tf 5 6 [(a) <zz>] TJ ET", "5 6 [(a) <zz>] TJ ET", "<zz>"},
      {"1 0 0 1 0 0 cm 3 /N#zz Tf", "3 /N#zz Tf", "#zz"},
  };
  // A stream needs a QPDF that owns it, so an empty one is set up outside the loop and outlives
  // the parsed contents. No page or engine is involved here.
  QPDF scratch;
  scratch.emptyPDF();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operators);
    auto content =
        pdf::content::Parse(QPDFObjectHandle::newStream(&scratch, c.operators), QPDFObjectHandle::newDictionary());
    const std::string written = pdf::content::Write(*content);
    EXPECT_NE(written.find(c.kept), std::string::npos) << written;
    const std::size_t first = written.find(c.once);
    // The searched piece is part of the kept text checked above, so a first hit is already covered
    // and this line rejects a second copy.
    EXPECT_EQ(written.find(c.once, first + 1), std::string::npos) << written;
  }
}

TEST(ContentParse, UnreadableContentIsABadPdf) {
  fixtures::Document doc;
  fixtures::Page p = doc.AddPage({0, 0, 200, 200});
  // A number is neither a stream nor an array of streams, so there is no content to read at all.
  p.Object().replaceKey("/Contents", QPDFObjectHandle::newInteger(7));
  ContentEngine ce(WriteDoc(doc, "ContentParse.Unreadable"));
  host::PDPage page = ce.engine.model.AcquirePage(ce.doc, 0);
  try {
    ce.pages.AcquireContent(page, nullptr);
    // This records the failure without leaving the test, so the page is still released below.
    // After the throw there is no content to release.
    ADD_FAILURE() << "no error";
  } catch (const host::HostError& e) {
    EXPECT_EQ(e.Code(), host::kErrBadPdf);
  }
  ce.engine.model.ReleasePage(page);
}

// Setting one element's matrix moves that element only; the others (also one
// under the same clip) stay where they were.
TEST(ContentEdit, SetMatrixMovesExactlyOneElement) {
  const std::string clip = "q 0 0 150 150 re W n ";
  const std::string before = clip +
                             "1 0 0 rg 10 10 30 30 re f 0 0 1 rg 60 60 30 30 re f Q "
                             "BT /F1 20 Tf 20 170 Td (Hi) Tj ET";
  // The reference wraps only the blue rectangle in a q, cm and Q of its own, inside the clip. The
  // clip itself stays put, and so does the text after it.
  const std::string expected = clip +
                               "1 0 0 rg 10 10 30 30 re f 0 0 1 rg q 1 0 0 1 25 -40 cm 60 60 30 30 re f Q Q "
                               "BT /F1 20 Tf 20 170 Td (Hi) Tj ET";
  const std::string test = "ContentEdit.SetMatrix";
  ContentEngine ce(OnePage(test, before));
  const fs::path reference = OnePage(test, expected, "reference.pdf");
  host::PDPage page = ce.engine.model.AcquirePage(ce.doc, 0);
  host::PDEContent content = ce.pages.AcquireContent(page, nullptr);
  ASSERT_EQ(Types(ce, content), (std::vector<int>{host::kPDEPath, host::kPDEPath, host::kPDEText}));
  host::PDEElement blue = ce.read.GetElem(content, 1);
  // Blue covers 60 to 90 on both axes under an identity matrix. With the shift it covers x 85 to
  // 115 and y 20 to 50, still inside the clip of 150, so none of it is cut off.
  ce.write.SetMatrix(blue, pdf::content::ToFixed({1, 0, 0, 1, 25, -40}));
  // The edit survives a release and a later acquire.
  ce.pages.ReleaseContent(page, nullptr);
  // The handles are fetched anew after the second acquire, rather than relying on those from
  // before the release.
  content = ce.pages.AcquireContent(page, nullptr);
  ExpectMatrixNear(ce.read.GetMatrix(ce.read.GetElem(content, 1)), {1, 0, 0, 1, 25, -40});
  ce.pages.SetContent(page, nullptr);
  ce.pages.ReleaseContent(page, nullptr);
  // Once the edit has been written, the last release leaves nothing kept.
  EXPECT_EQ(ce.pages.KeptCount(), 0u);
  ce.engine.model.ReleasePage(page);
  const fs::path out = Dir(test) / "out.pdf";
  ce.engine.model.SaveDoc(ce.doc, out.string());
  EXPECT_TRUE(testing_support::PagesRenderAlike(reference, 0, out, 0, {}, test + "/compare"));
}

// A soft mask applied under the element's old matrix moves with it.
TEST(ContentEdit, SoftMaskMovesWithItsElement) {
  const std::string test = "ContentEdit.SoftMask";
  // Builds input and reference with the same mask and state, so that only the page operators
  // differ.
  const auto build = [&](const std::string& operators, const std::string& name) {
    fixtures::Document doc;
    QPDFObjectHandle mask = doc.Form({0, 0, 200, 200}, "1 g 20 20 60 60 re f");
    // A luminosity mask takes its values from a transparency group. The white square from 20 to 80
    // lets the paint through, and outside it nothing shows.
    mask.getDict().replaceKey("/Group", fixtures::Document::Parse("<< /S /Transparency /CS /DeviceGray >>"));
    QPDFObjectHandle state =
        fixtures::Document::Parse("<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity >> >>");
    // The mask form is an indirect stream, which the parsed text cannot contain, so it is put in
    // through its handle.
    state.getKey("/SMask").replaceKey("/G", mask);
    doc.AddPage({0, 0, 200, 200}).ExtGState("GS1", state).Content(operators);
    return WriteDoc(doc, test, name);
  };
  ContentEngine ce(build("q /GS1 gs 1 0 0 rg 0 0 200 200 re f Q", "in.pdf"));
  // Here the graphics state is set after the cm, so the mask is placed under the moved matrix and
  // the visible square runs from 70 to 130. Writing the state ahead of the new matrix would leave
  // the mask at 20 to 80.
  const fs::path reference = build("q 1 0 0 1 50 50 cm /GS1 gs 1 0 0 rg 0 0 200 200 re f Q", "reference.pdf");
  host::PDPage page = ce.engine.model.AcquirePage(ce.doc, 0);
  host::PDEContent content = ce.pages.AcquireContent(page, nullptr);
  ASSERT_EQ(Types(ce, content), (std::vector<int>{host::kPDEPath}));
  ce.write.SetMatrix(ce.read.GetElem(content, 0), pdf::content::ToFixed({1, 0, 0, 1, 50, 50}));
  ExpectWrittenBackLike(ce, page, reference, test);
}

// Moving every run of a text element alike keeps its operators as they are;
// moving runs differently places each run by its own matrix.
TEST(ContentEdit, TextRunsMoveAloneOrTogether) {
  const std::string test = "ContentEdit.TextRuns";
  ContentEngine ce(OnePage(test, "BT /F1 20 Tf 20 150 Td (Ab) Tj 0 -40 Td (Cd) Tj ET"));
  const fs::path reference =
      OnePage(test, "BT /F1 20 Tf 20 150 Td (Ab) Tj ET BT /F1 20 Tf 50 100 Td (Cd) Tj ET", "reference.pdf");
  host::PDPage page = ce.engine.model.AcquirePage(ce.doc, 0);
  host::PDEContent content = ce.pages.AcquireContent(page, nullptr);
  host::PDEElement text = ce.read.GetElem(content, 0);
  // The second run starts at (20, 150 - 40) = (20, 110) and is given the absolute position (50,
  // 100). The first run keeps its matrix, so the two no longer move alike and a single shift of
  // the element cannot express the result.
  ce.write.TextSetRunMatrix(text, 1, pdf::content::ToFixed({1, 0, 0, 1, 50, 100}));
  ExpectWrittenBackLike(ce, page, reference, test);
}

// A removed element is gone from the page; an edited content is kept after its
// last release until it is written, and freed then.
TEST(ContentEdit, RemovedElementIsGoneAndEditsAreKeptUntilWritten) {
  const std::string test = "ContentEdit.Remove";
  ContentEngine ce(OnePage(test, "/Span BMC 1 0 0 rg 10 10 30 30 re f EMC 0 0 1 rg 60 60 30 30 re f"));
  const fs::path reference = OnePage(test, "0 0 1 rg 60 60 30 30 re f", "reference.pdf");
  host::PDPage page = ce.engine.model.AcquirePage(ce.doc, 0);
  host::PDEContent content = ce.pages.AcquireContent(page, nullptr);
  // The path is taken out of the Span container and not from the page content. The container stays
  // as element 0, now empty, which is what the check after the second acquire relies on.
  ce.write.RemoveElem(ce.read.GetContainerContent(ce.read.GetElem(content, 0)), 0);
  ce.pages.ReleaseContent(page, nullptr);
  EXPECT_EQ(ce.pages.KeptCount(), 1u);
  content = ce.pages.AcquireContent(page, nullptr);
  EXPECT_EQ(ce.read.NumElems(ce.read.GetContainerContent(ce.read.GetElem(content, 0))), 0);
  ce.pages.SetContent(page, nullptr);
  ce.pages.ReleaseContent(page, nullptr);
  EXPECT_EQ(ce.pages.KeptCount(), 0u);
  // The single hold was given back above, so one more release is an error instead of being
  // ignored.
  EXPECT_THROW(ce.pages.ReleaseContent(page, nullptr), host::HostError);
  ce.engine.model.ReleasePage(page);
  const fs::path out = Dir(test) / "out.pdf";
  ce.engine.model.SaveDoc(ce.doc, out.string());
  EXPECT_TRUE(testing_support::PagesRenderAlike(reference, 0, out, 0, {}, test + "/compare"));
}

// A written content takes the place of the page's own stream, never of one that
// another page or a form still draws; what it replaces is kept compressed.
TEST(ContentEdit, SetContentLeavesStreamsOthersDraw) {
  const std::string both = "1 0 0 rg 10 10 30 30 re f 0 0 1 rg 60 60 30 30 re f";
  struct Case {
    const char* name;
    // Gives page 0 the content `both` and page 1 a content of its own.
    std::function<void(fixtures::Document&)> build;
  };
  // Page 0 shows the same red and blue squares in each case; what differs is how its stream is
  // stored and who else refers to it.
  const Case cases[] = {
      {"own-stream",
       [&](fixtures::Document& doc) {
         doc.AddPage({0, 0, 200, 200}).Content(both);
         doc.AddPage({0, 0, 200, 200}).Content("0 1 0 rg 20 20 40 40 re f");
       }},
      {"own-array",
       [&](fixtures::Document& doc) {
         // Two calls to Content give the page an array of two streams. Red lies in the first and
         // blue in the second, so the write has to replace the array as a whole.
         doc.AddPage({0, 0, 200, 200}).Content("1 0 0 rg 10 10 30 30 re f").Content("0 0 1 rg 60 60 30 30 re f");
         doc.AddPage({0, 0, 200, 200}).Content("0 1 0 rg 20 20 40 40 re f");
       }},
      {"stream-shared-by-pages",
       [&](fixtures::Document& doc) {
         fixtures::Page first = doc.AddPage({0, 0, 200, 200}).Content(both);
         doc.AddPage({0, 0, 200, 200}).Object().replaceKey("/Contents", first.Object().getKey("/Contents"));
       }},
      {"stream-in-another-page's-array",
       [&](fixtures::Document& doc) {
         // Page 1 draws the stream of page 0 and then a small green square of its own. The leading
         // space in the second stream keeps its 0 apart from the f that ends the first.
         fixtures::Page first = doc.AddPage({0, 0, 200, 200}).Content(both);
         doc.AddPage({0, 0, 200, 200})
             .Object()
             .replaceKey("/Contents", QPDFObjectHandle::newArray(
                                          {first.Object().getKey("/Contents"), doc.Stream(" 0 1 0 rg 0 0 9 9 re f")}));
       }},
      {"stream-that-is-a-form",
       [&](fixtures::Document& doc) {
         // One stream serves as the contents of page 0 and as a form drawn by page 1, so changing
         // it in place would also remove the red square from page 1.
         QPDFObjectHandle form = doc.Form({0, 0, 200, 200}, both);
         doc.AddPage({0, 0, 200, 200}).Object().replaceKey("/Contents", form);
         doc.AddPage({0, 0, 200, 200}).XObject("Fm", form).Content("/Fm Do");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string test = std::string("ContentEdit.SetContentShared/") + c.name;
    fixtures::Document doc;
    c.build(doc);
    const fs::path in = WriteDoc(doc, test);
    const fs::path reference = OnePage(test, "0 0 1 rg 60 60 30 30 re f", "reference.pdf");
    ContentEngine ce(in);
    host::PDPage page = ce.engine.model.AcquirePage(ce.doc, 0);
    host::PDEContent content = ce.pages.AcquireContent(page, nullptr);
    // Both squares must be found however the content is split up, since element 0 is taken to be
    // the red one below.
    ASSERT_EQ(ce.read.NumElems(content), 2);
    ce.write.RemoveElem(content, 0);
    ce.pages.SetContent(page, nullptr);
    ce.pages.ReleaseContent(page, nullptr);
    ce.engine.model.ReleasePage(page);
    const fs::path out = Dir(test) / "out.pdf";
    ce.engine.model.SaveDoc(ce.doc, out.string());
    EXPECT_TRUE(testing_support::PagesRenderAlike(reference, 0, out, 0, {}, test + "/compare0"));
    // Page 1 is compared with the input, as it must look the same whether or not it shared a
    // stream with page 0.
    EXPECT_TRUE(testing_support::PagesRenderAlike(in, 1, out, 1, {}, test + "/compare1"));
    QPDF written;
    // The saved file is read by a separate QPDF, so the checks below see what is on disk and not
    // the state of the engine.
    written.processFile(out.string().c_str());
    QPDFObjectHandle first = written.getAllPages().at(0);
    QPDFObjectHandle contents = first.getKey("/Contents");
    // Page 0 must end up with one stream, also where it started with an array.
    ASSERT_TRUE(contents.isStream());
    EXPECT_EQ(contents.getDict().getKey("/Filter").unparse(), "/FlateDecode");
  }
}

// Sharing made after a page was written (here through the Cos layer) is seen
// when the page is written again.
TEST(ContentEdit, SetContentSeesStreamsSharedSinceLastWritten) {
  const std::string test = "ContentEdit.SetContentSharedLater";
  fixtures::Document doc;
  doc.AddPage({0, 0, 200, 200}).Content("1 0 0 rg 10 10 30 30 re f 0 0 1 rg 60 60 30 30 re f");
  doc.AddPage({0, 0, 200, 200}).Content("0 1 0 rg 20 20 40 40 re f");
  const fs::path in = WriteDoc(doc, test);
  const fs::path blue = OnePage(test, "0 0 1 rg 60 60 30 30 re f", "blue.pdf");
  const fs::path empty = OnePage(test, "", "empty.pdf");
  ContentEngine ce(in);
  host::PDPage first = ce.engine.model.AcquirePage(ce.doc, 0);
  host::PDPage second = ce.engine.model.AcquirePage(ce.doc, 1);
  // Each call removes what is then the first element: red on the first call and blue on the
  // second.
  auto removeFirstElement = [&] {
    host::PDEContent content = ce.pages.AcquireContent(first, nullptr);
    ce.write.RemoveElem(content, 0);
    ce.pages.SetContent(first, nullptr);
    ce.pages.ReleaseContent(first, nullptr);
  };
  removeFirstElement();
  // Taken after the first write, so this is the stream that write left behind, holding only blue.
  // Putting it into the second page makes both pages draw it.
  const host::CosObj contents = ce.engine.cos.DictGet(ce.engine.model.GetPageCosObj(first), "Contents");
  ce.engine.cos.DictPut(ce.engine.model.GetPageCosObj(second), "Contents", contents);
  // The stream was the page's own at the last write but is shared now. The first page must become
  // empty while the second keeps blue, which fails if the earlier finding about sharing is reused.
  removeFirstElement();
  ce.engine.model.ReleasePage(first);
  ce.engine.model.ReleasePage(second);
  const fs::path out = Dir(test) / "out.pdf";
  ce.engine.model.SaveDoc(ce.doc, out.string());
  EXPECT_TRUE(testing_support::PagesRenderAlike(empty, 0, out, 0, {}, test + "/compare0"));
  EXPECT_TRUE(testing_support::PagesRenderAlike(blue, 0, out, 1, {}, test + "/compare1"));
}

class ContentRoundTrip : public ::testing::TestWithParam<std::string> {};

// An unchanged model written back renders as the original did.
TEST_P(ContentRoundTrip, UnchangedContentRendersAlike) {
  const fixtures::Fixture* fixture = fixtures::FindFixture(GetParam());
  ASSERT_NE(fixture, nullptr);
  const std::string test = "ContentRoundTrip/" + GetParam();
  fixtures::Document doc = fixture->build({});
  const fs::path in = WriteDoc(doc, test);
  // Stays empty unless the fixture has an owner password, so plain files are opened without one.
  std::optional<std::string> password;
  if (!fixture->ownerPassword.empty()) {
    password = std::string(fixture->ownerPassword);
  }
  ContentEngine ce(in, password);
  const fs::path out = RoundTrip(ce, Dir(test) / "out.pdf");
  // Opened on the input to get the page count, so the loop follows the original's pages and not
  // those of the written file.
  testing_support::PdfRenderer original(in);
  for (int i = 0; i < original.PageCount(); ++i) {
    EXPECT_TRUE(testing_support::PagesRenderAlike(in, i, out, i, {}, test + "/compare/page" + std::to_string(i)))
        << "page " << i;
  }
}

// Builds the parameter list from the catalogue, so a fixture added there is tested here without
// further changes. The one named large is left out by name. Files with only an owner password stay
// in, because they open for viewing without it.
std::vector<std::string> RoundTripFixtures() {
  std::vector<std::string> names;
  for (const fixtures::Fixture& f : fixtures::Catalogue()) {
    // Files that need a password to open cannot be rendered by the comparison.
    if (f.name != "large" && f.userPassword.empty()) {
      names.emplace_back(f.name);
    }
  }
  return names;
}

// GoogleTest accepts only letters, digits and underscores in a test name, so form-xobjects becomes
// form_xobjects. The parameter keeps its hyphen, which the fixture lookup needs. Two fixture names
// that differ only in that character would clash.
INSTANTIATE_TEST_SUITE_P(Fixtures, ContentRoundTrip, ::testing::ValuesIn(RoundTripFixtures()), [](const auto& param) {
  std::string name = param.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
});

}  // namespace
