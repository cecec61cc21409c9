#include "cli/FailureReport.h"

#include "pdf/BatchHost.h"
#include "pdf/RaisedErrors.h"

#include <ostream>

namespace cli {
namespace {

// One run's range in --pages terms: one page, or first to last with `z` for
// the document's last page.
std::string Range(int first, int last, int pageCount) {
  const std::string end = last == pageCount ? "z" : std::to_string(last);
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + end;
}

}  // namespace

std::optional<FailureCause> RaisedCause() {
  const std::optional<host::HostError> raised = pdf::LastRaisedError();
  if (!raised) {
    return std::nullopt;
  }
  return FailureCause{raised->Message(), raised->PageIndex()};
}

std::optional<FailureCause> CauseOf(const pdf::StepOutcome& outcome) {
  if (outcome.message.empty()) {
    return std::nullopt;
  }
  return FailureCause{outcome.message, outcome.pageIndex};
}

std::string PagesWithout(int pageIndex, int pageCount) {
  const int page = pageIndex + 1;
  // The pages after it first: a run that adds or removes pages there leaves
  // the numbers of the pages before it as they were.
  std::string runs;
  if (page < pageCount) {
    runs = "--pages " + Range(page + 1, pageCount, pageCount);
  }
  if (page > 1) {
    runs += (runs.empty() ? "--pages " : ", then on that output with --pages ") + Range(1, page - 1, pageCount);
  }
  return runs;
}

void PrintFailure(std::ostream& err, const std::string& prefix, std::string_view alert,
                  const std::optional<FailureCause>& cause, const std::optional<FailureHint>& hint) {
  err << prefix << alert << "\n";
  PrintCause(err, prefix, cause, hint);
}

void PrintCause(std::ostream& err, const std::string& prefix, const std::optional<FailureCause>& cause,
                const std::optional<FailureHint>& hint) {
  if (!cause) {
    return;
  }
  err << prefix << cause->message << "\n";
  if (!cause->pageIndex || !hint || hint->pageCount < 2) {
    return;
  }
  const std::string page = "page " + std::to_string(*cause->pageIndex + 1);
  err << prefix << "to change the other pages, ";
  switch (hint->form) {
    case FailureHint::Form::kPagesRuns:
      err << "leave " << page << " out: run it with " << PagesWithout(*cause->pageIndex, hint->pageCount) << "\n";
      break;
    case FailureHint::Form::kRangeGiven:
      err << "leave " << page << " out of the page range it runs on\n";
      break;
    case FailureHint::Form::kStepRange:
      // Steps before it may have moved the page: "now page M" says where.
      err << "give the step a page range that leaves that page out\n";
      break;
  }
}

}  // namespace cli
