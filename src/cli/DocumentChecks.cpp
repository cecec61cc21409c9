/*
 * Decides whether an opened document and the chosen settings can be processed, and words the
 * refusal when they cannot. The checks are independent of each other and change nothing; each
 * returns the first problem it meets, or an empty optional. The geometry check walks the page
 * boxes through BoxExtent and compares them, and the shift that scaling would cause, with the
 * range of 16.16 fixed point. ReportRepairs differs in that it only prints a notice and refuses
 * nothing.
 */
#include "cli/DocumentChecks.h"

#include "batch/CommandDeclarations.h"
#include "host/ASTypes.h"
#include "host/PDModel.h"
#include "pdf/Document.h"
#include "pdf/Page.h"
#include "settings/OperationSettings.h"
#include "settings/PageSelection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <sstream>

namespace cli {
namespace {

constexpr const char* kNoEditing = "Security settings do not permit document editing.";

// The largest magnitude a page coordinate may have in 16.16 fixed point.
constexpr double kFixedLimit = 32767.0;
// The smallest step 16.16 fixed point holds.
constexpr double kFixedStep = 1.0 / 65536.0;

// Ten significant digits keep small limits readable in messages: the fixed-point step prints as
// 1.525878906e-05.
std::string Number(double value) {
  std::ostringstream s;
  s.precision(10);
  s << value;
  return s.str();
}

// The largest coordinate magnitude among the page's boxes, and the first box
// that goes beyond the limit.
struct Extent {
  double largest = 0;
  std::optional<std::string> beyond;
};

// Walks the five page boxes and skips those that are absent or not rectangles. The maximum covers
// all corners, but only the first box beyond the limit is kept for the message.
Extent BoxExtent(const pdf::Page& page) {
  Extent extent;
  QPDFObjectHandle dict = page.Dict();
  if (!dict.isDictionary()) {
    return extent;
  }
  for (const char* key : {"/MediaBox", "/CropBox", "/BleedBox", "/TrimBox", "/ArtBox"}) {
    QPDFObjectHandle box = dict.getKey(key);
    if (!box.isRectangle()) {
      continue;
    }
    const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
    for (const double v : {r.llx, r.lly, r.urx, r.ury}) {
      extent.largest = std::max(extent.largest, std::abs(v));
      if (std::abs(v) > kFixedLimit && !extent.beyond) {
        // Adding 1 to the key steps over its slash, so the message says MediaBox rather than
        // /MediaBox.
        extent.beyond = std::string(key + 1) + " " + box.unparseResolved();
      }
    }
  }
  return extent;
}

}  // namespace

std::optional<std::string> DamageProblem(const pdf::Document& doc) {
  const std::vector<pdf::ObjectDamage>& damage = doc.Damage();
  if (damage.empty()) {
    return std::nullopt;
  }
  // Only the first damaged object is described and the rest are counted: three objects give one
  // description and "2 more".
  std::string message = pdf::DescribeDamage(damage.front());
  if (damage.size() > 1) {
    message += " (and " + std::to_string(damage.size() - 1) + " more damaged objects, see 'leaforax info')";
  }
  return message + "; writing the result would lose or alter it";
}

std::optional<std::string> EditPermissionProblem(host::PDModelTable& model, host::PDDoc doc,
                                                 const CommandDeclaration& operation) {
  // The same request the menu commands' pre-check makes.
  if (model.PermRequest(doc, host::kPermObjDoc, host::kPermOprModify) != 0) {
    return std::string(kNoEditing) + " (give the owner password with --password-file)";
  }
  // Asked only of operations declared to reorder pages, and only after the modify request has been
  // granted. A nonzero answer is a refusal.
  if (operation.reordersPages && model.PermRequest(doc, host::kPermObjDoc, host::kPermOprReorder) != 0) {
    return std::string(kNoEditing) + " (the file does not permit assembling its pages; give the owner password " +
           "with --password-file)";
  }
  return std::nullopt;
}

std::optional<std::string> GeometryProblem(pdf::Document& doc, const CommandDeclaration& operation,
                                           const OperationSettings& settings) {
  if (!operation.usesPageGeometry) {
    return std::nullopt;
  }
  const double factor = settings.ScaleX;
  const bool scales = operation.scalesContent;
  // The factor is tested first because the loop below multiplies by it. Operations that do not
  // scale ignore ScaleX here, whatever it holds.
  if (scales && (factor < kFixedStep || factor > kFixedLimit)) {
    return "ScaleX=" + Number(factor) + " is beyond what page arithmetic holds (factors from " + Number(kFixedStep) +
           " to " + Number(kFixedLimit) + ")";
  }
  for (int i = 0; i < doc.PageCount(); ++i) {
    const Extent extent = BoxExtent(doc.PageAt(i));
    const std::string page = "page " + std::to_string(i + 1);
    if (extent.beyond) {
      return page + ": its " + *extent.beyond + " is beyond the ±" + Number(kFixedLimit) +
             " points page arithmetic holds";
    }
    // Scaling about a point of the page moves content by up to that point's
    // distance from the origin times |1 - factor|.
    if (scales && extent.largest * std::abs(1 - factor) > kFixedLimit) {
      return page + ": scaling by " + Number(factor) + " would move its content by up to " +
             Number(extent.largest * std::abs(1 - factor)) + " points, beyond the ±" + Number(kFixedLimit) +
             " points page arithmetic holds";
    }
  }
  return std::nullopt;
}

std::optional<std::string> SelectionProblem(const OperationSettings& settings, std::optional<int> pageCount) {
  if (settings.PageSelection == 1) {
    return std::string(
        "PageSelection=1 (the current page) needs a document window; give a range instead: "
        "PageSelection=2 StartPage=N LastPage=N");
  }
  // Only selection 2 uses StartPage and LastPage, so for other selections the range is not looked
  // at.
  if (settings.PageSelection != 2) {
    return std::nullopt;
  }
  // The dialogs' check, on one-based numbers; the 64-bit sum keeps the largest
  // integers from wrapping.
  const auto oneBased = [](std::int32_t index) {
    // Index 0 becomes 1 and -1 becomes 0, while anything lower stops at -1. The largest 32-bit
    // index would give 2147483648, which no longer fits an int, so the clamp brings it down to
    // 1073741824.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(index) + 1, -1, 1LL << 30));
  };
  return PageRangeProblem(oneBased(settings.StartPage), oneBased(settings.LastPage), pageCount);
}

void ReportRepairs(const pdf::Document& doc, const std::string& path, std::ostream& err) {
  const std::vector<std::string>& warnings = doc.ReadWarnings();
  if (warnings.empty()) {
    return;
  }
  // The count takes the singular for exactly one warning, and only the first is quoted so the
  // notice stays on one line of its own.
  err << "leaforax: " << path << ": input was damaged and repaired; check the result (" << warnings.size()
      << (warnings.size() == 1 ? " problem" : " problems") << ", the first: " << warnings.front() << ")\n";
}

}  // namespace cli
