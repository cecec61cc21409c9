// The Cos table: values in and out, containers, streams, handles, and the
// errors that keep qpdf's own type complaints away from the caller.

#include "fixtures/FixtureBuilder.h"
#include "pdf/EngineTestSupport.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDFWriter.hh>

#include <functional>

namespace {

using engine_test::Engine;
using engine_test::ExpectHostError;
using host::CosObj;
using host::CosType;
namespace fs = std::filesystem;

// Runs each case against a fresh engine holding one newly created, empty document, so handles and
// changes from one test cannot reach another. The tests build values through the Cos table and
// read them back through the same table; where the written form matters they save with the PDModel
// table and look at the file again, through the engine or plain qpdf. Calls that must be refused
// go through ExpectHostError, which also fails the test when a foreign exception gets out.
class CosTest : public ::testing::Test {
protected:
  CosTest() : doc_(engine_.model.CreateDoc()), cosDoc_(engine_.model.GetCosDoc(doc_)) {}

  host::CosTable& cos() { return engine_.cos; }

  // Must stay the first member: the constructor initialises doc_ and cosDoc_ by calling into it,
  // and members are built in declaration order.
  Engine engine_;
  host::PDDoc doc_;
  host::CosDoc cosDoc_;
};

TEST_F(CosTest, ScalarsRoundTripDirectAndIndirect) {
  for (const bool indirect : {false, true}) {
    SCOPED_TRACE(indirect ? "indirect" : "direct");
    const CosObj yes = cos().NewBoolean(cosDoc_, indirect, true);
    // The magnitude is 2^53 + 1, which a double cannot hold, so an integer routed through floating
    // point anywhere would come back different.
    const CosObj big = cos().NewInteger(cosDoc_, indirect, -9007199254740993LL);
    const CosObj real = cos().NewReal(cosDoc_, indirect, 0.1);
    // A whole value stored as a real must keep its real type and not collapse to the integer 3.
    const CosObj whole = cos().NewReal(cosDoc_, indirect, 3.0);
    const CosObj name = cos().NewName(cosDoc_, indirect, "Odd Name#(x)");
    const CosObj slashed = cos().NewName(cosDoc_, indirect, "/Type");
    // The length is spelled out because of the embedded NUL: built from the literal alone, the
    // string would stop after "a". The rest covers a byte above ASCII and the characters that need
    // escaping in a PDF string.
    const std::string binary("a\0b\xFF)(\\", 7);
    const CosObj bytes = cos().NewString(cosDoc_, indirect, binary);

    EXPECT_EQ(cos().GetType(yes), CosType::kBoolean);
    EXPECT_TRUE(cos().GetBoolean(yes));
    EXPECT_EQ(cos().GetType(big), CosType::kInteger);
    EXPECT_EQ(cos().GetInteger(big), -9007199254740993LL);
    EXPECT_EQ(cos().GetType(real), CosType::kReal);
    EXPECT_EQ(cos().GetNumber(real), 0.1);
    EXPECT_EQ(cos().GetType(whole), CosType::kReal);
    EXPECT_EQ(cos().GetNumber(whole), 3.0);
    // As a number the integer is rounded: both it and this literal become the double
    // -9007199254740992.0, so the comparison holds although GetInteger above is exact.
    EXPECT_EQ(cos().GetNumber(big), -9007199254740993.0);
    EXPECT_EQ(cos().GetName(name), "Odd Name#(x)");
    EXPECT_EQ(cos().GetName(slashed), "Type");
    EXPECT_EQ(cos().GetType(bytes), CosType::kString);
    EXPECT_EQ(cos().GetString(bytes), binary);
    // Being indirect and having a positive object number go together; a direct value reports
    // neither.
    for (const CosObj& obj : {yes, big, real, name, bytes}) {
      EXPECT_EQ(cos().IsIndirect(obj), indirect);
      EXPECT_EQ(cos().GetObjectNumber(obj) > 0, indirect);
    }
  }
  // NaN has no PDF number syntax, and the explicit length 3 carries the NUL into the name, which
  // has to be refused rather than cut short to "a".
  ExpectHostError(host::kErrBadParameter, [&] { cos().NewReal(cosDoc_, false, std::nan("")); });
  ExpectHostError(host::kErrBadParameter, [&] { cos().NewName(cosDoc_, false, std::string_view("a\0b", 3)); });
}

TEST_F(CosTest, WrongTypeCallsAreBadParameters) {
  const CosObj integer = cos().NewInteger(cosDoc_, false, 1);
  const CosObj name = cos().NewName(cosDoc_, false, "N");
  const CosObj dict = cos().NewDict(cosDoc_, false);
  const CosObj null = cos().NewNull(cosDoc_);
  // Each entry is a deferred call, so one loop can name it in the trace and check it. The lambdas
  // capture the handles by reference and therefore must run inside this test.
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"boolean of an integer", [&] { cos().GetBoolean(integer); }},
      {"integer of a name", [&] { cos().GetInteger(name); }},
      {"number of a name", [&] { cos().GetNumber(name); }},
      {"name of a dictionary", [&] { cos().GetName(dict); }},
      {"string of null", [&] { cos().GetString(null); }},
      {"length of a dictionary", [&] { cos().ArrayLength(dict); }},
      {"array get of an integer", [&] { cos().ArrayGet(integer, 0); }},
      {"array put into a name", [&] { cos().ArrayPut(name, 0, integer); }},
      {"dict get of an integer", [&] { cos().DictGet(integer, "A"); }},
      {"dict put into null", [&] { cos().DictPut(null, "A", integer); }},
      {"keys of a name", [&] { cos().DictKeys(name); }},
      {"stream dict of a dictionary", [&] { cos().StreamDict(dict); }},
      {"stream data of a dictionary", [&] { cos().StreamData(dict); }},
      {"stream from a name", [&] { cos().NewStream(cosDoc_, "x", name); }},
      {"empty key", [&] { cos().DictPut(dict, "", integer); }},
      {"slot out of range",
       [&] {
         // A real document but a slot number it has not handed out: the lookup must check its
         // range.
         cos().GetType(CosObj{cosDoc_, 999999});
       }},
      {"slot without a document",
       [&] {
         // A slot number without a document is an error, unlike the default handle checked below,
         // which stands for null.
         cos().GetType(CosObj{nullptr, 1});
       }},
  };
  for (const auto& [name_, call] : calls) {
    SCOPED_TRACE(name_);
    ExpectHostError(host::kErrBadParameter, call);
  }
  // The default handle is the null object.
  EXPECT_EQ(cos().GetType(CosObj{}), CosType::kNull);
}

TEST_F(CosTest, ArraysAndDictionaries) {
  const CosObj array = cos().NewArray(cosDoc_, true);
  const CosObj one = cos().NewInteger(cosDoc_, false, 1);
  const CosObj two = cos().NewInteger(cosDoc_, false, 2);
  const CosObj three = cos().NewInteger(cosDoc_, false, 3);
  // The contents grow as [2], then [1 2], then [1 2 3], because inserting shifts later items up;
  // the put then replaces index 1, giving [1 /Two 3].
  cos().ArrayInsert(array, 0, two);
  cos().ArrayInsert(array, 0, one);
  cos().ArrayInsert(array, 2, three);  // at the end
  cos().ArrayPut(array, 1, cos().NewName(cosDoc_, false, "Two"));
  ASSERT_EQ(cos().ArrayLength(array), 3);
  EXPECT_EQ(cos().GetInteger(cos().ArrayGet(array, 0)), 1);
  EXPECT_EQ(cos().GetName(cos().ArrayGet(array, 1)), "Two");
  // Reading past either end yields null instead of an error. Writes are stricter, as the loop
  // below shows.
  EXPECT_EQ(cos().GetType(cos().ArrayGet(array, 3)), CosType::kNull);
  EXPECT_EQ(cos().GetType(cos().ArrayGet(array, -1)), CosType::kNull);
  cos().ArrayRemove(array, 0);
  EXPECT_EQ(cos().ArrayLength(array), 2);
  // Two items remain, so 0 and 1 are the valid indices and these are the nearest ones outside.
  for (const int bad : {-1, 2}) {
    ExpectHostError(host::kErrBadParameter, [&] { cos().ArrayPut(array, bad, one); });
    ExpectHostError(host::kErrBadParameter, [&] { cos().ArrayRemove(array, bad); });
  }
  // Inserting accepts an index equal to the length, which appends, so with two items the first
  // refused index is 3, not 2.
  ExpectHostError(host::kErrBadParameter, [&] { cos().ArrayInsert(array, 3, one); });

  const CosObj dict = cos().NewDict(cosDoc_, false);
  cos().DictPut(dict, "Kids", array);
  // Keys work with or without the leading slash: this entry is found below as "Count", and "Kids"
  // as "/Kids".
  cos().DictPut(dict, "/Count", two);
  EXPECT_TRUE(cos().DictKnown(dict, "/Kids"));
  EXPECT_TRUE(cos().DictKnown(dict, "Count"));
  EXPECT_FALSE(cos().DictKnown(dict, "Missing"));
  EXPECT_EQ(cos().GetType(cos().DictGet(dict, "Missing")), CosType::kNull);
  // Keys come back without the slash and in sorted order, not in the order they were put.
  EXPECT_EQ(cos().DictKeys(dict), (std::vector<std::string>{"Count", "Kids"}));
  // Getting an indirect object again gives the same handle, not a new slot.
  EXPECT_EQ(cos().DictGet(dict, "Kids"), array);
  EXPECT_EQ(cos().DictGet(dict, "Kids"), cos().DictGet(dict, "Kids"));
  cos().DictPut(dict, "Count", CosObj{});  // null: the entry goes
  cos().DictRemove(dict, "Kids");
  EXPECT_TRUE(cos().DictKeys(dict).empty());
}

// A handle means something only in the table that issued it. Values from a second engine must be
// refused both as items to store and as objects to read, even though the second engine is still
// alive.
TEST_F(CosTest, HandlesOfOneDocumentOnly) {
  Engine other;
  host::PDDoc otherDoc = other.model.CreateDoc();
  const CosObj foreign = other.cos.NewInteger(other.model.GetCosDoc(otherDoc), false, 7);
  const CosObj dict = cos().NewDict(cosDoc_, false);
  const CosObj array = cos().NewArray(cosDoc_, false);
  ExpectHostError(host::kErrBadParameter, [&] { cos().DictPut(dict, "A", foreign); });
  ExpectHostError(host::kErrBadParameter, [&] { cos().ArrayInsert(array, 0, foreign); });
  ExpectHostError(host::kErrBadParameter, [&] { cos().NewStream(cosDoc_, "x", foreign); });
  // A handle of another table's document is not resolved here.
  ExpectHostError(host::kErrBadParameter, [&] { cos().GetInteger(foreign); });

  const CosObj root = cos().GetRoot(cosDoc_);
  EXPECT_EQ(cos().GetRoot(cosDoc_), root);
  EXPECT_EQ(cos().GetName(cos().DictGet(root, "Type")), "Catalog");
  // A new document has no information dictionary; setting the first entry creates it.
  EXPECT_EQ(cos().GetType(cos().GetInfoDict(cosDoc_)), CosType::kNull);
  engine_.model.SetInfo(doc_, "Title", "T");
  EXPECT_EQ(cos().GetType(cos().GetInfoDict(cosDoc_)), CosType::kDict);
}

// Indirect objects are the same only by identity: a and b are both empty dictionaries yet differ.
// Direct scalars are compared by type and value, so 5 and 5.0 differ, as do a string and a name
// with the same text.
TEST_F(CosTest, Sameness) {
  const CosObj a = cos().NewDict(cosDoc_, true);
  const CosObj b = cos().NewDict(cosDoc_, true);
  const CosObj holder = cos().NewArray(cosDoc_, false);
  cos().ArrayInsert(holder, 0, a);
  EXPECT_TRUE(cos().IsSame(a, cos().ArrayGet(holder, 0)));
  EXPECT_FALSE(cos().IsSame(a, b));
  EXPECT_TRUE(cos().IsSame(cos().NewInteger(cosDoc_, false, 5), cos().NewInteger(cosDoc_, false, 5)));
  EXPECT_FALSE(cos().IsSame(cos().NewInteger(cosDoc_, false, 5), cos().NewReal(cosDoc_, false, 5)));
  EXPECT_TRUE(cos().IsSame(cos().NewName(cosDoc_, false, "X"), cos().NewName(cosDoc_, false, "/X")));
  EXPECT_FALSE(cos().IsSame(cos().NewString(cosDoc_, false, "X"), cos().NewName(cosDoc_, false, "X")));
  EXPECT_TRUE(cos().IsSame(CosObj{}, cos().NewNull(cosDoc_)));
  // An indirect object and an equal direct value are not the same object.
  const CosObj indirectFive = cos().NewInteger(cosDoc_, true, 5);
  EXPECT_FALSE(cos().IsSame(indirectFive, cos().NewInteger(cosDoc_, false, 5)));
}

TEST_F(CosTest, StreamsWriteAndDecode) {
  const fs::path dir = testing_support::TestOutputDir("CosTest.Streams");
  const CosObj dict = cos().NewDict(cosDoc_, false);
  cos().DictPut(dict, "Type", cos().NewName(cosDoc_, false, "XObject"));
  // The length and filter are deliberately untrue. The data is passed in plain and is 18890 bytes
  // long, so a filter left in place would make readers try to decode text that was not encoded.
  cos().DictPut(dict, "Length", cos().NewInteger(cosDoc_, false, 99999));
  cos().DictPut(dict, "Filter", cos().NewName(cosDoc_, false, "DCTDecode"));
  std::string data;
  for (int i = 0; i < 2000; ++i) {
    data += "line " + std::to_string(i) + "\n";
  }
  const CosObj stream = cos().NewStream(cosDoc_, data, dict);
  EXPECT_EQ(cos().GetType(stream), CosType::kStream);
  EXPECT_TRUE(cos().IsIndirect(stream));
  EXPECT_EQ(cos().StreamData(stream), data);
  EXPECT_EQ(cos().GetName(cos().DictGet(stream, "Type")), "XObject");  // a stream answers for its dictionary
  EXPECT_FALSE(cos().DictKnown(cos().StreamDict(stream), "Filter"));
  // A null dictionary handle and empty data are both accepted and still make a stream.
  EXPECT_EQ(cos().GetType(cos().NewStream(cosDoc_, "", {})), CosType::kStream);

  // The writer follows references from the trailer, so the stream has to hang from the catalog to
  // end up in the file.
  cos().DictPut(cos().GetRoot(cosDoc_), "LeaforaxData", stream);
  const fs::path saved = dir / "stream.pdf";
  engine_.model.SaveDoc(doc_, saved.string());
  EXPECT_EQ(engine_test::QpdfCheck(saved).exitCode, 0) << engine_test::QpdfCheck(saved).output;
  host::PDDoc reopened = engine_.model.OpenDoc(saved.string(), std::nullopt);
  const host::CosDoc cosReopened = engine_.model.GetCosDoc(reopened);
  const CosObj back = cos().DictGet(cos().GetRoot(cosReopened), "LeaforaxData");
  EXPECT_EQ(cos().StreamData(back), data);
  EXPECT_EQ(cos().GetName(cos().DictGet(back, "Filter")), "FlateDecode");  // compressed by the writer
}

TEST_F(CosTest, UndecodableStreamsRaiseHostErrors) {
  const fs::path dir = testing_support::TestOutputDir("CosTest.Undecodable");
  fixtures::Document source;
  source.AddPage(fixtures::kLetter);
  QPDFObjectHandle root = source.Catalog();
  // The three streams are placed by plain qpdf, with bytes that either contradict their filter or,
  // for the last one, fit it. In hex, 48 65 6C 6C 6F spells "Hello" and ">" ends the data.
  root.replaceKey("/Jpeg", source.Stream("\xFF\xD8\xFF\xE0 not really a jpeg", "<< /Filter /DCTDecode >>"));
  root.replaceKey("/Broken", source.Stream("this is not deflated data", "<< /Filter /FlateDecode >>"));
  root.replaceKey("/Hex", source.Stream("48656C6C6F>", "<< /Filter /ASCIIHexDecode >>"));
  source.Write(dir / "streams.pdf");

  host::PDDoc doc = engine_.model.OpenDoc((dir / "streams.pdf").string(), std::nullopt);
  const CosObj catalog = cos().GetRoot(engine_.model.GetCosDoc(doc));
  // The decodable stream is read first, which shows that the errors below come from the data and
  // not from the way the streams are looked up.
  EXPECT_EQ(cos().StreamData(cos().DictGet(catalog, "Hex")), "Hello");
  for (const char* key : {"Jpeg", "Broken"}) {
    SCOPED_TRACE(key);
    ExpectHostError(host::kErrBadPdf, [&] { cos().StreamData(cos().DictGet(catalog, key)); });
  }
}

TEST_F(CosTest, WritesReachTheSavedFile) {
  const fs::path dir = testing_support::TestOutputDir("CosTest.Writes");
  host::PDPage page = engine_.model.CreatePage(doc_, -1, {0, host::IntToFixed(100), host::IntToFixed(100), 0});
  const CosObj pageDict = engine_.model.GetPageCosObj(page);
  EXPECT_EQ(engine_.model.GetPageCosObj(page), pageDict);
  const CosObj pieces = cos().NewArray(cosDoc_, true);
  // The byte E9 on its own is not valid UTF-8; Cos strings are raw bytes and must not be converted
  // on the way to the file.
  cos().ArrayInsert(pieces, 0, cos().NewString(cosDoc_, false, "caf\xE9"));
  // A small value that common formatting would print as -1.5258789e-05. PDF numbers have no
  // exponent form, so it must be written as plain decimals without losing its digits.
  cos().ArrayInsert(pieces, 1, cos().NewReal(cosDoc_, false, -0.000015258789));
  cos().ArrayInsert(pieces, 2, cos().NewBoolean(cosDoc_, false, false));
  cos().DictPut(pageDict, "PieceInfo", pieces);
  engine_.model.SaveDoc(doc_, (dir / "writes.pdf").string());

  // Plain qpdf reads the file back, so a mistake shared by the engine's reading and writing cannot
  // hide itself.
  QPDF qpdf;
  qpdf.processFile((dir / "writes.pdf").c_str());
  QPDFObjectHandle firstPage = qpdf.getAllPages().at(0);
  QPDFObjectHandle saved = firstPage.getKey("/PieceInfo");
  ASSERT_TRUE(saved.isArray());
  EXPECT_EQ(saved.getArrayItem(0).getStringValue(), "caf\xE9");
  EXPECT_DOUBLE_EQ(saved.getArrayItem(1).getNumericValue(), -0.000015258789);
  EXPECT_FALSE(saved.getArrayItem(2).getBoolValue());
}

}  // namespace
