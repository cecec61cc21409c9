/*
 * Opens one document, copies what it reports into plain structs, closes it, and then prints the
 * structs as JSON or as text. ReadFacts does the reading through ReadPage and ReadBox; PrintJson
 * and PrintText see only the DocumentFacts and need no open document. An unusable box or rotation
 * is kept as text beside a state or an optional, so both outputs can show it instead of a silent
 * default. A HostError on the way, also one from the password file, ends in RunInfo as status 2.
 */
#include "cli/InfoCommand.h"

#include "host/DocCloser.h"
#include "host/HostError.h"
#include "host/PDModel.h"
#include "pdf/Document.h"
#include "pdf/HeadlessHost.h"
#include "pdf/Page.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <vector>

namespace cli {
namespace {

// A box as the file holds it, in PDF order (left, bottom, right, top).
struct BoxFact {
  // Decides which member below counts: numbers is filled for kValid, found for kInvalid, and
  // neither for kNotSet.
  enum class State { kNotSet, kValid, kInvalid };
  State state = State::kNotSet;
  std::array<double, 4> numbers{};
  std::string found;  // what an invalid entry holds
};

struct PageFacts {
  // When invalidRotate is set, both printers show that text in place of this number.
  int rotate = 0;
  std::optional<std::string> invalidRotate;  // what an unusable /Rotate holds
  BoxFact media, crop, bleed, trim, art;
  std::vector<std::string> damage;
};

struct DocumentFacts {
  std::string path;
  std::string pdfVersion;
  std::uintmax_t fileSize = 0;
  host::DocPermissions permissions;
  std::vector<PageFacts> pages;
  std::vector<std::string> documentDamage;  // objects no page uses
  std::vector<std::string> warnings;        // what qpdf said while reading
};

// Closes the document however the command ends.
class OpenDocument {
public:
  OpenDocument(host::PDModelTable& model, const std::string& path, const std::optional<std::string>& password)
      : doc_(model.OpenDoc(path, password)), closer_(model, doc_) {}
  host::PDDoc Get() const { return doc_; }

private:
  // Must stay declared before closer_: members are initialised in this order, and the closer takes
  // the opened handle. If OpenDoc throws, no closer has been made and there is nothing to close.
  host::PDDoc doc_;
  host::DocCloser closer_;
};

BoxFact ReadBox(QPDFObjectHandle entry) {
  BoxFact box;
  // An absent key arrives here as a null object and is no error; the caller decides what the
  // absence means.
  if (entry.isNull()) {
    return box;
  }
  if (!entry.isRectangle()) {
    box.state = BoxFact::State::kInvalid;
    box.found = entry.unparseResolved();
    return box;
  }
  const QPDFObjectHandle::Rectangle r = entry.getArrayAsRectangle();
  box.state = BoxFact::State::kValid;
  // A PDF rectangle may name any two opposite corners, so the smaller of each pair goes first:
  // [612 792 0 0] becomes {0, 0, 612, 792}.
  box.numbers = {std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx), std::max(r.lly, r.ury)};
  return box;
}

PageFacts ReadPage(const pdf::Page& page) {
  QPDFObjectHandle dict = page.Dict();
  PageFacts p;
  // A page object that is not a dictionary answers null for each key, here and in the lambda
  // below, so its entries count as missing.
  QPDFObjectHandle rotate = dict.isDictionary() ? dict.getKey("/Rotate") : QPDFObjectHandle::newNull();
  p.rotate = page.Rotate();
  // Only an entry that is present and yields no rotation is unusable; a page without /Rotate is
  // ordinary.
  if (!rotate.isNull() && !pdf::Page::RotationOf(rotate)) {
    p.invalidRotate = rotate.unparseResolved();
  }
  const auto key = [&dict](const char* name) {
    return dict.isDictionary() ? dict.getKey(name) : QPDFObjectHandle::newNull();
  };
  p.media = ReadBox(key("/MediaBox"));
  if (p.media.state == BoxFact::State::kNotSet) {
    // The media box has nothing to fall back on, so its absence counts as invalid and prints as
    // "invalid (found nothing)".
    p.media = {BoxFact::State::kInvalid, {}, "nothing"};
  }
  p.crop = ReadBox(key("/CropBox"));
  if (p.crop.state == BoxFact::State::kNotSet) {
    // Copies the state as well as the numbers: without a crop box, an invalid media box makes the
    // crop box invalid with the same text.
    p.crop = p.media;  // the media box applies
  }
  // These three may stay kNotSet, which the text output explains by the crop box. Media and crop
  // boxes have left that state by now, so the wording in BoxText fits each box that reaches it.
  p.bleed = ReadBox(key("/BleedBox"));
  p.trim = ReadBox(key("/TrimBox"));
  p.art = ReadBox(key("/ArtBox"));
  return p;
}

DocumentFacts ReadFacts(pdf::HeadlessHost& host, const std::string& path, const std::optional<std::string>& password) {
  host::PDModelTable& model = host.PDModel();
  const OpenDocument open(model, path, password);
  pdf::Document& doc = *host.DocumentOf(open.Get());
  DocumentFacts facts;
  facts.path = path;
  facts.pdfVersion = doc.PdfVersion();
  facts.fileSize = doc.FileSize();
  facts.permissions = model.GetPermissions(open.Get());
  facts.pages.reserve(static_cast<std::size_t>(doc.PageCount()));
  for (int i = 0; i < doc.PageCount(); ++i) {
    facts.pages.push_back(ReadPage(doc.PageAt(i)));
  }
  // A negative page marks an object that no page uses. Other values are zero-based indices into
  // facts.pages, so this loop has to follow the one that fills it.
  for (const pdf::ObjectDamage& damage : doc.Damage()) {
    const std::string text = damage.object + " cannot be read as the file holds it (" + damage.problem + ")";
    (damage.page < 0 ? facts.documentDamage : facts.pages[static_cast<std::size_t>(damage.page)].damage)
        .push_back(text);
  }
  // Asked for after the pages, as qpdf resolves objects when they are first used and may warn only
  // then.
  facts.warnings = doc.ReadWarnings();
  return facts;
}

// Ten significant digits without trailing zeros: 612 prints as "612" and 595.275590551 as
// "595.2755906". Values from 1e10 up switch to exponent form.
std::string Number(double value) {
  std::ostringstream s;
  s << std::setprecision(10) << value;
  return s.str();
}

std::string BoxText(const BoxFact& box) {
  switch (box.state) {
    case BoxFact::State::kNotSet:
      return "(not set: the crop box applies)";
    case BoxFact::State::kInvalid:
      return "invalid (found " + box.found + ")";
    case BoxFact::State::kValid:
      break;
  }
  const auto& b = box.numbers;
  return "[" + Number(b[0]) + " " + Number(b[1]) + " " + Number(b[2]) + " " + Number(b[3]) + "]";
}

// A consumer has to tell three JSON types apart: null for a box that is not set, an object with
// the key "invalid" for an unusable one, and an array of four numbers in PDF order otherwise.
nlohmann::ordered_json BoxJson(const BoxFact& box) {
  switch (box.state) {
    case BoxFact::State::kNotSet:
      return nullptr;
    case BoxFact::State::kInvalid:
      return {{"invalid", box.found}};
    case BoxFact::State::kValid:
      break;
  }
  return box.numbers;
}

// Both printers walk this list, so each name is a JSON key and also a word on the "Restricted"
// line; renaming one changes both outputs.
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

// ordered_json keeps keys in the order they are added, so the order written here is the order in
// the output.
void PrintJson(const DocumentFacts& facts, std::ostream& out) {
  nlohmann::ordered_json permissions = nlohmann::ordered_json::object();
  for (const auto& [name, allowed] : PermissionList(facts.permissions)) {
    permissions[name] = allowed;
  }
  nlohmann::ordered_json pages = nlohmann::ordered_json::array();
  for (const PageFacts& page : facts.pages) {
    nlohmann::ordered_json entry = {{"Rotate", page.rotate},         {"MediaBox", BoxJson(page.media)},
                                    {"CropBox", BoxJson(page.crop)}, {"BleedBox", BoxJson(page.bleed)},
                                    {"TrimBox", BoxJson(page.trim)}, {"ArtBox", BoxJson(page.art)}};
    if (page.invalidRotate) {
      // Replaces the value under the existing key, so Rotate changes from a number to an object
      // but stays the first key of the page.
      entry["Rotate"] = {{"invalid", *page.invalidRotate}};
    }
    // A page has this key only when something is damaged, while the document's own "damaged" array
    // below is present even when empty.
    if (!page.damage.empty()) {
      entry["damaged"] = page.damage;
    }
    pages.push_back(std::move(entry));
  }
  const nlohmann::ordered_json doc = {{"file", facts.path},
                                      {"pdfVersion", facts.pdfVersion},
                                      {"fileSize", facts.fileSize},
                                      {"encrypted", facts.permissions.encrypted},
                                      {"encryptionMethod", facts.permissions.encryptionMethod},
                                      {"openedWithOwnerPassword", facts.permissions.openedWithOwnerPassword},
                                      {"permissions", permissions},
                                      {"pageCount", facts.pages.size()},
                                      {"pages", pages},
                                      {"damaged", facts.documentDamage},
                                      {"readWarnings", facts.warnings}};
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
  // Gathers the refused permissions: with print and assemble refused it becomes "print, assemble".
  // If it stays empty, the line reads "nothing".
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
    out << "Page " << i + 1 << ": rotate "
        << (page.invalidRotate ? "invalid (found " + *page.invalidRotate + "; viewers use 0)"
                               : std::to_string(page.rotate))
        << "\n";
    for (const std::string& damage : page.damage) {
      out << "  Damaged: " << damage << "\n";
    }
    out << "  MediaBox " << BoxText(page.media) << "\n"
        << "  CropBox  " << BoxText(page.crop) << "\n"
        << "  BleedBox " << BoxText(page.bleed) << "\n"
        << "  TrimBox  " << BoxText(page.trim) << "\n"
        << "  ArtBox   " << BoxText(page.art) << "\n";
  }
  for (const std::string& damage : facts.documentDamage) {
    out << "Damaged:     " << damage << "\n";
  }
  // Text output gives only the number of warnings and the first one; the JSON form lists them in
  // full.
  if (!facts.warnings.empty()) {
    out << "Repaired:    " << facts.warnings.size() << " problem" << (facts.warnings.size() == 1 ? "" : "s")
        << " while reading, the first: " << facts.warnings.front() << "\n";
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
  // getline removes the line feed but not the carriage return of a CRLF file, which would
  // otherwise become part of the password. An empty file gives an empty password, not an error.
  if (!password.empty() && password.back() == '\r') {
    password.pop_back();
  }
  return password;
}

int RunInfo(pdf::HeadlessHost& host, const InfoOptions& options, std::ostream& out, std::ostream& err) {
  try {
    // Stays without a value when no password file is given, which OpenDoc can tell from an empty
    // password.
    std::optional<std::string> password;
    if (options.passwordFile) {
      password = ReadPasswordFile(*options.passwordFile);
    }
    // Reading is complete before printing starts, so a HostError from it leaves `out` untouched.
    const DocumentFacts facts = ReadFacts(host, options.file, password);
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
