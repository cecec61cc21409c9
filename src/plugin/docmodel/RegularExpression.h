#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct pcre2_real_code_8;

// One compiled PCRE2 pattern tested against 8-bit strings. A pattern that
// starts with "!" is compiled without the "!" and its test result is inverted.
class CRegularExpression {
public:
  CRegularExpression() = default;
  virtual ~CRegularExpression();
  CRegularExpression(const CRegularExpression&) = delete;
  CRegularExpression& operator=(const CRegularExpression&) = delete;

  // Compiles with the given PCRE2 options; multi-line mode is always added.
  bool Compile(std::string_view pattern, std::uint32_t options);
  // Compiles case-insensitively.
  bool Compile(std::string_view pattern);

  // Searches the whole subject from its start. False while nothing is compiled.
  bool Match(std::string_view subject, std::uint32_t options = 0);

  void Reset();

  const std::string& Pattern() const { return pattern_; }
  bool IsNegated() const { return negated_; }
  const std::string& ErrorText() const { return errorText_; }
  // Byte offset of the start of the last successful match, for callers that read
  // fields at positions relative to it.
  std::size_t MatchOffset() const { return matchOffset_; }

private:
  struct CodeDeleter {
    void operator()(pcre2_real_code_8* code) const;
  };

  std::unique_ptr<pcre2_real_code_8, CodeDeleter> code_;
  std::string pattern_;
  bool negated_ = false;
  std::string errorText_;
  std::size_t matchOffset_ = 0;
};
