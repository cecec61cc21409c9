#include "cli/InfoCommand.h"

#include "host/HostError.h"
#include "pdf/DocumentSummary.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace cli {
namespace {

std::string FormatNumber(double value) {
  std::ostringstream s;
  s << std::setprecision(10) << value;
  return s.str();
}

std::string FormatBox(const pdf::Box& box) {
  return "[" + FormatNumber(box.left) + " " + FormatNumber(box.bottom) + " " + FormatNumber(box.right) + " " +
         FormatNumber(box.top) + "]";
}

nlohmann::json BoxJson(const pdf::Box& box) {
  return nlohmann::json::array({box.left, box.bottom, box.right, box.top});
}

void PrintJson(const pdf::DocumentSummary& summary, std::ostream& out) {
  nlohmann::json pages = nlohmann::json::array();
  for (const pdf::PageSummary& page : summary.pages) {
    pages.push_back({{"MediaBox", BoxJson(page.media)},
                     {"CropBox", BoxJson(page.crop)},
                     {"BleedBox", BoxJson(page.bleed)},
                     {"TrimBox", BoxJson(page.trim)},
                     {"ArtBox", BoxJson(page.art)},
                     {"Rotate", page.rotate}});
  }
  const nlohmann::json doc = {
      {"file", summary.path},           {"pdfVersion", summary.pdfVersion},  {"fileSize", summary.fileSize},
      {"encrypted", summary.encrypted}, {"pageCount", summary.pages.size()}, {"pages", pages}};
  out << doc.dump(2) << "\n";
}

void PrintText(const pdf::DocumentSummary& summary, std::ostream& out) {
  out << "File:        " << summary.path << "\n"
      << "PDF version: " << summary.pdfVersion << "\n"
      << "File size:   " << summary.fileSize << " bytes\n"
      << "Encrypted:   " << (summary.encrypted ? "yes" : "no") << "\n"
      << "Pages:       " << summary.pages.size() << "\n";
  for (std::size_t i = 0; i < summary.pages.size(); ++i) {
    const pdf::PageSummary& page = summary.pages[i];
    out << "Page " << i + 1 << ": rotate " << page.rotate << "\n"
        << "  MediaBox " << FormatBox(page.media) << "\n"
        << "  CropBox  " << FormatBox(page.crop) << "\n"
        << "  BleedBox " << FormatBox(page.bleed) << "\n"
        << "  TrimBox  " << FormatBox(page.trim) << "\n"
        << "  ArtBox   " << FormatBox(page.art) << "\n";
  }
}

}  // namespace

std::string ReadPasswordFile(const std::string& source) {
  std::string password;
  if (source == "-") {
    std::getline(std::cin, password);
  } else {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
      throw host::HostError(host::kErrFileOpen, "cannot read the password file '" + source + "'");
    }
    std::getline(in, password);
  }
  if (!password.empty() && password.back() == '\r') {
    password.pop_back();
  }
  return password;
}

int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err) {
  try {
    std::optional<std::string> password;
    if (options.passwordFile) {
      password = ReadPasswordFile(*options.passwordFile);
    }
    const pdf::DocumentSummary summary = pdf::SummarizeDocument(options.file, password);
    if (options.json) {
      PrintJson(summary, out);
    } else {
      PrintText(summary, out);
    }
    return 0;
  } catch (const host::HostError& e) {
    err << "leaforax info: " << e.Message() << "\n";
    return 2;
  }
}

}  // namespace cli
