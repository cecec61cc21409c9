#pragma once

#include "host/HostError.h"

#include <optional>

namespace pdf {

// The last host error that left the host through one of its tables on this
// thread. The plug-in handles such errors in its guarded sections and only
// answers that it failed; the record keeps the reason (and the page, when the
// error concerns one) for the front end that reports the failure.
void NoteRaisedError(const host::HostError& error);
std::optional<host::HostError> LastRaisedError();
// Called when a command starts, so that a report names only what it met.
void ForgetRaisedError();

}  // namespace pdf
