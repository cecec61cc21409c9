#pragma once

// How a command that failed says why: the operation's alert as the plug-in
// words it, then what the host refused on the way ("page N: ..."), and when
// that was one page, how to change the others.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace pdf {
struct StepOutcome;
}  // namespace pdf

namespace cli {

// What the host refused, and the page (zero-based) when it was about one.
struct FailureCause {
  std::string message;
  std::optional<int> pageIndex;
};

// The last host error raised since the host last forgot them.
std::optional<FailureCause> RaisedCause();
// The reason a failed step of a sequence gives, when it gives one.
std::optional<FailureCause> CauseOf(const pdf::StepOutcome& outcome);

// "--pages 3-z, then on that output with --pages 1": the runs that change
// every page of `pageCount` but the one of `pageIndex`, the later pages
// first; empty when there is no other page.
std::string PagesWithout(int pageIndex, int pageCount);

// How a command that reads a page range can leave a page out.
struct FailureHint {
  enum class Form {
    kPagesRuns,   // `leaforax run` on all pages: the --pages runs
    kRangeGiven,  // `leaforax run` on a range it was given: leave the page out of it
    kStepRange,   // a step of a sequence: a page range in its parameters
  };
  int pageCount = 0;
  Form form = Form::kPagesRuns;
};

// Writes "<prefix><cause>" and, when the cause is a page and `hint` is given,
// how to leave that page out. Nothing without a cause.
void PrintCause(std::ostream& err, const std::string& prefix, const std::optional<FailureCause>& cause,
                const std::optional<FailureHint>& hint);
// Writes "<prefix><alert>", then the cause.
void PrintFailure(std::ostream& err, const std::string& prefix, std::string_view alert,
                  const std::optional<FailureCause>& cause, const std::optional<FailureHint>& hint = std::nullopt);

}  // namespace cli
