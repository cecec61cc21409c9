/*
 * Checks how ContentLexer splits page content into tokens, by comparison and by stated results.
 * Hand-picked strings and the fuzz seed files go through two helpers, one looking for the first
 * differing token and one for the first differing object, where an empty optional means agreement.
 * A further test writes out the expected token kinds and bytes itself, so it does not depend on
 * those helpers. It also covers inline image data, which the caller has to ask the lexer for once
 * ID has been read.
 */
#include "pdf/ContentLexer.h"
#include "support/TestPaths.h"
#include "support/TokenOracle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using pdf::content::ContentLexer;
using pdf::content::TokenKind;

// Collects kinds until kEnd, which is left out, so input without tokens gives an empty vector. It
// never calls InlineImageData, so it suits only input without inline images.
std::vector<TokenKind> Kinds(std::string_view data) {
  ContentLexer lexer(data);
  std::vector<TokenKind> kinds;
  for (auto token = lexer.Next(); token.kind != TokenKind::kEnd; token = lexer.Next()) {
    kinds.push_back(token.kind);
  }
  return kinds;
}

// Content where the grammar's corners lie, each read both ways.
TEST(ContentLexer, SplitsContentAsQpdfDoes) {
  using namespace std::string_literals;
  // The second image has an EI inside its data, followed by bytes above 0x7F, before the EI that
  // precedes the drawing operators.
  const std::string image =
      "BI /W 2 /H 2 /BPC 8 /CS /G ID \x01\x02\x03\x04 EI Q\n"
      "BI /W 4 /H 1 /BPC 8 /CS /G ID \x80 EI \xff\xfe\x01\x02 EI 0 0 m 1 1 l S 2 w 0 g 1 0 0 1 0 0 cm Q\n"s;
  // Elements are std::string because one case holds NUL bytes, where a plain literal would be cut
  // short. Several cases sit on a boundary: integers at both ends of the signed 64-bit range and
  // one past it, and arrays nested 499, 500 and 501 deep.
  const std::string cases[] = {
      "1 -1 +1 .5 -.5 +. 1.2.3 1e5 - . 5. 0.5/Name 12(x)3<41>4[5]6{7}",
      "true false null truex nul /true (true)",
      "/A#20B /A#00 /# /A#4 /A##00 /A#0 /A#g0 /#00 /a/b//c /",
      "(a(b)c) (a\\)b) (\\\\) (a\\\r\nb) (\\0\\12\\123\\1234) (unterminated",
      "(esc at end\\",
      "<41 42> <414> <4 1 \n 4> <<>> <</A 1>> <41x> < <",
      ") > >> x>y >",
      "0 0 m % a comment\n1 1 l % another\r S",
      "q Q % a comment to the end",
      "% only a comment",
      "",
      "   \t\r\n\f\v",
      "a\0b 1\0 2"s,
      "BT /F1 12 Tf 72 700 Td [(Kern)-250.5(ed)] TJ (x) ' 1 2 (y) \" ET",
      image,
      "BI /W 1 /H 1 ID \x01\x02",
      "BI /W 1 /H 1 ID xEIx EI",
      "BI /W 1 /H 1 ID abc EI",
      "BI /W 1 /H 1 ID abc EI\x01 EI\n(",
      "BI /W 1 /H 1 ID abc EI ) EI % tail",
      "ID EI",
      "BI ID\nEI",
      "[1 (a) /N [2 3] <</K [4] /L true>> Tj null] TJ <</MCID 0>> BDC EMC",
      "<</A 1 /B>> BDC",
      "<<1 2>> BDC",
      "<</A 1 /A 2>> BDC",
      "<</A#20 1 /A#20 2>> BDC",
      "<</A 1 /B [>>]>> BDC",
      "1 [1 2",
      "1 <</A",
      "[1 >> ] TJ",
      "<</A ]>> BDC",
      "[{}] TJ",
      "[1 <41x>] TJ",
      "[(a) -999999999999999999999] TJ",
      "99999999999999999999 0 m",
      "-9223372036854775808 9223372036854775807 m 9223372036854775808 l",
      "1.5 +2.25 -0.0 00012 .000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "00000000000000000000000000000001 cm",
      "(a\\101\\12b\\9 \\\n c \r\n d \r e \\\r\n f) Tj <61 6> Tj <> Tj ()Tj",
      "/N#2 Tf",
      "/N#zz Tf",
      "/N#4z Tf",
      "/N# Tf",
      "/#41#42 Tf",
      "[/N#2] TJ",
      "[1 % to the end",
      "[1] TJ % to the end",
      "BI /W 1 ID",
      "q ID",
      "1 2 m [",
      "1 2 3 } m",
      std::string(499, '[') + std::string(499, ']') + " TJ",
      std::string(500, '[') + std::string(500, ']') + " TJ",
      std::string(501, '[') + std::string(501, ']') + " TJ",
  };
  for (const std::string& data : cases) {
    SCOPED_TRACE(data);
    // EXPECT rather than ASSERT, so a token difference still lets the object comparison and the
    // remaining cases run.
    EXPECT_EQ(testing_support::FirstTokenDifference(data), std::nullopt);
    EXPECT_EQ(testing_support::FirstObjectDifference(data), std::nullopt);
  }
}

TEST(ContentLexer, TellsTokensApart) {
  using K = TokenKind;
  EXPECT_EQ(
      Kinds("1 -2.5 /N (s) <4142> true null Tj [ ] << >> { }"),
      (std::vector<K>{K::kInteger, K::kReal, K::kName, K::kString, K::kHexString, K::kBool, K::kNull, K::kWord,
                      K::kArrayOpen, K::kArrayClose, K::kDictOpen, K::kDictClose, K::kBraceOpen, K::kBraceClose}));
  // The first EI is followed by a control character, so the data goes on to
  // the next.
  ContentLexer lexer("BI /W 1 ID \x01 EI \x02 x EI Q");
  // Steps over BI, /W, 1 and ID, leaving the lexer directly behind ID, where the image data
  // starts.
  for (int i = 0; i < 4; ++i) {
    lexer.Next();
  }
  const auto data = lexer.InlineImageData();
  EXPECT_EQ(data.kind, K::kInlineImageData);
  // The data keeps the space after ID and the one before the closing EI, which then comes as a
  // token of its own.
  EXPECT_EQ(lexer.Bytes(data), " \x01 EI \x02 x ");
  EXPECT_EQ(lexer.Bytes(lexer.Next()), "EI");
}

// The fuzz target's seeds, each read both ways.
TEST(ContentLexer, SplitsTheFuzzSeedsAsQpdfDoes) {
  const std::filesystem::path seeds = testing_support::FuzzSeedsDir();
  int read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
    SCOPED_TRACE(entry.path().string());
    const std::string data = testing_support::FileBytes(entry.path());
    EXPECT_EQ(testing_support::FirstTokenDifference(data), std::nullopt);
    EXPECT_EQ(testing_support::FirstObjectDifference(data), std::nullopt);
    ++read;
  }
  // An empty directory would skip the loop and pass without comparing anything, so at least one
  // seed must have been read.
  EXPECT_GT(read, 0);
}

}  // namespace
