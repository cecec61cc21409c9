#include "support/ScanNoise.h"

#include <cstdio>

namespace testing_support {

std::string LetterPageNoiseDots(int count) {
  constexpr double kScale = 77.0 / 613.0;
  constexpr int kRasterHeight = 99;
  std::string content = "0 g\n";
  for (int i = 0; i < count; ++i) {
    // Two points square (a quarter pixel) about the centre of pixel (10 + 6i, 30).
    const double x = (10 + 6 * i + 0.5) / kScale;
    const double y = (kRasterHeight - 30 - 0.5) / kScale;
    char line[64];
    std::snprintf(line, sizeof line, "%.3f %.3f 2 2 re f\n", x - 1, y - 1);
    content += line;
  }
  return content;
}

}  // namespace testing_support
