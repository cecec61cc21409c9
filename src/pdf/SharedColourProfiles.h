#pragma once

namespace pdf {

// poppler makes the colour profiles all its drawing states share when the
// first state is constructed, unguarded: threads making their first states at
// the same time free each other's profiles. Whatever draws with poppler calls
// this first, so that the profiles are made once, before any drawing thread
// could make them too.
void MakeSharedColourProfiles();

}  // namespace pdf
