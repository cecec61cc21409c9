#pragma once

#include "pdf/ContentLexer.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pdf::content {

// One object of a content stream, read from its decoded bytes: an operand, an
// operator (a word), or an inline image's data right after its ID. An array or
// a dictionary is one object spanning all its bytes.
struct ContentObject {
  TokenKind kind = TokenKind::kEnd;  // kArrayOpen: an array; kDictOpen: a dictionary
  std::size_t begin = 0;
  std::size_t end = 0;
  double number = 0;  // an integer's or a real's value
};

// Raised where content can no longer be read as objects.
class ContentDamage : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads a content stream object by object, accepting what qpdf's content
// parser accepts and stopping where it stops: at a bad token, a name with a
// '#' that is not followed by two hexadecimal digits, a stray closing
// bracket or brace, a dictionary with a key that is not a name, a duplicated
// key or a missing value, an array or dictionary not closed before the end,
// nesting deeper than 500, and an integer beyond 64 bits.
class ContentReader {
public:
  explicit ContentReader(std::string_view data) : data_(data), lexer_(data) {}

  // The next object; kEnd at the end of the data. Raises ContentDamage.
  ContentObject Next();

private:
  ContentObject Composite(const Token& open);

  std::string_view data_;
  ContentLexer lexer_;
  bool image_ = false;
};

// A name token's bytes decoded as qpdf decodes them: the slash kept, #xx as
// the byte.
std::string DecodeName(std::string_view bytes);
// A literal or hexadecimal string token's bytes decoded.
std::string DecodeString(std::string_view bytes);
// The value of a number token's bytes; false for an integer beyond 64 bits.
bool NumberValue(TokenKind kind, std::string_view bytes, double& value);
// An object the reader accepted, as a qpdf object (words become operators).
QPDFObjectHandle ToObject(TokenKind kind, std::string_view bytes);

// Calls `item(token, bytes)` for each item of an array's bytes (the brackets
// included), nested arrays and dictionaries as one item of kind kArrayOpen or
// kDictOpen.
template <typename F>
void ForEachItem(std::string_view array, F&& item) {
  ContentLexer lexer(array);
  lexer.Next();
  int depth = 0;
  Token nested;
  for (Token token = lexer.Next(); token.kind != TokenKind::kEnd; token = lexer.Next()) {
    if (token.kind == TokenKind::kArrayOpen || token.kind == TokenKind::kDictOpen) {
      if (depth++ == 0) {
        nested = token;
      }
    } else if (token.kind == TokenKind::kArrayClose || token.kind == TokenKind::kDictClose) {
      if (depth == 0) {
        return;
      }
      if (--depth == 0) {
        nested.end = token.end;
        item(nested, array.substr(nested.begin, nested.end - nested.begin));
      }
    } else if (depth == 0) {
      item(token, lexer.Bytes(token));
    }
  }
}

}  // namespace pdf::content
