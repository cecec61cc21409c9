#pragma once

// The content lexer against qpdf's tokenizer, token for token: both read the
// same bytes, the lexer's tokens must be qpdf's (kind, offset and bytes),
// inline images included. And the content reader against qpdf's content
// parser, object for object: the same objects at the same offsets with the
// same values, stopping at the same damage.

#include "pdf/ContentLexer.h"
#include "pdf/ContentReader.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

// One object as either side reads it, described so that equal descriptions
// mean equal objects.
struct ReadObject {
  std::size_t offset = 0;
  std::size_t length = 0;
  std::string value;
  friend bool operator==(const ReadObject&, const ReadObject&) = default;
};

inline std::string Describe(const std::vector<ReadObject>& objects, bool damaged) {
  std::ostringstream out;
  for (const ReadObject& object : objects) {
    out << object.offset << "+" << object.length << " " << object.value << "\n";
  }
  out << (damaged ? "damaged" : "end");
  return out.str();
}

inline std::string NumberText(double value) {
  if (std::abs(value) < 1e-300) {
    return "0";  // strtod may keep a denormal where the reader gives zero
  }
  std::ostringstream out;
  out.precision(17);
  out << value;
  return out.str();
}

// qpdf's side: parseContentStream over the data in a stream of a scratch
// document, parsed inside an array made directly so that damage raises.
class QpdfObjects final : public QPDFObjectHandle::ParserCallbacks {
public:
  explicit QpdfObjects(const std::string& data) {
    QPDF qpdf;
    qpdf.setSuppressWarnings(true);
    qpdf.emptyPDF();
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&qpdf, data);
    try {
      QPDFObjectHandle::parseContentStream(QPDFObjectHandle::newArray({stream}), this);
    } catch (const std::exception&) {
      damaged = true;
    }
  }
  void handleObject(QPDFObjectHandle object, size_t offset, size_t length) override {
    std::string value;
    if (object.isOperator()) {
      value = "op " + object.getOperatorValue();
    } else if (object.isInlineImage()) {
      value = "image " + object.getInlineImageValue();
    } else if (object.isNumber()) {
      value = "number " + NumberText(object.getNumericValue());
    } else if (object.isName()) {
      value = "name " + object.getName();
    } else if (object.isString()) {
      value = "string " + object.getStringValue();
    } else {
      value = "object " + object.unparse();
    }
    objects.push_back({offset, length, value});
  }
  void handleEOF() override {}

  std::vector<ReadObject> objects;
  bool damaged = false;
};

// The first place where the reader and qpdf's content parser part, described;
// nullopt when they read the same objects and stop alike.
inline std::optional<std::string> FirstObjectDifference(const std::string& data) {
  using K = pdf::content::TokenKind;
  const QpdfObjects theirs(data);
  std::vector<ReadObject> ours;
  bool damaged = false;
  try {
    pdf::content::ContentReader reader(data);
    for (auto object = reader.Next(); object.kind != K::kEnd; object = reader.Next()) {
      const std::string_view bytes = std::string_view(data).substr(object.begin, object.end - object.begin);
      std::string value;
      switch (object.kind) {
        case K::kWord:
          value = "op " + std::string(bytes);
          break;
        case K::kInlineImageData:
          value = "image " + std::string(bytes);
          break;
        case K::kInteger:
        case K::kReal:
          value = "number " + NumberText(object.number);
          break;
        case K::kName:
          value = "name " + pdf::content::DecodeName(bytes);
          break;
        case K::kString:
        case K::kHexString:
          value = "string " + pdf::content::DecodeString(bytes);
          break;
        default:
          value = "object " + pdf::content::ToObject(object.kind, bytes).unparse();
      }
      ours.push_back({object.begin, object.end - object.begin, value});
    }
  } catch (const pdf::content::ContentDamage&) {
    damaged = true;
  }
  if (ours == theirs.objects && damaged == theirs.damaged) {
    return std::nullopt;
  }
  return "qpdf:\n" + Describe(theirs.objects, theirs.damaged) + "\nreader:\n" + Describe(ours, damaged);
}

}  // namespace testing_support
