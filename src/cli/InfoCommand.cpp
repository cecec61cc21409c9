#include "cli/InfoCommand.h"

#include "host/Core.h"
#include "host/HostError.h"
#include "host/PDModel.h"

#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <vector>

namespace cli {
namespace {

// A box in PDF order (left, bottom, right, top), or nothing when the page has none.
using Box = std::optional<std::array<double, 4>>;

Box ToBox(const host::ASFixedRect& r) {
  return std::array<double, 4>{host::FixedToDouble(r.left), host::FixedToDouble(r.bottom), host::FixedToDouble(r.right),
                               host::FixedToDouble(r.top)};
}

struct PageFacts {
  int rotate = 0;
  Box media, crop, bleed, trim, art;
};

struct DocumentFacts {
  std::string path;
  std::string pdfVersion;
  std::uintmax_t fileSize = 0;
  host::DocPermissions permissions;
  std::vector<PageFacts> pages;
};

// Closes the document however the command ends.
class OpenDocument {
public:
  OpenDocument(host::PDModelTable& model, const std::string& path, const std::optional<std::string>& password)
      : model_(model), doc_(model.OpenDoc(path, password)) {}
  ~OpenDocument() {
    host::Guarded(
        [this] {
          model_.CloseDoc(doc_);
          return true;
        },
        false);
  }
  OpenDocument(const OpenDocument&) = delete;
  OpenDocument& operator=(const OpenDocument&) = delete;
  host::PDDoc Get() const { return doc_; }

private:
  host::PDModelTable& model_;
  host::PDDoc doc_;
};

// Releases a page however the loop ends.
class AcquiredPage {
public:
  AcquiredPage(host::PDModelTable& model, host::PDDoc doc, int index)
      : model_(model), page_(model.AcquirePage(doc, index)) {}
  ~AcquiredPage() {
    host::Guarded(
        [this] {
          model_.ReleasePage(page_);
          return true;
        },
        false);
  }
  AcquiredPage(const AcquiredPage&) = delete;
  AcquiredPage& operator=(const AcquiredPage&) = delete;
  host::PDPage Get() const { return page_; }

private:
  host::PDModelTable& model_;
  host::PDPage page_;
};

Box NamedBox(host::PDModelTable& model, host::PDPage page, host::ASAtom name) {
  host::ASFixedRect r;
  return model.GetBox(page, name, r) ? ToBox(r) : std::nullopt;
}

DocumentFacts ReadFacts(host::PDModelTable& model, const std::string& path, const std::optional<std::string>& password,
                        host::ASAtom trim, host::ASAtom bleed, host::ASAtom art) {
  const OpenDocument doc(model, path, password);
  DocumentFacts facts;
  facts.path = path;
  facts.pdfVersion = model.GetPdfVersion(doc.Get());
  facts.fileSize = model.GetFileSize(doc.Get());
  facts.permissions = model.GetPermissions(doc.Get());
  const int count = model.GetNumPages(doc.Get());
  facts.pages.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const AcquiredPage page(model, doc.Get(), i);
    PageFacts p;
    p.rotate = model.GetRotate(page.Get());
    p.media = ToBox(model.GetMediaBox(page.Get()));
    p.crop = ToBox(model.GetCropBox(page.Get()));
    p.bleed = NamedBox(model, page.Get(), bleed);
    p.trim = NamedBox(model, page.Get(), trim);
    p.art = NamedBox(model, page.Get(), art);
    facts.pages.push_back(p);
  }
  return facts;
}

std::string Number(double value) {
  std::ostringstream s;
  s << std::setprecision(10) << value;
  return s.str();
}

std::string BoxText(const Box& box) {
  if (!box) {
    return "(not set: the crop box applies)";
  }
  const auto& b = *box;
  return "[" + Number(b[0]) + " " + Number(b[1]) + " " + Number(b[2]) + " " + Number(b[3]) + "]";
}

nlohmann::ordered_json BoxJson(const Box& box) {
  return box ? nlohmann::ordered_json(*box) : nlohmann::ordered_json(nullptr);
}

std::vector<std::pair<const char*, bool>> PermissionList(const host::DocPermissions& p) {
  return {{"print", p.print},
          {"printHighResolution", p.printHighResolution},
          {"modifyContent", p.modifyContent},
          {"modifyAnnotations", p.modifyAnnotations},
          {"fillForms", p.fillForms},
          {"assemble", p.assemble},
          {"extract", p.extract},
          {"extractForAccessibility", p.extractForAccessibility}};
}

void PrintJson(const DocumentFacts& facts, std::ostream& out) {
  nlohmann::ordered_json permissions = nlohmann::ordered_json::object();
  for (const auto& [name, allowed] : PermissionList(facts.permissions)) {
    permissions[name] = allowed;
  }
  nlohmann::ordered_json pages = nlohmann::ordered_json::array();
  for (const PageFacts& page : facts.pages) {
    pages.push_back({{"Rotate", page.rotate},
                     {"MediaBox", BoxJson(page.media)},
                     {"CropBox", BoxJson(page.crop)},
                     {"BleedBox", BoxJson(page.bleed)},
                     {"TrimBox", BoxJson(page.trim)},
                     {"ArtBox", BoxJson(page.art)}});
  }
  const nlohmann::ordered_json doc = {{"file", facts.path},
                                      {"pdfVersion", facts.pdfVersion},
                                      {"fileSize", facts.fileSize},
                                      {"encrypted", facts.permissions.encrypted},
                                      {"encryptionMethod", facts.permissions.encryptionMethod},
                                      {"openedWithOwnerPassword", facts.permissions.openedWithOwnerPassword},
                                      {"permissions", permissions},
                                      {"pageCount", facts.pages.size()},
                                      {"pages", pages}};
  out << doc.dump(2) << "\n";
}

void PrintText(const DocumentFacts& facts, std::ostream& out) {
  const host::DocPermissions& p = facts.permissions;
  out << "File:        " << facts.path << "\n"
      << "PDF version: " << facts.pdfVersion << "\n"
      << "File size:   " << facts.fileSize << " bytes\n"
      << "Encrypted:   "
      << (p.encrypted ? "yes (" + p.encryptionMethod + (p.openedWithOwnerPassword ? ", owner password" : "") + ")"
                      : std::string("no"))
      << "\n";
  std::string denied;
  for (const auto& [name, allowed] : PermissionList(p)) {
    if (!allowed) {
      denied += std::string(denied.empty() ? "" : ", ") + name;
    }
  }
  out << "Restricted:  " << (denied.empty() ? "nothing" : denied) << "\n"
      << "Pages:       " << facts.pages.size() << "\n";
  for (std::size_t i = 0; i < facts.pages.size(); ++i) {
    const PageFacts& page = facts.pages[i];
    out << "Page " << i + 1 << ": rotate " << page.rotate << "\n"
        << "  MediaBox " << BoxText(page.media) << "\n"
        << "  CropBox  " << BoxText(page.crop) << "\n"
        << "  BleedBox " << BoxText(page.bleed) << "\n"
        << "  TrimBox  " << BoxText(page.trim) << "\n"
        << "  ArtBox   " << BoxText(page.art) << "\n";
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

int RunInfo(host::CoreTable& core, host::PDModelTable& model, const InfoOptions& options, std::ostream& out,
            std::ostream& err) {
  try {
    std::optional<std::string> password;
    if (options.passwordFile) {
      password = ReadPasswordFile(*options.passwordFile);
    }
    const DocumentFacts facts = ReadFacts(model, options.file, password, core.AtomFromString("TrimBox"),
                                          core.AtomFromString("BleedBox"), core.AtomFromString("ArtBox"));
    if (options.json) {
      PrintJson(facts, out);
    } else {
      PrintText(facts, out);
    }
    return 0;
  } catch (const host::HostError& e) {
    err << "leaforax info: " << e.Message() << "\n";
    return 2;
  }
}

}  // namespace cli
