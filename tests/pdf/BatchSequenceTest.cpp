/*
 * Tests turning a JSON object with a "steps" array into a BatchSequence, from text and from a
 * file. The parser is handed a predicate that decides which command names exist, and Known fills
 * that role here with two names. Steps keep their order, and their parameters become a dictionary
 * with the usual typed getters. Refusals are SequenceError, whose text says where the trouble is:
 * the step, counted from 1, and for files also the path.
 */
#include "pdf/BatchSequence.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using pdf::BatchSequence;
using pdf::ParseBatchSequence;
using pdf::SequenceError;

bool Known(std::string_view name) {
  return name == "KRVO_LeaforaScaleCommand" || name == "KRVO_LeaforaReversePageOrderCommand";
}

TEST(BatchSequenceFile, ReadsCommandsAndParametersInOrder) {
  const BatchSequence sequence = ParseBatchSequence(R"({"steps": [
      {"command": "KRVO_LeaforaScaleCommand", "Params": {"ScaleFactor": 50.5, "PageSelection": 2,
                                                        "MediaSize": {"Left": 36}}},
      {"command": "KRVO_LeaforaReversePageOrderCommand"}]})",
                                                    Known);
  ASSERT_EQ(sequence.steps.size(), 2u);
  EXPECT_EQ(sequence.steps[0].command, "KRVO_LeaforaScaleCommand");
  ASSERT_TRUE(sequence.steps[0].params);
  EXPECT_EQ(sequence.steps[0].params->GetDouble("ScaleFactor"), 50.5);
  EXPECT_EQ(sequence.steps[0].params->GetInt("PageSelection"), 2);
  EXPECT_EQ(sequence.steps[0].params->GetDict("MediaSize")->GetInt("Left"), 36);
  EXPECT_EQ(sequence.steps[1].command, "KRVO_LeaforaReversePageOrderCommand");
  // A step without "Params" has no dictionary at all, which callers can tell from an empty one, so
  // params must be tested before it is used.
  EXPECT_FALSE(sequence.steps[1].params);
}

TEST(BatchSequenceFile, RefusesBadInputNamingTheProblem) {
  struct Case {
    const char* name;
    const char* json;
    const char* message;  // part of the error
  };
  // Member names are case-sensitive and unknown ones are refused, not skipped: a step with
  // "params" would otherwise run without its parameters. The "Steps" case also has an empty
  // "steps", so it shows that the unknown member is reported first. In the unknown command case a
  // valid step comes first, so the 2 in the message proves that the steps are counted.
  const Case cases[] = {
      {"malformed", R"({"steps": [)", "not valid JSON"},
      {"empty text", "", "not valid JSON"},
      {"not an object", R"([{"command": "KRVO_LeaforaScaleCommand"}])", "must be a JSON object"},
      {"no steps", R"({})", "has no \"steps\""},
      {"steps not an array", R"({"steps": {"command": "KRVO_LeaforaScaleCommand"}})", "\"steps\" must be an array"},
      {"empty steps", R"({"steps": []})", "has no steps"},
      {"unknown top-level member", R"({"steps": [], "Steps": []})", "unknown member \"Steps\""},
      {"step not an object", R"({"steps": ["KRVO_LeaforaScaleCommand"]})", "step 1 is not an object"},
      {"missing command", R"({"steps": [{"Params": {}}]})", "step 1 has no \"command\""},
      {"command not a text", R"({"steps": [{"command": 2}]})", "step 1: \"command\" must be a text"},
      {"unknown command", R"({"steps": [{"command": "KRVO_LeaforaScaleCommand"}, {"command": "KRVO_Nothing"}]})",
       "step 2: unknown command \"KRVO_Nothing\""},
      {"misspelt member", R"({"steps": [{"command": "KRVO_LeaforaScaleCommand", "params": {}}]})",
       "step 1 has an unknown member \"params\""},
      {"Params not an object", R"({"steps": [{"command": "KRVO_LeaforaScaleCommand", "Params": [1]}]})",
       "step 1: \"Params\" must be an object"},
      {"parameter of no dictionary type",
       R"({"steps": [{"command": "KRVO_LeaforaScaleCommand", "Params": {"A": null}}]})", "step 1: \"Params\":"},
      {"integer beyond 32 bits", R"({"steps": [{"command": "KRVO_LeaforaScaleCommand", "Params": {"A": 4294967296}}]})",
       "step 1: \"Params\":"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseBatchSequence(c.json, Known);
      ADD_FAILURE() << "accepted";
    } catch (const SequenceError& error) {
      // Only a part of the message is compared, which leaves room for the details a parser adds,
      // such as a position.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(BatchSequenceFile, AFileThatCannotBeReadOrParsedNamesTheFile) {
  const auto dir = testing_support::TestOutputDir("BatchSequenceFile");
  const std::string missing = (dir / "missing.json").string();
  EXPECT_THROW(
      {
        try {
          pdf::LoadBatchSequence(missing, Known);
        } catch (const SequenceError& error) {
          EXPECT_NE(std::string(error.what()).find(missing), std::string::npos);
          // EXPECT_THROW sees only what leaves the block, so the error is thrown again once its
          // text has been checked.
          throw;
        }
      },
      SequenceError);

  // The file is read before it is parsed: a folder is not reported as bad JSON.
  const std::string folder = (dir / "folder.json").string();
  std::filesystem::create_directory(folder);
  try {
    pdf::LoadBatchSequence(folder, Known);
    ADD_FAILURE() << "accepted";
  } catch (const SequenceError& error) {
    // The whole text is compared, so neither a remark about JSON nor a second mention of the path
    // can slip in.
    EXPECT_EQ(std::string(error.what()), "'" + folder + "' is a directory");
  }

  const std::string bad = (dir / "bad.json").string();
  // This is valid JSON with an unknown command, so the error arises in the parser, which sees only
  // text. The path in front of "step 1" has to be added by the loading function.
  std::ofstream(bad) << R"({"steps": [{"command": "KRVO_Nothing"}]})";
  try {
    pdf::LoadBatchSequence(bad, Known);
    ADD_FAILURE() << "accepted";
  } catch (const SequenceError& error) {
    EXPECT_NE(std::string(error.what()).find(bad + ": step 1: unknown command"), std::string::npos) << error.what();
  }
}

}  // namespace
