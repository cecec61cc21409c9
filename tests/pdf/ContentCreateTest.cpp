// Making new elements: paths, standard-font text, marked-content containers and
// forms; copies placed into pages with resource names that are free there;
// clipping to a rectangle; and the errors of misuse.

#include "fixtures/FixtureBuilder.h"
#include "host/HostError.h"
#include "pdf/ContentModel.h"
#include "pdf/ContentTables.h"
#include "pdf/Document.h"
#include "pdf/EngineTestSupport.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <poppler-document.h>
#include <poppler-page.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine_test::Engine;

// One open document with the interfaces that read and change page content. The ones that take
// engine.model need engine to be constructed first, so the order of the members matters.
struct Session {
  Engine engine;
  pdf::PagePDEContentImpl pages{engine.model};
  pdf::PDFEditReadImpl read;
  pdf::PDFEditWriteImpl write{engine.model};
  host::PDDoc doc = nullptr;

  explicit Session(const fs::path& file) { doc = engine.model.OpenDoc(file.string(), std::nullopt); }
  pdf::Document& Doc() { return *engine.model.FindDocument(doc); }

  // Inserts a copy of `element` at the end of every listed page and writes it.
  void AddToPages(host::PDEElement element, const std::vector<int>& indexes) {
    // All pages are edited before the first is written, so each picks its resource names while the
    // others are still pending. The pages get copies, and the caller still has to release the
    // element.
    std::vector<host::PDPage> acquired;
    for (int index : indexes) {
      host::PDPage page = engine.model.AcquirePage(doc, index);
      write.InsertElem(pages.AcquireContent(page, nullptr), host::kPDEInsertAtEnd, element);
      acquired.push_back(page);
    }
    for (host::PDPage page : acquired) {
      // The order is fixed: write the edits, give up the content, then the page it belongs to.
      pages.SetContent(page, nullptr);
      pages.ReleaseContent(page, nullptr);
      engine.model.ReleasePage(page);
    }
  }
};

host::PDEColourValue Rgb(double r, double g, double b) {
  host::PDEColourValue colour;
  colour.space = host::kPDEDeviceRGB;
  colour.value[0] = host::FloatToFixed(r);
  colour.value[1] = host::FloatToFixed(g);
  colour.value[2] = host::FloatToFixed(b);
  return colour;
}

// Sets the same colour for filling and stroking, so one state serves paths painted either way.
host::PDEGraphicState Filled(const host::PDEColourValue& colour) {
  host::PDEGraphicState state;
  state.fill = colour;
  state.stroke = colour;
  return state;
}

std::vector<host::PDEPathSegment> Rect(double x, double y, double w, double h) {
  host::PDEPathSegment s;
  s.op = host::kPDERect;
  s.p[0] = {host::FloatToFixed(x), host::FloatToFixed(y)};
  // The second point holds width and height, as the operands of the PDF operator re do, and not
  // the opposite corner.
  s.p[1] = {host::FloatToFixed(w), host::FloatToFixed(h)};
  return {s};
}

host::FixedMatrix Translation(double x, double y) {
  return {host::kFixedOne, 0, 0, host::kFixedOne, host::FloatToFixed(x), host::FloatToFixed(y)};
}

// The object a page's content names with the operand of its first `op`.
QPDFObjectHandle NamedBy(QPDFObjectHandle page, const std::string& op, const std::string& category) {
  // Expects /Contents to be a single stream, not an array of streams.
  auto buffer = page.getKey("/Contents").getStreamData(qpdf_dl_generalized);
  const std::string data(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  // Relies on the writer putting an operator last on its line. In "/LfxF2 20 Tf" the match is the
  // space before Tf; the search back for a slash skips the size and finds the name, which ends at
  // the next space. The slash stays in the name, as qpdf keys include it.
  const std::size_t at = data.find(" " + op + "\n");
  if (at == std::string::npos) {
    return QPDFObjectHandle::newNull();
  }
  const std::size_t start = data.rfind('/', at);
  const std::string name = data.substr(start, data.find(' ', start) - start);
  return page.getKey("/Resources").getKey(category).getKey(name);
}

// Pixels hold red, green and blue in the low 24 bits, from high to low. The margins allow for
// small colour differences in rendering.
bool IsRed(std::uint32_t p) {
  return ((p >> 16) & 0xffU) > 200 && ((p >> 8) & 0xffU) < 60 && (p & 0xffU) < 60;
}
bool IsWhite(std::uint32_t p) {
  // The top byte is masked off, so its value does not affect the result.
  return (p & 0xffffffU) == 0xffffffU;
}

TEST(ContentCreate, TextGetsAFreeFontNameIsMeasuredByItsMetricsAndExtractsAsWritten) {
  const fs::path dir = testing_support::TestOutputDir("ContentCreate.Text");
  fixtures::Document fixture;
  // The page already uses the name the first created font would get.
  fixture.AddPage({0, 0, 300, 200}).Font("LfxF1", "Courier").Content("BT /LfxF1 10 Tf 10 10 Td (old) Tj ET");
  // This page has no fonts, so the name taken on the first page is free here.
  fixture.AddPage({0, 0, 300, 200}).Content("");
  fixture.Write(dir / "in.pdf");

  Session s(dir / "in.pdf");
  host::PDEGraphicState state = Filled(Rgb(0, 0, 0));
  // The text goes in as UTF-8 and the run below gives it back as single WinAnsi bytes: C3 B6
  // becomes F6, and the three bytes of the euro sign become 80.
  host::PDEElement text = s.write.CreateText(s.doc, "Helvetica-Bold", host::IntToFixed(20),
                                             "HH W\xc3\xb6rld \xe2\x82\xac", Translation(20, 100), state, {});
  ASSERT_EQ(s.read.GetType(text), host::kPDEText);
  ASSERT_EQ(s.read.TextNumRuns(text), 1);
  EXPECT_EQ(s.read.TextGetRunFontName(text, 0), "Helvetica-Bold");
  // WinAnsi bytes: o-umlaut 0xF6, euro 0x80.
  EXPECT_EQ(s.read.TextGetRunText(text, 0), "HH W\xf6rld \x80");
  const host::ASFixedRect box = s.read.TextGetRunBBox(text, 0);
  EXPECT_NEAR(host::FixedToDouble(box.left), 20, 0.01);
  // Helvetica-Bold widths of H H space W o-umlaut r l d space Euro, by their
  // WinAnsi codes.
  const double em = (722 + 722 + 278 + 944 + 611 + 389 + 278 + 611 + 278 + 556) / 1000.0;
  EXPECT_NEAR(host::FixedToDouble(box.right), 20 + 20 * em, 0.01);
  // The baseline is at 100. The box must reach below 98 and above 114, so it covers descenders and
  // capitals and not just the baseline.
  EXPECT_LT(host::FixedToDouble(box.bottom), 100 - 0.1 * 20);
  EXPECT_GT(host::FixedToDouble(box.top), 100 + 0.7 * 20);

  s.AddToPages(text, {0, 1});
  s.write.ReleaseElem(text);
  // The count covers elements made by the caller and not yet released. The copies in the two pages
  // are not among them.
  EXPECT_EQ(s.write.CreatedCount(), 0u);
  s.engine.model.SaveDoc(s.doc, (dir / "out.pdf").string());

  // Reads the saved file with qpdf directly, so the checks do not depend on the engine's own view
  // of it.
  QPDF out;
  out.processFile((dir / "out.pdf").c_str());
  std::vector<QPDFObjectHandle> pages = out.getAllPages();
  // The second page is used because the new text is its only text. On the first page, the first Tf
  // belongs to the old Courier text.
  QPDFObjectHandle second = NamedBy(pages[1], "Tf", "/Font");
  // The old text keeps Courier; the new one is Helvetica-Bold under another name,
  // one font object for both pages.
  EXPECT_EQ(pages[0].getKey("/Resources").getKey("/Font").getKey("/LfxF1").getKey("/BaseFont").getName(), "/Courier");
  ASSERT_TRUE(second.isDictionary());
  EXPECT_EQ(second.getKey("/BaseFont").getName(), "/Helvetica-Bold");
  EXPECT_EQ(pages[1].getKey("/Resources").getKey("/Font").getKey("/LfxF1").getKey("/BaseFont").getName(),
            "/Helvetica-Bold");
  EXPECT_TRUE(pages[0].getKey("/Resources").getKey("/Font").hasKey("/LfxF2"));
  // The same object under two names: LfxF2 on the first page, where LfxF1 was taken, and LfxF1 on
  // the second.
  EXPECT_EQ(pages[0].getKey("/Resources").getKey("/Font").getKey("/LfxF2").getObjGen(), second.getObjGen());

  std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file((dir / "out.pdf").string()));
  ASSERT_TRUE(pdf);
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<poppler::page> page(pdf->create_page(i));
    const auto utf8 = page->text().to_utf8();
    // The extracted text is an array of bytes without a terminator, hence the iterators. Finding
    // the original characters shows that the codes map back to Unicode in another reader.
    EXPECT_NE(std::string(utf8.begin(), utf8.end()).find("HH W\xc3\xb6rld \xe2\x82\xac"), std::string::npos) << i;
  }
}

TEST(ContentCreate, PagesSharingResourcesKeepTheirOwnBindings) {
  const fs::path dir = testing_support::TestOutputDir("ContentCreate.SharedResources");
  fixtures::Document fixture;
  // Both pages refer to one indirect resource dictionary, so a name added to it for one page would
  // be visible on the other.
  QPDFObjectHandle shared = fixture.Indirect(fixtures::Document::Parse("<< /Font << >> >>"));
  for (int i = 0; i < 2; ++i) {
    fixture.AddPage({0, 0, 100, 100}).Content("").Object().replaceKey("/Resources", shared);
  }
  fixture.Write(dir / "in.pdf");

  Session s(dir / "in.pdf");
  QPDF& qpdf = s.Doc().Qpdf();
  std::vector<host::PDEElement> paths;
  // The two graphics states differ only in opacity, which makes it possible to tell afterwards
  // which one a page ended up with.
  for (double opacity : {0.5, 0.25}) {
    QPDFObjectHandle gs = qpdf.makeIndirectObject(fixtures::Document::Parse(
        "<< /Type /ExtGState /ca " + std::to_string(opacity) + " /CA " + std::to_string(opacity) + " >>"));
    host::PDEGraphicState state = Filled(Rgb(1, 0, 0));
    state.extGState = s.Doc().Handle(gs);
    paths.push_back(s.write.CreatePath(Rect(10, 10, 50, 50), host::kPDEFill, state));
  }
  // Both pages are named before either is written: each picks the first free name.
  host::PDPage page0 = s.engine.model.AcquirePage(s.doc, 0);
  host::PDPage page1 = s.engine.model.AcquirePage(s.doc, 1);
  s.write.InsertElem(s.pages.AcquireContent(page0, nullptr), host::kPDEInsertAtEnd, paths[0]);
  s.write.InsertElem(s.pages.AcquireContent(page1, nullptr), host::kPDEInsertAtEnd, paths[1]);
  for (host::PDPage page : {page0, page1}) {
    s.pages.SetContent(page, nullptr);
    s.pages.ReleaseContent(page, nullptr);
    s.engine.model.ReleasePage(page);
  }
  for (host::PDEElement path : paths) {
    s.write.ReleaseElem(path);
  }
  s.engine.model.SaveDoc(s.doc, (dir / "out.pdf").string());

  QPDF out;
  out.processFile((dir / "out.pdf").c_str());
  std::vector<QPDFObjectHandle> pages = out.getAllPages();
  // If both pages had put their state into the shared dictionary under the same free name, the
  // later one would have replaced the earlier, and both would show the same opacity.
  EXPECT_DOUBLE_EQ(NamedBy(pages[0], "gs", "/ExtGState").getKey("/ca").getNumericValue(), 0.5);
  EXPECT_DOUBLE_EQ(NamedBy(pages[1], "gs", "/ExtGState").getKey("/ca").getNumericValue(), 0.25);
}

TEST(ContentCreate, ContainerPropertiesAreInlineOrANamedResource) {
  const fs::path dir = testing_support::TestOutputDir("ContentCreate.Container");
  fixtures::Document fixture;
  fixture.AddPage({0, 0, 100, 100}).Content("");
  fixture.Write(dir / "in.pdf");

  Session s(dir / "in.pdf");
  QPDF& qpdf = s.Doc().Qpdf();
  struct Case {
    std::string properties;  // empty: none
    bool inlined;
  };
  // A content stream cannot contain indirect references, so properties with "1 0 R" must go into
  // the page's resources under a name. Properties with direct values only can be written inline,
  // and without properties there is nothing to do either with.
  const std::vector<Case> cases = {{"", false}, {"<< /Tag 5 >>", true}, {"<< /Tag 5 /Ref 1 0 R >>", false}};
  qpdf.makeIndirectObject(QPDFObjectHandle::newInteger(1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.properties);
    host::CosObj dict;
    if (!c.properties.empty()) {
      QPDFObjectHandle object = QPDFObjectHandle::parse(&qpdf, c.properties);
      dict = s.Doc().Handle(qpdf.makeIndirectObject(object));
    }
    host::PDEElement container = s.write.CreateContainer("CropMarks", dict);
    host::PDEContent children = s.write.CreateContent();
    host::PDEElement path = s.write.CreatePath(Rect(1, 1, 5, 5), host::kPDEStroke, Filled(Rgb(0, 0, 0)));
    s.write.InsertElem(children, host::kPDEInsertAtEnd, path);
    // The children are built as content of their own and then given to the container. The caller
    // still releases the path, the container and this content separately below.
    s.write.SetContainerContent(container, children);
    // Each round adds at the end of the page, so the container of case i is element i when the
    // file is read back.
    s.AddToPages(container, {0});
    s.write.ReleaseElem(path);
    s.write.ReleaseElem(container);
    s.write.ReleaseCreatedContent(children);
  }
  s.engine.model.SaveDoc(s.doc, (dir / "out.pdf").string());

  // Opens the saved file in a fresh session, so that inline or named is judged from what was
  // written and not from state kept in memory.
  Session again(dir / "out.pdf");
  host::PDPage page = again.engine.model.AcquirePage(again.doc, 0);
  host::PDEContent content = again.pages.AcquireContent(page, nullptr);
  ASSERT_EQ(again.read.NumElems(content), static_cast<int>(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    host::PDEElement e = again.read.GetElem(content, static_cast<int>(i));
    ASSERT_EQ(again.read.GetType(e), host::kPDEContainer);
    EXPECT_EQ(again.read.GetContainerTag(e), "CropMarks");
    EXPECT_EQ(again.read.IsContainerInline(e), cases[i].inlined);
    EXPECT_EQ(again.read.NumElems(again.read.GetContainerContent(e)), 1);
    const host::CosObj dict = again.read.GetContainerDict(e);
    if (cases[i].properties.empty()) {
      // Slot 0 stands for no dictionary.
      EXPECT_EQ(dict.slot, 0u);
    } else {
      // The properties are reached by the same call whether they were written inline or as a
      // resource.
      EXPECT_EQ(again.engine.cos.GetInteger(again.engine.cos.DictGet(dict, "Tag")), 5);
    }
  }
  again.pages.ReleaseContent(page, nullptr);
  again.engine.model.ReleasePage(page);
}

TEST(ContentCreate, ClipAndFormDrawOnlyWhereTheyShould) {
  const fs::path dir = testing_support::TestOutputDir("ContentCreate.ClipAndForm");
  fixtures::Document fixture;
  fixture.AddPage({0, 0, 200, 200}).Content("");
  fixture.Write(dir / "in.pdf");

  Session s(dir / "in.pdf");
  QPDF& qpdf = s.Doc().Qpdf();
  // A red page-wide fill inside a container, clipped to the middle square.
  host::PDEElement container = s.write.CreateContainer("Container", {});
  host::PDEContent children = s.write.CreateContent();
  host::PDEElement fill = s.write.CreatePath(Rect(0, 0, 200, 200), host::kPDEFill, Filled(Rgb(1, 0, 0)));
  s.write.InsertElem(children, host::kPDEInsertAtEnd, fill);
  // The same path goes in twice, which gives two separate children, so it can be seen that the
  // clip reaches all of them.
  s.write.InsertElem(children, host::kPDEInsertAtEnd, fill);
  s.write.SetContainerContent(container, children);
  // The rectangle is left, top, right, bottom, so the clip is the square from 50 to 150 both ways.
  // The children are set first because the clip is applied to what the container holds.
  s.write.ClipWithRect(container,
                       {host::IntToFixed(50), host::IntToFixed(150), host::IntToFixed(150), host::IntToFixed(50)});
  host::PDEContent inside = s.read.GetContainerContent(container);
  EXPECT_NE(s.read.GetClip(s.read.GetElem(inside, 0)), nullptr);
  // Both children must refer to the same clip object, not to two equal ones.
  EXPECT_EQ(s.read.GetClip(s.read.GetElem(inside, 0)), s.read.GetClip(s.read.GetElem(inside, 1)));

  // A blue 10-point square form, drawn five times bigger at (0, 150).
  QPDFObjectHandle form = QPDFObjectHandle::newStream(&qpdf, "0 0 1 rg 0 0 10 10 re f");
  form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 10 10]"));
  // The matrix scales by 5 and moves up by 150, so the 10-point square covers 0 to 50 across and
  // 150 to 200 up, which the box checks confirm.
  host::PDEElement placed = s.write.CreateForm(
      s.Doc().Handle(form), {5 * host::kFixedOne, 0, 0, 5 * host::kFixedOne, 0, host::IntToFixed(150)});
  const host::ASFixedRect formBox = s.read.GetBBox(placed);
  EXPECT_EQ(formBox.left, 0);
  EXPECT_EQ(formBox.right, host::IntToFixed(50));
  EXPECT_EQ(formBox.top, host::IntToFixed(200));

  s.AddToPages(container, {0});
  s.AddToPages(placed, {0});
  for (host::PDEElement e : {container, fill, placed}) {
    s.write.ReleaseElem(e);
  }
  s.write.ReleaseCreatedContent(children);
  s.engine.model.SaveDoc(s.doc, (dir / "out.pdf").string());

  // At 72 dots per inch one pixel is one point, so page coordinates can be used as pixel
  // positions, with rows counted from the top.
  const testing_support::Image image = testing_support::RenderPage(dir / "out.pdf", 0, 72);
  ASSERT_EQ(image.width, 200);
  EXPECT_TRUE(IsRed(image.At(100, 100)));
  // These three points lie left of, right of and below the clip square. The fill covers the whole
  // page, so without the clip they would be red.
  EXPECT_TRUE(IsWhite(image.At(25, 100)));
  EXPECT_TRUE(IsWhite(image.At(175, 100)));
  EXPECT_TRUE(IsWhite(image.At(100, 175)));
  // The form: image rows run from the top, so (25, 25) lies in the square.
  const std::uint32_t blue = image.At(25, 25);
  EXPECT_TRUE((blue & 0xffU) > 200 && ((blue >> 16) & 0xffU) < 60);
  // This point is at x 75, y 175: right of the form, which ends at 50, and above the clip square,
  // which ends at 150.
  EXPECT_TRUE(IsWhite(image.At(75, 25)));
}

TEST(ContentCreate, MisuseIsRefusedAsABadParameter) {
  const fs::path dir = testing_support::TestOutputDir("ContentCreate.Misuse");
  fixtures::Document fixture;
  fixture.AddPage({0, 0, 100, 100}).Content("0 0 10 10 re f");
  fixture.Write(dir / "in.pdf");
  Session s(dir / "in.pdf");
  host::PDPage page = s.engine.model.AcquirePage(s.doc, 0);
  // The page has a single path, so place 2 in the table below lies beyond any position an element
  // can take.
  host::PDEContent content = s.pages.AcquireContent(page, nullptr);
  host::PDEElement path = s.write.CreatePath(Rect(0, 0, 1, 1), host::kPDEFill, {});
  host::PDEContent created = s.write.CreateContent();

  // The calls are wrapped in functions so that each one runs inside the try block of the loop.
  // Arial is not one of the standard fonts, an element taken from a page is not the caller's to
  // release, and the document's root is a dictionary, not a stream.
  const std::vector<std::pair<const char*, std::function<void()>>> misuses = {
      {"unknown font", [&] { s.write.CreateText(s.doc, "Arial", host::kFixedOne, "x", {}, {}, {}); }},
      {"empty path", [&] { s.write.CreatePath({}, host::kPDEFill, {}); }},
      {"place beyond the end", [&] { s.write.InsertElem(content, 2, path); }},
      {"release a page element", [&] { s.write.ReleaseElem(s.read.GetElem(content, 0)); }},
      {"content of a path", [&] { s.write.SetContainerContent(path, created); }},
      {"form from a non-stream", [&] { s.write.CreateForm(s.Doc().Handle(s.Doc().Qpdf().getRoot()), {}); }},
  };
  for (const auto& [what, misuse] : misuses) {
    SCOPED_TRACE(what);
    try {
      misuse();
      ADD_FAILURE() << "accepted";
    } catch (const host::HostError& e) {
      EXPECT_EQ(e.Code(), host::kErrBadParameter);
    }
  }
  s.write.ReleaseCreatedContent(created);
  // A second release of the same content must be noticed and refused, not accepted silently.
  EXPECT_THROW(s.write.ReleaseCreatedContent(created), host::HostError);
  s.write.ReleaseElem(path);
  // Zero also shows that the refused calls left nothing behind: a creation that fails must not
  // register an element.
  EXPECT_EQ(s.write.CreatedCount(), 0u);
  s.pages.ReleaseContent(page, nullptr);
  s.engine.model.ReleasePage(page);
}

}  // namespace
