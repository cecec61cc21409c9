/*
 * Splits decoded content-stream bytes into tokens that are only a kind and a pair of offsets. Next
 * skips white space and comments, picks a reader by the first byte, and that reader leaves at_
 * just past its token. Malformed input becomes a kBad token or a word, and reading goes on from
 * there. The data of an inline image is not made of tokens, so the caller has to call
 * InlineImageData right after the ID operator, before calling Next again.
 */
#include "pdf/ContentLexer.h"

#include <algorithm>
#include <string_view>

namespace pdf::content {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// The vertical tab counts as well, besides the six white-space bytes PDF defines.
bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v' || c == '\0';
}

// White space is included, so this one test ends names, numbers and words. The end of the data is
// not covered; callers check for it themselves.
bool IsDelimiter(char c) {
  switch (c) {
    case '/':
    case '(':
    case ')':
    case '{':
    case '}':
    case '<':
    case '>':
    case '[':
    case ']':
    case '%':
      return true;
    default:
      return IsWhiteSpace(c);
  }
}

// Each call either moves at_ forward or returns kEnd, so a loop that reads until kEnd finishes
// even on malformed data.
Token ContentLexer::Next() {
  const std::size_t size = data_.size();
  while (at_ < size) {
    const char c = data_[at_];
    if (IsWhiteSpace(c)) {
      ++at_;
    } else if (c == '%') {
      while (at_ < size && data_[at_] != '\r' && data_[at_] != '\n') {
        ++at_;
      }
      if (at_ == size) {
        // An unterminated comment at the very end is a bad token.
        return {TokenKind::kBad, size, size};
      }
    } else {
      break;
    }
  }
  if (at_ >= size) {
    return {TokenKind::kEnd, size, size};
  }
  const std::size_t start = at_;
  const auto fixed = [this, start](TokenKind kind, std::size_t length) {
    at_ = start + length;
    return Token{kind, start, at_};
  };
  // Only the cases for '<' and '>' use this, to tell the dictionary marks from a hex string or a
  // lone '>'.
  const bool doubled = start + 1 < size && data_[start + 1] == data_[start];
  switch (data_[start]) {
    case '(':
      return String(start);
    case '<':
      return doubled ? fixed(TokenKind::kDictOpen, 2) : HexString(start);
    case '>':
      // A lone '>' is bad; what follows it is read afresh.
      return doubled ? fixed(TokenKind::kDictClose, 2) : fixed(TokenKind::kBad, 1);
    case ')':
      return fixed(TokenKind::kBad, 1);
    case '[':
      return fixed(TokenKind::kArrayOpen, 1);
    case ']':
      return fixed(TokenKind::kArrayClose, 1);
    case '{':
      return fixed(TokenKind::kBraceOpen, 1);
    case '}':
      return fixed(TokenKind::kBraceClose, 1);
    case '/':
      return Name(start);
    case '+':
    case '-':
    case '.':
      return Number(start);
    default:
      // Delimiters were all handled above, so the first byte belongs to the word whatever it is,
      // and scanning starts after it.
      return IsDigit(data_[start]) ? Number(start) : Literal(start, start + 1);
  }
}

// Balanced parentheses need no escape: in "(a(b)c)" the depth goes 1, 2, 1, 0 and the whole is one
// token. A string that is never closed takes the rest of the data as one bad token.
Token ContentLexer::String(std::size_t start) {
  int depth = 1;
  for (std::size_t i = start + 1; i < data_.size(); ++i) {
    switch (data_[i]) {
      case '\\':
        // Whatever the escape, the byte after the backslash neither opens
        // nor closes; octal digits and line ends that follow are plain bytes.
        ++i;
        break;
      case '(':
        ++depth;
        break;
      case ')':
        if (--depth == 0) {
          at_ = i + 1;
          return {TokenKind::kString, start, at_};
        }
        break;
      default:
        break;
    }
  }
  at_ = data_.size();
  return {TokenKind::kBad, start, at_};
}

// Stops at the first byte that is neither a hex digit nor white space and includes it in the bad
// token. In "<4G>" the bad token is "<4G", and the '>' is read next.
Token ContentLexer::HexString(std::size_t start) {
  for (std::size_t i = start + 1; i < data_.size(); ++i) {
    const char c = data_[i];
    if (c == '>') {
      at_ = i + 1;
      return {TokenKind::kHexString, start, at_};
    }
    if (!IsHexDigit(c) && !IsWhiteSpace(c)) {
      at_ = i + 1;
      return {TokenKind::kBad, start, at_};
    }
  }
  at_ = data_.size();
  return {TokenKind::kBad, start, at_};
}

// The span is settled before the escapes are looked at, so a bad name still ends where a good one
// would. A slash with nothing after it is a name of one byte.
Token ContentLexer::Name(std::size_t start) {
  std::size_t end = start + 1;
  while (end < data_.size() && !IsDelimiter(data_[end])) {
    ++end;
  }
  at_ = end;
  // #xx escapes: a stray '#' is kept as it is, but #00 makes the name bad.
  bool bad = false;
  for (std::size_t i = start + 1; i < end;) {
    if (data_[i] != '#' || i + 1 >= end || !IsHexDigit(data_[i + 1])) {
      ++i;
    } else if (i + 2 >= end || !IsHexDigit(data_[i + 2])) {
      // Steps over the '#' and one digit only, since the next byte may itself start an escape: in
      // "/a#4#00" the "#00" is still found and makes the name bad.
      i += 2;
    } else {
      bad = bad || (data_[i + 1] == '0' && data_[i + 2] == '0');
      i += 3;
    }
  }
  return {bad ? TokenKind::kBad : TokenKind::kName, start, end};
}

// Runs through the bytes once and hands over to Literal as soon as they stop fitting a number, so
// "1.2.3", "--5" and "12ab" each become one word. "5." and "-.5" are reals.
Token ContentLexer::Number(std::size_t start) {
  enum class State { kSign, kPoint, kInteger, kReal };
  const char first = data_[start];
  State state = IsDigit(first) ? State::kInteger : first == '.' ? State::kPoint : State::kSign;
  for (std::size_t i = start + 1; i < data_.size(); ++i) {
    const char c = data_[i];
    switch (state) {
      case State::kSign:
        if (IsDigit(c)) {
          state = State::kInteger;
        } else if (c == '.') {
          state = State::kPoint;
        } else {
          return Literal(start, i);
        }
        break;
      case State::kPoint:
        if (!IsDigit(c)) {
          return Literal(start, i);
        }
        state = State::kReal;
        break;
      case State::kInteger:
      case State::kReal:
        if (IsDigit(c)) {
          break;
        }
        if (c == '.' && state == State::kInteger) {
          state = State::kReal;
          break;
        }
        if (IsDelimiter(c)) {
          // The delimiter is left unread, so "1[" gives an integer and then an array opening.
          at_ = i;
          return {state == State::kInteger ? TokenKind::kInteger : TokenKind::kReal, start, i};
        }
        return Literal(start, i);
    }
  }
  at_ = data_.size();
  // The number ran up to the end of the data. A sign or point without a digit is still no number
  // and becomes a word.
  switch (state) {
    case State::kInteger:
      return {TokenKind::kInteger, start, at_};
    case State::kReal:
      return {TokenKind::kReal, start, at_};
    default:
      return Literal(start, at_);
  }
}

// Bytes from `start` up to `from` were already accepted by the caller and are not tested again;
// the token still covers them.
Token ContentLexer::Literal(std::size_t start, std::size_t from) {
  std::size_t end = from;
  while (end < data_.size() && !IsDelimiter(data_[end])) {
    ++end;
  }
  at_ = end;
  const std::string_view word = data_.substr(start, end - start);
  const TokenKind kind = word == "true" || word == "false" ? TokenKind::kBool
                         : word == "null"                  ? TokenKind::kNull
                                                           : TokenKind::kWord;
  return {kind, start, end};
}

// What stands before the "EI" is not tested, so image bytes that happen to hold it can match;
// LooksLikeContent sorts those out.
std::size_t ContentLexer::FindEI(std::size_t from) const {
  for (std::size_t i = data_.find("EI", from); i != kNone; i = data_.find("EI", i + 1)) {
    if (i + 2 == data_.size() || IsDelimiter(data_[i + 2])) {
      return i;
    }
  }
  return kNone;
}

bool ContentLexer::LooksLikeContent(std::size_t from, std::size_t& end) const {
  // An inline image needs at least ten tokens between one EI and the next
  // image's data (BI, the required keys and values, ID): ten plausible
  // tokens, or the end, after an EI mean it ended the data.
  ContentLexer check(data_);
  check.at_ = from;
  for (int i = 0; i < 10; ++i) {
    const Token token = check.Next();
    end = check.at_;
    if (token.kind == TokenKind::kEnd) {
      return true;
    }
    if (token.kind == TokenKind::kBad) {
      return false;
    }
    if (token.kind == TokenKind::kWord) {
      bool letters = false;
      bool others = false;
      for (const char c : check.Bytes(token)) {
        if (IsLetter(c) || c == '*') {
          letters = true;
        } else if (static_cast<signed char>(c) < 32 && !IsWhiteSpace(c)) {
          // Control characters and every byte above 127.
          return false;
        } else {
          others = true;
        }
      }
      // Operators are taken to be all letters and '*', as in "T*", or to have none, as the quote
      // operators. A mix such as "x-y" suggests image bytes.
      if (letters && others) {
        return false;
      }
    }
  }
  return true;
}

// White space before the EI stays part of the data: after "ID ab EI Q" with a `skip` of 1, the
// token is "ab " and at_ stands on the EI.
Token ContentLexer::InlineImageData(std::size_t skip) {
  at_ = std::min(at_ + skip, data_.size());
  const std::size_t start = at_;
  std::size_t found = kNone;
  for (std::size_t from = start;;) {
    const std::size_t ei = FindEI(from);
    if (ei == kNone) {
      break;
    }
    // Noted before the check, so that the last candidate remains if none passes.
    found = ei;
    // `from` is also the output: when the look fails, it holds where the look stopped, and the
    // next search starts there.
    if (LooksLikeContent(ei + 2, from)) {
      break;
    }
  }
  // An EI right at the start would leave no data, and is treated like having none.
  if (found == kNone || found == start) {
    at_ = data_.size();
    return {TokenKind::kBad, start, at_};
  }
  at_ = found;
  return {TokenKind::kInlineImageData, start, found};
}

}  // namespace pdf::content
