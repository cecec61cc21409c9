/*
 * Splits decoded page content into objects, checks each one, and turns accepted bytes into values
 * or qpdf objects. Next pulls tokens from the lexer and hands an opening bracket to Composite,
 * which checks everything up to the matching close but builds nothing, so an array or dictionary
 * comes back as a byte range. ToObject lexes such a range again through ForEachItem and relies on
 * the checks already made. Besides the lexer's position, the only state kept between calls to Next
 * is image_, which makes the call after an ID word read raw image data.
 */
#include "pdf/ContentReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace pdf::content {
namespace {

// Gives 0 to 15, or -1 for any other character, so callers only test the sign: 'b' is 1 + 10 = 11.
int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

bool IsOctal(char c) {
  return c >= '0' && c <= '7';
}

// The outermost bracket counts too, since Composite pushes a frame for it before reading on: 500
// open brackets pass and the 501st throws. This also bounds the recursion of ToObject, which goes
// one call deeper per level.
constexpr std::size_t kMaxDepth = 500;

// A '#' not followed by two hexadecimal digits.
bool HasStrayHash(std::string_view name) {
  // Adding 3 steps over the # and its two digits. In "/A#20#4" the search stops at 2, which is
  // good, then at 5, where only one digit is left.
  for (std::size_t i = name.find('#'); i != std::string_view::npos; i = name.find('#', i + 3)) {
    if (i + 2 >= name.size() || HexValue(name[i + 1]) < 0 || HexValue(name[i + 2]) < 0) {
      return true;
    }
  }
  return false;
}

void CheckName(std::string_view name) {
  if (HasStrayHash(name)) {
    throw ContentDamage("a name with a stray #");
  }
}

}  // namespace

ContentObject ContentReader::Next() {
  if (image_) {
    // Cleared before the read, so the flag covers one call even when that read throws.
    image_ = false;
    // The byte that ended ID belongs to neither.
    const Token data = lexer_.InlineImageData(1);
    if (data.kind != TokenKind::kInlineImageData) {
      throw ContentDamage("no end to an inline image's data");
    }
    return {data.kind, data.begin, data.end, 0};
  }
  const Token token = lexer_.Next();
  switch (token.kind) {
    case TokenKind::kBad:
      if (token.begin != data_.size()) {
        throw ContentDamage("a token that is no object");
      }
      // A comment that runs to the end: nothing more to read.
      [[fallthrough]];
    case TokenKind::kEnd:
      return {TokenKind::kEnd, token.begin, token.end, 0};
    case TokenKind::kInteger:
    case TokenKind::kReal: {
      ContentObject object{token.kind, token.begin, token.end, 0};
      // Only an integer can fail here; a real out of range becomes infinity or zero.
      if (!NumberValue(token.kind, lexer_.Bytes(token), object.number)) {
        throw ContentDamage("an integer beyond 64 bits");
      }
      return object;
    }
    case TokenKind::kArrayOpen:
    case TokenKind::kDictOpen:
      return Composite(token);
    case TokenKind::kWord:
      // Set or cleared by every word read here. An ID inside an array or dictionary goes through
      // Composite instead and starts no image data.
      image_ = lexer_.Bytes(token) == "ID";
      return {token.kind, token.begin, token.end, 0};
    case TokenKind::kName:
      CheckName(lexer_.Bytes(token));
      return {token.kind, token.begin, token.end, 0};
    case TokenKind::kString:
    case TokenKind::kHexString:
    case TokenKind::kBool:
    case TokenKind::kNull:
      return {token.kind, token.begin, token.end, 0};
    default:
      throw ContentDamage("a token that is no object");
  }
}

// Walks the tokens with a stack of its own, not by recursion, until the frame pushed for `open` is
// popped. Of the items only dictionary keys are kept, to find duplicates.
ContentObject ContentReader::Composite(const Token& open) {
  struct Frame {
    bool array;
    // Tokens seen directly at this level, a nested array or dictionary counting once, at its
    // opening bracket. In a dictionary an even count means a key is due.
    std::size_t count = 0;
    // Kept decoded, so that /A and /#41 are found to be the same key.
    std::vector<std::string> keys;
  };
  std::vector<Frame> stack;
  stack.push_back({open.kind == TokenKind::kArrayOpen, 0, {}});
  for (;;) {
    const Token token = lexer_.Next();
    // push_back and pop_back below invalidate this reference, so nothing may use frame after them
    // in the same pass.
    Frame& frame = stack.back();
    // Worked out before the count goes up. In << /A 1 >> the counts 0, 1 and 2 mean key, value and
    // key, and the close may stand in a key's place.
    const bool key = !frame.array && frame.count % 2 == 0;
    if (key && token.kind != TokenKind::kName && token.kind != TokenKind::kDictClose) {
      throw ContentDamage("a dictionary key that is not a name");
    }
    ++frame.count;
    switch (token.kind) {
      case TokenKind::kEnd:
        throw ContentDamage("an array or dictionary not closed");
      case TokenKind::kArrayOpen:
      case TokenKind::kDictOpen:
        if (stack.size() >= kMaxDepth) {
          throw ContentDamage("arrays or dictionaries nested too deep");
        }
        stack.push_back({token.kind == TokenKind::kArrayOpen, 0, {}});
        continue;
      case TokenKind::kArrayClose:
      case TokenKind::kDictClose: {
        if (frame.array != (token.kind == TokenKind::kArrayClose)) {
          throw ContentDamage("a closing bracket that closes nothing");
        }
        if (!frame.array) {
          // Takes the closing bracket back out of the count: << /A 1 >> reaches 3 and drops to an
          // even 2, while << /A >> reaches 2 and drops to an odd 1.
          --frame.count;
          if (frame.count % 2 != 0) {
            throw ContentDamage("a dictionary key without a value");
          }
          // Sorting puts equal keys side by side for adjacent_find. The frame is dropped right
          // after, so the lost order does not matter.
          std::sort(frame.keys.begin(), frame.keys.end());
          if (std::adjacent_find(frame.keys.begin(), frame.keys.end()) != frame.keys.end()) {
            throw ContentDamage("a dictionary with a key twice");
          }
        }
        stack.pop_back();
        if (stack.empty()) {
          return {open.kind, open.begin, token.end, 0};
        }
        continue;
      }
      case TokenKind::kInteger:
      case TokenKind::kReal: {
        // The value itself is thrown away; the check is what lets ToObject convert the integer
        // later without testing for failure.
        double value = 0;
        if (!NumberValue(token.kind, lexer_.Bytes(token), value)) {
          throw ContentDamage("an integer beyond 64 bits");
        }
        continue;
      }
      case TokenKind::kName:
        CheckName(lexer_.Bytes(token));
        if (key) {
          frame.keys.push_back(DecodeName(lexer_.Bytes(token)));
        }
        continue;
      case TokenKind::kString:
      case TokenKind::kHexString:
      case TokenKind::kBool:
      case TokenKind::kNull:
      case TokenKind::kWord:
        continue;
      default:
        throw ContentDamage("a token that is no object");
    }
  }
}

// "/A#20B" becomes "/A B". A # without two digits is kept as it stands, so this does not fail on
// names that CheckName would refuse.
std::string DecodeName(std::string_view bytes) {
  std::string name;
  name.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '#') {
      name += bytes[i];
      continue;
    }
    const int high = i + 1 < bytes.size() ? HexValue(bytes[i + 1]) : -1;
    // Looked up only when the first digit is good, so low >= 0 means that both are.
    const int low = high >= 0 && i + 2 < bytes.size() ? HexValue(bytes[i + 2]) : -1;
    if (low >= 0) {
      name += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      name += '#';
    }
  }
  return name;
}

// Expects the delimiters to be included and tells the two kinds of string apart by the first byte.
// The result is raw bytes, with no change of character encoding.
std::string DecodeString(std::string_view bytes) {
  std::string text;
  if (bytes.size() < 2) {
    return text;
  }
  const std::string_view body = bytes.substr(1, bytes.size() - 2);
  if (bytes.front() == '<') {
    int high = -1;
    for (const char c : body) {
      const int value = HexValue(c);
      // Anything that is not a digit is skipped, so <4 1> reads as <41>.
      if (value < 0) {
        continue;
      }
      if (high < 0) {
        high = value;
      } else {
        text += static_cast<char>(high * 16 + value);
        high = -1;
      }
    }
    // An odd last digit counts as the high half of a byte: <414> gives 0x41 and 0x40.
    if (high >= 0) {
      text += static_cast<char>(high * 16);
    }
    return text;
  }
  text.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '\r') {
      // A line end in a string is a newline, whichever bytes end it.
      text += '\n';
      if (i + 1 < body.size() && body[i + 1] == '\n') {
        ++i;
      }
      continue;
    }
    // A backslash that is the last byte of the body has nothing to escape and is kept.
    if (c != '\\' || i + 1 >= body.size()) {
      text += c;
      continue;
    }
    const char e = body[++i];
    switch (e) {
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      case 't':
        text += '\t';
        break;
      case 'b':
        text += '\b';
        break;
      case 'f':
        text += '\f';
        break;
      // A backslash before a line end joins the two lines, so neither is kept; a CR LF pair has to
      // go as one line end.
      case '\r':
        if (i + 1 < body.size() && body[i + 1] == '\n') {
          ++i;
        }
        break;
      case '\n':
        break;
      default:
        if (IsOctal(e)) {
          int code = e - '0';
          // Takes at most three octal digits: \101 is 65, the letter A, and \0053 is the byte 5
          // followed by the character 3.
          for (int digits = 1; digits < 3 && i + 1 < body.size() && IsOctal(body[i + 1]); ++digits) {
            code = code * 8 + (body[++i] - '0');
          }
          // Three digits can pass one byte: \777 is 511, of which the low eight bits, 255, are
          // kept.
          text += static_cast<char>(code & 0xff);
        } else {
          // Any other escaped character stands for itself, which covers \(, \) and \\.
          text += e;
        }
    }
  }
  return text;
}

bool NumberValue(TokenKind kind, std::string_view bytes, double& value) {
  // std::from_chars takes a leading minus but no plus.
  if (!bytes.empty() && bytes.front() == '+') {
    bytes.remove_prefix(1);
  }
  const char* first = bytes.data();
  const char* last = bytes.data() + bytes.size();
  if (kind == TokenKind::kInteger) {
    long long integer = 0;
    const auto [end, error] = std::from_chars(first, last, integer);
    value = static_cast<double>(integer);
    return error == std::errc();
  }
  // On a range error from_chars leaves value unchanged, so the branch below has to set it.
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
  if (error == std::errc::result_out_of_range) {
    // As strtod gives: infinity past the largest double, zero below the
    // smallest.
    const std::size_t point = bytes.find('.');
    const std::string_view whole = bytes.substr(0, point);
    // Out of range means either huge or tiny, and a digit other than 0 before the point tells
    // which. For "-0.00...1" the whole part is "-0", so the result is -0.0.
    const bool large = whole.find_first_not_of("-0") != std::string_view::npos;
    const bool negative = !bytes.empty() && bytes.front() == '-';
    value = large ? (negative ? -1 : 1) * std::numeric_limits<double>::infinity() : (negative ? -0.0 : 0.0);
  }
  return true;
}

// Expects bytes the reader has accepted, and calls itself for the items of arrays and
// dictionaries. Kinds without a case of their own, kNull among them, become null.
QPDFObjectHandle ToObject(TokenKind kind, std::string_view bytes) {
  switch (kind) {
    case TokenKind::kInteger: {
      long long value = 0;
      std::from_chars(bytes.data() + (bytes.starts_with('+') ? 1 : 0), bytes.data() + bytes.size(), value);
      return QPDFObjectHandle::newInteger(value);
    }
    case TokenKind::kReal:
      // The text is passed on as written and not through a double, so no digits are lost to
      // rounding.
      return QPDFObjectHandle::newReal(std::string(bytes));
    case TokenKind::kName:
      return QPDFObjectHandle::newName(DecodeName(bytes));
    case TokenKind::kString:
    case TokenKind::kHexString:
      return QPDFObjectHandle::newString(DecodeString(bytes));
    case TokenKind::kBool:
      return QPDFObjectHandle::newBool(bytes == "true");
    case TokenKind::kWord:
      return QPDFObjectHandle::newOperator(std::string(bytes));
    case TokenKind::kArrayOpen: {
      std::vector<QPDFObjectHandle> items;
      ForEachItem(bytes,
                  [&](const Token& token, std::string_view item) { items.push_back(ToObject(token.kind, item)); });
      return QPDFObjectHandle::newArray(items);
    }
    case TokenKind::kDictOpen: {
      std::map<std::string, QPDFObjectHandle> items;
      std::string key;
      // True when the next item is a value. ForEachItem hands over keys and values in turn, and a
      // nested object comes as one item, so flipping this after each item keeps the pairs
      // together.
      bool value = false;
      ForEachItem(bytes, [&](const Token& token, std::string_view item) {
        if (value) {
          items[key] = ToObject(token.kind, item);
        } else {
          key = DecodeName(item);
        }
        value = !value;
      });
      return QPDFObjectHandle::newDictionary(items);
    }
    default:
      return QPDFObjectHandle::newNull();
  }
}

}  // namespace pdf::content
