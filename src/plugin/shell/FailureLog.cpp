/*
 * Joins an operation's failure text with the error the host last raised, writes both to the
 * application's log and alerts the user with the plain text only.
 */
#include "shell/FailureLog.h"

#include "host/HostError.h"
#include "shell/HostBinding.h"
#include "shell/LeaforaApp.h"

namespace plugin {

void ForgetRaisedError() {
  host::Guarded(
      [] {
        Core().ForgetRaisedError();
        return true;
      },
      false);
}

void LogFailure(const std::string& what, const std::string& otherwise) {
  // An empty cause, whether nothing was raised or the query itself failed, selects `otherwise`.
  const std::string cause = host::Guarded(
      [] {
        const std::optional<host::HostError> raised = Core().LastRaisedError();
        return raised ? raised->Message() : std::string();
      },
      std::string());
  const std::string& why = cause.empty() ? otherwise : cause;
  TheApp().Log().Entry(why.empty() ? what : what + " " + why);
}

void AlertFailure(const char* alert) {
  LogFailure(alert);
  AcroView().Alert(alert);
}

}  // namespace plugin
