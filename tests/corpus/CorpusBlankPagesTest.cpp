// leaforax blank-pages on every corpus file agrees with the whiteness rule
// worked out here on its own: each sampled page is drawn by pdftoppm (aliased,
// annotations hidden) at the rule's size and scale, from a copy of the file
// whose media box is the raster at that scale, and its pixels are counted in
// the clip the rule gives.

#include "cli/BlankPagesCommand.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A value as the host's 16.16 fixed point holds it.
double Fixed(double value) {
  return std::round(value * 65536.0) / 65536.0;
}

// Whole pixels: add one half, drop the fraction, nothing below 0.
int Pixel(double value) {
  return std::max(static_cast<int>(value + 0.5), 0);
}

struct Rule {
  int width = 1;
  int height = 1;
  double scale = 1;
  int left = 0, top = 0, right = 0, bottom = 0;  // raster pixels, y downwards
};

Rule RuleFor(const QPDFObjectHandle::Rectangle& media, const QPDFObjectHandle::Rectangle& crop) {
  Rule rule;
  const double cw = Fixed(std::max(media.urx, media.llx)) - Fixed(std::min(media.urx, media.llx));
  const double ch = Fixed(std::max(media.ury, media.lly)) - Fixed(std::min(media.ury, media.lly));
  rule.width = std::max(static_cast<int>(cw + 0.5) / 8, 1);
  rule.height = std::max(static_cast<int>(ch + 0.5) / 8, 1);
  rule.scale = Fixed(std::min((rule.width + 1) / (cw + 1), (rule.height + 1) / (ch + 1)));
  const double g = rule.scale;
  rule.left = Pixel(Fixed(g * std::min(crop.llx, crop.urx)));
  rule.right = Pixel(Fixed(g * std::max(crop.llx, crop.urx)));
  rule.top = Pixel(Fixed(rule.height - g * std::max(crop.lly, crop.ury)));
  rule.bottom = Pixel(Fixed(rule.height - g * std::min(crop.lly, crop.ury)));
  return rule;
}

// The white share of the page pdftoppm drew into `ppm`; none when it drew
// nothing.
std::optional<double> CountedWhiteness(const fs::path& ppm, const Rule& rule) {
  std::ifstream in(ppm, std::ios::binary);
  std::string magic;
  int width = 0;
  int height = 0;
  int depth = 0;
  if (!(in >> magic >> width >> height >> depth) || magic != "P6" || depth != 255) {
    return std::nullopt;
  }
  in.get();
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  if (width != rule.width || height != rule.height || !in) {
    return std::nullopt;
  }
  long count = 0;
  for (int y = rule.top; y < std::min(rule.bottom, rule.height - 1); ++y) {
    for (int x = rule.left; x < std::min(rule.right, rule.width - 1); ++x) {
      const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      count += (p[0] < 235 || p[1] < 235) ? 1 : 0;
    }
  }
  return 1.0 - static_cast<double>(count) / (static_cast<double>(rule.width) * rule.height);
}

class CorpusBlankPages : public ::testing::TestWithParam<std::string> {
protected:
  // The blank pages `leaforax blank-pages` prints at threshold t, none when it fails.
  std::optional<std::set<int>> Reported(const std::string& file, double t) {
    cli::BlankPagesOptions options;
    options.arguments = {"BlankPageThreshold=" + std::to_string(t), file};
    options.json = true;
    options.quiet = true;
    std::ostringstream out;
    std::ostringstream err;
    if (cli::RunBlankPages(session_.host, options, out, err) != 0) {
      return std::nullopt;
    }
    const nlohmann::json json = nlohmann::json::parse(out.str());
    return json["blank"].get<std::set<int>>();
  }

  testing_support::PluginSession session_;
};

TEST_P(CorpusBlankPages, AgreesWithTheRuleWorkedOutIndependently) {
  const std::string file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);
  const fs::path dir = testing_support::TestOutputDir("corpus-blank-" + testing_support::CorpusTestName(file));

  QPDF pdf;
  pdf.setSuppressWarnings(true);
  try {
    pdf.processFile(file.c_str());
  } catch (const std::exception& e) {
    GTEST_SKIP() << "qpdf cannot open it without a password: " << e.what();
  }
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  const std::vector<int> sampled = testing_support::SpreadPages(static_cast<int>(pages.size()));
  std::vector<Rule> rules(pages.size());
  for (const int i : sampled) {
    QPDFPageObjectHelper& page = pages[static_cast<std::size_t>(i)];
    const QPDFObjectHandle::Rectangle media = page.getMediaBox().getArrayAsRectangle();
    const QPDFObjectHandle::Rectangle crop = page.getCropBox(false, true).getArrayAsRectangle();
    const Rule rule = RuleFor(media, crop);
    rules[static_cast<std::size_t>(i)] = rule;
    // The copy's media box is the raster at the rule's scale, its user-space
    // origin at the raster's lower left; nothing else frames the page.
    const QPDFObjectHandle box =
        QPDFObjectHandle::newFromRectangle({0, 0, rule.width / rule.scale, rule.height / rule.scale});
    page.getObjectHandle().replaceKey("/MediaBox", box);
    page.getObjectHandle().replaceKey("/CropBox", box);
    page.getObjectHandle().replaceKey("/Rotate", QPDFObjectHandle::newInteger(0));
  }
  const fs::path copy = dir / "framed.pdf";
  {
    QPDFWriter writer(pdf, copy.c_str());
    writer.setPreserveEncryption(false);
    writer.write();
  }

  const std::vector<double> thresholds = {0.001, 0.01, 0.04};
  std::vector<std::set<int>> reported;
  for (const double t : thresholds) {
    const auto blank = Reported(file, t);
    ASSERT_TRUE(blank.has_value()) << "blank-pages failed at " << t;
    reported.push_back(*blank);
  }
  for (const int i : sampled) {
    const Rule& rule = rules[static_cast<std::size_t>(i)];
    const fs::path prefix = dir / ("page-" + std::to_string(i + 1));
    const std::string command = "pdftoppm -q -aa no -aaVector no -hide-annotations -singlefile -f " +
                                std::to_string(i + 1) + " -l " + std::to_string(i + 1) + " -scale-to-x " +
                                std::to_string(rule.width) + " -scale-to-y " + std::to_string(rule.height) +
                                " -x 0 -y 0 -W " + std::to_string(rule.width) + " -H " + std::to_string(rule.height) +
                                " '" + copy.string() + "' '" + prefix.string() + "'";
    fs::remove(prefix.string() + ".ppm");
    std::optional<double> whiteness;
    if (std::system(command.c_str()) == 0) {
      whiteness = CountedWhiteness(prefix.string() + ".ppm", rule);
    }
    for (std::size_t k = 0; k < thresholds.size(); ++k) {
      const double t = thresholds[k];
      // A page that cannot be drawn is not blank.
      const bool blank = whiteness && (t > std::abs(1 - *whiteness) || t > std::abs(*whiteness));
      EXPECT_EQ(reported[k].contains(i + 1), blank)
          << "page " << i + 1 << " at threshold " << t << ": whiteness "
          << (whiteness ? std::to_string(*whiteness) : std::string("not drawn"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusBlankPages, ::testing::ValuesIn(testing_support::CorpusFiles()),
                         [](const auto& param) { return testing_support::CorpusTestName(param.param); });

}  // namespace
