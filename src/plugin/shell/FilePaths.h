#pragma once

#include <string>
#include <string_view>

// Small path helpers on '/'-separated paths.

bool FileExists(const std::string& path);
// Text after the last dot of the file name, or empty when the file name has no dot.
std::string FileExtension(std::string_view path);
// Text after the last '/', or the whole path.
std::string FileName(std::string_view path);
// The file name without its extension.
std::string FileNameWithoutExtension(std::string_view path);
// The path without the extension of its file name.
std::string PathWithoutExtension(std::string_view path);
