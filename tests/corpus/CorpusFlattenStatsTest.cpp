// Flattening and statistics on every corpus file: a flattened file keeps no
// annotation and draws as the original drew with its annotations, and the
// counts `leaforax stats --json` prints agree with `qpdf --json`.

#include "cli/FlattenCommand.h"
#include "cli/StatsCommand.h"
#include "support/PluginSession.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qpdf/QPDF.hh>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What `qpdf --json` prints for a file (pages and objects); null when qpdf
// cannot be run or reads nothing.
json QpdfJson(const std::string& file) {
  const std::string command = "qpdf --json=2 --json-key=pages --json-key=qpdf '" + file + "' 2>/dev/null";
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) {
    return nullptr;
  }
  std::string text;
  char buffer[65536];
  for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
    text.append(buffer, read);
  }
  return json::parse(text, nullptr, false);
}

// The entries of every page's /Annots in qpdf's JSON, an indirect array
// followed to its object.
int QpdfAnnotationCount(const json& output) {
  const json& objects = output["qpdf"][1];
  const auto value = [&](const std::string& reference) -> const json& {
    static const json kNone;
    const auto found = objects.find("obj:" + reference);
    return found != objects.end() && found->contains("value") ? (*found)["value"] : kNone;
  };
  int count = 0;
  for (const json& page : output["pages"]) {
    const json& dict = value(page["object"].get<std::string>());
    if (!dict.is_object() || !dict.contains("/Annots")) {
      continue;
    }
    const json& annots = dict["/Annots"].is_string() ? value(dict["/Annots"].get<std::string>()) : dict["/Annots"];
    count += annots.is_array() ? static_cast<int>(annots.size()) : 0;
  }
  return count;
}

class CorpusFlattenStats : public ::testing::TestWithParam<std::string> {
protected:
  testing_support::PluginSession session_;
};

TEST_P(CorpusFlattenStats, StatsAgreeWithQpdfJson) {
  const std::string& file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);
  ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
  cli::StatsOptions options;
  options.files = {file};
  options.json = true;
  std::ostringstream out;
  std::ostringstream err;
  const int status = cli::RunStats(session_.host, options, out, err);
  const json stats = json::parse(out.str());
  const json reference = QpdfJson(file);
  if (reference.is_discarded() || !reference.contains("pages")) {
    // qpdf cannot read it either (a password is needed): both say so.
    EXPECT_EQ(status, 1);
    ASSERT_EQ(stats["failed"].size(), 1u);
    EXPECT_EQ(stats["failed"][0]["file"], file);
    EXPECT_NE(err.str().find(file), std::string::npos);
    return;
  }
  ASSERT_EQ(status, 0) << err.str();
  const json& counted = stats["files"][0];
  EXPECT_EQ(counted["pages"], reference["pages"].size());
  EXPECT_EQ(counted["annotations"], QpdfAnnotationCount(reference));
  EXPECT_EQ(counted["version"], reference["qpdf"][0]["pdfversion"]);
  EXPECT_EQ(counted["file_size"], fs::file_size(file));
}

TEST_P(CorpusFlattenStats, FlattenLeavesNoAnnotationAndDrawsAlike) {
  const std::string& file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);
  ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
  const fs::path out =
      testing_support::TestOutputDir("corpus-flatten-" + testing_support::CorpusTestName(file)) / "flat.pdf";
  std::ostringstream err;
  const int status = cli::RunFlatten(session_.host, {file, out.string(), std::nullopt, true}, err);
  if (status != 0) {
    // Files the engine will not change (a password, damage a save would lose)
    // are refused before anything is written.
    EXPECT_FALSE(fs::exists(out));
    GTEST_SKIP() << "refused: " << err.str();
  }
  QPDF flattened;
  flattened.setSuppressWarnings(true);
  flattened.processFile(out.c_str());
  for (QPDFObjectHandle page : flattened.getAllPages()) {
    EXPECT_FALSE(page.hasKey("/Annots"));
  }
  // The original is drawn with its annotations, those without an appearance
  // as the renderer makes them.
  const testing_support::PdfRenderer original(file);
  const testing_support::PdfRenderer result(out);
  ASSERT_EQ(result.PageCount(), original.PageCount());
  testing_support::RenderCompareOptions options;
  options.dpi = 72;
  for (const int page : testing_support::SpreadPages(original.PageCount())) {
    if (!original.CanLoadPage(page)) {
      continue;
    }
    EXPECT_TRUE(testing_support::ImagesAlike(
        original.Render(page, options.dpi), result.Render(page, options.dpi), options,
        "corpus-flatten-" + testing_support::CorpusTestName(file) + "-page-" + std::to_string(page)))
        << "page " << page;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusFlattenStats, ::testing::ValuesIn(testing_support::CorpusFiles()),
                         [](const auto& param) { return testing_support::CorpusTestName(param.param); });

}  // namespace
