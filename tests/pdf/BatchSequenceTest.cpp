/*
 * Checks reading and writing of batch sequences, the JSON files that list commands with their
 * parameters. ParseBatchSequence turns text into a BatchSequence, LoadBatchSequence does the same
 * for a file and puts the path into its errors, and WriteBatchSequence saves one. Both readers
 * take a predicate that says which command names exist; Known plays that part here. Bad input
 * surfaces as SequenceError, whose text the tests compare in part or in whole, so rewording a
 * message can break them.
 */
#include "pdf/BatchSequence.h"

#include "host/ParamDict.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

namespace {

using pdf::BatchSequence;
using pdf::ParseBatchSequence;
using pdf::SequenceError;

// Accepts two names, so a sequence naming something else, such as KRVO_Nothing, has to be refused
// as an unknown command.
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
  EXPECT_FALSE(sequence.steps[1].params);
}

TEST(BatchSequenceFile, RefusesBadInputNamingTheProblem) {
  struct Case {
    const char* name;
    const char* json;
    const char* message;  // part of the error
  };
  // Steps are numbered from 1 in the messages. Member names are case-sensitive, so "params" is
  // refused where "Params" is accepted. The "Steps" case also has an empty "steps", and the
  // unknown member is what must be reported. The last case uses 4294967296, which is 2 to the
  // power 32 and one more than even an unsigned 32-bit integer can hold.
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
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(BatchSequenceFile, AFileThatCannotBeReadOrParsedNamesTheFile) {
  const auto dir = testing_support::TestOutputDir("BatchSequenceFile");
  const std::string missing = (dir / "missing.json").string();
  // The inner catch checks the text and rethrows, so that EXPECT_THROW can still check the type
  // and fail if nothing was thrown.
  EXPECT_THROW(
      {
        try {
          pdf::LoadBatchSequence(missing, Known);
        } catch (const SequenceError& error) {
          EXPECT_NE(std::string(error.what()).find(missing), std::string::npos);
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
    EXPECT_EQ(std::string(error.what()), "'" + folder + "' is a directory");
  }

  const std::string bad = (dir / "bad.json").string();
  // This is valid JSON with an unknown command, so the error comes from parsing and must gain the
  // path in front: path, colon, then "step 1: unknown command".
  std::ofstream(bad) << R"({"steps": [{"command": "KRVO_Nothing"}]})";
  try {
    pdf::LoadBatchSequence(bad, Known);
    ADD_FAILURE() << "accepted";
  } catch (const SequenceError& error) {
    EXPECT_NE(std::string(error.what()).find(bad + ": step 1: unknown command"), std::string::npos) << error.what();
  }
}

// Same keys holding the same values of the same types, nested dictionaries
// alike; the reader may give the keys in another order.
bool SameEntries(const host::ParamDict& a, const host::ParamDict& b) {
  // With equal sizes, finding every entry of a in b is enough, as long as a key occurs once in a
  // dictionary.
  if (a.Size() != b.Size()) {
    return false;
  }
  for (const host::ParamDict::Entry& entry : a.Entries()) {
    const auto found = std::ranges::find(b.Entries(), entry.key, &host::ParamDict::Entry::key);
    // The variant index tells the stored type, so an int 1 and a double 1.0 count as different.
    // The check also keeps the std::get below from throwing, since both sides hold a dictionary
    // when one does.
    if (found == b.Entries().end() || found->value.index() != entry.value.index()) {
      return false;
    }
    const auto* dict = std::get_if<host::ParamDict>(&entry.value);
    // Nested dictionaries go through this function again, because a plain comparison could depend
    // on the order of their keys.
    if (dict != nullptr ? !SameEntries(*dict, std::get<host::ParamDict>(found->value)) : found->value != entry.value) {
      return false;
    }
  }
  return true;
}

// What the writer saves reads back as it was: every value type, with doubles
// that happen to be whole staying doubles, nested dictionaries, texts that
// need escaping, and a step without parameters.
TEST(BatchSequenceFile, AWrittenSequenceReadsBackStepForStep) {
  host::ParamDict scale;
  scale.PutDouble("ScaleX", 0.5);
  // Written as a bare 1 this would read back as an integer, so the saved number has to show that
  // it is a double.
  scale.PutDouble("ScaleY", 1.0);
  scale.PutInt("PageSelection", 2);
  scale.PutBool("ScaleMedia", false);
  scale.PutText("Stamp", "a \"quoted\" text, ünïcode and \\ back\nslash");
  // PutDict returns the new nested dictionary, so Left goes into MediaSize and not into scale.
  scale.PutDict("MediaSize").PutDouble("Left", -36.25);
  scale.PutInt("Anchor", -1);
  BatchSequence written;
  written.steps.push_back({"KRVO_LeaforaScaleCommand", scale});
  written.steps.push_back({"KRVO_LeaforaReversePageOrderCommand", std::nullopt});
  // An empty dictionary has to come back as an empty dictionary, not as the absent one of the step
  // before.
  written.steps.push_back({"KRVO_LeaforaScaleCommand", host::ParamDict()});

  const auto dir = testing_support::TestOutputDir("BatchSequenceWrite");
  const std::string path = (dir / "steps.json").string();
  pdf::WriteBatchSequence(path, written);
  const BatchSequence read = pdf::LoadBatchSequence(path, Known);

  ASSERT_EQ(read.steps.size(), written.steps.size());
  for (std::size_t i = 0; i < read.steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.steps[i].command, written.steps[i].command);
    // Ends the test on a mismatch, because the comparison below dereferences both sides after
    // testing one.
    ASSERT_EQ(read.steps[i].params.has_value(), written.steps[i].params.has_value());
    if (read.steps[i].params) {
      EXPECT_TRUE(SameEntries(*read.steps[i].params, *written.steps[i].params))
          << host::ParamDictToJson(*read.steps[i].params);
    }
  }
  EXPECT_EQ(read.steps[0].params->TypeOf("ScaleY"), host::ParamDict::Type::kDouble);
}

TEST(BatchSequenceFile, AFileThatCannotBeWrittenNamesItAndLeavesNothing) {
  const auto dir = testing_support::TestOutputDir("BatchSequenceWriteFails");
  BatchSequence sequence;
  sequence.steps.push_back({"KRVO_LeaforaReversePageOrderCommand", std::nullopt});
  // The folder named missing is never created, so the file has nowhere to go.
  const std::string intoMissingFolder = (dir / "missing" / "steps.json").string();
  try {
    pdf::WriteBatchSequence(intoMissingFolder, sequence);
    ADD_FAILURE() << "written";
  } catch (const SequenceError& error) {
    EXPECT_NE(std::string(error.what()).find(intoMissingFolder), std::string::npos) << error.what();
  }
  // A folder in the file's place is not replaced.
  const auto folder = dir / "folder.json";
  std::filesystem::create_directory(folder);
  EXPECT_THROW(pdf::WriteBatchSequence(folder.string(), sequence), SequenceError);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // The one entry is folder.json: neither a temporary file nor the missing folder was left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

}  // namespace
