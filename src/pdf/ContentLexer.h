#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pdf::content {

// The tokens of a content stream, read straight from its decoded bytes: a
// token is a kind and where its bytes lie, and nothing is copied.
//
// The grammar and its recovery are the ones qpdf's tokenizer follows, so that
// content read this way splits into the same tokens: where a number turns into
// a word, which bytes make a bad token, that a comment running to the end of
// the data is a bad token, and how the end of an inline image's data is found.
enum class TokenKind : std::uint8_t {
  kEnd,  // no more tokens
  kBad,
  kInteger,
  kReal,
  kName,  // the bytes include the slash
  kString,
  kHexString,
  kBool,
  kNull,
  kWord,  // an operator, or anything else that is none of the above
  kArrayOpen,
  kArrayClose,
  kDictOpen,
  kDictClose,
  kBraceOpen,
  kBraceClose,
  kInlineImageData,
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::size_t begin = 0;  // offset of the first byte in the data
  std::size_t end = 0;    // one past the last byte
};

bool IsWhiteSpace(char c);
bool IsDelimiter(char c);

class ContentLexer {
public:
  explicit ContentLexer(std::string_view data) : data_(data) {}

  // The next token after white space and comments; kEnd with begin and end at
  // the data's end when there is none.
  Token Next();
  // Right after an ID operator: the inline image's data, up to the EI that
  // ends it (not included; Next reads it then). That EI is followed by a
  // delimiter or the end, and by ten tokens that look like content (or the
  // end), else the search goes on past the tokens looked at; failing that,
  // the last EI found ends the data. Without any EI the rest of the data is a
  // bad token. `skip` bytes after the ID are not read first.
  Token InlineImageData(std::size_t skip = 0);

  std::size_t Offset() const { return at_; }
  std::string_view Bytes(const Token& token) const { return data_.substr(token.begin, token.end - token.begin); }

private:
  Token Number(std::size_t start);
  Token Literal(std::size_t start, std::size_t from);
  Token Name(std::size_t start);
  Token String(std::size_t start);
  Token HexString(std::size_t start);
  // Where the next "EI" at or after `from` that is followed by a delimiter or
  // the end begins; npos when there is none.
  std::size_t FindEI(std::size_t from) const;
  // Whether the tokens from `from` on look like content; `end` is where the
  // look stopped.
  bool LooksLikeContent(std::size_t from, std::size_t& end) const;

  std::string_view data_;
  std::size_t at_ = 0;
};

}  // namespace pdf::content
