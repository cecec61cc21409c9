/*
 * Writes each fixture to a PDF, moves its page content through the document model, has a reference
 * file made from the same input and the matrices that came back, and compares the two renderings
 * page by page. The parameters are every pairing of the listed fixtures with the three movements,
 * and the pair's name also names the output directory, so cases keep their files apart.
 */
#include "fixtures/Fixtures.h"

#include "support/ContentTransforms.h"
#include "support/PluginSession.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"
#include "support/TransformOracle.h"

#include <gtest/gtest.h>

namespace {

using testing_support::Movement;

struct OracleCase {
  const char* fixture;
  Movement movement;
};

class TransformOracle : public ::testing::TestWithParam<OracleCase> {};

// Moving the content through the document model draws what the same content
// drawn under "q M cm ... Q" draws, clips, patterns and forms included.
TEST_P(TransformOracle, RendersLikeTheWrappedContent) {
  const OracleCase& c = GetParam();
  testing_support::PluginSession session;
  ASSERT_NE(session.plugin, nullptr) << session.whyNot;
  const std::string name = std::string(c.fixture) + "-" + testing_support::MovementName(c.movement);
  const auto dir = testing_support::TestOutputDir("transform-oracle-" + name);
  const auto in = dir / "in.pdf";
  fixtures::FindFixture(c.fixture)->build({}).Write(in);

  // Found without its namespace through the type of c.movement, which lives in testing_support.
  const testing_support::TransformResult result = TransformPages(in, dir / "moved.pdf", c.movement);
  // A document that did not open returns no matrices, and the loop below would then compare
  // nothing and pass.
  ASSERT_TRUE(result.opened);
  EXPECT_TRUE(result.failedPages.empty());
  testing_support::WriteTransformReference(in, dir / "reference.pdf", result.matrices);
  // There is one matrix per page, so their number is the page count.
  for (int page = 0; page < static_cast<int>(result.matrices.size()); ++page) {
    EXPECT_TRUE(testing_support::PagesRenderAlike(dir / "reference.pdf", page, dir / "moved.pdf", page, {},
                                                  name + "-page" + std::to_string(page + 1)));
  }
}

std::vector<OracleCase> Cases() {
  std::vector<OracleCase> cases;
  for (const char* fixture : {"sample", "fonts", "paths", "images", "form-xobjects", "patterns", "marked-content",
                              "rotation", "page-boxes", "annotations"}) {
    for (Movement movement :
         {Movement::kHalfSizeAboutCentre, Movement::kTurn30AboutCentre, Movement::kShift100Down50}) {
      cases.push_back({fixture, movement});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TransformOracle, ::testing::ValuesIn(Cases()), [](const auto& param) {
  std::string name = std::string(param.param.fixture) + "_" + testing_support::MovementName(param.param.movement);
  // GoogleTest accepts only letters, digits and underscores here: "form-xobjects_half-size"
  // becomes "form_xobjects_half_size".
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
});

}  // namespace
