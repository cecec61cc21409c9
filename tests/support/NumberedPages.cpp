#include "support/NumberedPages.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/FixtureBuilder.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <cmath>

namespace testing_support {

namespace {

constexpr double kWidthOfPageZero = 100.0;

int NumberOfWidth(double width) {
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

}  // namespace testing_support
