#include "shell/FilePaths.h"

#include <filesystem>
#include <system_error>

namespace {

// Position of the dot that starts the file name's extension, or npos. A dot in a
// folder name ("/home/a.b/readme") is not an extension.
std::size_t ExtensionDot(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return std::string_view::npos;
  }
  return dot;
}

}  // namespace

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec);
}

std::string FileExtension(std::string_view path) {
  const std::size_t dot = ExtensionDot(path);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

std::string FileName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FileNameWithoutExtension(std::string_view path) {
  return PathWithoutExtension(FileName(path));
}

std::string PathWithoutExtension(std::string_view path) {
  return std::string(path.substr(0, ExtensionDot(path)));
}
