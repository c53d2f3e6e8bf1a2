#pragma once

// A structural check of an assembly's debug-symbol file (NAME.mdb, as mcs -debug writes it) before the
// runtime reads it: the runtime follows the file's offsets and runs its line-number programs without
// bounds. Checked: the header, every table's place inside the file, the method table's order (the
// runtime searches it by halves), where each method's record starts, its line-number program as the
// runtime runs it (every step inside the file, every source file it names listed), and each source's name.

#include <cstddef>
#include <string>

// True when the file is sound; else false with what is wrong in problem.
bool CheckDebugSymbols(unsigned char const* bytes, size_t size, std::string* problem);

// The smallest symbol file the runtime takes for the image with this module identifier (16 bytes):
// no methods, no sources. A damaged file is replaced by it, so the runtime reads none by name.
std::string EmptyDebugSymbols(unsigned char const* moduleIdentifier);
