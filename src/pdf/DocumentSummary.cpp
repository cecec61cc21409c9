/*
 * Opens a PDF with qpdf just long enough to copy out its version, size, encryption state and page
 * geometry. The path is checked first, then the file is parsed, then the pages are walked, with
 * small helpers turning raw page values into plain numbers. The result therefore outlives the
 * local QPDF object, and qpdf's exceptions leave as host::HostError.
 */
#include "pdf/DocumentSummary.h"

#include "host/HostError.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace pdf {
namespace {

// Accepts corners in either order: [612 792 0 0] gives left 0, bottom 0, right 612, top 792.
// Anything that is not a rectangle gives an all-zero box.
Box ToBox(QPDFObjectHandle array) {
  if (!array.isRectangle()) {
    return {};
  }
  const auto r = array.getArrayAsRectangle();
  return {std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx), std::max(r.lly, r.ury)};
}

// /Rotate may be inherited, negative or beyond 360; viewers take it modulo 360
// and ignore values that are not multiples of 90.
int NormalizedRotation(QPDFPageObjectHelper& page) {
  QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
  if (!rotate.isInteger()) {
    return 0;
  }
  const long long degrees = rotate.getIntValue();
  if (degrees % 90 != 0) {
    return 0;
  }
  // C++ remainders keep the sign, hence the added turn: -90 stays -90, becomes 270 and remains
  // 270, while 450 gives 90.
  return static_cast<int>(((degrees % 360) + 360) % 360);
}

}  // namespace

DocumentSummary SummarizeDocument(const std::string& path, const std::optional<std::string>& password) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    throw host::HostError(host::kErrFileOpen, "cannot open '" + path + "': no such file");
  }

  DocumentSummary summary;
  summary.path = path;
  summary.fileSize = std::filesystem::file_size(path, ec);

  QPDF qpdf;
  qpdf.setSuppressWarnings(true);
  try {
    qpdf.processFile(path.c_str(), password ? password->c_str() : nullptr);
  } catch (const QPDFExc& e) {
    // Only the error code tells a password failure from a malformed file; QPDFExc must be caught
    // before std::exception, its base, or that code would be out of reach.
    if (e.getErrorCode() == qpdf_e_password) {
      throw host::HostError(host::kErrBadPassword, "'" + path + "' is encrypted and the password " +
                                                       (password ? "is wrong" : "is missing (use --password-file)"));
    }
    throw host::HostError(host::kErrBadPdf, "cannot read '" + path + "': " + e.getMessageDetail());
  } catch (const std::exception& e) {
    throw host::HostError(host::kErrBadPdf, "cannot read '" + path + "': " + e.what());
  }

  try {
    summary.pdfVersion = qpdf.getPDFVersion();
    summary.encrypted = qpdf.isEncrypted();
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(qpdf).getAllPages()) {
      PageSummary p;
      p.media = ToBox(page.getMediaBox());
      // The second argument makes qpdf fill in an absent box from its fallback, the crop box from
      // the media box and the others from the crop box. That touches only the in-memory document,
      // which is never written.
      p.crop = ToBox(page.getCropBox(false, true));
      p.bleed = ToBox(page.getBleedBox(false, true));
      p.trim = ToBox(page.getTrimBox(false, true));
      p.art = ToBox(page.getArtBox(false, true));
      p.rotate = NormalizedRotation(page);
      summary.pages.push_back(p);
    }
  } catch (const std::exception& e) {
    throw host::HostError(host::kErrBadPdf, "cannot read the pages of '" + path + "': " + e.what());
  }
  return summary;
}

}  // namespace pdf
