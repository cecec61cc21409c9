#pragma once

// Glyph widths of the fonts text is shown with, enough to follow the text
// matrix through a run and to bound text: /Widths, the /W and /DW of CID fonts,
// and the standard-14 metrics (URW AFM files) for base-14 fonts without widths.

#include <qpdf/QPDFObjectHandle.hh>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace pdf::content {

struct FontMetrics {
  bool twoByte = false;              // Type0 fonts: two-byte codes
  std::array<double, 256> widths{};  // simple fonts, in glyph space
  std::map<int, double> cidWidths;
  double defaultWidth = 0;
  double scale = 0.001;  // glyph space to text space
  double ascent = 0.8;
  double descent = -0.2;

  // Horizontal displacement of `bytes` in text space (font size, spacing and
  // horizontal scaling applied).
  double Advance(const std::string& bytes, double fontSize, double charSpace, double wordSpace,
                 double horizScale) const;
};

FontMetrics LoadMetrics(QPDFObjectHandle font);

// Metrics per font dictionary for one parse.
class FontCache {
public:
  const FontMetrics& Get(QPDFObjectHandle font);

private:
  std::map<QPDFObjGen, std::unique_ptr<FontMetrics>> byObject_;
  std::unordered_map<std::string, std::unique_ptr<FontMetrics>> byText_;
  FontMetrics none_;
};

}  // namespace pdf::content
