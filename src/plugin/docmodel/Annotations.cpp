// Annotations a page wrapper creates and removes: the host makes the dictionary
// and puts it on the page; the entries the plug-in chooses are written through
// the low-level object layer.

#include "docmodel/AcrobatPage.h"
#include "docmodel/Rects.h"
#include "settings/Dates.h"
#include "shell/HostBinding.h"

#include <QString>

#include <cmath>
#include <cstdio>

using plugin::Cos;
using plugin::PDModel;

namespace {

// A PDF text string: the UTF-16BE byte-order mark, then each code unit high byte first.
std::string Utf16TextString(const std::string& utf8) {
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  std::string bytes = "\xFE\xFF";
  bytes.reserve(2 + 2 * static_cast<std::size_t>(text.size()));
  for (const QChar unit : text) {
    // "A" gives 00 41, and a character beyond the basic plane arrives from QString as two
    // surrogate units and so takes four bytes.
    bytes.push_back(static_cast<char>(unit.unicode() >> 8));
    bytes.push_back(static_cast<char>(unit.unicode() & 0xFF));
  }
  return bytes;
}

// Inserting at index i equal to the current length appends, so the array keeps the order of the
// values. The false arguments ask the host for direct objects, stored inside their container.
host::CosObj FixedArray(host::CosDoc doc, const std::vector<host::ASFixed>& values) {
  host::CosTable& cos = Cos();
  const host::CosObj array = cos.NewArray(doc, false);
  for (std::size_t i = 0; i < values.size(); ++i) {
    cos.ArrayInsert(array, static_cast<int>(i), cos.NewReal(doc, false, host::FixedToDouble(values[i])));
  }
  return array;
}

// The current local time as a PDF date; the time of day is left out when the
// clock cannot say it, and the whole date when it cannot say the day.
std::string CurrentPdfDate() {
  // With the record 2024, 3, 5, 14, 7, 9 the result is "D:20240305140709"; with a negative hour it
  // is "D:20240305". No time zone is written, and an empty result tells the caller to leave the
  // date out.
  const CurrentTimeRecord now = CurrentTime();
  if (now[0] <= 0) {
    return {};
  }
  char text[64];
  if (now[3] < 0) {
    std::snprintf(text, sizeof text, "D:%04d%02d%02d", now[0], now[1], now[2]);
  } else {
    std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d", now[0], now[1], now[2], now[3], now[4], now[5]);
  }
  return text;
}

// An empty text writes no entry at all, so the key stays absent rather than holding an empty
// string.
void PutText(host::CosObj dict, const char* key, const std::string& text) {
  if (!text.empty()) {
    Cos().DictPut(dict, key, Cos().NewString(dict.doc, false, Utf16TextString(text)));
  }
}

}  // namespace

// Derives the quad points from the rectangle and leaves the rest to CreateAnnotation. False means
// either that there is no page or that the duplicate test found a match; in both cases nothing has
// been created.
bool CAcrobatPage::AddAnnotation(const std::string& subtype, const std::string& title, const std::string& subject,
                                 const std::string& contents, const host::PDEColourValue& colour, double borderWidth,
                                 const host::ASFixedRect& rect, bool avoidDuplicates) {
  if (page_ == nullptr) {
    return false;
  }
  if (avoidDuplicates) {
    host::PDModelTable& model = PDModel();
    const host::ASAtom wanted = plugin::Core().AtomFromString(subtype);
    const int count = model.GetNumAnnots(page_);
    for (int i = 0; i < count; ++i) {
      const host::PDAnnot existing = model.GetAnnot(page_, i);
      // The validity test comes first, so subtype and rectangle are read from valid annotations
      // only. A match needs the same subtype and a new rectangle that passes RectInside against
      // the existing one; title, colour and contents play no part.
      if (model.AnnotIsValid(existing) && model.AnnotGetSubtype(existing) == wanted &&
          RectInside(rect, model.AnnotGetRect(existing))) {
        return false;
      }
    }
  }
  const ASFixed l = rect.left;
  const ASFixed t = rect.top;
  const ASFixed r = rect.right;
  const ASFixed b = rect.bottom;
  std::vector<ASFixed> quads;
  // The corner order follows the page rotation. For left 10, top 50, right 110, bottom 20 an
  // upright page gets (10,50) (110,50) (10,20) (110,20), and a page turned by 90 or 270 gets
  // (110,50) (110,20) (10,50) (10,20). Another rotation value leaves the list empty, and then no
  // "QuadPoints" entry is written.
  switch (GetRotation()) {
    case 0:
    case 180:
      quads = {l, t, r, t, l, b, r, b};
      break;
    case 90:
    case 270:
      quads = {r, t, r, b, l, t, l, b};
      break;
    default:
      break;
  }
  return CreateAnnotation(subtype, title, subject, contents, colour, borderWidth, rect, quads);
}

// Creates the annotation, fills its dictionary and then adds it to the page. Host errors are not
// caught here, so a caller that must survive them needs its own guard.
bool CAcrobatPage::CreateAnnotation(const std::string& subtype, const std::string& title, const std::string& subject,
                                    const std::string& contents, const host::PDEColourValue& colour, double borderWidth,
                                    const host::ASFixedRect& rect, const std::vector<host::ASFixed>& quadPoints) {
  if (page_ == nullptr) {
    return false;
  }
  // Rounds to a whole number, halves upwards for positive widths: 1.4 becomes 1, 1.5 becomes 2 and
  // 0.4 becomes 0. The result is used by the border dictionary alone.
  const auto width = static_cast<long long>(std::trunc(borderWidth + 0.5));
  host::CosTable& cos = Cos();
  const host::PDAnnot annot = PDModel().CreateAnnot(page_, plugin::Core().AtomFromString(subtype), rect);
  const host::CosObj dict = annot.obj;
  const host::CosDoc doc = dict.doc;

  // The length of the "C" array tells a PDF reader the colour space: three numbers mean RGB and
  // one means gray. For a space other than RGB just the first value is taken.
  const int components = colour.space == host::kPDEDeviceRGB ? 3 : 1;
  cos.DictPut(dict, "C", FixedArray(doc, {colour.value, colour.value + components}));
  PutText(dict, "T", title);
  cos.DictPut(dict, "F", cos.NewInteger(doc, false, 4));  // print
  PutText(dict, "Subj", subject);
  PutText(dict, "Contents", contents);
  if (!quadPoints.empty()) {
    cos.DictPut(dict, "QuadPoints", FixedArray(doc, quadPoints));
  }
  // Subtypes are compared exactly, case included. The page's rotation is stored with these two.
  if (subtype == "Text" || subtype == "FreeText") {
    cos.DictPut(dict, "Name", cos.NewName(doc, false, "Comment"));
    cos.DictPut(dict, "Rotate", cos.NewInteger(doc, false, GetRotation()));
  }
  // These shapes carry their line width in a border style dictionary, where the style name "S"
  // means a solid line.
  if (subtype == "Square" || subtype == "Circle" || subtype == "Ink" || subtype == "Line") {
    const host::CosObj border = cos.NewDict(doc, false);
    cos.DictPut(border, "W", cos.NewInteger(doc, false, width));
    cos.DictPut(border, "S", cos.NewName(doc, false, "S"));
    cos.DictPut(dict, "BS", border);
  }
  if (subtype == "Line") {
    // From (left, bottom) to (right, top) of the rectangle as given.
    cos.DictPut(dict, "L", FixedArray(doc, {rect.left, rect.bottom, rect.right, rect.top}));
  }
  // A PDF date is plain ASCII, so it is stored directly instead of through PutText, which would
  // turn it into UTF-16.
  if (const std::string date = CurrentPdfDate(); !date.empty()) {
    cos.DictPut(dict, "M", cos.NewString(doc, false, date));
  }
  // The "Rect" entry is written after this call, so it replaces whatever rectangle the dictionary
  // holds by then.
  PDModel().AddAnnot(page_, annot);
  // The rectangle as given, not normalised.
  cos.DictPut(dict, "Rect", FixedArray(doc, {rect.left, rect.bottom, rect.right, rect.top}));
  return true;
}

// The annotation is passed on without a validity check, so the caller must supply one that fits
// this page's document.
bool CAcrobatPage::AppendAnnotation(host::PDAnnot annot) {
  if (page_ == nullptr) {
    return false;
  }
  PDModel().AddAnnot(page_, annot);
  return true;
}

// The index is the host's annotation index on this page and is passed on unchecked; keeping it in
// range is up to the caller. True means that the call was made.
bool CAcrobatPage::RemoveAnnotation(int index) {
  if (page_ == nullptr) {
    return false;
  }
  PDModel().RemoveAnnot(page_, index);
  return true;
}
