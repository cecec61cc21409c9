#pragma once

// The content lexer against qpdf's tokenizer, token for token: both read the
// same bytes, the lexer's tokens must be qpdf's (kind, offset and bytes),
// inline images included.

#include "pdf/ContentLexer.h"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace testing_support {

inline pdf::content::TokenKind KindOf(QPDFTokenizer::token_type_e type) {
  using K = pdf::content::TokenKind;
  switch (type) {
    case QPDFTokenizer::tt_bad:
      return K::kBad;
    case QPDFTokenizer::tt_array_close:
      return K::kArrayClose;
    case QPDFTokenizer::tt_array_open:
      return K::kArrayOpen;
    case QPDFTokenizer::tt_brace_close:
      return K::kBraceClose;
    case QPDFTokenizer::tt_brace_open:
      return K::kBraceOpen;
    case QPDFTokenizer::tt_dict_close:
      return K::kDictClose;
    case QPDFTokenizer::tt_dict_open:
      return K::kDictOpen;
    case QPDFTokenizer::tt_integer:
      return K::kInteger;
    case QPDFTokenizer::tt_name:
      return K::kName;
    case QPDFTokenizer::tt_real:
      return K::kReal;
    case QPDFTokenizer::tt_string:
      return K::kString;
    case QPDFTokenizer::tt_null:
      return K::kNull;
    case QPDFTokenizer::tt_bool:
      return K::kBool;
    case QPDFTokenizer::tt_word:
      return K::kWord;
    case QPDFTokenizer::tt_inline_image:
      return K::kInlineImageData;
    default:
      return K::kEnd;
  }
}

// The first token where the lexer and qpdf part, described; nullopt when they
// agree on every token. qpdf does not tell hexadecimal strings from literal
// ones: both are strings there.
inline std::optional<std::string> FirstTokenDifference(const std::string& data) {
  using K = pdf::content::TokenKind;
  auto input = std::make_shared<BufferInputSource>("content", data);
  QPDFTokenizer tokenizer;
  tokenizer.allowEOF();
  pdf::content::ContentLexer lexer(data);
  bool image = false;
  for (std::size_t count = 0;; ++count) {
    if (count > data.size() + 1) {
      return "no end after " + std::to_string(count) + " tokens";
    }
    if (image) {
      tokenizer.expectInlineImage(input);
    }
    const QPDFTokenizer::Token theirs = tokenizer.readToken(input, "content", true);
    const std::size_t offset = static_cast<std::size_t>(input->getLastOffset());
    const pdf::content::Token ours = image ? lexer.InlineImageData() : lexer.Next();
    const K kind = ours.kind == K::kHexString ? K::kString : ours.kind;
    const std::string_view bytes = lexer.Bytes(ours);
    const bool end = theirs.getType() == QPDFTokenizer::tt_eof;
    if (kind != KindOf(theirs.getType()) || (!end && (ours.begin != offset || bytes != theirs.getRawValue()))) {
      std::ostringstream out;
      out << "token " << count << ": qpdf " << static_cast<int>(theirs.getType()) << " at " << offset << " \""
          << theirs.getRawValue() << "\", lexer " << static_cast<int>(ours.kind) << " at " << ours.begin << " \""
          << bytes << "\"";
      return out.str();
    }
    if (end) {
      return std::nullopt;
    }
    image = !image && theirs.getType() == QPDFTokenizer::tt_word && theirs.getValue() == "ID";
    if (static_cast<std::size_t>(input->tell()) != lexer.Offset()) {
      std::ostringstream out;
      out << "token " << count << " \"" << bytes << "\": qpdf goes on at " << input->tell() << ", lexer at "
          << lexer.Offset();
      return out.str();
    }
  }
}

}  // namespace testing_support
