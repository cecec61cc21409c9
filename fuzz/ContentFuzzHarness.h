#pragma once

// The oracle of the page-content fuzz target (fuzz/FuzzContent.cpp), shared
// with the regression tests of its findings (tests/pdf/ContentFuzzRegressionTest.cpp):
// the input is a page's content stream, parsed against a resources dictionary
// with a few of every kind of resource; every element is read through the
// PDFEditRead table (recursively: containers, clips, form content), some are
// moved or removed through the PDFEditWrite table as the input decides, the
// content is written, and what was written must parse again; then the same
// through a page of a document and the PagePDEContent table's SetContent.
//
// Allowed outcome besides success: Parse refusing the content with
// HostError(kErrBadPdf). Anything else (a crash, a sanitizer report, another
// exception, written content that qpdf cannot parse although the input could)
// is a finding; the oracle's own checks throw FuzzFinding.

#include "host/HostError.h"
#include "pdf/AtomTable.h"
#include "pdf/ContentModel.h"
#include "pdf/ContentTables.h"
#include "pdf/Document.h"
#include "pdf/PDModelTable.h"
#include "pdf/Page.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <string_view>

namespace leaforax_fuzz {

struct FuzzFinding : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace content = pdf::content;

[[noreturn]] inline void Fail(const std::string& what) {
  throw FuzzFinding(what);
}

// Deterministic choices from the input.
class Choices {
public:
  explicit Choices(std::string_view data) {
    for (unsigned char ch : data) {
      state_ = (state_ ^ ch) * 0x100000001b3ULL;
    }
    state_ |= 1;
  }
  std::uint32_t Next(std::uint32_t bound) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return bound == 0 ? 0 : static_cast<std::uint32_t>(state_ % bound);
  }

private:
  std::uint64_t state_ = 0xcbf29ce484222325ULL;
};

inline QPDFObjectHandle Parse(const char* text) {
  return QPDFObjectHandle::parse(text);
}

inline QPDFObjectHandle Stream(QPDF& qpdf, const std::string& data, QPDFObjectHandle dict) {
  QPDFObjectHandle stream = QPDFObjectHandle::newStream(&qpdf, data);
  for (const std::string& key : dict.getKeys()) {
    stream.getDict().replaceKey(key, dict.getKey(key));
  }
  return stream;
}

// The resources: standard-14 Type1, a TrueType with /Widths, a Type0/Identity-H
// with /W, a Type3; ExtGStates (one with a soft mask); an image and two forms
// (one with its own resources, one whose content is the input again); a
// pattern, a shading, a Properties entry.
inline QPDFObjectHandle Resources(QPDF& qpdf, const std::string& input) {
  QPDFObjectHandle helvetica = qpdf.makeIndirectObject(Parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  QPDFObjectHandle trueType = qpdf.makeIndirectObject(
      Parse("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial /FirstChar 32 /LastChar 40"
            " /Widths [278 278 355 556 556 889 667 191 333]"
            " /FontDescriptor << /Type /FontDescriptor /FontName /ABCDEF+Arial /Ascent 905 /Descent -212"
            " /MissingWidth 250 /Flags 32 >> >>"));
  QPDFObjectHandle cidFont = qpdf.makeIndirectObject(
      Parse("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Noto /CIDSystemInfo << /Registry (Adobe)"
            " /Ordering (Identity) /Supplement 0 >> /DW 500 /W [1 [600 700] 10 20 300 40000 40010 1000]"
            " /FontDescriptor << /Type /FontDescriptor /FontName /Noto /Ascent 880 /Descent -120 >> >>"));
  QPDFObjectHandle type0 =
      qpdf.makeIndirectObject(Parse("<< /Type /Font /Subtype /Type0 /BaseFont /Noto /Encoding /Identity-H >>"));
  type0.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({cidFont}));
  QPDFObjectHandle type3 = qpdf.makeIndirectObject(
      Parse("<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 0 100 100]"
            " /FirstChar 65 /LastChar 66 /Widths [50 60] /Encoding << /Differences [65 /a /b] >>"
            " /CharProcs << >> >>"));
  QPDFObjectHandle times = Parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Differences [32 /space /A 65 /B] >> >>");

  QPDFObjectHandle image = Stream(qpdf, std::string(1, '\x80'),
                                  Parse("<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray"
                                        " /BitsPerComponent 8 >>"));
  QPDFObjectHandle maskForm = Stream(
      qpdf, "0.5 g 0 0 100 100 re f",
      Parse("<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /CS /DeviceGray >> >>"));
  QPDFObjectHandle formResources = QPDFObjectHandle::newDictionary();
  formResources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
  formResources.getKey("/Font").replaceKey("/F9", helvetica);
  formResources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
  formResources.getKey("/XObject").replaceKey("/Im9", image);
  QPDFObjectHandle form1 =
      Stream(qpdf,
             "q 1 0 0 RG 2 w 0 0 10 10 re S Q\nBT /F9 12 Tf 1 0 0 1 5 5 Tm (form) Tj ET\nq 10 0 0 10 0 0 cm /Im9 Do Q\n"
             "/Tag BMC 0 0 m 5 5 l S EMC\n",
             Parse("<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Matrix [2 0 0 2 10 10] >>"));
  form1.getDict().replaceKey("/Resources", formResources);
  // Inherits the page's resources; its content is the input itself.
  QPDFObjectHandle form2 =
      Stream(qpdf, input, Parse("<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Matrix [1 0 0 1 0 0] >>"));
  QPDFObjectHandle form3 =
      Stream(qpdf, "0 0 m 1 1 l S", Parse("<< /Type /XObject /Subtype /Form /BBox [0 0] /Matrix [1 (x) 0 1 0 0] >>"));
  QPDFObjectHandle shading =
      qpdf.makeIndirectObject(Parse("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0]"
                                    " /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>"));

  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
  fonts.replaceKey("/F1", helvetica);
  fonts.replaceKey("/F2", trueType);
  fonts.replaceKey("/F3", type0);
  fonts.replaceKey("/F4", type3);
  fonts.replaceKey("/F5", times);
  fonts.replaceKey("/F6", Parse("<< /Type /Font /Subtype /Type0 /DescendantFonts [ null ] >>"));
  fonts.replaceKey(
      "/F7",
      Parse(
          "<< /Type /Font /Subtype /TrueType /FirstChar -5 /Widths [1 2 3 (x) 1000000000000000000000000000000.0] >>"));
  resources.replaceKey("/Font", fonts);

  QPDFObjectHandle gs = QPDFObjectHandle::newDictionary();
  gs.replaceKey("/GS1", Parse("<< /Type /ExtGState /LW 3 /LC 1 /LJ 2 /ML 4 /D [[2 1] 0] /CA 0.5 /ca 0.5 >>"));
  QPDFObjectHandle masked = Parse("<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity >> /ca 0.8 >>");
  masked.getKey("/SMask").replaceKey("/G", maskForm);
  gs.replaceKey("/GS2", qpdf.makeIndirectObject(masked));
  QPDFObjectHandle fontGs = Parse("<< /Type /ExtGState /Font [null 14] >>");
  fontGs.getKey("/Font").setArrayItem(0, helvetica);
  gs.replaceKey("/GS3", fontGs);
  gs.replaceKey("/GS4", Parse("<< /Type /ExtGState /SMask /None >>"));
  resources.replaceKey("/ExtGState", gs);

  QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
  xobjects.replaceKey("/Im1", image);
  xobjects.replaceKey("/Fm1", form1);
  xobjects.replaceKey("/Fm2", form2);
  xobjects.replaceKey("/Fm3", form3);
  xobjects.replaceKey("/Bad", Parse("<< /Subtype /Form >>"));
  resources.replaceKey("/XObject", xobjects);

  QPDFObjectHandle patterns = QPDFObjectHandle::newDictionary();
  QPDFObjectHandle pattern = Parse("<< /Type /Pattern /PatternType 2 /Matrix [1 0 0 1 0 0] >>");
  pattern.replaceKey("/Shading", shading);
  patterns.replaceKey("/P1", pattern);
  resources.replaceKey("/Pattern", patterns);
  QPDFObjectHandle shadings = QPDFObjectHandle::newDictionary();
  shadings.replaceKey("/Sh1", shading);
  resources.replaceKey("/Shading", shadings);
  resources.replaceKey("/ColorSpace", Parse("<< /CS1 [/Pattern /DeviceRGB] /CS2 /DeviceCMYK >>"));
  resources.replaceKey("/Properties", Parse("<< /MC1 << /Type /OCG /Name (Layer) >> /MC2 (not a dict) >>"));
  return resources;
}

// Content streams: the input as one stream, or split at "\n%%\n" into an array.
inline QPDFObjectHandle Streams(QPDF& qpdf, const std::string& input) {
  const std::size_t split = input.find("\n%%\n");
  if (split == std::string::npos) {
    return QPDFObjectHandle::newStream(&qpdf, input);
  }
  return QPDFObjectHandle::newArray({QPDFObjectHandle::newStream(&qpdf, input.substr(0, split)),
                                     QPDFObjectHandle::newStream(&qpdf, input.substr(split + 4)),
                                     QPDFObjectHandle::newNull()});
}

// Whether qpdf's content parser reads `data` to the end without an error.
class Sink final : public QPDFObjectHandle::ParserCallbacks {
public:
  void handleObject(QPDFObjectHandle) override {}
  void handleEOF() override {}
};
inline bool ParsesCleanly(QPDF& qpdf, const std::string& data) {
  try {
    Sink sink;
    QPDFObjectHandle::parseContentStream(QPDFObjectHandle::newStream(&qpdf, data), &sink);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

inline host::FixedMatrix Fixed(const content::Matrix& m) {
  return content::ToFixed(m);
}

class Driver {
public:
  Driver(QPDF& qpdf, Choices& choices) : qpdf_(qpdf), choices_(choices) {}

  // Reads everything; `move` also moves (and sometimes removes) elements.
  // `depth` counts forms entered (containers nest as deep as the parser lets
  // them).
  void Walk(host::PDEContent content, int depth, bool move) {
    for (int i = 0; i < read_.NumElems(content); ++i) {
      host::PDEElement element = read_.GetElem(content, i);
      ReadElement(element, depth, move);
      if (move) {
        Move(element);
        if (choices_.Next(40) == 0) {
          write_.RemoveElem(content, i);
          --i;
        }
      }
    }
  }

private:
  void ReadElement(host::PDEElement element, int depth, bool move) {
    const int type = read_.GetType(element);
    read_.GetMatrix(element);
    read_.GetBBox(element);
    if (host::PDEClip clip = read_.GetClip(element)) {
      const int n = read_.ClipNumElems(clip);
      if (n <= 0) {
        Fail("a clip with no elements was offered");
      }
      for (int k = 0; k < n; ++k) {
        host::PDEElement item = read_.ClipGetElem(clip, k);
        const int itemType = read_.GetType(item);
        if (itemType != host::kPDEPath && itemType != host::kPDEText) {
          Fail("a clip item that is neither path nor text");
        }
        read_.GetMatrix(item);
        read_.GetBBox(item);
        if (itemType == host::kPDEText) {
          Runs(item, false);
        }
        if (move && choices_.Next(16) == 0) {
          Move(item);
        }
      }
    }
    auto& e = dynamic_cast<content::Element&>(*element);
    content::ElementBox(e);
    switch (type) {
      case host::kPDEText:
        Runs(element, move);
        break;
      case host::kPDEForm:
        if (depth < 2) {
          host::PDEContent form = nullptr;
          try {
            form = read_.AcquireFormContent(element);
          } catch (const host::HostError& error) {
            if (error.Code() != host::kErrBadPdf) {
              throw;
            }
          }
          if (form != nullptr) {
            Walk(form, depth + 1, move);
            const std::string written = content::Write(dynamic_cast<content::Content&>(*form));
            content::Parse(QPDFObjectHandle::newStream(&qpdf_, written), e.resources);
            read_.ReleaseFormContent(element);
          }
        }
        break;
      case host::kPDEContainer:
      case host::kPDEGroup: {
        if (type == host::kPDEContainer) {
          read_.GetContainerTag(element);
          read_.GetContainerDict(element);
          read_.IsContainerInline(element);
        }
        Walk(read_.GetContainerContent(element), depth, move);
        break;
      }
      default:
        break;
    }
  }

  void Runs(host::PDEElement text, bool move) {
    auto& e = dynamic_cast<content::Element&>(*text);
    const int runs = read_.TextNumRuns(text);
    for (int r = 0; r < runs; ++r) {
      read_.TextGetRunMatrix(text, r);
      read_.TextGetRunBBox(text, r);
      const std::string bytes = read_.TextGetRunText(text, r);
      read_.TextGetRunFontSize(text, r);
      read_.TextGetRunFontName(text, r);
      const content::Run& run = e.runs[static_cast<std::size_t>(r)];
      content::StringWidth(run.state.font, bytes, run.state.charSpace, run.state.wordSpace, run.state.fontSize,
                           run.state.horizScale);
      content::FontExtent(run.state.font);
      content::RunBox(e, r);
    }
    if (move && runs > 0 && choices_.Next(3) == 0) {
      // Runs moved apart: each gets its own shift.
      for (int r = 0; r < runs; ++r) {
        const content::Matrix current = content::FromFixed(read_.TextGetRunMatrix(text, r));
        const double dx = static_cast<double>(choices_.Next(200)) - 100;
        const double dy = static_cast<double>(choices_.Next(200)) - 100;
        write_.TextSetRunMatrix(text, r, Fixed(content::Mul(current, {1, 0, 0, 1, dx, dy})));
      }
    }
  }

  void Move(host::PDEElement element) {
    const content::Matrix current = content::FromFixed(read_.GetMatrix(element));
    content::Matrix change;
    switch (choices_.Next(8)) {
      case 0:
      case 1:
      case 2:
        return;
      case 3:
        change = {
            1, 0, 0, 1, static_cast<double>(choices_.Next(400)) - 200, static_cast<double>(choices_.Next(400)) - 200};
        break;
      case 4:
        change = {0.5, 0, 0, 0.5, 0, 0};
        break;
      case 5: {
        const double angle = static_cast<double>(choices_.Next(360)) * std::numbers::pi / 180;
        change = {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 10, -20};
        break;
      }
      case 6:
        change = {static_cast<double>(choices_.Next(2000)) / 100, 0, 0, -1, 0, 0};
        break;
      default:
        // Degenerate: a singular matrix, or one far off the page.
        change = choices_.Next(2) == 0 ? content::Matrix{0, 0, 0, 0, 0, 0} : content::Matrix{1, 0, 0, 1, 30000, -30000};
        break;
    }
    write_.SetMatrix(element, Fixed(content::Mul(current, change)));
  }

  QPDF& qpdf_;
  Choices& choices_;
  pdf::PDFEditReadImpl read_;
  // Only creation needs documents; the engine's model is here for its constructor.
  pdf::AtomTable atoms_;
  pdf::PDModelImpl model_{atoms_};
  pdf::PDFEditWriteImpl write_{model_};
};

// The streams' data as the page holds it, in order.
inline std::string PageContentData(QPDFObjectHandle contents) {
  std::string data;
  const auto append = [&data](QPDFObjectHandle stream) {
    if (stream.isStream()) {
      const std::shared_ptr<Buffer> buffer = stream.getStreamData(qpdf_dl_all);
      data.append(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
      data += "\n";
    }
  };
  if (contents.isArray()) {
    for (QPDFObjectHandle item : contents.aitems()) {
      append(item);
    }
  } else {
    append(contents);
  }
  return data;
}

// Through a page of a document: the engine acquires the content, the input
// decides moves, and SetContent writes it back (compressed; in place, or into
// a new stream where another user shares the page's). What the page then holds
// must parse again, and cleanly when the input did.
inline void CheckThroughPage(const std::string& input, bool clean) {
  pdf::AtomTable atoms;
  pdf::PDModelImpl model(atoms);
  pdf::PagePDEContentImpl pages(model);
  host::PDDoc doc = model.CreateDoc();
  QPDF& qpdf = model.FindDocument(doc)->Qpdf();
  qpdf.setSuppressWarnings(true);
  host::PDPage page = model.CreatePage(doc, -1, {0, host::IntToFixed(792), host::IntToFixed(612), 0});
  QPDFObjectHandle dict = dynamic_cast<pdf::Page&>(*page).Dict();
  QPDFObjectHandle resources = Resources(qpdf, input);
  dict.replaceKey("/Resources", resources);
  Choices choices(input);
  // Sometimes the page's only stream is also a form's content.
  QPDFObjectHandle shared = resources.getKey("/XObject").getKey("/Fm2");
  dict.replaceKey("/Contents", choices.Next(4) == 0 ? shared : Streams(qpdf, input));

  host::PDEContent content = nullptr;
  try {
    content = pages.AcquireContent(page, nullptr);
  } catch (const host::HostError& error) {
    if (error.Code() != host::kErrBadPdf) {
      throw;
    }
  }
  if (content != nullptr) {
    Driver driver(qpdf, choices);
    driver.Walk(content, 0, true);
    pages.SetContent(page, nullptr);
    pages.ReleaseContent(page, nullptr);
    const std::string written = PageContentData(dict.getKey("/Contents"));
    if (clean && !ParsesCleanly(qpdf, written)) {
      Fail("SetContent wrote operators qpdf cannot parse");
    }
    try {
      content::Parse(QPDFObjectHandle::newStream(&qpdf, written), resources);
    } catch (const host::HostError& error) {
      Fail(std::string("what SetContent wrote does not parse again: ") + error.what());
    }
  }
  model.ReleasePage(page);
  model.CloseDoc(doc);
}

inline void CheckContent(const std::string& input) {
  QPDF qpdf;
  qpdf.setSuppressWarnings(true);
  qpdf.emptyPDF();
  QPDFObjectHandle resources = Resources(qpdf, input);
  std::unique_ptr<content::Content> parsed;
  try {
    parsed = content::Parse(Streams(qpdf, input), resources);
  } catch (const host::HostError& error) {
    if (error.Code() == host::kErrBadPdf) {
      return;
    }
    throw;
  }
  const bool clean = ParsesCleanly(qpdf, input);

  // Unchanged: written, the content must parse again (and cleanly when the
  // input did), and writing that again must parse too.
  Choices choices(input);
  Driver driver(qpdf, choices);
  driver.Walk(parsed.get(), 0, false);
  const std::string unchanged = content::Write(*parsed);
  if (clean && !ParsesCleanly(qpdf, unchanged)) {
    Fail("the unchanged content was written as operators qpdf cannot parse");
  }
  std::unique_ptr<content::Content> again;
  try {
    again = content::Parse(QPDFObjectHandle::newStream(&qpdf, unchanged), resources);
  } catch (const host::HostError& error) {
    Fail(std::string("written content does not parse again: ") + error.what());
  }
  driver.Walk(again.get(), 0, false);
  content::Write(*again);

  // Moved: the same of the moved content.
  driver.Walk(parsed.get(), 0, true);
  const std::string moved = content::Write(*parsed);
  if (clean && !ParsesCleanly(qpdf, moved)) {
    Fail("the moved content was written as operators qpdf cannot parse");
  }
  std::unique_ptr<content::Content> reparsed;
  try {
    reparsed = content::Parse(QPDFObjectHandle::newStream(&qpdf, moved), resources);
  } catch (const host::HostError& error) {
    Fail(std::string("moved content does not parse again: ") + error.what());
  }
  driver.Walk(reparsed.get(), 0, false);
  content::Write(*reparsed);

  CheckThroughPage(input, clean);
}

}  // namespace leaforax_fuzz
