/*
 * Collects the text of a page from a word finder and, on request, from its annotations. A region
 * limits both, and it arrives in view coordinates. ExtractText and GetAnnotationText each convert
 * it to user space themselves, so the first passes the second the region as received. Words are
 * chosen by how far they overlap the region, annotations by whether their rectangle meets it.
 */
#include "docmodel/AcrobatPage.h"
#include "docmodel/Rects.h"
#include "host/ASExtra.h"
#include "host/Core.h"
#include "shell/HostBinding.h"

#include <algorithm>

using plugin::PDModel;

namespace {

constexpr double kOverlapThreshold = 0.5;

// A text string entry of an annotation as host text, cut at its first zero,
// with control characters as spaces; empty when the entry is missing or not a
// string.
std::string AnnotationEntryText(host::CosObj annot, std::string_view key) {
  host::CosTable& cos = plugin::Cos();
  const host::CosObj entry = cos.DictGet(annot, key);
  if (cos.GetType(entry) != host::CosType::kString) {
    return {};
  }
  const std::string bytes = cos.GetString(entry);
  if (bytes.empty()) {
    return {};
  }
  // The conversion comes before the cut and the clean-up, so both work on host text and not on the
  // encoded PDF bytes.
  std::string text = plugin::ASExtra().PdfTextToHostText(bytes);
  // When no zero is found, find gives the largest size value, and the minimum leaves the text
  // whole.
  text.resize(std::min(text.find('\0'), text.size()));
  // The cast matters where char is signed: bytes above 127 would be negative there and pass for
  // control characters. Line breaks inside an entry become spaces too.
  std::replace_if(
      text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }, ' ');
  return text;
}

// One matching quad is enough, as a word may have several. The larger of the two ratios counts, so
// a small word in a large region and a small region inside a large word can both match. A word
// without quads never matches.
bool WordInRegion(const host::PDWord& word, const host::ASFixedRect& region) {
  return std::any_of(word.quads.begin(), word.quads.end(), [&](const std::array<host::ASFixedPoint, 4>& quad) {
    host::ASFixedRect bounds;
    QuadBounds(quad, bounds);
    return std::max(OverlapRatio(region, bounds), OverlapRatio(bounds, region)) >= kOverlapThreshold;
  });
}

}  // namespace

bool CAcrobatPage::ExtractText(host::PDWordFinder finder, const host::ASFixedRect& region, bool useRegion,
                               std::string& out, bool includeAnnotations) const {
  out.clear();
  if (finder == nullptr || page_ == nullptr) {
    return false;
  }
  host::ASFixedRect userRegion;
  if (useRegion && !ViewRectToUserRect(region, userRegion)) {
    return false;
  }
  // Words outside the region are passed over with the same return value as those kept, so the walk
  // goes on.
  const bool read = PDModel().EnumPageWords(finder, GetPageNumber(), [&](const host::PDWord& word) {
    if (useRegion && !WordInRegion(word, userRegion)) {
      return true;
    }
    out += word.text;
    // The two attributes are independent: a word that has both is followed by a space and then a
    // line break.
    if ((word.attributes & host::kWordSpaceAfter) != 0) {
      out += ' ';
    }
    if ((word.attributes & host::kWordLineEnd) != 0) {
      out += '\n';
    }
    return true;
  });
  if (includeAnnotations) {
    if (!out.empty()) {
      out += "\r\n";
    }
    std::string annotations;
    // Free text annotations are left out here. The result of this call does not change what
    // ExtractText returns, which is the outcome of the word walk.
    if (GetAnnotationText(annotations, region, useRegion, true)) {
      out += annotations;
    }
  }
  return read;
}

// True only when some text was found, so a page without annotation text gives false, as does a
// region that can't be converted.
bool CAcrobatPage::GetAnnotationText(std::string& out, const host::ASFixedRect& region, bool useRegion,
                                     bool skipFreeText) const {
  out.clear();
  if (page_ == nullptr) {
    return false;
  }
  host::ASFixedRect userRegion;
  if (useRegion && !ViewRectToUserRect(region, userRegion)) {
    return false;
  }
  host::PDModelTable& model = PDModel();
  const host::ASAtom freeText = plugin::Core().AtomFromString("FreeText");
  const int count = model.GetNumAnnots(page_);
  for (int i = 0; i < count; ++i) {
    const host::PDAnnot annot = model.GetAnnot(page_, i);
    if (!model.AnnotIsValid(annot)) {
      continue;
    }
    if (skipFreeText && model.AnnotGetSubtype(annot) == freeText) {
      continue;
    }
    if (useRegion && !RectsIntersect(model.AnnotGetRect(annot), userRegion)) {
      continue;
    }
    // Subject before contents, with a line break between any two texts. Empty entries are skipped
    // first, so they leave no blank lines.
    for (const char* key : {"Subj", "Contents"}) {
      const std::string text = AnnotationEntryText(annot.obj, key);
      if (text.empty()) {
        continue;
      }
      if (!out.empty()) {
        out += "\r\n";
      }
      out += text;
    }
  }
  return !out.empty();
}
