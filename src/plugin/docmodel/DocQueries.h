#pragma once

#include "host/Cos.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the "Params" dictionary of an embedded file stream says about the file.
struct EmbeddedFileParams {
  std::string creation;      // the creation date as written, host text
  std::string modification;  // the modification date as written, host text
  std::int64_t size = 0;     // bytes
};

// The value of `key` in `dict` as host text: a name's text, or a PDF text
// string translated up to its first zero. Empty for other values, a missing
// key or a host error.
std::string GetEntryText(host::CosObj dict, std::string_view key);
// The same as UTF-16: a name's text, or a PDF text string decoded from UTF-16BE
// (with its byte-order mark) or PDFDocEncoding.
std::u16string GetEntryWideText(host::CosObj dict, std::string_view key);
// A name's text or a string's bytes as stored; none for anything else. Host
// errors pass to the caller.
std::optional<std::string> GetNameOrString(host::CosObj obj);

// The MD5 digest of a stream's decoded data as 32 lowercase hexadecimal digits.
// False, and `digest` empty, when the object is not a stream, its data cannot be
// decoded, or it is empty.
bool ComputeStreamMD5(host::CosObj stream, std::string& digest);

// The size and dates of an embedded file stream: its stored (encoded) length and no
// dates, replaced by what its "Params" carry. Host errors are caught; the
// values read before one stand.
void GetEmbeddedFileParams(host::CosObj stream, EmbeddedFileParams& params);
