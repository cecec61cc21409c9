#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// The MD5 digest of `data` as 32 lowercase hexadecimal digits, computed by
// qpdf's crypto provider: a reference independent of the plug-in's digest.
std::string ReferenceMD5(std::string_view data);

}  // namespace testing_support
