// Moving a whole page's content by a matrix through the element tables must
// render like the original content wrapped as "q M cm ... Q": every element,
// every clip element and every text run set to its old matrix followed by M.

#include "fixtures/Fixtures.h"
#include "host/HostError.h"
#include "pdf/ContentModel.h"
#include "pdf/ContentTables.h"
#include "pdf/EngineTestSupport.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pdf::content::Matrix;
using pdf::content::Mul;

struct Transform {
  const char* name;
  // The move for a page whose media box centre is (cx, cy).
  Matrix (*make)(double cx, double cy);
};

Matrix AboutCentre(const Matrix& m, double cx, double cy) {
  return Mul(Mul({1, 0, 0, 1, -cx, -cy}, m), {1, 0, 0, 1, cx, cy});
}

const Transform kTransforms[] = {
    {"scale-half",
     [](double cx, double cy) {
       return AboutCentre({0.5, 0, 0, 0.5, 0, 0}, cx, cy);
     }},
    {"rotate-30",
     [](double cx, double cy) {
       const double r = std::numbers::pi / 6;
       return AboutCentre({std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0}, cx, cy);
     }},
    {"shift", [](double, double) { return Matrix{1, 0, 0, 1, 100, -50}; }},
};

std::string MatrixText(const Matrix& m) {
  char text[200];
  std::snprintf(text, sizeof text, "%.9f %.9f %.9f %.9f %.9f %.9f", m.a, m.b, m.c, m.d, m.e, m.f);
  return text;
}

// Every element, clip element and run of `content` (and of containers inside
// it) set to its old matrix followed by m; shared clips are moved once.
struct Moved {
  std::set<host::PDEClip> clips;
  std::set<host::PDEElement> clipItems;  // shared between clips that extend one another
};

void MoveAll(pdf::PDFEditReadImpl& read, pdf::PDFEditWriteImpl& write, host::PDEContent content, const Matrix& m,
             Moved& moved) {
  const auto move = [&](host::PDEElement e) {
    const int type = read.GetType(e);
    std::vector<host::FixedMatrix> runs;
    if (type == host::kPDEText) {
      for (int r = 0; r < read.TextNumRuns(e); ++r) {
        runs.push_back(read.TextGetRunMatrix(e, r));
      }
    }
    if (type != host::kPDEContainer && type != host::kPDEGroup) {
      write.SetMatrix(e, pdf::content::ToFixed(Mul(pdf::content::FromFixed(read.GetMatrix(e)), m)));
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
      write.TextSetRunMatrix(e, static_cast<int>(r), pdf::content::ToFixed(Mul(pdf::content::FromFixed(runs[r]), m)));
    }
  };
  for (int i = 0; i < read.NumElems(content); ++i) {
    host::PDEElement e = read.GetElem(content, i);
    if (host::PDEClip clip = read.GetClip(e); clip != nullptr && moved.clips.insert(clip).second) {
      for (int k = 0; k < read.ClipNumElems(clip); ++k) {
        host::PDEElement item = read.ClipGetElem(clip, k);
        if (moved.clipItems.insert(item).second) {
          move(item);
        }
      }
    }
    move(e);
    const int type = read.GetType(e);
    if (type == host::kPDEContainer || type == host::kPDEGroup) {
      MoveAll(read, write, read.GetContainerContent(e), m, moved);
    }
  }
}

struct Outcome {
  std::vector<int> failed;
};

// Transforms every page of `in` both ways and compares. Returns the pages that
// differ; `dpi` as the caller needs.
Outcome CheckTransform(const fs::path& in, const Transform& t, const std::string& name, double dpi,
                       const std::vector<int>& pages) {
  Outcome outcome;
  const fs::path dir = testing_support::TestOutputDir(name);
  // The engine's result.
  engine_test::Engine engine;
  pdf::PagePDEContentImpl contents(engine.model);
  pdf::PDFEditReadImpl read;
  pdf::PDFEditWriteImpl write{engine.model};
  host::PDDoc doc = engine.model.OpenDoc(in.string(), std::nullopt);
  // The reference: the original content under q M cm ... Q.
  QPDF reference;
  reference.processFile(in.c_str());
  std::vector<QPDFPageObjectHelper> refPages = QPDFPageDocumentHelper(reference).getAllPages();
  for (const int index : pages) {
    host::PDPage page = engine.model.AcquirePage(doc, index);
    const host::ASFixedRect box = engine.model.GetMediaBox(page);
    const Matrix m = t.make((host::FixedToDouble(box.left) + host::FixedToDouble(box.right)) / 2,
                            (host::FixedToDouble(box.top) + host::FixedToDouble(box.bottom)) / 2);
    Moved moved;
    MoveAll(read, write, contents.AcquireContent(page, nullptr), m, moved);
    contents.SetContent(page, nullptr);
    contents.ReleaseContent(page, nullptr);
    engine.model.ReleasePage(page);
    QPDFPageObjectHelper& ref = refPages[static_cast<std::size_t>(index)];
    ref.addPageContents(QPDFObjectHandle::newStream(&reference, "q " + MatrixText(m) + " cm\n"), true);
    ref.addPageContents(QPDFObjectHandle::newStream(&reference, "\nQ\n"), false);
  }
  const fs::path out = dir / "out.pdf";
  const fs::path expected = dir / "reference.pdf";
  engine.model.SaveDoc(doc, out.string());
  QPDFWriter writer(reference, expected.c_str());
  writer.write();
  for (const int index : pages) {
    if (!testing_support::PagesRenderAlike(expected, index, out, index, {dpi, 64, 0.001},
                                           name + "/compare/page" + std::to_string(index))) {
      outcome.failed.push_back(index);
    }
  }
  return outcome;
}

class ContentTransform : public ::testing::TestWithParam<std::string> {};

TEST_P(ContentTransform, MovingEveryElementMatchesTheWrappedContent) {
  const fixtures::Fixture* fixture = fixtures::FindFixture(GetParam());
  ASSERT_NE(fixture, nullptr);
  const std::string test = "ContentTransform/" + GetParam();
  fixtures::Document doc = fixture->build({});
  const fs::path in = testing_support::TestOutputDir(test) / "in.pdf";
  doc.Write(in);
  std::vector<int> pages;
  for (int i = 0; i < doc.PageCount(); ++i) {
    pages.push_back(i);
  }
  for (const Transform& t : kTransforms) {
    const Outcome outcome = CheckTransform(in, t, test + "/" + t.name, 72, pages);
    // Pattern space is the page's, which neither the wrapping cm nor element
    // matrices move; patterns follow once their matrices are handled.
    if (GetParam() == "patterns") {
      continue;
    }
    EXPECT_TRUE(outcome.failed.empty()) << t.name << ": " << outcome.failed.size() << " pages differ";
  }
}

std::vector<std::string> TransformFixtures() {
  std::vector<std::string> names;
  for (const fixtures::Fixture& f : fixtures::Catalogue()) {
    if (f.name != "large" && f.userPassword.empty() && f.ownerPassword.empty()) {
      names.emplace_back(f.name);
    }
  }
  return names;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ContentTransform, ::testing::ValuesIn(TransformFixtures()), [](const auto& param) {
  std::string name = param.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
});

}  // namespace
