// Real files through the page-content model: every page poppler renders is
// parsed, written back unchanged and must render as it did.

#include "host/HostError.h"
#include "pdf/AtomTable.h"
#include "pdf/ContentTables.h"
#include "pdf/Document.h"
#include "pdf/PDModelTable.h"
#include "pdf/Page.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <set>

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testing_support::PdfRenderer;

// Whole pages are compared, so a low resolution keeps the suite short while a
// misplaced element of any size still shows.
constexpr double kDpi = 50;
// As in CorpusRender: files with many pages made alike are sampled.
constexpr int kMaxPagesPerFile = 40;

std::vector<int> PagesToCheck(int count) {
  std::vector<int> pages;
  const int n = std::min(count, kMaxPagesPerFile);
  for (int i = 0; i < n; ++i) {
    pages.push_back(count <= kMaxPagesPerFile
                        ? i
                        : static_cast<int>(static_cast<long long>(i) * (count - 1) / (kMaxPagesPerFile - 1)));
  }
  return pages;
}

// Whether qpdf decodes every content stream of the page.
// The decoded size of the page's content streams; nullopt when qpdf cannot
// decode one of them.
std::optional<std::size_t> ContentSize(pdf::PDModelImpl& model, host::PDPage page) {
  pdf::Document* doc = model.FindDocument(model.GetPageDoc(page));
  pdf::Page* p = doc != nullptr ? doc->FindPage(page) : nullptr;
  if (p == nullptr) {
    return std::nullopt;
  }
  QPDFObjectHandle contents = p->Dict().getKey("/Contents");
  std::vector<QPDFObjectHandle> streams =
      contents.isArray() ? contents.getArrayAsVector() : std::vector<QPDFObjectHandle>{contents};
  std::size_t size = 0;
  for (QPDFObjectHandle& stream : streams) {
    try {
      if (stream.isStream()) {
        size += stream.getStreamData(qpdf_dl_specialized)->getSize();
      }
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return size;
}

bool Decodable(pdf::PDModelImpl& model, host::PDPage page) {
  return ContentSize(model, page).has_value();
}

// --- moving whole pages ---

using pdf::content::Matrix;
using pdf::content::Mul;

Matrix AboutCentre(const Matrix& m, double cx, double cy) {
  // A centre on a 1/64 pt grid keeps the scaled offsets exact in the tables'
  // fixed-point matrices; otherwise an image edge that falls exactly on a pixel
  // boundary (a 3.84 pt page has one) flips with a 1/65536 pt rounding.
  cx = std::round(cx * 64) / 64;
  cy = std::round(cy * 64) / 64;
  return Mul(Mul({1, 0, 0, 1, -cx, -cy}, m), {1, 0, 0, 1, cx, cy});
}

struct Transform {
  const char* name;
  Matrix (*make)(double cx, double cy);
  // Moves each text element's first run by a further 0.05 pt (far below a
  // pixel at kDpi), so that the runs no longer move alike and each is written
  // at its own matrix: this checks the run matrices the glyph widths gave.
  bool runsApart = false;
};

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
    {"shift-runs-apart", [](double, double) { return Matrix{1, 0, 0, 1, 100, -50}; }, true},
};

struct Moved {
  std::set<host::PDEClip> clips;
  std::set<host::PDEElement> clipItems;
};

// Every element, clip element and text run to its old matrix followed by m.
void MoveAll(pdf::PDFEditReadImpl& read, pdf::PDFEditWriteImpl& write, host::PDEContent content, const Matrix& m,
             Moved& moved, bool runsApart) {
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
      const Matrix apart = runsApart && r == 0 && runs.size() > 1 ? Matrix{1, 0, 0, 1, 0.05, 0} : Matrix{};
      write.TextSetRunMatrix(e, static_cast<int>(r),
                             pdf::content::ToFixed(Mul(Mul(pdf::content::FromFixed(runs[r]), m), apart)));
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
      MoveAll(read, write, read.GetContainerContent(e), m, moved, runsApart);
    }
  }
}

// Whether the page or a form it draws names patterns (pattern space is the
// page's, which element matrices do not move).
bool UsesPatterns(QPDFObjectHandle resources, int depth = 0) {
  if (!resources.isDictionary() || depth > 8) {
    return false;
  }
  QPDFObjectHandle patterns = resources.getKey("/Pattern");
  if (patterns.isDictionary() && !patterns.getKeys().empty()) {
    return true;
  }
  QPDFObjectHandle xobjects = resources.getKey("/XObject");
  if (xobjects.isDictionary()) {
    for (auto& [key, xobject] : xobjects.ditems()) {
      if (xobject.isStream() && xobject.getDict().getKey("/Subtype").isNameAndEquals("/Form") &&
          UsesPatterns(xobject.getDict().getKey("/Resources"), depth + 1)) {
        return true;
      }
    }
  }
  return false;
}

class CorpusContent : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusContent, UnchangedContentRendersAlike) {
  const std::string& file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);
  std::unique_ptr<PdfRenderer> original;
  try {
    original = std::make_unique<PdfRenderer>(file);
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << e.what();
  }
  if (original->Locked()) {
    GTEST_SKIP() << file << " needs a password to render";
  }

  pdf::AtomTable atoms;
  pdf::PDModelImpl model(atoms);
  pdf::PagePDEContentImpl contents(model);
  host::PDDoc doc = nullptr;
  try {
    doc = model.OpenDoc(file, std::nullopt);
  } catch (const host::HostError& e) {
    GTEST_SKIP() << "the engine cannot open it: " << e.Message();
  }
  if (model.GetNumPages(doc) != original->PageCount()) {
    GTEST_SKIP() << "the engine and poppler count pages differently";
  }

  const std::vector<int> pages = PagesToCheck(original->PageCount());
  std::vector<int> checked;
  std::vector<int> refused;
  std::size_t originalBytes = 0;
  std::size_t writtenBytes = 0;
  for (const int index : pages) {
    if (!original->CanLoadPage(index)) {
      continue;
    }
    host::PDPage page = model.AcquirePage(doc, index);
    try {
      const std::size_t before = ContentSize(model, page).value_or(0);
      contents.AcquireContent(page, nullptr);
      contents.SetContent(page, nullptr);
      contents.ReleaseContent(page, nullptr);
      checked.push_back(index);
      originalBytes += before;
      writtenBytes += ContentSize(model, page).value_or(0);
    } catch (const host::HostError& e) {
      // Refusing is right only for content qpdf cannot decode at all.
      if (e.Code() == host::kErrBadPdf && !Decodable(model, page)) {
        refused.push_back(index);
      } else {
        ADD_FAILURE() << file << " page index " << index << ": " << e.Message();
      }
    }
    model.ReleasePage(page);
  }
  const std::string name = "CorpusContent/" + testing_support::CorpusTestName(file);
  const std::filesystem::path out = testing_support::TestOutputDir(name) / "out.pdf";
  model.SaveDoc(doc, out.string());
  int alike = 0;
  for (const int index : checked) {
    SCOPED_TRACE(file + " page index " + std::to_string(index));
    const ::testing::AssertionResult result = testing_support::PagesRenderAlike(
        file, index, out, index, {kDpi, 64, 0.001}, name + "/page" + std::to_string(index));
    alike += result ? 1 : 0;
    EXPECT_TRUE(result);
  }
  std::cout << file << ": " << alike << " of " << checked.size() << " pages render alike; content " << originalBytes
            << " bytes, written " << writtenBytes;
  if (!refused.empty()) {
    std::string list;
    for (const int index : refused) {
      list += " " + std::to_string(index);
    }
    RecordProperty("refused_pages", list);
    std::cout << "; content not decodable, refused on page indexes" << list;
  }
  std::cout << "\n";
}

// Moving every element by M renders like the original content under "q M cm
// ... Q". Pages with patterns are listed apart: their patterns stay in page
// space until pattern matrices are handled.
TEST_P(CorpusContent, MovedContentRendersLikeWrappedContent) {
  const std::string& file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);
  std::unique_ptr<PdfRenderer> original;
  try {
    original = std::make_unique<PdfRenderer>(file);
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << e.what();
  }
  if (original->Locked()) {
    GTEST_SKIP() << file << " needs a password to render";
  }
  const std::string name = "CorpusContentMoved/" + testing_support::CorpusTestName(file);
  for (const Transform& t : kTransforms) {
    pdf::AtomTable atoms;
    pdf::PDModelImpl model(atoms);
    pdf::PagePDEContentImpl contents(model);
    pdf::PDFEditReadImpl read;
    pdf::PDFEditWriteImpl write(model);
    host::PDDoc doc = nullptr;
    QPDF reference;
    try {
      doc = model.OpenDoc(file, std::nullopt);
      reference.setSuppressWarnings(true);
      reference.processFile(file.c_str());
    } catch (const std::exception& e) {
      GTEST_SKIP() << "cannot open it: " << e.what();
    }
    std::vector<QPDFPageObjectHelper> refPages = QPDFPageDocumentHelper(reference).getAllPages();
    if (model.GetNumPages(doc) != original->PageCount() ||
        refPages.size() != static_cast<std::size_t>(original->PageCount())) {
      GTEST_SKIP() << "the engine, qpdf and poppler count pages differently";
    }
    std::vector<int> checked;
    std::vector<bool> patterned;
    std::vector<bool> smallPage;
    for (const int index : PagesToCheck(original->PageCount())) {
      if (!original->CanLoadPage(index)) {
        continue;
      }
      host::PDPage page = model.AcquirePage(doc, index);
      const host::ASFixedRect box = model.GetMediaBox(page);
      const host::ASFixedRect crop = model.GetCropBox(page);
      const bool small =
          std::min(host::FixedToDouble(crop.right - crop.left), host::FixedToDouble(crop.top - crop.bottom)) < 36;
      QPDFPageObjectHelper& ref = refPages[static_cast<std::size_t>(index)];
      const bool withPatterns = UsesPatterns(ref.getObjectHandle().getKey("/Resources"));
      const Matrix m = t.make((host::FixedToDouble(box.left) + host::FixedToDouble(box.right)) / 2,
                              (host::FixedToDouble(box.top) + host::FixedToDouble(box.bottom)) / 2);
      try {
        Moved moved;
        MoveAll(read, write, contents.AcquireContent(page, nullptr), m, moved, t.runsApart);
        contents.SetContent(page, nullptr);
        contents.ReleaseContent(page, nullptr);
        checked.push_back(index);
        smallPage.push_back(small);
        patterned.push_back(withPatterns);
      } catch (const host::HostError& e) {
        if (e.Code() != host::kErrBadPdf || Decodable(model, page)) {
          ADD_FAILURE() << file << " page index " << index << ": " << e.Message();
        }
      }
      model.ReleasePage(page);
      char cm[200];
      std::snprintf(cm, sizeof cm, "q %.9f %.9f %.9f %.9f %.9f %.9f cm\n", m.a, m.b, m.c, m.d, m.e, m.f);
      ref.addPageContents(QPDFObjectHandle::newStream(&reference, cm), true);
      ref.addPageContents(QPDFObjectHandle::newStream(&reference, "\nQ\n"), false);
    }
    const std::filesystem::path dir = testing_support::TestOutputDir(name + "/" + t.name);
    const std::filesystem::path out = dir / "out.pdf";
    const std::filesystem::path expected = dir / "reference.pdf";
    model.SaveDoc(doc, out.string());
    QPDFWriter writer(reference, expected.c_str());
    writer.write();
    int alike = 0;
    std::string patternPages;
    for (std::size_t i = 0; i < checked.size(); ++i) {
      const int index = checked[i];
      // A page of a few points is a few pixels at kDpi, where one pixel of
      // resampling is a tenth of the page; such pages are compared finer.
      const double dpi = smallPage[i] ? 8 * kDpi : kDpi;
      const ::testing::AssertionResult result = testing_support::PagesRenderAlike(
          expected, index, out, index, {dpi, 64, 0.001}, name + "/" + t.name + "/compare/page" + std::to_string(index));
      if (result) {
        ++alike;
      } else if (patterned[i]) {
        patternPages += " " + std::to_string(index);
      } else {
        ADD_FAILURE() << file << " " << t.name << " page index " << index << ": " << result.message();
      }
    }
    std::cout << file << " " << t.name << ": " << alike << " of " << checked.size() << " pages alike";
    if (!patternPages.empty()) {
      std::cout << "; with patterns, differing:" << patternPages;
    }
    std::cout << "\n";
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusContent, ::testing::ValuesIn(testing_support::CorpusFiles()),
                         [](const auto& param) { return testing_support::CorpusTestName(param.param); });

}  // namespace
