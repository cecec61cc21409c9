#include "pdf/Page.h"

#include "host/HostError.h"
#include "pdf/Document.h"
#include "pdf/EngineSupport.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include <cmath>
#include <cstdint>
#include <string>

namespace pdf {
namespace {

// What viewers assume when a page has no usable media box: US Letter.
constexpr host::ASFixedRect kDefaultMediaBox{0, host::IntToFixed(792), host::IntToFixed(612), 0};

// -value without overflow at the bottom of the range.
host::ASFixed Negated(host::ASFixed value) {
  return value == host::kFixedMin ? host::kFixedMax : -value;
}

// The attribute as the page tree resolves it: the page's own entry, else the
// nearest ancestor's. After open every page holds its own, but pages added
// through Cos may still rely on the tree.
QPDFObjectHandle Inherited(const QPDFObjectHandle& dict, const std::string& key) {
  QPDFPageObjectHelper helper(dict);
  return helper.getAttribute(key, false);
}

}  // namespace

int Page::NormalizeRotation(long long degrees) {
  if (degrees % 90 != 0) {
    return 0;
  }
  return static_cast<int>(((degrees % 360) + 360) % 360);
}

host::ASFixedRect Page::MediaBox() const {
  return engine::FixedRect(Inherited(dict_, "/MediaBox")).value_or(kDefaultMediaBox);
}

host::ASFixedRect Page::CropBox() const {
  if (auto crop = engine::FixedRect(Inherited(dict_, "/CropBox"))) {
    return *crop;
  }
  return MediaBox();
}

std::optional<host::ASFixedRect> Page::OwnBox(const std::string& key) const {
  return engine::FixedRect(Dict().getKey(key));
}

void Page::SetBox(const std::string& key, const host::ASFixedRect& box) {
  dict_.replaceKey(key, engine::RectArray(box));
  doc_->MarkModifiedKeepingContentLinks();
}

std::optional<int> Page::RotationOf(QPDFObjectHandle rotate) {
  std::optional<long long> degrees;
  if (rotate.isInteger()) {
    degrees = rotate.getIntValue();
  } else if (rotate.isReal()) {
    const double real = rotate.getNumericValue();
    if (real == std::trunc(real) && std::abs(real) < 1e9) {
      degrees = static_cast<long long>(real);
    }
  }
  if (!degrees || *degrees % 90 != 0) {
    return std::nullopt;
  }
  return NormalizeRotation(*degrees);
}

int Page::Rotate() const {
  return RotationOf(Inherited(dict_, "/Rotate")).value_or(0);
}

void Page::SetRotate(int degrees) {
  if (degrees % 90 != 0) {
    throw host::HostError(host::kErrBadParameter,
                          "a page rotation must be a multiple of 90 degrees, not " + std::to_string(degrees));
  }
  dict_.replaceKey("/Rotate", QPDFObjectHandle::newInteger(NormalizeRotation(degrees)));
  doc_->MarkModifiedKeepingContentLinks();
}

host::FixedMatrix Page::DefaultMatrix() const {
  const host::ASFixedRect crop = CropBox();
  const host::ASFixed l = crop.left, b = crop.bottom, r = crop.right, t = crop.top;
  constexpr host::ASFixed one = host::kFixedOne;
  switch (Rotate()) {
    case 90:
      return {0, -one, one, 0, Negated(b), r};
    case 180:
      return {-one, 0, 0, -one, r, t};
    case 270:
      return {0, one, -one, 0, t, Negated(l)};
    default:
      return {one, 0, 0, one, Negated(l), Negated(b)};
  }
}

}  // namespace pdf
