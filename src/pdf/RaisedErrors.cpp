/*
 * Keeps one optional error per thread, empty at first; a newer error replaces the older, and
 * reading returns a copy.
 */
#include "pdf/RaisedErrors.h"

namespace pdf {
namespace {

std::optional<host::HostError>& Record() {
  thread_local std::optional<host::HostError> record;
  return record;
}

}  // namespace

void NoteRaisedError(const host::HostError& error) {
  Record() = error;
}

std::optional<host::HostError> LastRaisedError() {
  return Record();
}

void ForgetRaisedError() {
  Record().reset();
}

}  // namespace pdf
