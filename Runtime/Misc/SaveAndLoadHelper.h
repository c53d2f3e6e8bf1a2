#pragma once

// Loading the global managers of the main data file into the manager slots.

#include <string>

// Fills manager slots 0 to 16 in order, each with the object at file ID slot + 1 of path; a slot whose
// class is not registered stays empty. Empty on success, else the reason.
std::string PlayerLoadGlobalManagers(char const* path);
// Sets every slot of a registered class to the one live object of that class (null when there is none
// or several); for the global slots the text names what is missing or doubled.
std::string ResetManagerContextFromLoaded();
