#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace host {

// The error a host service raises. Every host call that can fail throws one;
// the plug-in catches it in a guarded section and never lets it escape.
class HostError : public std::exception {
public:
  HostError(int code, std::string message) : code_(code), message_(std::move(message)) {}
  // An error about one page (zero-based index), which the message names, so
  // that a report can say which pages a user could still work on.
  HostError(int code, std::string message, int pageIndex)
      : code_(code), message_(std::move(message)), pageIndex_(pageIndex) {}

  int Code() const noexcept { return code_; }
  const std::string& Message() const noexcept { return message_; }
  const std::optional<int>& PageIndex() const noexcept { return pageIndex_; }
  const char* what() const noexcept override { return message_.c_str(); }

private:
  int code_;
  std::string message_;
  std::optional<int> pageIndex_;
};

// Error codes the host raises. Kept stable: callers compare against them.
enum HostErrorCode : int {
  kErrGeneral = 1,
  kErrBadParameter = 2,
  kErrFileOpen = 3,
  kErrFileRead = 4,
  kErrFileWrite = 5,
  kErrBadPassword = 6,
  kErrPermission = 7,
  kErrBadPdf = 8,
};

// Runs `body` as a guarded section: a host error (or any other exception a host
// call lets through) raised inside it is caught and `onError` is returned instead. Resources acquired in `body` must be
// owned by RAII objects so that they are released on the handler branch too.
template <typename Body, typename Result>
Result Guarded(Body&& body, Result onError) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception&) {
    return onError;
  }
}

}  // namespace host
