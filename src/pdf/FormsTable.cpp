/*
 * Flattens a whole document on one fixed script call and tells terminal form fields from inner
 * ones. The script path finds the document through the model, parses two page numbers and compares
 * them with the page count before it changes anything. The field test only reads, through the
 * object layer.
 */
#include "pdf/FormsTable.h"

#include "host/HostError.h"
#include "pdf/Document.h"
#include "pdf/EngineSupport.h"
#include "pdf/PDModelTable.h"

#include <charconv>
#include <optional>
#include <regex>
#include <string>

namespace pdf {

using engine::RethrowAsHostError;
namespace {

// The page range of "this.flattenPages(first,last);", blanks allowed between
// the parts; none for any other text. Scripts are not evaluated: this one call
// shape is all the host understands.
std::optional<std::pair<long, long>> FlattenPagesRange(std::string_view script) {
  // At most nine digits a number, so each fits a long even where that has 32 bits. Static, so the
  // pattern is compiled once.
  static const std::regex kCall(R"(^\s*this\s*\.\s*flattenPages\s*\(\s*(-?\d{1,9})\s*,\s*(-?\d{1,9})\s*\)\s*;?\s*$)");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_match(script.begin(), script.end(), match, kCall)) {
    return std::nullopt;
  }
  const auto number = [&](int group) {
    long value = 0;
    std::from_chars(&*match[group].first, &*match[group].first + match[group].length(), value);
    return value;
  };
  return std::pair{number(1), number(2)};
}

}  // namespace

void FormsImpl::ExecuteThisScript(host::PDDoc doc, std::string_view script) try {
  Document* document = model_.FindDocument(doc);
  if (document == nullptr) {
    throw host::HostError(host::kErrBadParameter, "not an open document (closed, or never opened)");
  }
  const auto range = FlattenPagesRange(script);
  if (!range) {
    throw host::HostError(host::kErrBadParameter,
                          "the host runs no scripts but this.flattenPages(first,last) over the whole document");
  }
  // With 5 pages only (0,4) passes; (0,3) is refused, not flattened in part.
  if (range->first != 0 || range->second != document->PageCount() - 1) {
    throw host::HostError(host::kErrBadParameter, "flattenPages covers the whole document: from 0 to " +
                                                      std::to_string(document->PageCount() - 1));
  }
  document->FlattenAnnotations();
} catch (...) {
  RethrowAsHostError();
}

bool FormsImpl::IsTerminalField(host::CosObj field) {
  if (cos_.GetType(field) != host::CosType::kDict) {
    return false;
  }
  const host::CosObj kids = cos_.DictGet(field, "Kids");
  if (cos_.GetType(kids) != host::CosType::kArray) {
    return true;
  }
  for (int i = 0; i < cos_.ArrayLength(kids); ++i) {
    const host::CosObj kid = cos_.ArrayGet(kids, i);
    // A kid with a /T or /Kids of its own is a field. One with neither is taken as a widget of
    // this field, so an empty or widget-only array leaves it terminal.
    if (cos_.GetType(kid) == host::CosType::kDict && (cos_.DictKnown(kid, "T") || cos_.DictKnown(kid, "Kids"))) {
      return false;
    }
  }
  return true;
}

}  // namespace pdf
