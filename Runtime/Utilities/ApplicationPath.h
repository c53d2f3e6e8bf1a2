#pragma once

// The application bundle: the folder that holds "Data". The shell sets it from the player's command
// line before start-up; until then it is the folder of the running executable.

#include <string>

std::string GetApplicationPath();
// The folder that contains the bundle.
std::string GetApplicationFolder();

// A relative path is taken relative to the working directory; trailing separators are dropped.
void SetApplicationPath(std::string const& bundlePath);
