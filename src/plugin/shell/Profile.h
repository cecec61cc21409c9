#pragma once

#include <string>
#include <string_view>

// The plug-in's per-user profile: small whole numbers by section and name, kept
// in one file beside the settings store ("Leafora.profile", a dictionary of
// sections).

// The value, or `fallback` when the profile, the section or the value is missing
// or is no integer.
int GetProfileInt(const std::string& path, std::string_view section, std::string_view name, int fallback);
// Sets the value, keeping the rest of the profile. False when it could not be
// written.
bool WriteProfileInt(const std::string& path, std::string_view section, std::string_view name, int value);
