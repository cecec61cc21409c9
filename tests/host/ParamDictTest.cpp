/*
 * Tests a dictionary of typed values that keeps insertion order and can nest, first in memory,
 * then as JSON text, then as files. Sample() supplies the shared content, with a value of each
 * kind, and equality of whole dictionaries is the usual check after a round trip. Text or files
 * that cannot become a dictionary raise HostError, and the tests look at its code and message as
 * well, since these must lead a user to the key or file at fault.
 */
#include "host/HostError.h"
#include "host/ParamDict.h"
#include "host/SmallFile.h"

#include "support/FifoRead.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using host::ParamDict;

ParamDict Sample() {
  ParamDict d;
  d.PutInt("PageSelection", 2);
  d.PutDouble("ScaleX", 0.5);
  d.PutBool("ScaleMedia", false);
  d.PutText("Name", "Caf\xC3\xA9");
  // PutDict returns a reference to the dictionary stored inside d, so the puts below fill it in
  // place.
  ParamDict& margins = d.PutDict("Margins");
  margins.PutDouble("Left", 36.0);
  margins.PutDouble("Top", 1.0);
  return d;
}

TEST(ParamDict, TypedGetAndPutKeepInsertionOrder) {
  ParamDict d = Sample();
  EXPECT_EQ(d.Keys(), (std::vector<std::string>{"PageSelection", "ScaleX", "ScaleMedia", "Name", "Margins"}));
  EXPECT_EQ(d.GetInt("PageSelection"), 2);
  EXPECT_EQ(d.GetDouble("PageSelection"), 2.0) << "an integer reads as a double";
  EXPECT_EQ(d.GetInt("ScaleX"), std::nullopt) << "a double does not read as an integer";
  EXPECT_EQ(d.GetBool("ScaleMedia"), false);
  EXPECT_EQ(d.GetText("Name"), "Caf\xC3\xA9");
  EXPECT_EQ(d.GetText("Missing"), std::nullopt);
  ASSERT_NE(d.GetDict("Margins"), nullptr);
  EXPECT_EQ(d.GetDict("Margins")->GetDouble("Left"), 36.0);
  EXPECT_EQ(d.TypeOf("Margins"), ParamDict::Type::kDict);
  // An absent key is no error in any getter: values come back as nullopt, and the type as kNone.
  EXPECT_EQ(d.TypeOf("Missing"), ParamDict::Type::kNone);

  d.PutText("PageSelection", "all");  // replaced in place, with its new type
  EXPECT_EQ(d.Keys().front(), "PageSelection");
  EXPECT_EQ(d.GetText("PageSelection"), "all");
  EXPECT_TRUE(d.Remove("ScaleX"));
  EXPECT_FALSE(d.Remove("ScaleX"));
  // Five keys less ScaleX. Replacing PageSelection added none, and the second Remove found nothing
  // to take away.
  EXPECT_EQ(d.Size(), 4u);
}

TEST(ParamDict, CopiesAreDeep) {
  ParamDict original = Sample();
  ParamDict copy = original;
  // The write goes through the pointer into the copy's nested dictionary. If both objects shared
  // it, the original would read 99 as well.
  copy.GetDict("Margins")->PutDouble("Left", 99.0);
  EXPECT_EQ(original.GetDict("Margins")->GetDouble("Left"), 36.0);
  EXPECT_NE(copy, original);
}

TEST(ParamDict, MergeModes) {
  ParamDict defaults;
  defaults.PutInt("PageSelection", 0);
  defaults.PutDouble("ScaleX", 1.0);
  defaults.PutDict("Margins").PutDouble("Bottom", 0.0);

  ParamDict step = Sample();
  // Margins exists on both sides, so the merge goes into it: Left stays 36 from the step and
  // Bottom comes from the defaults.
  step.Merge(defaults, ParamDict::kMergeKeepExisting);
  EXPECT_EQ(step.GetInt("PageSelection"), 2) << "what is set is kept";
  EXPECT_EQ(step.GetDouble("ScaleX"), 0.5);
  EXPECT_EQ(step.GetDict("Margins")->GetDouble("Left"), 36.0);
  EXPECT_EQ(step.GetDict("Margins")->GetDouble("Bottom"), 0.0) << "gaps are filled at any depth";

  ParamDict out;
  out.PutText("Stale", "x");
  out.Merge(defaults, ParamDict::kMergeReplace);
  // The second merge overwrites what the first one brought in. The Bottom margin of the defaults
  // disappears with its dictionary, while Stale, which neither source has, is left alone.
  out.Merge(Sample(), ParamDict::kMergeReplace);
  EXPECT_EQ(out.GetInt("PageSelection"), 2);
  EXPECT_EQ(*out.GetDict("Margins"), *Sample().GetDict("Margins")) << "a nested dictionary is replaced whole";
  EXPECT_TRUE(out.Has("Stale"));
}

TEST(ParamDict, JsonRoundTripKeepsTypesAndOrder) {
  const ParamDict d = Sample();
  const ParamDict back = host::ParamDictFromJson(host::ParamDictToJson(d));
  EXPECT_EQ(back, d);
  EXPECT_EQ(back.TypeOf("ScaleX"), ParamDict::Type::kDouble);

  ParamDict whole;
  whole.PutDouble("One", 1.0);
  // JSON has one number type, so the writer must give 1.0 a form that the reader can tell from the
  // integer 1.
  EXPECT_EQ(host::ParamDictFromJson(host::ParamDictToJson(whole)).TypeOf("One"), ParamDict::Type::kDouble)
      << "a whole double stays a double";
}

TEST(ParamDict, JsonKeepsItsLayoutAndARepeatedKeyKeepsItsPlaceWithItsLastValue) {
  // The key a occurs twice: it keeps first place in the order but takes 2.5, and with it the type
  // double.
  const ParamDict d = host::ParamDictFromJson(R"({"a": 1, "b": {"c": true, "e": {}}, "a": 2.5})");
  EXPECT_EQ(d.Keys(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(d.GetDouble("a"), 2.5);
  // The exact text is fixed: two spaces per level, an empty dictionary on one line, and a newline
  // at the end.
  EXPECT_EQ(host::ParamDictToJson(d), "{\n  \"a\": 2.5,\n  \"b\": {\n    \"c\": true,\n    \"e\": {}\n  }\n}\n");
  EXPECT_EQ(host::ParamDictToJson(ParamDict{}), "{}\n");
}

TEST(ParamDict, JsonThatIsNotADictionaryIsRefused) {
  // Arrays and null have no dictionary type, at the top or nested, and 4294967296 is 2^32, too
  // large for a 32-bit integer. The others are cut short or empty.
  for (const char* json :
       {"[1, 2]", "{\"a\": [1]}", "{\"a\": null}", "{\"a\": 4294967296}", "{\"a\": ", "", "{\"a\": {\"b\": [true]}}"}) {
    EXPECT_THROW(host::ParamDictFromJson(json), host::HostError) << json;
  }
  try {
    host::ParamDictFromJson("{\"Outer\": {\"Inner\": []}}");
  } catch (const host::HostError& e) {
    EXPECT_NE(e.Message().find("Outer.Inner"), std::string::npos) << "the message names the key: " << e.Message();
  }
  std::string deep;
  for (int i = 0; i < 100000; ++i) {
    // The finished text is well-formed JSON, 100000 levels deep, so depth is the only ground for
    // refusing it. The limit has to act before recursion over the levels can exhaust the stack.
    deep += "{\"d\": ";
  }
  deep += "1" + std::string(100000, '}');
  try {
    host::ParamDictFromJson(deep);
    ADD_FAILURE() << "accepted";
  } catch (const host::HostError& e) {
    EXPECT_NE(e.Message().find("nests dictionaries more than 32 deep"), std::string::npos)
        << e.Message().substr(0, 300);
  }
  try {
    // Two things are wrong here, an array as a value and a missing end. The syntax error must win,
    // as the rest of the text cannot be relied on.
    host::ParamDictFromJson(R"({"a": [1], "b": )");
  } catch (const host::HostError& e) {
    EXPECT_TRUE(e.Message().starts_with("malformed JSON")) << "text that does not parse says so first: " << e.Message();
  }
}

TEST(ParamDict, FilesRoundTripAndFailClearly) {
  const auto dir = testing_support::TestOutputDir("param-dict-files");
  const std::string path = (dir / "settings.json").string();
  host::WriteParamDictFile(path, Sample());
  EXPECT_EQ(host::ReadParamDictFile(path), Sample());

  std::ofstream(dir / "corrupt.json") << "{\"a\": tru";
  EXPECT_THROW(host::ReadParamDictFile((dir / "corrupt.json").string()), host::HostError);
  EXPECT_THROW(host::ReadParamDictFile((dir / "missing.json").string()), host::HostError);
  EXPECT_THROW(host::WriteParamDictFile((dir / "no" / "such" / "x.json").string(), Sample()), host::HostError);
}

// A JSON file of exactly `bytes` bytes: one text padded with spaces.
void WritePaddedJson(const std::filesystem::path& path, std::uintmax_t bytes) {
  // Spaces after the closing brace are valid JSON, so size is the only thing that varies. The head
  // is 12 bytes and the subtraction below is unsigned, so bytes must not be less than 12.
  const std::string head = R"({"Pad": "x"})";
  std::ofstream(path, std::ios::binary) << head << std::string(bytes - head.size(), ' ');
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search goes on behind each match, so part must not be empty, or it would never advance.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// What ReadParamDictFile refuses with, or "read" when it reads the file.
struct Refusal {
  int code = 0;
  std::string message = "read";
};

// Turns the outcome into a value, so that files that are read and files that are refused can stand
// in one table. Exceptions other than HostError pass through and fail the test.
Refusal ReadRefusal(const std::filesystem::path& path) {
  try {
    host::ReadParamDictFile(path.string());
    return {};
  } catch (const host::HostError& e) {
    return {e.Code(), e.Message()};
  }
}

TEST(ParamDict, FileReaderTakesOnlySmallRegularFilesAndNamesTheFileOnce) {
  namespace fs = std::filesystem;
  const auto dir = testing_support::TestOutputDir("param-dict-refusals");
  fs::create_directory(dir / "folder");
  // The limit is inclusive: a file of exactly this size is read, and one byte more is refused.
  WritePaddedJson(dir / "limit.json", host::kMaxSettingsFileBytes);
  WritePaddedJson(dir / "large.json", host::kMaxSettingsFileBytes + 1);
  std::ofstream(dir / "corrupt.json") << "{\"a\": tru";
  WritePaddedJson(dir / "small.json", 100);
  fs::create_symlink("small.json", dir / "link.json");

  struct Case {
    const char* file;
    int code;
    std::string message;  // after the quoted path, or the whole message when it does not start with one
  };
  // The code tells the stages apart: kErrFileOpen when the file cannot be opened, kErrFileRead for
  // what is not read because of its kind or size, kErrBadParameter for content that does not
  // parse. Code 0 marks files that must be read.
  const Case cases[] = {
      {"folder", host::kErrFileRead, " is a directory"},
      {"large.json", host::kErrFileRead,
       " is too large to read: " + std::to_string(host::kMaxSettingsFileBytes + 1) + " bytes (at most " +
           std::to_string(host::kMaxSettingsFileBytes) + ")"},
      {"corrupt.json", host::kErrBadParameter, ": malformed JSON"},
      {"missing.json", host::kErrFileOpen, "cannot open "},
      {"limit.json", 0, "read"},
      {"link.json", 0, "read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = dir / c.file;
    const Refusal refusal = ReadRefusal(path);
    EXPECT_EQ(refusal.code, c.code) << refusal.message;
    EXPECT_NE(refusal.message.find(c.message), std::string::npos) << refusal.message;
    if (c.code != 0) {
      // The path may be added where the file is read or where its text is parsed. If both did so,
      // the count would be 2.
      EXPECT_EQ(Occurrences(refusal.message, "'" + path.string() + "'"), 1u) << refusal.message;
    }
  }
  EXPECT_EQ(host::ReadParamDictFile((dir / "link.json").string()).GetText("Pad"), "x") << "the link's target";

  const fs::path fifo = dir / "fifo.json";
  Refusal refusal;
  // An ordinary open of a FIFO for reading waits until someone opens it for writing, so the reader
  // has to refuse it without such a wait. The lambda stores the result outside for the checks
  // below.
  EXPECT_TRUE(testing_support::ReadsFifoWithoutBlocking(fifo, [&] { refusal = ReadRefusal(fifo); }))
      << "reading waited for a writer";
  EXPECT_EQ(refusal.code, host::kErrFileRead);
  EXPECT_EQ(refusal.message, "'" + fifo.string() + "' is not a regular file");
}

}  // namespace
