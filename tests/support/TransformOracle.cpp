/*
 * Produces reference PDFs by wrapping each page's content in a transform and giving the page's
 * patterns the same move. Fixed-point matrices are converted to double and passed to the double
 * overload, which does the work. Pages and patterns are edited in the loaded document, then
 * written out once at the end. Removing annotations from an existing file uses the same writer.
 */
#include "support/TransformOracle.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <array>
#include <charconv>
#include <sstream>
#include <string>

namespace testing_support {
namespace {

// h and v fill the translation slots, the last two numbers of a PDF matrix.
QPDFMatrix ToQpdf(const host::DoubleMatrix& m) {
  return QPDFMatrix(m.a, m.b, m.c, m.d, m.h, m.v);
}

// Every digit of the matrix (QPDFMatrix::unparse keeps five decimals, which
// moves a reference by up to 5e-6 of a point against what it is compared with).
std::string Exact(const host::DoubleMatrix& m) {
  std::string text;
  for (double value : {m.a, m.b, m.c, m.d, m.h, m.v}) {
    std::array<char, 400> buffer{};
    // Fixed notation is needed because PDF numbers have no exponent form. Without a precision,
    // to_chars gives the shortest text that reads back as the same double; even the tiniest values
    // fit in 400 characters.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    text.append(buffer.data(), result.ptr).push_back(' ');
  }
  return text;
}

void Write(QPDF& qpdf, const std::filesystem::path& out) {
  QPDFWriter writer(qpdf, out.string().c_str());
  // A static ID keeps the file identifier from changing with every run.
  writer.setStaticID(true);
  writer.write();
}

}  // namespace

void WriteTransformReference(const std::filesystem::path& in, const std::filesystem::path& out,
                             const std::vector<host::FixedMatrix>& matrices, const char* password) {
  std::vector<host::DoubleMatrix> exact;
  for (const host::FixedMatrix& m : matrices) {
    exact.push_back({host::FixedToDouble(m.a), host::FixedToDouble(m.b), host::FixedToDouble(m.c),
                     host::FixedToDouble(m.d), host::FixedToDouble(m.h), host::FixedToDouble(m.v)});
  }
  WriteTransformReference(in, out, exact, password);
}

void WriteTransformReference(const std::filesystem::path& in, const std::filesystem::path& out,
                             const std::vector<host::DoubleMatrix>& matrices, const char* password) {
  QPDF qpdf;
  qpdf.setSuppressWarnings(true);
  qpdf.processFile(in.string().c_str(), password);
  // Resources may be inherited from the page tree; pushing them down lets the /Resources lookup on
  // the page itself find them.
  qpdf.pushInheritedAttributesToPage();
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(qpdf).getAllPages();
  // Pages beyond the end of the matrix list stay as they are, annotations included.
  for (std::size_t i = 0; i < pages.size() && i < matrices.size(); ++i) {
    QPDFPageObjectHelper& page = pages[i];
    const QPDFMatrix m = ToQpdf(matrices[i]);
    std::ostringstream prefix;
    prefix << "q " << Exact(matrices[i]) << "cm\n";
    page.addPageContents(QPDFObjectHandle::newStream(&qpdf, prefix.str()), true);
    // The leading line feed keeps Q from joining the last token of the page's content.
    page.addPageContents(QPDFObjectHandle::newStream(&qpdf, "\nQ\n"), false);

    QPDFObjectHandle dict = page.getObjectHandle();
    dict.removeKey("/Annots");
    QPDFObjectHandle resources = dict.getKey("/Resources");
    if (!resources.isDictionary() || !resources.getKey("/Pattern").isDictionary()) {
      continue;
    }
    // Private copies: pages may share resources and patterns.
    resources = resources.shallowCopy();
    QPDFObjectHandle patterns = resources.getKey("/Pattern").shallowCopy();
    resources.replaceKey("/Pattern", patterns);
    dict.replaceKey("/Resources", resources);
    for (const std::string& name : patterns.getKeys()) {
      QPDFObjectHandle pattern = patterns.getKey(name);
      QPDFObjectHandle copy;
      if (pattern.isStream()) {
        copy = pattern.copyStream();
      } else if (pattern.isDictionary()) {
        copy = qpdf.makeIndirectObject(pattern.shallowCopy());
      } else {
        continue;
      }
      QPDFObjectHandle patternDict = copy.isStream() ? copy.getDict() : copy;
      QPDFObjectHandle own = patternDict.getKey("/Matrix");
      // Leaving here drops the copy, so the page keeps the original pattern.
      if (own.isArray() && own.getArrayNItems() < 6) {
        continue;
      }
      // A pattern without a usable matrix starts from the identity, so it ends up with M alone.
      const QPDFMatrix n = own.isMatrix() ? QPDFMatrix(own.getArrayAsMatrix()) : QPDFMatrix();
      // The pattern's own matrix first, then M.
      QPDFMatrix combined = m;
      // If M moves by 10 and the pattern's matrix scales by 2, pattern x = 3 lands at 2 * 3 + 10 =
      // 16.
      combined.concat(n);
      patternDict.replaceKey("/Matrix", QPDFObjectHandle::newFromMatrix(combined));
      patterns.replaceKey(name, copy);
    }
  }
  Write(qpdf, out);
}

void RemoveAnnotations(const std::filesystem::path& file) {
  QPDF qpdf;
  qpdf.setSuppressWarnings(true);
  qpdf.processFile(file.string().c_str());
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(qpdf).getAllPages()) {
    page.getObjectHandle().removeKey("/Annots");
  }
  // qpdf reads objects from the source file on demand while writing, so the output goes to a
  // neighbouring file that then replaces the original.
  const std::filesystem::path temp = file.string() + ".tmp";
  Write(qpdf, temp);
  std::filesystem::rename(temp, file);
}

}  // namespace testing_support
