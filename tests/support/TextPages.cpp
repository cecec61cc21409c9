/*
 * Builds plain text documents for tests, one page per string, either in memory or written to a
 * file.
 */
#include "support/TextPages.h"

#include "fixtures/Builders.h"
#include "fixtures/FixtureBuilder.h"

#include <sstream>

namespace testing_support {

fixtures::Document TextPages(const std::vector<std::string>& pages) {
  fixtures::Document doc;
  for (const std::string& text : pages) {
    std::string content;
    std::istringstream lines(text);
    double y = 740;
    for (std::string line; std::getline(lines, line); y -= 16) {
      content += fixtures::detail::Text("F1", 12, 72, y, line);
    }
    doc.AddPage(fixtures::kLetter).Font("F1", "Helvetica").Content(content);
  }
  return doc;
}

void WriteTextPages(const std::filesystem::path& path, const std::vector<std::string>& pages) {
  TextPages(pages).Write(path);
}

}  // namespace testing_support
