// A page's content made a form XObject without parsing it: carried as stored
// when it decodes in full, joined when it is several streams, with pending
// edits when it has any, and refused, naming the page, when nothing decodes.

#include "fixtures/FixtureBuilder.h"
#include "host/HostError.h"
#include "pdf/ContentTables.h"
#include "pdf/Document.h"
#include "pdf/EngineTestSupport.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDFObjectHandle.hh>

#include <string>

namespace {

namespace fs = std::filesystem;
using engine_test::Engine;

// The PDF comment on the first line draws nothing. Finding it again in a form shows that the bytes
// were carried over and not written anew from parsed operators.
constexpr const char* kStored = "%kept as stored\n1 0 0 rg 10 10 50 50 re f";

// Holds a source document and an empty second one in the same engine. The two content interfaces
// are built from engine.model, so engine has to stay declared before them.
struct Session {
  Engine engine;
  pdf::PagePDEContentImpl pages{engine.model};
  pdf::PDFEditWriteImpl write{engine.model};
  host::PDDoc doc = nullptr;
  host::PDDoc other = nullptr;

  explicit Session(const fs::path& file) {
    doc = engine.model.OpenDoc(file.string(), std::nullopt);
    other = engine.model.CreateDoc();
  }

  // The form made of page `index` in `target`, as an object of that document.
  QPDFObjectHandle FormOf(int index, host::PDDoc target) {
    host::PDPage page = engine.model.AcquirePage(doc, index);
    const host::PDEContentStream made = pages.ContentAsForm(page, target);
    engine.model.ReleasePage(page);
    // The slot is a number in the target document's own object table, so it must be looked up
    // there and not in the source document.
    return engine.model.FindDocument(target)->Object(made.stream.slot);
  }
};

// Returns the bytes as stored, still compressed. The length is passed along because such data can
// contain zero bytes.
std::string RawData(QPDFObjectHandle stream) {
  auto buffer = stream.getRawStreamData();
  return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

std::string Data(QPDFObjectHandle stream) {
  // This decode level undoes general-purpose filters such as Flate, which gives the plain
  // operators whatever way the stream is stored.
  auto buffer = stream.getStreamData(qpdf_dl_generalized);
  return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

std::string BBoxOf(QPDFObjectHandle form) {
  return form.getDict().getKey("/BBox").unparse();
}

// Writes one input file with four pages: a single stream, two streams, the first page's stream
// under larger bounds, and a stream that cannot be decoded. The tests refer to them by index, 0 to
// 3.
class ContentAsForm : public testing::Test {
protected:
  void SetUp() override {
    dir_ = testing_support::TestOutputDir("ContentAsForm");
    fixtures::Document fixture;
    fixture.AddPage({0, 0, 200, 100}).Content(kStored);
    fixture.AddPage({0, 0, 200, 100}).Content("q 0 0 1 rg").Content("20 20 30 30 re f Q");
    // Draws the first page's stream on a page of other bounds.
    QPDFObjectHandle shared = fixture.PageAt(0).Object().getKey("/Contents");
    fixture.AddPage({0, 0, 300, 300}).Object().replaceKey("/Contents", shared);
    // The dictionary promises Flate data but the bytes are plain text, so the content has a filter
    // that fails on it.
    fixture.AddPage({0, 0, 200, 100})
        .Object()
        .replaceKey("/Contents", fixture.Stream("this is not deflated data", "<< /Filter /FlateDecode >>"));
    fixture.Write(dir_ / "in.pdf");
  }
  fs::path dir_;
};

TEST_F(ContentAsForm, StoredStreamIsCarriedAsItIsWithThePagesBoundsAndResources) {
  Session s(dir_ / "in.pdf");
  QPDFObjectHandle firstPage = s.engine.model.FindDocument(s.doc)->Qpdf().getAllPages()[0];
  QPDFObjectHandle own = firstPage.getKey("/Contents");
  const std::string stored = RawData(own);
  // If the stored bytes were the plain text, comparing raw data below could not tell a carried
  // stream from one that was decoded and stored again.
  ASSERT_NE(stored, kStored) << "the fixture's streams are expected to be compressed";
  for (const bool otherDocument : {false, true}) {
    SCOPED_TRACE(otherDocument ? "into another document" : "into the same document");
    const host::PDDoc target = otherDocument ? s.other : s.doc;
    QPDFObjectHandle first = s.FormOf(0, target);
    EXPECT_EQ(RawData(first), stored);
    EXPECT_EQ(Data(first), kStored);
    EXPECT_EQ(first.getDict().getKey("/Subtype").getName(), "/Form");
    EXPECT_EQ(BBoxOf(first), "[ 0 0 200 100 ]");
    EXPECT_TRUE(first.getDict().getKey("/Resources").isDictionary());
    // A form for another document must belong to that document, since a PDF file can only refer to
    // its own objects.
    EXPECT_EQ(first.getOwningQPDF(), &s.engine.model.FindDocument(target)->Qpdf());

    // The same stream drawn on a larger page gets a form of its own.
    QPDFObjectHandle larger = s.FormOf(2, target);
    // The bounds are part of the form, so one form per stream would not do: page index 2 would be
    // cut to 200 by 100.
    EXPECT_NE(larger.getObjGen(), first.getObjGen());
    EXPECT_EQ(BBoxOf(larger), "[ 0 0 300 300 ]");
    EXPECT_EQ(BBoxOf(first), "[ 0 0 200 100 ]");
  }
  // The page's own stream is not the form and stays page content.
  EXPECT_FALSE(own.getDict().hasKey("/Subtype"));
  EXPECT_EQ(Data(own), kStored);
}

TEST_F(ContentAsForm, SeveralStreamsBecomeOneAndPendingEditsAreIncluded) {
  Session s(dir_ / "in.pdf");
  // The newline between the parts matters: joined directly, "rg" and "20" would run together as
  // "rg20" and both operators would be lost.
  EXPECT_EQ(Data(s.FormOf(1, s.other)), "q 0 0 1 rg\n20 20 30 30 re f Q");

  host::PDPage page = s.engine.model.AcquirePage(s.doc, 0);
  // Removes the rectangle from the acquired content without calling SetContent, so the edit exists
  // only in memory when the form is made.
  s.write.RemoveElem(s.pages.AcquireContent(page, nullptr), 0);
  const std::string edited = Data(s.FormOf(0, s.other));
  EXPECT_EQ(edited.find(" re"), std::string::npos) << edited;
  s.pages.ReleaseContent(page, nullptr);
  s.engine.model.ReleasePage(page);
}

TEST_F(ContentAsForm, ContentThatCannotBeDecodedIsRefusedNamingThePage) {
  Session s(dir_ / "in.pdf");
  try {
    s.FormOf(3, s.other);
    ADD_FAILURE() << "no error";
  } catch (const host::HostError& error) {
    EXPECT_EQ(error.Code(), host::kErrBadPdf);
    // Index 3 is reported as page 4. Searching backwards from position 0 can match only at the
    // very start, so this means "starts with".
    EXPECT_EQ(std::string(error.Message()).rfind("page 4: ", 0), 0U) << error.Message();
  }
}

TEST_F(ContentAsForm, FormOutlivesItsSourceDocument) {
  Session s(dir_ / "in.pdf");
  // The rectangle is given as left, top, right, bottom, so the new page has the 200 by 100 bounds
  // of the source page.
  host::PDPage page = s.engine.model.CreatePage(s.other, -1, {0, host::IntToFixed(100), host::IntToFixed(200), 0});
  // The source page is released before the form is placed, so only the form itself links the two
  // documents from here on.
  const host::PDEContentStream form = [&] {
    host::PDPage source = s.engine.model.AcquirePage(s.doc, 0);
    const host::PDEContentStream made = s.pages.ContentAsForm(source, s.other);
    s.engine.model.ReleasePage(source);
    return made;
  }();
  host::PDEElement placed = s.write.CreateForm(form.stream, {host::kFixedOne, 0, 0, host::kFixedOne, 0, 0});
  s.write.InsertElem(s.pages.AcquireContent(page, nullptr), host::kPDEInsertAtEnd, placed);
  // SetContent writes the edited content to the page and has to come before the release that gives
  // that content up.
  s.pages.SetContent(page, nullptr);
  s.pages.ReleaseContent(page, nullptr);
  s.write.ReleaseElem(placed);
  s.engine.model.ReleasePage(page);

  // Closing before saving is the point of the test: stream data still to be fetched from the
  // source would be missing when the other document is written.
  s.engine.model.CloseDoc(s.doc);
  s.engine.model.SaveDoc(s.other, (dir_ / "placed.pdf").string());
  EXPECT_TRUE(testing_support::PagesRenderAlike(dir_ / "in.pdf", 0, dir_ / "placed.pdf", 0, {}, "content-as-form"));
}

// A damaged file may point a page's resources, and the optional content
// settings, at a page tree node, which qpdf does not copy into another
// document (it hands back an empty handle that no save can write): the form
// gets empty resources, and the document it went into saves.
TEST_F(ContentAsForm, ResourcesThatAreAPageTreeNodeArriveAsEmptyResources) {
  fixtures::Document fixture;
  fixture.AddPage({0, 0, 200, 100}).Content(kStored);
  QPDFObjectHandle tree = fixture.Catalog().getKey("/Pages");
  fixture.PageAt(0).Object().replaceKey("/Resources", tree);
  fixture.Catalog().replaceKey("/OCProperties", tree);
  fixture.Write(dir_ / "tree-resources.pdf");

  Session s(dir_ / "tree-resources.pdf");
  QPDFObjectHandle form = s.FormOf(0, s.other);
  QPDFObjectHandle resources = form.getDict().getKey("/Resources");
  ASSERT_TRUE(resources.isDictionary()) << resources.unparse();
  EXPECT_TRUE(resources.getKeys().empty()) << resources.unparse();
  EXPECT_FALSE(s.engine.model.FindDocument(s.other)->Qpdf().getRoot().hasKey("/OCProperties"));
  EXPECT_EQ(Data(form), kStored);
  EXPECT_NO_THROW(s.engine.model.SaveDoc(s.other, (dir_ / "tree-resources-form.pdf").string()));
}

}  // namespace
