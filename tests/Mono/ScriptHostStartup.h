#pragma once

// Engine start-up without graphics and one script host for the process, as the script host's tests
// and its fuzz target use it: the engine classes, the runtime from a data folder, the managers of a
// player and a MonoManager loading the engine's assemblies and one test assembly.

// False when the runtime did not start.
bool StartTestScriptHost(char const* dataFolder, char const* assembly);
