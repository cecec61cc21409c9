// Content moved through the document model keeps its matrices in double: a
// drawing under a tiny or a huge matrix comes back exactly where double
// arithmetic puts it, whatever 16.16 fixed point could have held.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/FixedMatrixOps.h"
#include "fixtures/FixtureBuilder.h"
#include "ops/transform/ScalePageContent.h"
#include "shell/HostBinding.h"
#include "support/CliRun.h"
#include "support/PluginSession.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"
#include "support/TransformOracle.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Matrix6 = std::array<double, 6>;  // a b c d e f

// The mapping that applies `first`, then `then`, as a PDF content stream
// composes "first cm" inside "then cm".
Matrix6 Then(const Matrix6& first, const Matrix6& then) {
  const auto& [a, b, c, d, e, f] = first;
  const auto& [A, B, C, D, E, F] = then;
  return {a * A + b * C, a * B + b * D, c * A + d * C, c * B + d * D, e * A + f * C + E, e * B + f * D + F};
}

Matrix6 TurnAbout(double degrees, double cx, double cy) {
  const double r = degrees * M_PI / 180.0;
  const double k = std::cos(r);
  const double s = std::sin(r);
  return Then(Then({1, 0, 0, 1, -cx, -cy}, {k, s, -s, k, 0, 0}), {1, 0, 0, 1, cx, cy});
}

// The operands of the last "cm" of the page's content, as written.
Matrix6 LastWrittenMatrix(const fs::path& file) {
  QPDF qpdf;
  qpdf.processFile(file.c_str());
  QPDFPageObjectHelper page(qpdf.getAllPages().at(0));
  std::string content;
  for (QPDFObjectHandle stream : page.getPageContents()) {
    auto data = stream.getStreamData(qpdf_dl_generalized);
    content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    content += '\n';
  }
  std::istringstream in(content);
  std::vector<std::string> tokens;
  Matrix6 last{};
  for (std::string token; in >> token;) {
    if (token == "cm" && tokens.size() >= 6) {
      for (std::size_t i = 0; i < 6; ++i) {
        last[i] = std::stod(tokens[tokens.size() - 6 + i]);
      }
    }
    tokens.push_back(token);
  }
  return last;
}

class MatrixPrecision : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_NE(session_.plugin, nullptr) << session_.whyNot; }

  testing_support::PluginSession session_;
};

// A drawing under "s 0 0 s 0 0 cm", moved four ways on a Letter page; the
// written matrix must equal double arithmetic to 1e-9 of the matrix's size.
TEST_F(MatrixPrecision, WrittenMatricesEqualDoubleArithmeticFromTinyToHuge) {
  constexpr double kCx = 306;
  constexpr double kCy = 396;
  struct Move {
    const char* name;
    std::function<bool(CAcrobatDoc&, CAcrobatPage&)> apply;
    Matrix6 matrix;
  };
  const std::vector<Move> moves = {
      {"scale-content engine, half about the centre",
       [](CAcrobatDoc& doc, CAcrobatPage&) {
         OperationSettings settings;
         settings.ScaleX = 0.5;
         settings.Alignment = kAnchorCentre;
         return ScalePageContent(settings, doc);
       },
       {0.5, 0, 0, 0.5, kCx * 0.5, kCy * 0.5}},
      {"turn 30 degrees about the centre", [](CAcrobatDoc&, CAcrobatPage& page) { return page.RotateContent(30, 0); },
       TurnAbout(30, kCx, kCy)},
      {"shift 36 right, 24 down",
       [](CAcrobatDoc&, CAcrobatPage& page) {
         return page.ShiftContent(host::IntToFixed(36), host::IntToFixed(-24)) && page.CommitContent();
       },
       {1, 0, 0, 1, 36, -24}},
      {"0.37, then 30 degrees, then a shift, as one matrix",
       [](CAcrobatDoc&, CAcrobatPage& page) {
         const DoubleMatrix m = Concat(TranslationMatrix(12.5, -7.25),
                                       Concat(RotationAbout(30, kCx, kCy), ScalingAbout(0.37, 0.37, kCx, kCy)));
         return page.TransformContent(m) && page.CommitContent();
       },
       Then(Then({0.37, 0, 0, 0.37, kCx * 0.63, kCy * 0.63}, TurnAbout(30, kCx, kCy)), {1, 0, 0, 1, 12.5, -7.25})},
  };
  const fs::path dir = testing_support::TestOutputDir("matrix-precision");
  int file = 0;
  for (const char* scale : {"0.00001", "0.00016", "0.0013", "0.37", "1", "7.5", "10000"}) {
    const double s = std::stod(scale);
    for (const Move& move : moves) {
      SCOPED_TRACE(std::string(move.name) + " under a matrix of " + scale);
      fixtures::Document pdf;
      // A square of 100 points drawn in the element's own units.
      const std::string side = std::to_string(100.0 / s);
      pdf.AddPage({0, 0, 612, 792})
          .Content(std::string("q ") + scale + " 0 0 " + scale + " 0 0 cm 0 0 " + side + " " + side + " re f Q");
      const fs::path in = dir / ("in-" + std::to_string(++file) + ".pdf");
      const fs::path out = dir / ("out-" + std::to_string(file) + ".pdf");
      pdf.Write(in);
      {
        CAcrobatDoc doc;
        ASSERT_TRUE(doc.OpenFile(in.string()));
        CAcrobatPage page;
        ASSERT_TRUE(doc.AcquirePage(page, 0));
        ASSERT_TRUE(move.apply(doc, page));
        page.Detach();
        plugin::PDModel().SaveDoc(doc.Document(), out.string());
      }
      const Matrix6 expected = Then({s, 0, 0, s, 0, 0}, move.matrix);
      const Matrix6 written = LastWrittenMatrix(out);
      const double size =
          std::max({std::abs(expected[0]), std::abs(expected[1]), std::abs(expected[2]), std::abs(expected[3])});
      for (std::size_t i = 0; i < 6; ++i) {
        // Translations are page positions: relative to the page's size.
        const double tolerance = 1e-9 * (i < 4 ? size : std::max(std::abs(expected[i]), 612.0));
        EXPECT_NEAR(written[i], expected[i], tolerance) << "entry " << i;
      }
    }
  }
}

// A drawing in the units of a CAD program: a grid and circles at coordinates
// in the hundreds of thousands under a 0.0013 matrix. Halved about the centre
// from the command line, it must draw what the original drawn under the
// halving matrix draws, and the written matrix must be the exact half.
TEST_F(MatrixPrecision, ACadDrawingScaledFromTheCommandLineRendersLikeTheOracle) {
  const fs::path dir = testing_support::TestOutputDir("matrix-precision-cad");
  std::string drawing = "q 0.0013 0 0 0.0013 0 0 cm 3000 w 0 0 0.6 RG\n";
  for (int x = 20000; x <= 460000; x += 40000) {
    drawing += std::to_string(x) + " 20000 m " + std::to_string(x) + " 590000 l S\n";
  }
  for (int y = 20000; y <= 590000; y += 50000) {
    drawing += "20000 " + std::to_string(y) + " m 460000 " + std::to_string(y) + " l S\n";
  }
  // Circles of radius 60000 drawn as four Bezier arcs (k = 0.5523 r).
  for (const auto& [cx, cy] : {std::pair{120000, 150000}, std::pair{300000, 420000}}) {
    const int r = 60000;
    const int k = 33138;
    drawing += std::to_string(cx + r) + " " + std::to_string(cy) + " m ";
    drawing += std::to_string(cx + r) + " " + std::to_string(cy + k) + " " + std::to_string(cx + k) + " " +
               std::to_string(cy + r) + " " + std::to_string(cx) + " " + std::to_string(cy + r) + " c ";
    drawing += std::to_string(cx - k) + " " + std::to_string(cy + r) + " " + std::to_string(cx - r) + " " +
               std::to_string(cy + k) + " " + std::to_string(cx - r) + " " + std::to_string(cy) + " c ";
    drawing += std::to_string(cx - r) + " " + std::to_string(cy - k) + " " + std::to_string(cx - k) + " " +
               std::to_string(cy - r) + " " + std::to_string(cx) + " " + std::to_string(cy - r) + " c ";
    drawing += std::to_string(cx + k) + " " + std::to_string(cy - r) + " " + std::to_string(cx + r) + " " +
               std::to_string(cy - k) + " " + std::to_string(cx + r) + " " + std::to_string(cy) + " c S\n";
  }
  drawing += "Q";
  fixtures::Document pdf;
  pdf.AddPage({0, 0, 612, 792}).Content(drawing);
  const fs::path in = dir / "cad.pdf";
  const fs::path out = dir / "halved.pdf";
  pdf.Write(in);

  std::ostringstream err;
  ASSERT_EQ(testing_support::RunCli(session_, "scale-content", {"ScaleX=0.5", "Alignment=1", in.string()}, out, err), 0)
      << err.str();

  const Matrix6 written = LastWrittenMatrix(out);
  const Matrix6 expected = {0.00065, 0, 0, 0.00065, 153, 198};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(written[i], expected[i], 1e-12) << "entry " << i;
  }
  const host::FixedMatrix halve{host::FloatToFixed(0.5), 0, 0, host::FloatToFixed(0.5), host::IntToFixed(153),
                                host::IntToFixed(198)};
  testing_support::WriteTransformReference(in, dir / "reference.pdf", {halve});
  testing_support::RenderCompareOptions at60;
  at60.dpi = 60;
  EXPECT_TRUE(testing_support::PagesRenderAlike(dir / "reference.pdf", 0, out, 0, at60, "cad-halved"));
}

}  // namespace
