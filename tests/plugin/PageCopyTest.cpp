// Page content copied into a page of the same or of another document draws
// what the source page draws, and leaves the source as it was.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/FixtureBuilder.h"
#include "support/PluginSession.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compares renderings of saved files, so a copy that lost its font or colour on the way to disk
// fails too.
TEST(PageCopy, CopiedContentDrawsLikeItsSource) {
  testing_support::PluginSession session;
  ASSERT_NE(session.plugin, nullptr) << session.whyNot;
  const auto dir = testing_support::TestOutputDir("page-copy");
  fixtures::Document fixture;
  fixture.AddPage({0, 0, 300, 200})
      .Font("F1", "Helvetica")
      .Content("0 0 1 rg 20 20 100 60 re f BT /F1 24 Tf 30 120 Td (Copied) Tj ET");
  const auto in = dir / "in.pdf";
  fixture.Write(in);

  for (const bool otherDocument : {false, true}) {
    SCOPED_TRACE(otherDocument ? "into another document" : "into the same document");
    // Opened afresh in each pass, so the page added to the source in the first pass is absent from
    // the second.
    CAcrobatDoc source;
    ASSERT_TRUE(source.OpenFile(in.string()));
    CAcrobatDoc other;
    ASSERT_TRUE(other.CreateDocument());
    CAcrobatDoc& target = otherDocument ? other : source;
    CAcrobatPage from, to;
    ASSERT_TRUE(source.AcquirePage(from, 0));
    // The new page goes after the last one and has the source's size, 300 x 200, given as left,
    // top, right, bottom.
    ASSERT_TRUE(target.CreatePage(to, target.GetPageCount() - 1,
                                  host::ASFixedRect{0, host::IntToFixed(200), host::IntToFixed(300), 0}));
    ASSERT_TRUE(to.CopyContentFrom(from));
    from.Detach();
    to.Detach();

    const auto out = dir / (otherDocument ? "other.pdf" : "same.pdf");
    session.host.PDModel().SaveDoc(target.Document(), out.string());
    // The copy is the last page: index 1 when the one-page source is its own target.
    const int copy = target.GetPageCount() - 1;
    EXPECT_TRUE(testing_support::PagesRenderAlike(in, 0, out, copy, {}, "page-copy"));
    // Only here does the saved file also hold the source page, at index 0, which must still render
    // like the input.
    if (!otherDocument) {
      EXPECT_TRUE(testing_support::PagesRenderAlike(in, 0, out, 0, {}, "page-copy-source"));
    }
  }
}

}  // namespace
