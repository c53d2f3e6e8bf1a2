#pragma once

// Opening an address with the desktop's handler: only http, https and mailto addresses are opened,
// by running "xdg-open" with the address as its one argument (no shell). A driver may install its own
// opener (the headless driver records the address instead); the scheme check comes first either way.

#include <string>

// Whether the address starts with an allowed scheme (http, https or mailto, any letter case).
bool IsOpenableURL(std::string const& url);
// False when refused (logged) or when the opener failed.
bool OpenURL(std::string const& url);

// Null restores the desktop handler.
typedef bool URLOpenFunction(std::string const& url);
void SetURLOpenFunction(URLOpenFunction* function);
// Starts "xdg-open URL" (searched on PATH) and reaps it in the background; false when it can't start.
bool SpawnURLHandler(std::string const& url);
