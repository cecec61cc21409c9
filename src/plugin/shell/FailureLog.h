#pragma once

#include <string>

namespace plugin {

// Called before an engine runs, so that a failure names only what it met.
void ForgetRaisedError();
// Logs that an operation failed: `what` failed, then the host's reason when
// a host call raised one on the way ("page N: ..."), which the alert the user
// sees does not say, or else `otherwise` (the operation's own reason, if any).
void LogFailure(const std::string& what, const std::string& otherwise = {});
// Logs the failure, then shows `alert`, the operation's failure alert.
void AlertFailure(const char* alert);

}  // namespace plugin
