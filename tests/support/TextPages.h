#pragma once

#include "fixtures/FixtureBuilder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// Writes a letter-size document with one page per entry: its lines (split at
// line feeds) in 12-point Helvetica from the top-left margin down, 16 points
// apart. An empty entry gives a page without text.
fixtures::Document TextPages(const std::vector<std::string>& pages);
void WriteTextPages(const std::filesystem::path& path, const std::vector<std::string>& pages);

}  // namespace testing_support
