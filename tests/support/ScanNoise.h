#pragma once

#include <string>

namespace testing_support {

// Content that paints `count` black specks on a Letter page, each well inside
// its own pixel of row 30 of the page's whiteness raster (76 x 99 pixels at
// 77/613 pixels per point): exactly `count` pixels that are not white.
std::string LetterPageNoiseDots(int count);

}  // namespace testing_support
