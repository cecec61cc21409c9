#pragma once

#include "host/ASTypes.h"
#include "host/PDModel.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <string>

namespace pdf {

class Document;

// One page of a document: its page dictionary and what the engine keeps about
// it. The document owns it for as long as the page is in the document (and
// beyond, while a deleted page is still acquired), so a page handle stays the
// same object however often it is acquired and released.
class Page final : public host::PDPageObject {
public:
  Page(Document& doc, QPDFObjectHandle dict) : doc_(&doc), dict_(std::move(dict)) {}

  Document& Doc() const { return *doc_; }
  QPDFObjectHandle Dict() const { return dict_; }

  // Media and crop box resolved through the page tree and defaulted (the crop box
  // falls back to the media box), normalised.
  host::ASFixedRect MediaBox() const;
  host::ASFixedRect CropBox() const;
  // Trim, bleed or art box ("/TrimBox" ...): the page's own entry only.
  std::optional<host::ASFixedRect> OwnBox(const std::string& key) const;
  // Writes [left bottom right top], normalised.
  void SetBox(const std::string& key, const host::ASFixedRect& box);

  int Rotate() const;
  void SetRotate(int degrees);
  host::FixedMatrix DefaultMatrix() const;

  // Inputs accepted for /Rotate: multiples of 90, any sign, any number of turns.
  static int NormalizeRotation(long long degrees);
  // The rotation a /Rotate entry gives, when it holds one: a multiple of 90 as
  // an integer (or, as some writers emit, a real without fraction).
  static std::optional<int> RotationOf(QPDFObjectHandle rotate);

private:
  friend class Document;

  Document* doc_;
  QPDFObjectHandle dict_;
  int refs_ = 0;
  int index_ = -1;                  // valid while the document's index cache is
  std::optional<int> markedIndex_;  // see Document::MarkPageIndices
  bool deleted_ = false;
};

}  // namespace pdf
