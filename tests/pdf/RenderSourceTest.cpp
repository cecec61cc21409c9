/*
 * Builds small PDFs in memory, loads them through pdf::RenderSource and checks page geometry,
 * error codes and single pixels of the rasters that come back. The page drawings are placed so
 * that a wrong turn, offset or page shows as a wrong colour at a known point. The later tests edit
 * a pdf::Document, turn it into bytes with its snapshot and preview calls, and feed those bytes to
 * the same renderer, comparing whole pixel buffers. Tests share no state: those that need files
 * write them to an output directory named after the test.
 */
#include "fixtures/Fixtures.h"
#include "host/HostError.h"
#include "pdf/Document.h"
#include "pdf/Page.h"
#include "pdf/RenderSource.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Reads four bytes as one native 32-bit value, with alpha in the top byte, so opaque red is
// 0xffff0000. Copying with memcpy avoids an unaligned or wrongly typed read, and widening y first
// keeps the row offset from overflowing an int. Nothing checks x and y, so callers must stay
// inside the raster.
std::uint32_t PixelAt(const pdf::Raster& raster, int x, int y) {
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, raster.pixels.data() + static_cast<std::ptrdiff_t>(y) * raster.stride + x * 4, 4);
  return pixel;
}

// Binary mode keeps the bytes as they are on disk, which the comparison of a file before and after
// needs. A file that can't be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One page to build and the geometry to be read back. `rotate` goes into the file as given, even
// negative or above 360, while `expected` holds it brought into 0 to 270: -90 becomes 270 and 450
// becomes 90.
struct GeometryCase {
  fixtures::Rect media;
  std::optional<fixtures::Rect> crop;
  int rotate;
  pdf::PageGeometry expected;
};

TEST(RenderSource, ReadsCropBoxAndNormalisedRotationOfEveryPage) {
  const GeometryCase cases[] = {
      {fixtures::kLetter, std::nullopt, 0, {0, 0, 612, 792, 0}},
      {{0, 0, 400, 300}, fixtures::Rect{50, 30, 350, 280}, 90, {50, 30, 350, 280, 90}},
      {{-100, -50, 300, 250}, std::nullopt, 180, {-100, -50, 300, 250, 180}},
      {fixtures::kLetter, std::nullopt, -90, {0, 0, 612, 792, 270}},
      {fixtures::kLetter, std::nullopt, 450, {0, 0, 612, 792, 90}},
      // A crop box reaching past the media box shows only the media box.
      {{0, 0, 200, 200}, fixtures::Rect{100, -50, 300, 150}, 0, {100, 0, 200, 150, 0}},
  };
  fixtures::Document doc;
  for (const GeometryCase& c : cases) {
    fixtures::Page page = doc.AddPage(c.media).Rotate(c.rotate);
    if (c.crop) {
      page.CropBox(*c.crop);
    }
  }
  const auto source = pdf::RenderSource::FromBytes(doc.WriteToString());
  // Has to stop the test on a mismatch, because the loop below uses the page index to look up
  // `cases`.
  ASSERT_EQ(source->PageCount(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < source->PageCount(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i));
    const pdf::PageGeometry& got = source->Geometry(i);
    const pdf::PageGeometry& want = cases[i].expected;
    EXPECT_DOUBLE_EQ(got.cropLeft, want.cropLeft);
    EXPECT_DOUBLE_EQ(got.cropBottom, want.cropBottom);
    EXPECT_DOUBLE_EQ(got.cropRight, want.cropRight);
    EXPECT_DOUBLE_EQ(got.cropTop, want.cropTop);
    EXPECT_EQ(got.rotation, want.rotation);
  }
  // The page count is the first index past the end.
  EXPECT_THROW(source->Geometry(source->PageCount()), host::HostError);
}

TEST(RenderSource, RendersOpaquePremultipliedPixelsOnWhitePaperWithTheRotationApplied) {
  // A black square in the lower left corner of a landscape crop box, the page
  // turned a quarter clockwise: the square lands in the upper left.
  fixtures::Document doc;
  // The crop box is 300 by 200 points, so the turned page shows 200 by 300. At scale 1.5 the 40
  // point square covers about the first 60 pixels each way from the upper left corner, which is
  // why (30, 30) is black and (70, 70) is paper.
  doc.AddPage({0, 0, 400, 300}).CropBox({100, 50, 400, 250}).Rotate(90).Content("0 g 100 50 40 40 re f");
  const auto source = pdf::RenderSource::FromBytes(doc.WriteToString());

  const double scale = 1.5;
  const pdf::Raster raster = source->RenderPage(0, scale);
  EXPECT_EQ(raster.width, std::lround(200 * scale));
  EXPECT_EQ(raster.height, std::lround(300 * scale));
  EXPECT_EQ(raster.stride, raster.width * 4);
  // The pixel reads below rely on this size, so a mismatch ends the test here.
  ASSERT_EQ(raster.pixels.size(), static_cast<std::size_t>(raster.stride) * raster.height);
  for (int y = 0; y < raster.height; ++y) {
    for (int x = 0; x < raster.width; ++x) {
      // Stops at the first bad pixel; otherwise a wrong alpha could report up to 300 * 450 =
      // 135000 failures.
      ASSERT_EQ(PixelAt(raster, x, y) >> 24, 0xffU) << "not opaque at " << x << "," << y;
    }
  }
  EXPECT_EQ(PixelAt(raster, 30, 30), 0xff000000U);   // inside the square
  EXPECT_EQ(PixelAt(raster, 70, 70), 0xffffffffU);   // paper beside it
  EXPECT_EQ(PixelAt(raster, 30, 400), 0xffffffffU);  // the lower left stays white
  EXPECT_EQ(PixelAt(raster, 270, 30), 0xffffffffU);  // so does the upper right

  // The rejected inputs are a page index past the end, a scale of zero, and a scale that would ask
  // for hundreds of millions of pixels on each side.
  EXPECT_THROW(source->RenderPage(1, scale), host::HostError);
  EXPECT_THROW(source->RenderPage(0, 0), host::HostError);
  EXPECT_THROW(source->RenderPage(0, 1e6), host::HostError);
}

TEST(RenderSource, APartIsThatPieceOfTheWholePageClippedToThePage) {
  // A rotated page with a diagonal, so that a part taken from the wrong place
  // or at the wrong turn differs.
  fixtures::Document doc;
  doc.AddPage({0, 0, 400, 300})
      .CropBox({100, 50, 400, 250})
      .Rotate(90)
      .Content("0 g 100 50 40 40 re f 4 w 100 50 m 400 250 l S");
  const auto source = pdf::RenderSource::FromBytes(doc.WriteToString());
  const double scale = 1.5;
  const pdf::Raster whole = source->RenderPage(0, scale);

  struct Case {
    int x, y, width, height;
    int expectedWidth, expectedHeight;
  };
  // The whole raster is 300 by 450. The second part starts at an odd offset and fits inside; the
  // third would reach (350, 500) and is cut to 50 by 50.
  const Case cases[] = {
      {0, 0, 80, 60, 80, 60},
      {37, 111, 150, 200, 150, 200},
      {250, 400, 100, 100, whole.width - 250, whole.height - 400},  // over the lower right corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const pdf::Raster part = source->RenderPart(0, scale, c.x, c.y, c.width, c.height);
    // Both sizes must hold before the loops run, since they also bound the reads from `whole`.
    ASSERT_EQ(part.width, c.expectedWidth);
    ASSERT_EQ(part.height, c.expectedHeight);
    // Counting gives one failure with the number of wrong pixels in place of one message for each.
    int differing = 0;
    for (int y = 0; y < part.height; ++y) {
      for (int x = 0; x < part.width; ++x) {
        differing += PixelAt(part, x, y) != PixelAt(whole, c.x + x, c.y + y) ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0);
  }

  EXPECT_THROW(source->RenderPart(0, scale, whole.width, 0, 10, 10), host::HostError);  // beside the page
  EXPECT_THROW(source->RenderPart(0, scale, -1, 0, 10, 10), host::HostError);
  EXPECT_THROW(source->RenderPart(0, scale, 0, 0, 0, 10), host::HostError);
  // Clipped to the page this would be just 300 by 450, which RenderPage accepts above, so the
  // limit has to apply to the 25 million pixels asked for, before clipping.
  EXPECT_THROW(source->RenderPart(0, scale, 0, 0, 5000, 5000), host::HostError);  // over the pixel limit
  EXPECT_THROW(source->RenderPart(1, scale, 0, 0, 10, 10), host::HostError);
}

// A 100000 x 100000 RGB image whose stream holds a few zero bytes: poppler
// would read it sample by sample for minutes.
QPDFObjectHandle HugeImage(fixtures::Document& doc) {
  // The dictionary promises 100000 * 100000 * 3 = 30 billion bytes of samples. With 3000 in the
  // stream the test file stays small, and the size of the image shows only in its /Width and
  // /Height.
  return doc.Stream(std::string(3000, '\0'),
                    "<< /Type /XObject /Subtype /Image /Width 100000 /Height 100000 /ColorSpace /DeviceRGB "
                    "/BitsPerComponent 8 >>");
}

TEST(RenderSource, ImagesOverThePixelBudgetAreDrawnAsGreyStandInsAndTheRestOfThePageAsItIs) {
  fixtures::Document doc;
  const QPDFObjectHandle huge = HugeImage(doc);
  std::string redSamples;
  for (int i = 0; i < 4; ++i) {
    // The length is passed explicitly because the zero bytes would otherwise end the string after
    // the first one.
    redSamples += std::string("\xff\0\0", 3);
  }
  const QPDFObjectHandle red = doc.RgbImage(2, 2, redSamples);
  // Puts the huge image in the form's own resources. The page that uses the form lists only /Form
  // and /Red, so the image is found only by descending into the form.
  const auto drawingHuge = [&doc, &huge](fixtures::Rect bbox, std::string_view content) {
    QPDFObjectHandle resources = fixtures::Document::Parse("<< /XObject << >> >>");
    resources.getKey("/XObject").replaceKey("/Huge", huge);
    return doc.Form(bbox, content, resources);
  };
  // The huge image covers (100, 100)-(300, 300) on each page, reached in a
  // different way: straight from the page, through a form (on a turned page)
  // and through an annotation's appearance. Beside it a small red image and a
  // black square are drawn as they are.
  const std::string beside = "q 100 0 0 100 400 100 cm /Red Do Q 0 g 400 400 100 100 re f";
  doc.AddPage(fixtures::kLetter)
      .XObject("Huge", huge)
      .XObject("Red", red)
      .Content("q 200 0 0 200 100 100 cm /Huge Do Q " + beside);
  doc.AddPage(fixtures::kLetter)
      .Rotate(90)
      .XObject("Form", drawingHuge({0, 0, 1, 1}, "/Huge Do"))
      .XObject("Red", red)
      .Content("q 200 0 0 200 100 100 cm /Form Do Q " + beside);
  // The rectangle is as large as the appearance's 200 by 200 box, so the appearance is moved to
  // (100, 100) without being scaled.
  QPDFObjectHandle annotation = fixtures::Document::Parse("<< /Subtype /Square /Rect [100 100 300 300] /F 4 >>");
  annotation.replaceKey("/AP", fixtures::Document::Parse("<< >>"));
  annotation.getKey("/AP").replaceKey("/N", drawingHuge({0, 0, 200, 200}, "200 0 0 200 0 0 cm /Huge Do"));
  doc.AddPage(fixtures::kLetter).XObject("Red", red).Content(beside).Annotate(annotation);
  const auto source = pdf::RenderSource::FromBytes(doc.WriteToString());

  const double scale = 0.5;
  for (int index = 0; index < source->PageCount(); ++index) {
    SCOPED_TRACE("page " + std::to_string(index + 1));
    const pdf::Raster raster = source->RenderPage(index, scale);
    const pdf::PageGeometry& page = source->Geometry(index);
    ASSERT_EQ(raster.width, std::lround(page.DisplayWidth() * scale));
    ASSERT_EQ(raster.height, std::lround(page.DisplayHeight() * scale));
    // Raster position of a point in user space.
    const auto at = [&](double x, double y) {
      return page.rotation == 90 ? PixelAt(raster, static_cast<int>(y * scale), static_cast<int>(x * scale))
                                 : PixelAt(raster, static_cast<int>(x * scale), static_cast<int>((792 - y) * scale));
    };
    // The points sampled lie well inside their shapes, away from blended edges, so exact colours
    // can be expected.
    EXPECT_EQ(at(200, 200), 0xffc0c0c0U) << "the stand-in";
    EXPECT_EQ(at(450, 150), 0xffff0000U) << "the small image";
    EXPECT_EQ(at(450, 450), 0xff000000U) << "the square";
    EXPECT_EQ(at(50, 50), 0xffffffffU) << "the paper";
  }
  // A part of the page is a part of the same picture.
  const pdf::Raster part = source->RenderPart(0, scale, 90, 290, 20, 20);
  EXPECT_EQ(PixelAt(part, 10, 10), 0xffc0c0c0U);
}

// Four pages, each with a square at its own place, under two nodes; the
// second node passes the huge image down to its pages, and its first page
// draws it. The first node counts `firstCount` pages; it has two.
std::shared_ptr<pdf::RenderSource> NestedTreeWithHugeImage(int firstCount) {
  fixtures::Document doc;
  for (int i = 0; i < 4; ++i) {
    // The squares start at x = 100, 200, 300 and 400, so the position of the square tells which
    // page was drawn.
    const std::string square = "0 g " + std::to_string(100 + 100 * i) + " 500 50 50 re f";
    doc.AddPage(fixtures::kLetter).Content(i == 2 ? "q 200 0 0 200 100 100 cm /Huge Do Q " + square : square);
  }
  QPDF& qpdf = doc.Qpdf();
  QPDFObjectHandle root = qpdf.getRoot().getKey("/Pages");
  // Takes a copy of the page list while the tree is still flat, because the loop below relinks
  // those same pages.
  const std::vector<QPDFObjectHandle> pages = qpdf.getAllPages();
  std::vector<QPDFObjectHandle> nodes;
  for (int n = 0; n < 2; ++n) {
    // Must be an indirect object: the root points down to the node and its pages point back up to
    // it, a cycle that only references can express.
    QPDFObjectHandle node = doc.Indirect(fixtures::Document::Parse("<< /Type /Pages /Kids [] >>"));
    node.replaceKey("/Parent", root);
    node.replaceKey("/Count", QPDFObjectHandle::newInteger(n == 0 ? firstCount : 2));
    for (const QPDFObjectHandle& page : {pages[2 * n], pages[2 * n + 1]}) {
      // The loop variable is const, but a copied handle still refers to the same page object, so
      // the changes reach the document.
      QPDFObjectHandle kid = page;
      kid.replaceKey("/Parent", node);
      if (n == 1) {
        // A page's own /Resources would hide those of its parent, and /Huge would then not be
        // found.
        kid.removeKey("/Resources");
      }
      node.getKey("/Kids").appendItem(kid);
    }
    nodes.push_back(node);
  }
  QPDFObjectHandle inherited = fixtures::Document::Parse("<< /XObject << >> >>");
  inherited.getKey("/XObject").replaceKey("/Huge", HugeImage(doc));
  nodes[1].replaceKey("/Resources", inherited);
  root.replaceKey("/Kids", QPDFObjectHandle::newArray(nodes));
  return pdf::RenderSource::FromBytes(doc.WriteToString());
}

TEST(RenderSource, StandInsAreOfTheRightPageOfANestedTreeWithInheritedResources) {
  // poppler walks the kids whatever the nodes count.
  for (const int firstCount : {2, 1}) {
    SCOPED_TRACE("first node counting " + std::to_string(firstCount));
    const auto source = NestedTreeWithHugeImage(firstCount);
    ASSERT_EQ(source->PageCount(), 4);
    const double scale = 0.5;
    for (int index = 0; index < 4; ++index) {
      SCOPED_TRACE("page " + std::to_string(index + 1));
      const pdf::Raster raster = source->RenderPage(index, scale);
      const auto at = [&](double x, double y) {
        return PixelAt(raster, static_cast<int>(x * scale), static_cast<int>((792 - y) * scale));
      };
      // Looks at the centre of all four squares, so a page that shows another's content fails even
      // if its own square is there too.
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(at(125 + 100 * i, 525), i == index ? 0xff000000U : 0xffffffffU) << "square " << i + 1;
      }
      EXPECT_EQ(at(200, 200), index == 2 ? 0xffc0c0c0U : 0xffffffffU);
    }
  }
}

TEST(RenderSource, LoadFailuresNameTheProblem) {
  const fs::path dir = testing_support::TestOutputDir("RenderSource.LoadFailures");
  const fs::path garbage = dir / "garbage.pdf";
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the file is loaded.
  std::ofstream(garbage) << "this is not a PDF file";
  fixtures::Document locked;
  locked.AddPage(fixtures::kLetter);
  locked.Encrypt({"user-secret", "owner-secret"});
  const fs::path encrypted = dir / "encrypted.pdf";
  locked.Write(encrypted);

  struct Case {
    fs::path file;
    std::optional<std::string> password;
    int code;
    std::string message;
  };
  // A missing file and a directory share one code and differ by message, as do an absent and a
  // wrong password.
  const Case cases[] = {
      {dir / "missing.pdf", std::nullopt, host::kErrFileOpen,
       "cannot open '" + (dir / "missing.pdf").string() + "': no such file"},
      {dir, std::nullopt, host::kErrFileOpen, "cannot open '" + dir.string() + "': not a regular file"},
      {garbage, std::nullopt, host::kErrBadPdf,
       "cannot display '" + garbage.string() + "': it is not a PDF file poppler can read"},
      {encrypted, std::nullopt, host::kErrBadPassword,
       "cannot display '" + encrypted.string() + "': it is encrypted and needs a password"},
      {encrypted, "guess", host::kErrBadPassword,
       "cannot display '" + encrypted.string() + "': it is encrypted and the password is wrong"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    try {
      pdf::RenderSource::FromFile(c.file.string(), c.password);
      // Reached only when nothing was thrown; without it, a load that succeeds would pass
      // unnoticed.
      ADD_FAILURE() << "loaded";
    } catch (const host::HostError& e) {
      EXPECT_EQ(e.Code(), c.code);
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // The right password opens the same file, which shows that the two failures above came from the
  // password and not from the file.
  EXPECT_EQ(pdf::RenderSource::FromFile(encrypted.string(), "user-secret")->PageCount(), 1);
  EXPECT_THROW(pdf::RenderSource::FromBytes("%PDF-1.4 and nothing else"), host::HostError);
}

TEST(DocumentSnapshot, ShowsWhatSaveWritesAndLeavesPathAndModifiedFlagAlone) {
  const fs::path dir = testing_support::TestOutputDir("DocumentSnapshot.Shows");
  const fs::path original = dir / "original.pdf";
  fixtures::SampleDocument().Write(original);
  const std::string before = ReadAll(original);

  auto doc = pdf::Document::Open(original.string(), std::nullopt);
  // Removes the middle one of three pages, so the snapshot must show an edit that the file on disk
  // does not have.
  doc->DeletePages(1, 1);
  doc->MarkModified();
  const std::string bytes = doc->WriteSnapshot();
  EXPECT_EQ(doc->Path(), original.string());
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(ReadAll(original), before);

  const auto source = pdf::RenderSource::FromBytes(bytes);
  EXPECT_EQ(source->PageCount(), 2);
  // The third page of the sample is the landscape one.
  EXPECT_GT(source->Geometry(1).DisplayWidth(), source->Geometry(1).DisplayHeight());

  const fs::path saved = dir / "saved.pdf";
  // Saving comes after the path, flag and file checks, so those speak of the snapshot alone.
  doc->Save(saved.string());
  const auto fromSaved = pdf::RenderSource::FromFile(saved.string(), std::nullopt);
  ASSERT_EQ(fromSaved->PageCount(), source->PageCount());
  for (int i = 0; i < source->PageCount(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i));
    // Compares what is drawn, not the bytes of the two files, which need not be equal.
    EXPECT_EQ(source->RenderPage(i, 0.5).pixels, fromSaved->RenderPage(i, 0.5).pixels);
  }
}

// Three pages: the first with a link to the third and a square drawn from its
// appearance, the third landscape and carrying a large image.
fixtures::Document PreviewSample() {
  fixtures::Document doc;
  fixtures::Page first = doc.AddPage(fixtures::kLetter).Content("0 0 1 rg 100 100 300 400 re f");
  doc.AddPage(fixtures::kLetter).Content("1 0 0 rg 100 100 300 400 re f");
  // Noise, so that the image stays large however it is stored.
  std::string noise(600 * 400 * 3, '\0');
  std::uint32_t state = 1;
  for (char& c : noise) {
    // Unsigned arithmetic wraps by definition and the start value is fixed, so each run produces
    // the same 720000 bytes.
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  const QPDFObjectHandle image = doc.RgbImage(600, 400, std::move(noise));
  doc.AddPage({0, 0, 792, 612}).XObject("Im0", image).Content("q 500 0 0 300 100 100 cm /Im0 Do Q");
  QPDFObjectHandle link = fixtures::Document::Parse("<< /Subtype /Link /Rect [50 50 150 80] /Border [0 0 2] >>");
  // The destination refers to the third page by index, so the annotations are added after all the
  // pages exist.
  link.replaceKey("/Dest", doc.Destination(2));
  first.Annotate(link);
  QPDFObjectHandle square = fixtures::Document::Parse("<< /Subtype /Square /Rect [400 600 500 700] >>");
  QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
  ap.replaceKey("/N", doc.Form({0, 0, 100, 100}, "0 1 0 rg 0 0 100 100 re f"));
  square.replaceKey("/AP", ap);
  first.Annotate(square);
  return doc;
}

TEST(DocumentSnapshot, PreviewOfSomePagesDrawsThemAsTheSnapshotDoesWithoutTheRest) {
  const fs::path dir = testing_support::TestOutputDir("DocumentSnapshot.Preview");
  const fs::path file = dir / "sample.pdf";
  PreviewSample().Write(file);
  auto doc = pdf::Document::Open(file.string(), std::nullopt);
  // Turned before either output is made and never saved, so the snapshot and the previews must
  // both take it from the open document.
  doc->PageAt(0).SetRotate(90);
  const auto snapshot = pdf::RenderSource::FromBytes(doc->WriteSnapshot());

  const std::string only = doc->WritePagesPreview({0});
  // The link to the third page does not bring the page, nor its image, along.
  EXPECT_LT(only.size(), 20000u);
  // Noise hardly compresses, so a preview that really carries the image exceeds its 720000 raw
  // bytes.
  EXPECT_GT(doc->WritePagesPreview({2}).size(), 600u * 400 * 3);
  EXPECT_EQ(pdf::RenderSource::FromBytes(only)->RenderPage(0, 0.5).pixels, snapshot->RenderPage(0, 0.5).pixels);

  // The preview follows the order asked for, not that of the document: its first page is the
  // landscape third page, its second the turned first page.
  const auto two = pdf::RenderSource::FromBytes(doc->WritePagesPreview({2, 0}));
  ASSERT_EQ(two->PageCount(), 2);
  EXPECT_EQ(two->Geometry(0).DisplayWidth(), 792);
  EXPECT_EQ(two->Geometry(1).rotation, 90);
  EXPECT_EQ(two->RenderPage(0, 0.5).pixels, snapshot->RenderPage(2, 0.5).pixels);
  EXPECT_EQ(two->RenderPage(1, 0.5).pixels, snapshot->RenderPage(0, 0.5).pixels);
  EXPECT_THROW(doc->WritePagesPreview({3}), host::HostError);
}

TEST(DocumentSnapshot, AStoppedWriteLeavesTheDocumentToWriteAsBefore) {
  const fs::path dir = testing_support::TestOutputDir("DocumentSnapshot.Stopped");
  const fs::path file = dir / "sample.pdf";
  PreviewSample().Write(file);
  auto doc = pdf::Document::Open(file.string(), std::nullopt);
  // Brings the landscape page to the front, which the width of 792 at the end of the test
  // confirms.
  doc->MovePage(-1, 2);
  const std::string before = doc->WriteSnapshot();

  doc->PrepareSnapshot();
  const std::atomic<bool> stop{true};
  // The flag is already set when the write starts, so this outcome does not depend on timing.
  EXPECT_THROW(doc->WritePreparedSnapshot(stop), pdf::Document::SnapshotCancelled);
  // Stopped from another thread part way through, or finished first.
  std::atomic<bool> later{false};
  // Writes again without another PrepareSnapshot, so what was prepared must outlive the stopped
  // write above. The exception has to be caught inside the thread, since one that escaped would
  // terminate the process.
  std::thread writer([&] {
    try {
      doc->WritePreparedSnapshot(later);
    } catch (const pdf::Document::SnapshotCancelled&) {
    }
  });
  later = true;
  // The writer uses `doc` and `later` by reference, so it must have ended before the document is
  // written again or either goes out of scope.
  writer.join();

  // Byte equality requires that the stopped writes left nothing behind and that writing an
  // unchanged document gives the same output each time.
  EXPECT_EQ(doc->WriteSnapshot(), before);
  EXPECT_EQ(pdf::RenderSource::FromBytes(before)->Geometry(0).DisplayWidth(), 792);
}

}  // namespace
