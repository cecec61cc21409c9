// The PDModel table's pages: boxes through the page tree, rotation, the default
// matrix, transitions and annotations.

#include "fixtures/Fixtures.h"
#include "pdf/Document.h"
#include "pdf/EngineTestSupport.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDFWriter.hh>

#include <optional>

namespace {

using engine_test::Engine;
using engine_test::ExpectHostError;
namespace fs = std::filesystem;

// Arguments come in PDF array order (left, bottom, right, top), but the struct is filled as left,
// top, right, bottom. Code that braces an ASFixedRect directly must use the struct's order.
host::ASFixedRect Rect(double left, double bottom, double right, double top) {
  return {host::FloatToFixed(left), host::FloatToFixed(top), host::FloatToFixed(right), host::FloatToFixed(bottom)};
}

// Prints in PDF array order, not field order, so a failure message can be held against a box in
// the file. Six decimals are enough to show a difference of one fixed step, about 0.000015.
std::string Show(const host::ASFixedRect& r) {
  return "[" + std::to_string(host::FixedToDouble(r.left)) + " " + std::to_string(host::FixedToDouble(r.bottom)) + " " +
         std::to_string(host::FixedToDouble(r.right)) + " " + std::to_string(host::FixedToDouble(r.top)) + "]";
}

// A page tree two levels deep whose inheritable attributes sit on the /Pages
// nodes, written as is:
//   root  /MediaBox [0 0 500 700] /Rotate 90 /Resources
//     page 0: nothing of its own
//     node  /CropBox [10 20 490 680] /Rotate -90
//       page 1: nothing of its own
//       page 2: /MediaBox [612 792 0 0] (upside down), /Rotate 450
fs::path WriteInheritingTree(const fs::path& dir) {
  QPDF qpdf;
  qpdf.emptyPDF();
  // A qpdf object handle refers to the shared object, so every replaceKey on this one edits the
  // document itself.
  QPDFObjectHandle root = qpdf.getRoot().getKey("/Pages");
  root.replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 500 700]"));
  root.replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));
  root.replaceKey("/Resources", QPDFObjectHandle::parse("<< /ProcSet [/PDF] >>"));
  // The node starts with empty /Kids because its pages need it as their /Parent before they can
  // exist; the real array goes in once both are built. It is made indirect so that /Parent and
  // /Kids can refer to each other by reference.
  QPDFObjectHandle node = qpdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Pages /CropBox [10 20 490 680] /Rotate -90 /Kids [] /Count 2 >>"));
  node.replaceKey("/Parent", root);
  // Builds one leaf page. The mark is stored in the page dictionary and travels with it, so the
  // page can still be recognised after it has been moved and saved.
  const auto page = [&](int mark, QPDFObjectHandle parent, const char* own) {
    QPDFObjectHandle dict = QPDFObjectHandle::parse(std::string("<< /Type /Page ") + own + " >>");
    dict.replaceKey("/Parent", parent);
    dict.replaceKey("/Contents", QPDFObjectHandle::newStream(&qpdf, "0 g 10 10 20 20 re f"));
    dict.replaceKey(engine_test::kMarkKey, QPDFObjectHandle::newInteger(mark));
    return qpdf.makeIndirectObject(dict);
  };
  node.replaceKey(
      "/Kids", QPDFObjectHandle::newArray({page(1, node, ""), page(2, node, "/MediaBox [612 792 0 0] /Rotate 450")}));
  root.replaceKey("/Kids", QPDFObjectHandle::newArray({page(0, root, ""), node}));
  // /Count is the number of leaf pages below the node: one direct page plus two under the inner
  // node, although the root has just two kids.
  root.replaceKey("/Count", QPDFObjectHandle::newInteger(3));
  const fs::path file = dir / "inheriting.pdf";
  QPDFWriter writer(qpdf, file.c_str());
  writer.write();
  return file;
}

// What the engine should report for one page, in an array indexed by the page's mark rather than
// its position.
struct Geometry {
  host::ASFixedRect media, crop;
  int rotate;
};

TEST(PDModelBoxes, InheritedFromThePageTreeAndKeptThroughReordering) {
  const fs::path dir = testing_support::TestOutputDir("PDModelBoxes.Inherited");
  const fs::path file = WriteInheritingTree(dir);
  // The nearest value wins and angles don't add up: page 1 takes -90 from its node, read as 270,
  // and ignores the root's 90. Page 0 finds no crop box anywhere, so it gets its media box. Page 2
  // has its own media box, turned upright, but still inherits the node's crop box.
  const Geometry expected[] = {
      {Rect(0, 0, 500, 700), Rect(0, 0, 500, 700), 90},
      {Rect(0, 0, 500, 700), Rect(10, 20, 490, 680), 270},
      {Rect(0, 0, 612, 792), Rect(10, 20, 490, 680), 90},
  };
  // The order lists the marks expected at each position. A failed ASSERT leaves just this lambda,
  // so the test goes on with its next step.
  const auto check = [&](Engine& engine, host::PDDoc doc, const std::vector<int>& order) {
    ASSERT_EQ(engine.model.GetNumPages(doc), static_cast<int>(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i));
      host::PDPage page = engine.model.AcquirePage(doc, static_cast<int>(i));
      const Geometry& want = expected[order[i]];
      // The text after << is evaluated only when the comparison fails, so the box is not fetched a
      // second time in a passing run.
      EXPECT_EQ(engine.model.GetMediaBox(page), want.media) << Show(engine.model.GetMediaBox(page));
      EXPECT_EQ(engine.model.GetCropBox(page), want.crop) << Show(engine.model.GetCropBox(page));
      EXPECT_EQ(engine.model.GetRotate(page), want.rotate);
      engine.model.ReleasePage(page);
    }
  };

  Engine engine;
  host::PDDoc doc = engine.model.OpenDoc(file.string(), std::nullopt);
  check(engine, doc, {0, 1, 2});
  // Moves the last page behind page -1, which means to the front: marks 0, 1, 2 become 2, 0, 1.
  // Page 2 thereby leaves the node that gave it its crop box, so the value has to move along with
  // it.
  engine.model.MovePage(doc, -1, 2);
  check(engine, doc, {2, 0, 1});
  const fs::path saved = dir / "saved.pdf";
  engine.model.SaveDoc(doc, saved.string());
  EXPECT_EQ(engine_test::QpdfCheck(saved).exitCode, 0) << engine_test::QpdfCheck(saved).output;
  EXPECT_EQ(engine_test::MarksInFile(saved), (std::vector<int>{2, 0, 1}));

  // The tree is now flat: one /Pages node whose kids are the pages.
  QPDF qpdf;
  // Read with qpdf directly, since the engine's getters would give the same answers for a nested
  // tree.
  qpdf.processFile(saved.c_str());
  QPDFObjectHandle pages = qpdf.getRoot().getKey("/Pages");
  EXPECT_EQ(pages.getKey("/Count").getIntValue(), 3);
  for (QPDFObjectHandle kid : pages.getKey("/Kids").aitems()) {
    EXPECT_EQ(kid.getKey("/Type").getName(), "/Page");
    EXPECT_TRUE(kid.getKey("/Parent").isSameObjectAs(pages));
    // getKey looks in the page's own dictionary and does not climb to the parent, so this holds
    // only if the root's /Resources were put on each page when the tree was flattened.
    EXPECT_TRUE(kid.getKey("/Resources").isDictionary());
  }
  host::PDDoc reopened = engine.model.OpenDoc(saved.string(), std::nullopt);
  check(engine, reopened, {2, 0, 1});
}

TEST(PDModelBoxes, DefaultsAndOwnBoxes) {
  const fs::path dir = testing_support::TestOutputDir("PDModelBoxes.Defaults");
  // A page without any media box reads as US Letter.
  QPDF bare;
  bare.emptyPDF();
  QPDFObjectHandle root = bare.getRoot().getKey("/Pages");
  QPDFObjectHandle lone = bare.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page >>"));
  lone.replaceKey("/Parent", root);
  root.replaceKey("/Kids", QPDFObjectHandle::newArray({lone}));
  root.replaceKey("/Count", QPDFObjectHandle::newInteger(1));
  const fs::path barePath = dir / "bare.pdf";
  QPDFWriter writer(bare, barePath.c_str());  // keeps the name: it must outlive the writer
  writer.write();

  // The first page of this fixture has all three inner boxes; the second has a media and a crop
  // box but none of the three.
  fixtures::Document boxes = fixtures::FindFixture("page-boxes")->build({});
  boxes.Write(dir / "boxes.pdf");

  Engine engine;
  host::PDDoc bareDoc = engine.model.OpenDoc(barePath.string(), std::nullopt);
  host::PDPage barePage = engine.model.AcquirePage(bareDoc, 0);
  EXPECT_EQ(engine.model.GetMediaBox(barePage), Rect(0, 0, 612, 792));
  EXPECT_EQ(engine.model.GetCropBox(barePage), Rect(0, 0, 612, 792));
  EXPECT_EQ(engine.model.GetRotate(barePage), 0);

  host::PDDoc doc = engine.model.OpenDoc((dir / "boxes.pdf").string(), std::nullopt);
  host::PDPage all = engine.model.AcquirePage(doc, 0);
  host::PDPage none = engine.model.AcquirePage(doc, 1);
  const struct {
    const char* name;
    host::ASFixedRect onFirst;
  } named[] = {
      {"BleedBox", Rect(27, 27, 585, 765)}, {"TrimBox", Rect(36, 36, 576, 756)}, {"ArtBox", Rect(72, 72, 540, 720)}};
  for (const auto& n : named) {
    SCOPED_TRACE(n.name);
    host::ASFixedRect box{};
    EXPECT_TRUE(engine.model.GetBox(all, engine.atoms.FromString(n.name), box));
    EXPECT_EQ(box, n.onFirst);
    // No fallback to the crop or media box for these.
    EXPECT_FALSE(engine.model.GetBox(none, engine.atoms.FromString(n.name), box));
  }
  EXPECT_EQ(engine.model.GetMediaBox(none), Rect(100, 100, 712, 892));
  EXPECT_EQ(engine.model.GetCropBox(none), Rect(150, 150, 662, 842));
  host::ASFixedRect ignored{};
  // The generic getter refuses the media and crop boxes, which have getters of their own. Names
  // must match in case too: "Trimbox" is an error, not a box that is absent.
  for (const char* other : {"MediaBox", "CropBox", "Trimbox", ""}) {
    ExpectHostError(host::kErrBadParameter, [&] { engine.model.GetBox(all, engine.atoms.FromString(other), ignored); });
  }
  // A number that was not obtained from the atom table is refused like a wrong name.
  ExpectHostError(host::kErrBadParameter, [&] { engine.model.GetBox(all, 0x7777, ignored); });
}

// Fractions of a point survive writing: 1/65536 steps are exact in the file.
TEST(PDModelBoxes, SettersRoundTripExactly) {
  const fs::path dir = testing_support::TestOutputDir("PDModelBoxes.Setters");
  Engine engine;
  host::PDDoc doc = engine.model.CreateDoc();
  host::PDPage page = engine.model.CreatePage(doc, -1, Rect(0, 0, 612, 792));
  // Raw fixed values in field order (left, top, right, bottom), chosen to need the last bit: left
  // is -(3 + 1/65536) and bottom is -7/65536. Rounding to four decimals on writing would already
  // change them.
  const host::ASFixedRect media{-host::kFixedOne * 3 - 1, 0x02FF1234, 0x0263A001, -7};
  const host::ASFixedRect crop = Rect(10.5, 20.25, 400.125, 500.0625);
  const host::ASFixedRect trim{0x00001, 0x00100, 0x10001, 0};
  const host::ASAtom trimBox = engine.atoms.FromString("TrimBox");
  engine.model.SetMediaBox(page, media);
  // Given upside down, stored normalised.
  engine.model.SetCropBox(page, {crop.right, crop.bottom, crop.left, crop.top});
  engine.model.SetBox(page, trimBox, trim);
  engine.model.ReleasePage(page);
  engine.model.SaveDoc(doc, (dir / "boxes.pdf").string());

  host::PDDoc reopened = engine.model.OpenDoc((dir / "boxes.pdf").string(), std::nullopt);
  page = engine.model.AcquirePage(reopened, 0);
  EXPECT_EQ(engine.model.GetMediaBox(page), media) << Show(engine.model.GetMediaBox(page));
  EXPECT_EQ(engine.model.GetCropBox(page), crop);
  host::ASFixedRect box{};
  ASSERT_TRUE(engine.model.GetBox(page, trimBox, box));
  EXPECT_EQ(box, trim);
}

TEST(PDModelRotation, ReadValuesAreNormalised) {
  // Whole multiples of 90 are brought into 0 to 270: -630 + 720 = 90, and 3600090 is 10000 full
  // turns plus 90. Everything else reads as 0, be it 45, 90.5, a name or null. A real such as 90.0
  // counts because its value is whole.
  const struct {
    const char* value;  // PDF syntax stored in /Rotate
    int expected;
  } cases[] = {
      {"0", 0},     {"90", 90},    {"180", 180}, {"270", 270},   {"360", 0},   {"450", 90},
      {"-90", 270}, {"-180", 180}, {"-270", 90}, {"-360", 0},    {"-630", 90}, {"45", 0},
      {"91", 0},    {"90.0", 90},  {"90.5", 0},  {"/Ninety", 0}, {"null", 0},  {"3600090", 90},
  };
  Engine engine;
  host::PDDoc doc = engine.model.CreateDoc();
  host::PDPage page = engine.model.CreatePage(doc, -1, Rect(0, 0, 612, 792));
  // This handle shares the page's dictionary inside the engine. Writing through it goes around
  // SetRotate, which would refuse values such as 45, and it requires GetRotate to read the
  // dictionary anew on each call.
  QPDFObjectHandle dict = engine.model.FindDocument(doc)->Object(engine.model.GetPageCosObj(page).slot);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    dict.replaceKey("/Rotate", QPDFObjectHandle::parse(c.value));
    EXPECT_EQ(engine.model.GetRotate(page), c.expected);
  }
}

TEST(PDModelRotation, SetWritesTheNormalisedValue) {
  const struct {
    int given;
    int stored;
  } cases[] = {{0, 0}, {90, 90}, {-90, 270}, {450, 90}, {-720, 0}, {540, 180}};
  Engine engine;
  host::PDDoc doc = engine.model.CreateDoc();
  host::PDPage page = engine.model.CreatePage(doc, -1, Rect(0, 0, 612, 792));
  const host::CosObj dict = engine.model.GetPageCosObj(page);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    engine.model.SetRotate(page, c.given);
    // Reads the raw entry, because GetRotate normalises by itself and would hide an unnormalised
    // value in the dictionary.
    EXPECT_EQ(engine.cos.GetInteger(engine.cos.DictGet(dict, "Rotate")), c.stored);
    EXPECT_EQ(engine.model.GetRotate(page), c.stored);
  }
  // Sets a known angle first, so the check after the loop can show that a refused call leaves the
  // old value in place.
  engine.model.SetRotate(page, 90);
  for (const int bad : {45, 1, -1, 100}) {
    ExpectHostError(host::kErrBadParameter, [&] { engine.model.SetRotate(page, bad); });
  }
  EXPECT_EQ(engine.model.GetRotate(page), 90);
}

TEST(PDModelRotation, DefaultMatrixShowsTheCropBoxUpright) {
  // Crop box (10, 20)-(110, 220): 100 wide, 200 high.
  constexpr host::ASFixed one = host::kFixedOne;
  const auto f = [](int value) { return host::IntToFixed(value); };
  // A point maps as x' = a*x + c*y + h and y' = b*x + d*y + v. For 90 that is x' = y - 20 and y' =
  // 110 - x, so the crop corner (10, 20) goes to (0, 100) and (110, 220) to (200, 0): a clockwise
  // turn with width and height swapped.
  const struct {
    int rotate;
    host::FixedMatrix expected;
    double width, height;  // of the displayed page
  } cases[] = {
      {0, {one, 0, 0, one, f(-10), f(-20)}, 100, 200},
      {90, {0, -one, one, 0, f(-20), f(110)}, 200, 100},
      {180, {-one, 0, 0, -one, f(110), f(220)}, 100, 200},
      {270, {0, one, -one, 0, f(220), f(-10)}, 200, 100},
  };
  Engine engine;
  host::PDDoc doc = engine.model.CreateDoc();
  host::PDPage page = engine.model.CreatePage(doc, -1, Rect(0, 0, 612, 792));
  engine.model.SetCropBox(page, Rect(10, 20, 110, 220));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotate);
    engine.model.SetRotate(page, c.rotate);
    const host::FixedMatrix m = engine.model.GetDefaultMatrix(page);
    EXPECT_EQ(m, c.expected);
    // The crop box's corners land on the displayed page's corners.
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const auto& [x, y] : {std::pair{10.0, 20.0}, {110.0, 20.0}, {10.0, 220.0}, {110.0, 220.0}}) {
      const double px = host::FixedToDouble(m.a) * x + host::FixedToDouble(m.c) * y + host::FixedToDouble(m.h);
      const double py = host::FixedToDouble(m.b) * x + host::FixedToDouble(m.d) * y + host::FixedToDouble(m.v);
      minX = std::min(minX, px), minY = std::min(minY, py), maxX = std::max(maxX, px), maxY = std::max(maxY, py);
    }
    // Exact comparison works here because all the matrix entries and corners are whole numbers,
    // which doubles hold without rounding.
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(maxX, c.width);
    EXPECT_EQ(maxY, c.height);
  }
}

TEST(PDModelPresentation, TransitionAndDuration) {
  const fs::path dir = testing_support::TestOutputDir("PDModelPresentation.Transition");
  fixtures::Document source;
  source.AddPage(fixtures::kLetter)
      .Object()
      .replaceKey("/Trans", fixtures::Document::Parse("<< /Type /Trans /S /Dissolve /D 1.5 >>"));
  source.PageAt(0).Object().replaceKey("/Dur", QPDFObjectHandle::newReal("2.5"));
  source.AddPage(fixtures::kLetter);
  source.Write(dir / "slides.pdf");

  Engine engine;
  host::PDDoc doc = engine.model.OpenDoc((dir / "slides.pdf").string(), std::nullopt);
  host::PDPage first = engine.model.AcquirePage(doc, 0);
  host::PDPage second = engine.model.AcquirePage(doc, 1);
  const host::CosObj transition = engine.model.GetTransition(first);
  EXPECT_EQ(engine.cos.GetName(engine.cos.DictGet(transition, "S")), "Dissolve");
  EXPECT_EQ(engine.model.GetDuration(first), 2.5);
  // A page without a transition gives a null object and one without a duration gives nullopt, so a
  // missing duration differs from a duration of 0.
  EXPECT_EQ(engine.cos.GetType(engine.model.GetTransition(second)), host::CosType::kNull);
  EXPECT_EQ(engine.model.GetDuration(second), std::nullopt);

  // Move the transition to the second page, drop it from the first.
  engine.model.SetTransition(second, transition);
  // An empty object removes the entry, as nullopt does for the duration.
  engine.model.SetTransition(first, {});
  engine.model.SetDuration(second, 4);
  engine.model.SetDuration(first, std::nullopt);
  // The refused calls all aim at the first page, whose entries were just removed. The null and
  // nullopt checks after reopening therefore also show that none of them stored anything.
  ExpectHostError(host::kErrBadParameter, [&] { engine.model.SetDuration(first, -1.0); });
  ExpectHostError(host::kErrBadParameter, [&] {
    engine.model.SetTransition(first, engine.cos.NewInteger(engine.model.GetCosDoc(doc), false, 3));
  });
  // A second engine supplies a real dictionary from a document the first one does not own. The
  // right type is not enough: the object must belong to the page's document.
  Engine other;
  host::PDDoc otherDoc = other.model.CreateDoc();
  const host::CosObj foreign = other.cos.NewDict(other.model.GetCosDoc(otherDoc), false);
  ExpectHostError(host::kErrBadParameter, [&] { engine.model.SetTransition(first, foreign); });

  engine.model.SaveDoc(doc, (dir / "saved.pdf").string());
  host::PDDoc reopened = engine.model.OpenDoc((dir / "saved.pdf").string(), std::nullopt);
  first = engine.model.AcquirePage(reopened, 0);
  second = engine.model.AcquirePage(reopened, 1);
  EXPECT_EQ(engine.cos.GetType(engine.model.GetTransition(first)), host::CosType::kNull);
  EXPECT_EQ(engine.model.GetDuration(first), std::nullopt);
  EXPECT_EQ(engine.cos.GetNumber(engine.cos.DictGet(engine.model.GetTransition(second), "D")), 1.5);
  EXPECT_EQ(engine.model.GetDuration(second), 4.0);
}

TEST(PDModelAnnotations, SubtypesAndRectsOfTheFixture) {
  const fs::path dir = testing_support::TestOutputDir("PDModelAnnotations.Fixture");
  fixtures::FindFixture("annotations")->build({}).Write(dir / "annotations.pdf");
  Engine engine;
  host::PDDoc doc = engine.model.OpenDoc((dir / "annotations.pdf").string(), std::nullopt);
  host::PDPage page = engine.model.AcquirePage(doc, 0);
  // Listed in /Annots order, as the index passed to GetAnnot is the position in that array.
  const struct {
    const char* subtype;
    host::ASFixedRect rect;
  } expected[] = {
      {"Link", Rect(72, 680, 352, 700)},
      {"Text", Rect(300, 656, 320, 676)},
      {"Highlight", Rect(70, 596, 266, 616)},
      {"FreeText", Rect(72, 480, 300, 540)},
      {"Line", Rect(315, 495, 545, 565)},
      {"Square", Rect(72, 300, 272, 420)},
      {"FileAttachment", Rect(300, 366, 316, 386)},
  };
  ASSERT_EQ(engine.model.GetNumAnnots(page), 7);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(expected[i].subtype);
    const host::PDAnnot annot = engine.model.GetAnnot(page, i);
    EXPECT_TRUE(engine.model.AnnotIsValid(annot));
    EXPECT_EQ(engine.atoms.ToString(engine.model.AnnotGetSubtype(annot)), expected[i].subtype);
    EXPECT_EQ(engine.model.AnnotGetRect(annot), expected[i].rect);
    EXPECT_EQ(engine.model.GetAnnot(page, i), annot);  // the same indirect object, the same handle
  }
  // Seven annotations have indices 0 to 6, so 7 is the first one out of range.
  ExpectHostError(host::kErrBadParameter, [&] { engine.model.GetAnnot(page, 7); });
}

// Every /Annots entry counts, so indices match the array; entries that are not
// annotation dictionaries are reported invalid instead of skipped.
TEST(PDModelAnnotations, OddEntriesAreCountedAndReportedInvalid) {
  const fs::path dir = testing_support::TestOutputDir("PDModelAnnotations.Odd");
  fixtures::Document source;
  fixtures::Page page = source.AddPage(fixtures::kLetter);
  // In order: null, a number, a dictionary without /Subtype, a good Square with its corners
  // swapped, a /Subtype that is a string instead of a name, and a Circle without /Rect.
  page.Object().replaceKey("/Annots", fixtures::Document::Parse(
                                          "[null 42 << /Rect [0 0 10 10] >> << /Subtype /Square /Rect [50 60 10 20] >> "
                                          "<< /Subtype (Text) /Rect [0 0 1 1] >> << /Subtype /Circle >>]"));
  source.Write(dir / "odd.pdf");
  Engine engine;
  host::PDDoc doc = engine.model.OpenDoc((dir / "odd.pdf").string(), std::nullopt);
  host::PDPage p = engine.model.AcquirePage(doc, 0);
  ASSERT_EQ(engine.model.GetNumAnnots(p), 6);
  // Validity depends on a dictionary having a name as its /Subtype. The Circle at index 5 passes
  // although its /Rect is missing.
  const bool valid[] = {false, false, false, true, false, true};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const host::PDAnnot annot = engine.model.GetAnnot(p, i);
    EXPECT_EQ(engine.model.AnnotIsValid(annot), valid[i]);
    if (!valid[i]) {
      // GetAnnot hands out a handle even for a bad entry; the error comes when the handle is used,
      // so callers should ask AnnotIsValid first.
      ExpectHostError(host::kErrBadParameter, [&] { engine.model.AnnotGetSubtype(annot); });
      ExpectHostError(host::kErrBadParameter, [&] { engine.model.AnnotGetRect(annot); });
    }
  }
  // A direct annotation dictionary works like an indirect one; its /Rect is normalised.
  EXPECT_EQ(engine.atoms.ToString(engine.model.AnnotGetSubtype(engine.model.GetAnnot(p, 3))), "Square");
  EXPECT_EQ(engine.model.AnnotGetRect(engine.model.GetAnnot(p, 3)), Rect(10, 20, 50, 60));
  // A different error code from the loop above: the handle is a proper annotation, so the fault
  // lies in the file and not in the argument.
  ExpectHostError(host::kErrBadPdf, [&] { engine.model.AnnotGetRect(engine.model.GetAnnot(p, 5)); });
  // An empty handle is answered with false and raises no error.
  EXPECT_FALSE(engine.model.AnnotIsValid({}));
  // A new page has no /Annots at all, which counts as zero entries.
  EXPECT_EQ(engine.model.GetNumAnnots(engine.model.CreatePage(doc, 0, Rect(0, 0, 10, 10))), 0);
}

}  // namespace
