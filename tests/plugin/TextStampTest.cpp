// The text stamp writer on real files: the text poppler finds on the stamped
// page, its place, font, angle, layer, opacity and tag.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/TextStamp.h"
#include "fixtures/FixtureBuilder.h"
#include "shell/HostBinding.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>
#include <qpdf/QPDF.hh>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::FixedToDouble;

// The text poppler reads on a page and the centre of the box around it, in
// the displayed page (origin top left).
struct FoundText {
  std::string text;
  double cx = 0;
  double cy = 0;
};

// Joins the text boxes of one page with spaces and takes the centre of the rectangle that encloses
// them. It reads a saved file, so changes to the open document have to go through Save first. The
// index counts from 0 and must name an existing page.
FoundText FindText(const fs::path& file, int index) {
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(file.string()));
  EXPECT_NE(doc, nullptr);
  if (doc == nullptr) {
    return {};
  }
  std::unique_ptr<poppler::page> page(doc->create_page(index));
  FoundText found;
  // The limits start inside out, so the first box replaces all four. A page without text leaves
  // them as they are, and both centres come out as 0 with an empty text.
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  for (const poppler::text_box& box : page->text_list()) {
    const poppler::byte_array utf8 = box.text().to_utf8();
    found.text += (found.text.empty() ? "" : " ") + std::string(utf8.begin(), utf8.end());
    const poppler::rectf r = box.bbox();
    left = std::min(left, r.left());
    top = std::min(top, r.top());
    right = std::max(right, r.right());
    bottom = std::max(bottom, r.bottom());
  }
  found.cx = (left + right) / 2;
  found.cy = (top + bottom) / 2;
  return found;
}

class TextStampWriter : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("text-stamp-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // `count` pages of 400 x 300 with a small square, turned by `rotation`.
  bool Open(int count, int rotation = 0) {
    fixtures::Document doc;
    for (int i = 0; i < count; ++i) {
      doc.AddPage({0, 0, 400, 300}).Rotate(rotation).Content("0 0 1 rg 10 10 30 30 re f");
    }
    // Open and Save share the counter, so no file name comes up twice within a test and a save
    // can't hit the file that is still open.
    const fs::path path = dir_ / ("in-" + std::to_string(++files_) + ".pdf");
    doc.Write(path);
    return doc_.OpenFile(path.string());
  }

  fs::path Save() {
    const fs::path path = dir_ / ("out-" + std::to_string(++files_) + ".pdf");
    session_.host.PDModel().SaveDoc(doc_.Document(), path.string());
    return path;
  }

  // The elements of a page's content, read with what is inside them.
  struct Layer {
    int type = 0;
    std::string tag;
    std::string text;
    std::string font;
    host::FixedMatrix matrix;
  };
  // Reads the open document through the host's content calls, not a saved file, so it sees a stamp
  // right after it was written. Elements come in drawing order, the first lying at the bottom.
  std::vector<Layer> Layers(int index) {
    host::PDFEditReadTable& read = plugin::PDFEditRead();
    CAcrobatPage page;
    EXPECT_TRUE(doc_.AcquirePage(page, index));
    EXPECT_TRUE(page.AcquireContent());
    std::vector<Layer> layers;
    for (int i = 0; i < read.NumElems(page.Content()); ++i) {
      host::PDEElement element = read.GetElem(page.Content(), i);
      Layer layer;
      layer.type = read.GetType(element);
      // A stamp is expected as a tagged container around a single text element, of which the first
      // run is read. Any other element, such as the square, keeps just its type, and its strings
      // stay empty.
      if (layer.type == host::kPDEContainer) {
        layer.tag = read.GetContainerTag(element);
        host::PDEContent inside = read.GetContainerContent(element);
        EXPECT_EQ(read.NumElems(inside), 1);
        host::PDEElement text = read.GetElem(inside, 0);
        EXPECT_EQ(read.GetType(text), host::kPDEText);
        layer.text = read.TextGetRunText(text, 0);
        layer.font = read.TextGetRunFontName(text, 0);
        layer.matrix = read.TextGetRunMatrix(text, 0);
      }
      layers.push_back(layer);
    }
    // Released after the loop, since the elements are reached through the content. The layers hold
    // their own copies and stay valid.
    page.ReleaseContent();
    return layers;
  }

  // Level, 24 point text as a common start. Tests change what they are about and leave the other
  // settings at their defaults.
  static TextStamp Stamp(const std::string& text) {
    TextStamp stamp;
    stamp.Text = text;
    stamp.Angle = 0;
    stamp.FontSize = 24;
    stamp.RenderMode = 0;
    return stamp;
  }

  // Declared before doc_, so it is destroyed after it and the document is gone before the session
  // that hosts it.
  testing_support::PluginSession session_;
  fs::path dir_;
  CAcrobatDoc doc_;
  int files_ = 0;
};

TEST_F(TextStampWriter, EachStandardFontIsFoundAtThePageCentre) {
  // One page for each font, so the font number serves as the page index too.
  ASSERT_TRUE(Open(kStampFontCount));
  for (int font = 0; font < kStampFontCount; ++font) {
    TextStamp stamp = Stamp("Blank 42");
    stamp.FontName = font;
    ASSERT_TRUE(WriteTextStamp(stamp, doc_.Document(), font, false)) << font;
  }
  const fs::path saved = Save();
  for (int font = 0; font < kStampFontCount; ++font) {
    SCOPED_TRACE(StampFontPdfName(font));
    const std::vector<Layer> layers = Layers(font);
    // The square and the stamp. Without BehindText the stamp comes last, so it is layer 1.
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[1].font, StampFontPdfName(font));
    const FoundText found = FindText(saved, font);
    // The symbolic fonts draw their own glyphs for these codes.
    if (font < 12) {
      EXPECT_EQ(found.text, "Blank 42");
    } else {
      EXPECT_FALSE(found.text.empty());
    }
    // Half of the 400 x 300 page. The height gets more room than the width because the box also
    // depends on the font's ascent and descent.
    EXPECT_NEAR(found.cx, 200, 2.5);
    EXPECT_NEAR(found.cy, 150, 4.0);
  }
}

TEST_F(TextStampWriter, AngleAddsThePageRotation) {
  struct Case {
    int angle, rotation, turn;
  };
  // The turn is the stamp's angle plus the page's rotation, for example 30 + 90 = 120, so the text
  // keeps its angle when the viewer turns the page.
  const std::vector<Case> cases = {{30, 0, 30}, {30, 90, 120}, {0, 180, 180}, {45, 270, 315}, {200, 0, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.angle) + " on a page turned by " + std::to_string(c.rotation));
    ASSERT_TRUE(Open(1, c.rotation));
    TextStamp stamp = Stamp("Turned");
    stamp.Angle = c.angle;
    ASSERT_TRUE(WriteTextStamp(stamp, doc_.Document(), 0, false));
    const Layer layer = Layers(0).back();
    // The shortened 3.14 is needed here. At 180 degrees it gives a sine of 0.0016 where the exact
    // value is 0, a gap larger than the 1e-4 allowed, so the expected matrix has to use the same
    // figure as the writer.
    const double theta = c.turn * 3.14 / 180;
    EXPECT_NEAR(FixedToDouble(layer.matrix.a), std::cos(theta), 1e-4);
    EXPECT_NEAR(FixedToDouble(layer.matrix.b), std::sin(theta), 1e-4);
    // Still centred on the page as displayed. Poppler breaks slanted text into
    // letters, and its glyph boxes are taller than the run's: a few points of
    // their difference in height show in both directions once turned.
    const FoundText found = FindText(Save(), 0);
    std::string letters = found.text;
    std::erase(letters, ' ');
    // Slanted letters can come back in another order, so they are compared sorted. The capital T
    // sorts before the small letters.
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(letters, "Tdenru");
    // A quarter turn shows the page as 300 x 400, which swaps the centre from 200, 150 to 150,
    // 200.
    const bool upright = c.rotation == 90 || c.rotation == 270;
    EXPECT_NEAR(found.cx, upright ? 150 : 200, 6.0);
    EXPECT_NEAR(found.cy, upright ? 200 : 150, 6.0);
  }
}

TEST_F(TextStampWriter, BehindPutsTheTextFirstAndInFrontLast) {
  ASSERT_TRUE(Open(3));
  TextStamp behind = Stamp("Under");
  behind.BehindText = true;
  // The middle page is used so that there is a neighbour on both sides to check for stray stamps.
  ASSERT_TRUE(WriteTextStamp(behind, doc_.Document(), 1, false));
  TextStamp front = Stamp("Over");
  front.MCTag = "Draft";
  // Stamps the same page again. The first stamp has to stay at the bottom while this one goes
  // above the square.
  ASSERT_TRUE(WriteTextStamp(front, doc_.Document(), 1, false));
  const std::vector<Layer> layers = Layers(1);
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0].text, "Under");
  EXPECT_EQ(layers[0].tag, "Watermark");
  EXPECT_EQ(layers[1].type, host::kPDEPath);
  EXPECT_EQ(layers[2].text, "Over");
  EXPECT_EQ(layers[2].tag, "Draft");
  EXPECT_EQ(Layers(0).size(), 1u) << "the other pages stay as they were";
  EXPECT_EQ(Layers(2).size(), 1u);
}

TEST_F(TextStampWriter, AllPagesAreStampedInOrder) {
  ASSERT_TRUE(Open(3));
  TextStamp stamp = Stamp("Every page");
  // The last argument asks for all pages, so the stamp isn't limited to the page index 0 passed
  // with it.
  ASSERT_TRUE(WriteTextStamp(stamp, doc_.Document(), 0, true));
  const fs::path saved = Save();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Layers(i).back().text, "Every page") << i;
    EXPECT_EQ(FindText(saved, i).text, "Every page") << i;
  }
}

TEST_F(TextStampWriter, OpacitiesAreClampedAndKept) {
  struct Case {
    double fill, stroke, keptFill, keptStroke;
  };
  // Values outside 0 to 1 are brought to the nearer end. Just below 1 there is a step: 0.9995
  // becomes 1, while 0.999 is kept as it is.
  const std::vector<Case> cases = {{1.5, -0.2, 1.0, 0.0}, {0.5, 0.9995, 0.5, 1.0}, {0.999, 0.25, 0.999, 0.25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fill) + " / " + std::to_string(c.stroke));
    ASSERT_TRUE(Open(1));
    TextStamp stamp = Stamp("See through");
    stamp.FillOpacity = c.fill;
    stamp.StrokeOpacity = c.stroke;
    ASSERT_TRUE(WriteTextStamp(stamp, doc_.Document(), 0, false));
    // The writer changes the caller's stamp, so a stamp used again carries the adjusted values.
    // They are compared exactly here, and with a small tolerance once they have been through the
    // file as decimal text.
    EXPECT_EQ(stamp.FillOpacity, c.keptFill);
    EXPECT_EQ(stamp.StrokeOpacity, c.keptStroke);
    // The page's ExtGState says the same.
    QPDF qpdf;
    qpdf.processFile(Save().c_str());
    QPDFObjectHandle page = qpdf.getAllPages().at(0);
    QPDFObjectHandle states = page.getKey("/Resources").getKey("/ExtGState");
    // A missing entry reads as a null object in qpdf, so a page without graphics states stops
    // here.
    ASSERT_TRUE(states.isDictionary());
    std::vector<std::pair<double, double>> found;
    for (auto [name, state] : states.ditems()) {
      // In a PDF graphics state, the small ca is the fill opacity and the capital CA the stroke
      // opacity.
      found.emplace_back(state.getKey("/ca").getNumericValue(), state.getKey("/CA").getNumericValue());
    }
    // Both opacities must sit in one shared state, not in one for each.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].first, c.keptFill, 1e-6);
    EXPECT_NEAR(found[0].second, c.keptStroke, 1e-6);
  }
}

TEST_F(TextStampWriter, EmptyTagBecomesWatermarkAndEmptyTextDrawsNothing) {
  ASSERT_TRUE(Open(1));
  TextStamp nothing = Stamp("");
  nothing.MCTag.clear();
  // Empty text counts as success, not as an error. The stamp's tag is left empty, whereas the
  // drawn stamp below gets the default written back into it.
  EXPECT_TRUE(WriteTextStamp(nothing, doc_.Document(), 0, false));
  EXPECT_EQ(Layers(0).size(), 1u);
  EXPECT_EQ(nothing.MCTag, "") << "nothing drawn, nothing changed";

  TextStamp stamp = Stamp("Tagged");
  stamp.MCTag.clear();
  ASSERT_TRUE(WriteTextStamp(stamp, doc_.Document(), 0, false));
  EXPECT_EQ(stamp.MCTag, "Watermark");
  EXPECT_EQ(Layers(0).back().tag, "Watermark");
}

TEST_F(TextStampWriter, UnknownFontOrPageDrawsNothingAndFails) {
  ASSERT_TRUE(Open(1));
  TextStamp stamp = Stamp("Nowhere");
  // Fonts are numbered from 0, so the count itself is the first number that is not valid.
  stamp.FontName = kStampFontCount;
  EXPECT_FALSE(WriteTextStamp(stamp, doc_.Document(), 0, false));
  // The font is made valid again, so the page index is the one thing wrong in the next call.
  stamp.FontName = 0;
  EXPECT_FALSE(WriteTextStamp(stamp, doc_.Document(), 5, false));
  // The square alone: neither failed call left a container behind.
  EXPECT_EQ(Layers(0).size(), 1u);
}

}  // namespace
