#pragma once

// A structural check of a managed assembly's bytes before the runtime opens them: the runtime trusts
// the image's headers, metadata and tables and aborts or reads far outside the file on a damaged one.
// Checked: the PE headers and sections, the CLI header, the metadata root and its stream bounds, the
// heaps' ends, every table's row layout and every heap index, table index and coded index of every row,
// the ordering of the member lists, and every method body's header, code and extra sections. What is
// not checked: the IL instructions and the signatures' insides (the runtime rejects those itself).

#include <cstddef>
#include <string>

// True when the image is sound; else false with what is wrong in problem.
bool CheckAssemblyImage(unsigned char const* bytes, size_t size, std::string* problem);
