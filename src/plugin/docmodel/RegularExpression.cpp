/*
 * Compiles a pattern with PCRE2 and searches subjects with it, inverting the answer for negated
 * patterns. Compile first clears all earlier state, then leaves either a usable pattern or an
 * error text. Match depends on that compiled code and records where the last hit began.
 */
#include "docmodel/RegularExpression.h"

#include <pcre2.h>

#include <array>

namespace {

// Room for 100 captured substrings, as many as callers ever ask for.
constexpr std::uint32_t kMatchPairs = 100;

struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

}  // namespace

void CRegularExpression::CodeDeleter::operator()(pcre2_code* code) const {
  pcre2_code_free(code);
}

CRegularExpression::~CRegularExpression() = default;

bool CRegularExpression::Compile(std::string_view pattern, std::uint32_t options) {
  Reset();
  negated_ = !pattern.empty() && pattern.front() == '!';
  const std::string_view body = negated_ ? pattern.substr(1) : pattern;

  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(body.data()), body.size(), options | PCRE2_MULTILINE,
                                   &errorCode, &errorOffset, nullptr);
  if (code == nullptr) {
    std::array<PCRE2_UCHAR, 256> message{};
    const int length = pcre2_get_error_message(errorCode, message.data(), message.size());
    // A negative length means PCRE2 could not deliver the whole message, and the error text then
    // stays empty.
    errorText_.assign(reinterpret_cast<const char*>(message.data()), length > 0 ? static_cast<std::size_t>(length) : 0);
    negated_ = false;
    return false;
  }
  code_.reset(code);
  // Stored with its leading "!", unlike the body that was compiled.
  pattern_ = pattern;
  return true;
}

bool CRegularExpression::Compile(std::string_view pattern) {
  return Compile(pattern, PCRE2_CASELESS);
}

bool CRegularExpression::Match(std::string_view subject, std::uint32_t options) {
  if (!code_) {
    return false;
  }
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(pcre2_match_data_create(kMatchPairs, nullptr));
  if (!data) {
    return false;
  }
  const int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, options,
                             data.get(), nullptr);
  // Zero also means a match: PCRE2 returns it when there are more groups than the match data has
  // room for. Negative codes, errors included, count as no match.
  const bool matched = rc >= 0;
  if (matched) {
    // Read while the match data is still alive. Without a match the earlier offset stays, so a
    // negated pattern that succeeds does not update it.
    matchOffset_ = pcre2_get_ovector_pointer(data.get())[0];
  }
  return matched != negated_;
}

void CRegularExpression::Reset() {
  code_.reset();
  pattern_.clear();
  errorText_.clear();
  negated_ = false;
  matchOffset_ = 0;
}
