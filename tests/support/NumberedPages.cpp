/*
 * Writes test PDFs whose pages can be recognised again, and reads that identity back. Numbered
 * pages carry their number in the width, which is recovered either through the document model or
 * with qpdf; labelled pages carry it as text, which poppler returns as words with their boxes.
 * Writer and readers of numbered pages share one base width and must keep agreeing on it.
 */
#include "support/NumberedPages.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/FixtureBuilder.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <poppler-document.h>
#include <poppler-page.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace testing_support {

namespace {

// Page 3 is 103 points wide, and 103 - 100 gives 3 again.
constexpr double kWidthOfPageZero = 100.0;

int NumberOfWidth(double width) {
  // Rounds, because a width read from fixed-point or decimal numbers may be slightly off a whole
  // number.
  return static_cast<int>(std::lround(width - kWidthOfPageZero));
}

}  // namespace

void WriteNumberedPages(const std::filesystem::path& file, int count) {
  fixtures::Document doc;
  for (int p = 1; p <= count; ++p) {
    doc.AddPage({0, 0, kWidthOfPageZero + p, 400}).Content("0 0 10 10 re f");
  }
  doc.Write(file);
}

std::vector<int> NumberedPageOrder(CAcrobatDoc& doc) {
  std::vector<int> order;
  for (int i = 0; i < doc.GetPageCount(); ++i) {
    CAcrobatPage page;
    host::ASFixedRect media{};
    // ASSERT_TRUE cannot be used in a function that returns a value. If the page is not acquired,
    // the box stays zero and -100 enters the order.
    EXPECT_TRUE(doc.AcquirePage(page, i) && page.GetMediaBox(media)) << "page index " << i;
    order.push_back(NumberOfWidth(host::FixedToDouble(media.right) - host::FixedToDouble(media.left)));
  }
  return order;
}

std::vector<int> NumberedPageOrder(const std::filesystem::path& file) {
  QPDF qpdf;
  qpdf.processFile(file.c_str());
  std::vector<int> order;
  for (QPDFObjectHandle page : qpdf.getAllPages()) {
    const QPDFObjectHandle::Rectangle media = page.getKey("/MediaBox").getArrayAsRectangle();
    order.push_back(NumberOfWidth(media.urx - media.llx));
  }
  return order;
}

void WriteLabelledPages(const std::filesystem::path& file, int count, double width, double height) {
  // Courier advances 0.6 of the size per glyph: three glyphs at 40 points.
  constexpr double kSize = 40;
  // 3 * 0.6 * 40 = 72 points, so on a page 612 wide the label starts at (612 - 72) / 2 = 270. From
  // page 100 on a label has four glyphs and is no longer centred.
  constexpr double kLabelWidth = 3 * 0.6 * kSize;
  fixtures::Document doc;
  for (int p = 1; p <= count; ++p) {
    char content[128];
    // The baseline lies a third of the font size below the middle, which centres the capitals
    // roughly.
    std::snprintf(content, sizeof content, "BT /F1 %g Tf %g %g Td (P%02d) Tj ET", kSize, (width - kLabelWidth) / 2,
                  height / 2 - kSize / 3, p);
    doc.AddPage({0, 0, width, height}).Font("F1", "Courier").Content(content);
  }
  doc.Write(file);
}

std::vector<std::vector<PlacedWord>> PageWords(const std::filesystem::path& file) {
  const std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(file.string()));
  std::vector<std::vector<PlacedWord>> pages;
  if (!pdf) {
    ADD_FAILURE() << "poppler cannot open " << file;
    return pages;
  }
  for (int i = 0; i < pdf->pages(); ++i) {
    const std::unique_ptr<poppler::page> page(pdf->create_page(i));
    std::vector<PlacedWord> words;
    if (page) {
      for (const poppler::text_box& box : page->text_list()) {
        const poppler::byte_array utf8 = box.text().to_utf8();
        const poppler::rectf r = box.bbox();
        words.push_back({std::string(utf8.begin(), utf8.end()), r.x(), r.y(), r.width(), r.height()});
      }
    }
    // A page that could not be created still gets an empty list, so list index and page index
    // agree.
    pages.push_back(std::move(words));
  }
  return pages;
}

}  // namespace testing_support
