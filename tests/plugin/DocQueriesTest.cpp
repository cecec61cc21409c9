// Whole-document queries on files built with qpdf: bookmark counts, the form
// fields behind the "Fields" array, trim and bleed counts with the crop box
// union, entry texts, stream digests and embedded file parameters.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/DocQueries.h"
#include "docmodel/FormField.h"
#include "fixtures/FixtureBuilder.h"
#include "support/PluginSession.h"
#include "support/ReferenceDigest.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fixtures::Document;
using host::CosObj;
using host::IntToFixed;
using testing_support::ReferenceMD5;
using namespace std::string_literals;

// Gives a test its own plugin session, output directory and document. The usual path is to build a
// file with qpdf, write it, open it through doc_ and compare the query's answer with what was put
// in.
class DocQueries : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a session
    // without a plugin.
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    // The test's name is part of the directory, so tests of this fixture do not overwrite each
    // other's files.
    dir_ = testing_support::TestOutputDir(std::string("doc-queries-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // Writes `doc` and opens it as the document under test.
  fs::path Open(Document& doc) {
    // The counter goes up before use: the first file is in-1.pdf, the next in-2.pdf. A test that
    // opens several documents keeps them all for inspection.
    const fs::path path = dir_ / ("in-" + std::to_string(++files_) + ".pdf");
    doc.Write(path);
    // ASSERT_TRUE needs a function returning void, and this one returns the path, so a failed open
    // is recorded and the test goes on.
    EXPECT_TRUE(doc_.OpenFile(path.string()));
    return path;
  }

  // A one-page document whose catalog holds `probe` under /Probe.
  void OpenWithProbe(QPDFObjectHandle probe) {
    Document doc;
    doc.AddPage(fixtures::kLetter);
    // The probe is stored as an indirect object, and Probe() finds it again from the catalog
    // through the host.
    doc.Catalog().replaceKey("/Probe", doc.Indirect(std::move(probe)));
    Open(doc);
  }

  // Without a key the result is the probe dictionary itself, with one it is that entry's value.
  // Host keys are written without the slash that qpdf keys carry.
  CosObj Probe(const std::string& key = {}) {
    host::CosTable& cos = session_.host.Cos();
    const CosObj probe = cos.DictGet(cos.GetRoot(session_.host.PDModel().GetCosDoc(doc_.Document())), "Probe");
    return key.empty() ? probe : cos.DictGet(probe, key);
  }

  // Members are destroyed in reverse order, so doc_ goes before the session whose host holds its
  // document. Keep session_ declared first.
  testing_support::PluginSession session_;
  fs::path dir_;
  CAcrobatDoc doc_;
  int files_ = 0;
};

TEST_F(DocQueries, WithoutDocumentEveryQueryFails) {
  CAcrobatDoc none;
  // The outputs in this test start with values that cannot be the answer, so the checks show that
  // a failing query also resets them instead of leaving old results behind.
  int count = 7;
  EXPECT_FALSE(none.CountBookmarks(count));
  EXPECT_EQ(count, 0);
  std::vector<CFormField> fields(2);
  EXPECT_FALSE(none.CollectFormFields(fields));
  EXPECT_TRUE(fields.empty());
  host::ASFixedRect crop{};
  int trim = 5, bleed = 5;
  EXPECT_FALSE(none.CountTrimAndBleedBoxes(crop, trim, bleed));
  EXPECT_EQ(trim, 0);
  EXPECT_EQ(bleed, 0);
}

TEST_F(DocQueries, BookmarksOfTheWholeTreeAreCountedWithoutTheRoot) {
  Document plain;
  plain.AddPage(fixtures::kLetter);
  Open(plain);
  int count = 7;
  EXPECT_FALSE(doc_.CountBookmarks(count)) << "no outlines: no bookmark root";
  EXPECT_EQ(count, 0);
  // The fixture's one document object is reused for three files, and each is closed before the
  // next is opened.
  doc_.Close();

  Document outlined;
  outlined.AddPage(fixtures::kLetter);
  std::vector<fixtures::OutlineItem> items;
  // Three parts with two children each give 3 + 3 * 2 = 9 bookmarks. Counting the root as well
  // would give 10.
  for (int i = 0; i < 3; ++i) {
    // The middle part is closed: closed items count like open ones.
    items.push_back({"Part " + std::to_string(i), 0, "/Fit", false, i != 1, {{"First", 0}, {"Second", 0}}});
  }
  outlined.Outlines(items);
  Open(outlined);
  EXPECT_TRUE(doc_.CountBookmarks(count));
  EXPECT_EQ(count, 9);
  doc_.Close();

  Document empty;
  empty.AddPage(fixtures::kLetter);
  empty.Outlines({});
  Open(empty);
  // count still holds 9 from the document before, so the zero below has to come from this call.
  EXPECT_TRUE(doc_.CountBookmarks(count)) << "a root without items is still a root";
  EXPECT_EQ(count, 0);
}

TEST_F(DocQueries, BookmarkLinksThatLoopBackEndTheWalk) {
  Document doc;
  doc.AddPage(fixtures::kLetter);
  // The root and the items are indirect objects because a loop can be written to a file only
  // through references.
  QPDFObjectHandle root = doc.Indirect(Document::Parse("<< /Type /Outlines >>"));
  std::vector<QPDFObjectHandle> items;
  for (const char* title : {"a", "b", "c"}) {
    QPDFObjectHandle item = doc.Indirect(Document::Parse("<< >>"));
    item.replaceKey("/Title", QPDFObjectHandle::newString(title));
    item.replaceKey("/Parent", root);
    items.push_back(item);
  }
  // The links are set after all items exist, since a points forward to b, b to c, and c back to a.
  items[0].replaceKey("/Next", items[1]);
  items[1].replaceKey("/Next", items[2]);
  items[2].replaceKey("/Next", items[0]);  // the sibling list closes on itself
  items[1].replaceKey("/First", root);     // and a child leads back to the root
  root.replaceKey("/First", items[0]);
  root.replaceKey("/Last", items[2]);
  doc.Catalog().replaceKey("/Outlines", root);
  Open(doc);
  int count = 0;
  EXPECT_TRUE(doc_.CountBookmarks(count));
  // a, b and c count once each. The way from c back to a adds nothing, and neither does the root
  // reached as a child of b, so a walk has to remember where it has been.
  EXPECT_EQ(count, 3);
}

// A form with a plain text field, a non-terminal field whose two kids inherit
// its type, a radio group (terminal: its kids are widgets only), fields whose
// type is missing or no name, and a non-terminal field whose kid lists it again
// (no terminal field below it, and no endless walk).
TEST_F(DocQueries, FormFieldsAreTheTerminalFieldsWithATypeName) {
  Document doc;
  doc.AddPage(fixtures::kLetter);
  // The s suffix makes the first literal a std::string, which lets the C string in keys be
  // appended with +.
  const auto widget = [&doc](const char* keys) {
    return doc.Indirect(Document::Parse("<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] "s + keys + " >>"));
  };
  // The type stands only here. The kids below carry just /T, so their type must come from this
  // parent, and their names are joined to its name with a dot, as in "address.street".
  QPDFObjectHandle address = doc.Indirect(Document::Parse("<< /FT /Tx /T (address) >>"));
  QPDFObjectHandle street = widget("/T (street)");
  QPDFObjectHandle city = widget("/T (city)");
  // kid is a copy of the handle, but qpdf handles refer to a shared object, so the key lands in
  // street and city themselves.
  for (QPDFObjectHandle kid : {street, city}) {
    kid.replaceKey("/Parent", address);
  }
  address.replaceKey("/Kids", QPDFObjectHandle::newArray({street, city}));

  QPDFObjectHandle radio = doc.Indirect(Document::Parse("<< /FT /Btn /Ff 49152 /T (choice) >>"));
  // These kids have no /T and are therefore widgets of the radio group, not fields of their own.
  // The group is reported once, as "choice".
  QPDFObjectHandle on = widget("/AS /Off");
  QPDFObjectHandle off = widget("/AS /Off");
  for (QPDFObjectHandle kid : {on, off}) {
    kid.replaceKey("/Parent", radio);
  }
  radio.replaceKey("/Kids", QPDFObjectHandle::newArray({on, off}));

  QPDFObjectHandle loop = doc.Indirect(Document::Parse("<< /FT /Tx /T (loop) >>"));
  QPDFObjectHandle loopKid = doc.Indirect(Document::Parse("<< /T (kid) >>"));
  loopKid.replaceKey("/Kids", QPDFObjectHandle::newArray({loop}));
  // loop leads to loopKid and loopKid back to loop, so descending through /Kids never reaches a
  // field without kids.
  loop.replaceKey("/Kids", QPDFObjectHandle::newArray({loopKid}));

  // The result keeps the order of this array, with the kids of address in its place. The null
  // entry must be passed over without ending the collection.
  QPDFObjectHandle fields = QPDFObjectHandle::newArray({
      widget("/FT /Tx /T (name)"),
      QPDFObjectHandle::newNull(),
      address,
      radio,
      widget("/T (untyped)"),
      widget("/FT (Tx) /T (string type)"),
      loop,
  });
  QPDFObjectHandle form = QPDFObjectHandle::newDictionary();
  form.replaceKey("/Fields", fields);
  doc.Catalog().replaceKey("/AcroForm", form);
  Open(doc);

  // The list starts with one default entry, and the exact comparison at the end fails if that
  // entry survives.
  std::vector<CFormField> found(1);
  ASSERT_TRUE(doc_.CollectFormFields(found));
  std::vector<std::pair<std::string, std::string>> read;
  for (const CFormField& field : found) {
    read.emplace_back(field.name, field.type);
  }
  // Seven array entries give four fields: address yields two, while the null, the field without
  // /FT, the one whose /FT is a string and the loop yield none.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"name", "Tx"}, {"address.street", "Tx"}, {"address.city", "Tx"}, {"choice", "Btn"}};
  EXPECT_EQ(read, expected);
}

TEST_F(DocQueries, FormFieldsNeedAFormWithAFieldsArray) {
  // These cases cover a form with no /Fields entry and one where /Fields is a number instead of an
  // array. Both must fail and clear the list, which is different from succeeding with no fields.
  for (const char* form : {"", "<< /DA (/Helv 0 Tf 0 g) >>", "<< /Fields 3 >>"}) {
    Document doc;
    doc.AddPage(fixtures::kLetter);
    if (*form != '\0') {
      doc.Catalog().replaceKey("/AcroForm", Document::Parse(form));
    }
    Open(doc);
    std::vector<CFormField> found(1);
    EXPECT_FALSE(doc_.CollectFormFields(found)) << form;
    EXPECT_TRUE(found.empty());
    doc_.Close();
  }
}

// Page 0 cropped with a trim box, page 1 landscape with trim and bleed boxes,
// page 2 reaching below and left of the origin without either.
TEST_F(DocQueries, TrimAndBleedBoxesAreCountedAndCropBoxesJoined) {
  // Only this page has a crop box. For the other two the media box counts as the crop box in the
  // union.
  Document doc;
  doc.AddPage(fixtures::kLetter).CropBox({10, 10, 600, 780}).TrimBox({20, 20, 590, 770});
  doc.AddPage({0, 0, 842, 595}).TrimBox({10, 10, 832, 585}).BleedBox({0, 0, 842, 595});
  doc.AddPage({-20, -30, 500, 500});
  Open(doc);
  host::ASFixedRect crop{};
  int trim = -1, bleed = -1;
  // The counts and the union are filled in although the result is false, so a caller cannot take
  // the return value as a sign of failure.
  EXPECT_FALSE(doc_.CountTrimAndBleedBoxes(crop, trim, bleed)) << "always false";
  EXPECT_EQ(trim, 2);
  EXPECT_EQ(bleed, 1);
  // Left and bottom come from page 2, as min(10, 0, -20) and min(10, 0, -30). Right is page 1's
  // 842 and top is page 0's 780, so no single page could supply the whole answer.
  EXPECT_EQ(crop.left, IntToFixed(-20));
  EXPECT_EQ(crop.bottom, IntToFixed(-30));
  EXPECT_EQ(crop.right, IntToFixed(842));
  EXPECT_EQ(crop.top, IntToFixed(780));
}

TEST_F(DocQueries, EntryTextsFromNamesAndTextStrings) {
  // In a PDF name #c3#a9 stands for two raw bytes, here the UTF-8 form of e-acute. The strings are
  // given in hex so that their exact bytes are visible.
  OpenWithProbe(Document::Parse(
      "<< /Name /Caf#c3#a9 /DocText <436166E92084> /Utf16 <FEFF00470410> /Zero <61620063> /Number 12 >>"));
  struct Case {
    const char* key;
    std::string text;
    std::u16string wide;
  };
  const std::vector<Case> cases = {
      {"Name", "Caf\xC3\xA9", u"Caf\u00E9"},
      {"DocText", "Caf\xC3\xA9 \xE2\x80\x94", u"Caf\u00E9 \u2014"},  // PDFDocEncoding: e-acute, em dash
      {"Utf16", "G\xD0\x90", u"G\u0410"},
      {"Zero", "ab", u"ab\0c"s},  // host text ends at the first zero
      {"Number", "", u""},
      {"Missing", "", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetEntryText(Probe(), c.key), c.text) << c.key;
    EXPECT_EQ(GetEntryWideText(Probe(), c.key), c.wide) << c.key;
  }
  host::CosTable& cos = session_.host.Cos();
  // An array cannot be searched by key. Both text functions must turn the host's error into empty
  // text and let nothing escape to the caller.
  const CosObj array = cos.NewArray(session_.host.PDModel().GetCosDoc(doc_.Document()), false);
  EXPECT_EQ(GetEntryText(array, "Name"), "") << "not a dictionary: the host's error is caught";
  EXPECT_EQ(GetEntryWideText(array, "Name"), u"");

  // Unlike the text functions, this one does no decoding and tells "no text" apart from empty text
  // by returning nullopt.
  EXPECT_EQ(GetNameOrString(Probe("Name")), "Caf\xC3\xA9");
  // Six bytes are expected, byte order mark included. The s suffix keeps the literal from ending
  // at its zero byte.
  EXPECT_EQ(GetNameOrString(Probe("Utf16")), "\xFE\xFF\x00G\x04\x10"s) << "a string's bytes as stored";
  EXPECT_EQ(GetNameOrString(Probe("Number")), std::nullopt);
  EXPECT_EQ(GetNameOrString(Probe("Missing")), std::nullopt);
}

// Streams of exactly 1024 bytes (stored compressed, digested decoded), one
// byte, none, one whose filter cannot be decoded, and a dictionary.
TEST_F(DocQueries, StreamDigestsAreOfTheDecodedData) {
  std::string block;
  // Because 7 is odd, the bytes run through all 256 values before they repeat, so the block holds
  // four equal rounds. It therefore contains zeros and high bytes and still compresses well.
  for (int i = 0; i < 1024; ++i) {
    block += static_cast<char>((i * 7) & 0xFF);
  }
  Document doc;
  doc.AddPage(fixtures::kLetter);
  QPDFObjectHandle probe = QPDFObjectHandle::newDictionary();
  probe.replaceKey("/Block", doc.Stream(block));
  probe.replaceKey("/Byte", doc.Stream("a"));
  probe.replaceKey("/Empty", doc.Stream(""));
  probe.replaceKey("/Jpeg", doc.Stream("not a jpeg", "<< /Filter /DCTDecode >>"));
  probe.replaceKey("/Dict", Document::Parse("<< /Length 3 >>"));
  doc.Catalog().replaceKey("/Probe", doc.Indirect(probe));
  const fs::path path = Open(doc);

  // qpdf reads the file on its own to confirm the compression. If the block were stored plain,
  // digesting the stored bytes would give the same result and the test would prove nothing.
  QPDF written;
  written.processFile(path.c_str());
  ASSERT_EQ(written.getRoot().getKey("/Probe").getKey("/Block").getDict().getKey("/Filter").getName(), "/FlateDecode")
      << "the block should be stored compressed";

  std::string digest = "stale";
  ASSERT_TRUE(ComputeStreamMD5(Probe("Block"), digest));
  EXPECT_EQ(digest, ReferenceMD5(block));
  ASSERT_TRUE(ComputeStreamMD5(Probe("Byte"), digest));
  EXPECT_EQ(digest, "0cc175b9c0f1b6a831c399e269772661");  // md5sum of the single byte "a"
  // A stream with no data fails just like one that cannot be decoded. In each case the old digest
  // must be gone, so that a caller cannot mistake it for a new one.
  for (const char* key : {"Empty", "Jpeg", "Dict", "Missing"}) {
    digest = "stale";
    EXPECT_FALSE(ComputeStreamMD5(Probe(key), digest)) << key;
    EXPECT_EQ(digest, "") << key;
  }
}

TEST_F(DocQueries, EmbeddedFileParamsOrTheStoredLength) {
  // 3000 equal bytes shrink well below 3000 when compressed, which keeps the size given in the
  // parameters distinct from the stored length used in their place.
  const std::string data(3000, 'x');
  Document doc;
  doc.AddPage(fixtures::kLetter);
  QPDFObjectHandle probe = QPDFObjectHandle::newDictionary();
  QPDFObjectHandle filespec = doc.Filespec("notes.txt", data, "text/plain", "notes");
  // The parameters belong to the embedded file stream, so the probe points at the stream under /EF
  // /F and not at the file specification.
  probe.replaceKey("/WithParams", filespec.getKey("/EF").getKey("/F"));
  probe.replaceKey("/WithoutParams", doc.Stream(data, "<< /Type /EmbeddedFile >>"));
  probe.replaceKey("/NullParams", doc.Stream(data, "<< /Type /EmbeddedFile /Params null >>"));
  probe.replaceKey("/OddSize", doc.Stream(data, "<< /Type /EmbeddedFile /Params << /Size (big) /ModDate /D:1 >> >>"));
  doc.Catalog().replaceKey("/Probe", doc.Indirect(probe));
  const fs::path path = Open(doc);

  // The lengths the streams were written with, compressed, as an independent reader sees them.
  QPDF written;
  written.processFile(path.c_str());
  const auto storedLength = [&written](const char* key) {
    return written.getRoot().getKey("/Probe").getKey(key).getDict().getKey("/Length").getIntValue();
  };
  ASSERT_LT(storedLength("/WithoutParams"), 3000) << "the data should be stored compressed";

  EmbeddedFileParams params;
  GetEmbeddedFileParams(Probe("WithParams"), params);
  EXPECT_EQ(params.creation, fixtures::kFixedDate);
  EXPECT_EQ(params.modification, fixtures::kFixedDate);
  EXPECT_EQ(params.size, 3000);

  for (const char* key : {"WithoutParams", "NullParams"}) {
    // The values are made stale again for each key, so none can pass by being left over from the
    // call before.
    params = {"stale", "stale", -1};
    GetEmbeddedFileParams(Probe(key), params);
    EXPECT_EQ(params.creation, "") << key;
    EXPECT_EQ(params.modification, "") << key;
    EXPECT_EQ(params.size, storedLength(("/"s + key).c_str())) << key;
  }

  // The replacement works entry by entry: the date is still taken from /Params although /Size in
  // the same dictionary is unusable and gives way to the stored length.
  GetEmbeddedFileParams(Probe("OddSize"), params);
  EXPECT_EQ(params.modification, "D:1") << "a name is read as its text";
  EXPECT_EQ(params.size, storedLength("/OddSize")) << "a size that is no number is not read";
}

}  // namespace
