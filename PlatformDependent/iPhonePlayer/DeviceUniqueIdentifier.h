#pragma once

// The install's unique identifier: a random version-4 UUID made once and kept in a private file beside
// the preferences, never derived from the machine.

#include <string>

// "<store path without .prefs>.id".
std::string DeviceIdentifierPathForStore(std::string const& preferencesPath);
// A fresh random UUID, lower-case "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"; empty when no random bytes can
// be had.
std::string NewRandomUUID();
bool IsWellFormedUUID(std::string const& text);
// The identifier kept at path; a missing or damaged file is replaced by a new one. When it cannot be
// stored the new identifier still serves this run (with one error line).
std::string LoadOrCreateDeviceIdentifier(std::string const& path);
