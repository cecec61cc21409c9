// Findings of the page-content fuzz target (fuzz/FuzzContent.cpp), each
// minimised input run through the target's own oracle: parsed, read, moved,
// written and parsed again, without a sanitizer report, an unexpected
// exception, or written operators that no longer parse.

#include "../../fuzz/ContentFuzzHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void Check(const std::string& input) {
  try {
    leaforax_fuzz::CheckContent(input);
  } catch (const leaforax_fuzz::FuzzFinding& finding) {
    ADD_FAILURE() << finding.what() << "\ninput: " << input;
  } catch (const std::exception& error) {
    ADD_FAILURE() << "unexpected exception: " << error.what() << "\ninput: " << input;
  }
}

// The hand-written seeds (fuzz/seeds/) pass as they are.
TEST(ContentFuzzRegression, Seeds) {
  Check("BT /F1 12 Tf 72 700 Td (Hello) Tj 0 -14 Td [(Kern)-250(ed)] TJ T* (next) ' 2 1 (quote) \" ET");
  Check("q 0 0 100 100 re W n 0 g 10 10 50 50 re f BT 7 Tr /F1 40 Tf (Clip) Tj ET Q");
  Check("/GS1 gs /GS2 gs 0 0 50 50 re S /Fm1 Do /Fm2 Do /Sh1 sh /Span <</MCID 0>> BDC /Im1 Do EMC");
  Check("");
}

// A text rendering mode past int (1e20 Tr) was converted to int: undefined
// behaviour (UBSan: float-cast-overflow in the parser, and in the writer when
// the text clips).
TEST(ContentFuzzRegression, HugeRenderingMode) {
  Check("BT 99999999999999999999.0 Tr /F1 9 Tf (a) Tj ET");
  Check("BT -99999999999999999999.0 Tr /F1 9 Tf (a) Tj ET 0 0 1 1 re f");
  Check("q BT 99999999999999999999.0 Tr /F1 9 Tf (a) Tj ET 0 0 1 1 re f Q");
}

// A clip under a matrix past 64-bit integers: its points were written through
// a cast to long long (undefined behaviour), and as integers qpdf cannot read
// back.
TEST(ContentFuzzRegression, HugeCoordinates) {
  Check("q 99999999999999999999.0 0 0 1 0 0 cm 0 0 10 10 re W n 0 0 1 1 re f Q");
  Check("q 1 0 0 1 0 -99999999999999999999.0 cm 0 0 m 1 1 l W n /Im1 Do Q");
  // Written as a real of the same value.
  QPDF qpdf;
  qpdf.emptyPDF();
  auto content = pdf::content::Parse(
      QPDFObjectHandle::newStream(&qpdf, "q 99999999999999999999.0 0 0 1 0 0 cm 0 0 10 10 re W n 0 0 1 1 re f Q"),
      QPDFObjectHandle::newDictionary());
  EXPECT_NE(pdf::content::Write(*content).find("1000000000000000000000.0 0 l"), std::string::npos);
}

// Content split over streams, with a direct null among them, as the target
// splits its input and as files have it. The array was handed to qpdf as
// found, which refuses one holding a direct non-stream, so the whole page was
// kept as one unknown element, painted but no longer editable; and an array
// made directly (not read from a file) was refused as belonging to no document.
TEST(ContentFuzzRegression, SplitContentWithANullItem) {
  const std::string input = "1 0 0 rg 0 0 10 10 re f\n%%\nBT /F1 9 Tf (a) Tj ET";
  Check(input);
  QPDF qpdf;
  qpdf.emptyPDF();
  for (const QPDFObjectHandle& streams :
       {qpdf.makeIndirectObject(leaforax_fuzz::Streams(qpdf, input)), leaforax_fuzz::Streams(qpdf, input)}) {
    SCOPED_TRACE(streams.isIndirect() ? "indirect array" : "direct array");
    auto content = pdf::content::Parse(streams, leaforax_fuzz::Resources(qpdf, input));
    ASSERT_EQ(content->elements.size(), 2U);
    EXPECT_EQ(content->elements[0]->type, host::kPDEPath);
    EXPECT_EQ(content->elements[1]->type, host::kPDEText);
    EXPECT_EQ(content->elements[1]->runs.size(), 1U);
  }
}

// N clips stacked without a Q (each painting once) were once written as
// N*(N+1)/2 clip paths, every element under a fresh q with all of them: a 28 KB
// stream of 1000 "re W n ... re f" pairs became tens of megabytes and, written
// again after parsing, exhausted the fuzz target's 2 GB limit. The writer now
// keeps clips that only add items at a level of their own.
TEST(ContentFuzzRegression, StackedClipsWrittenInLinearSize) {
  std::string input;
  for (int i = 0; i < 200; ++i) {
    input += "0 0 1 1 re W n 0 0 1 1 re f\n";
  }
  QPDF qpdf;
  qpdf.emptyPDF();
  auto content = pdf::content::Parse(QPDFObjectHandle::newStream(&qpdf, input), QPDFObjectHandle::newDictionary());
  EXPECT_LT(pdf::content::Write(*content).size(), 20 * input.size());
}

}  // namespace
