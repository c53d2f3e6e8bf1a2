#pragma once

// For the tests of the assembly check only (they damage one cell or one method's code of a sound image):
// where the checker finds a place in an image. Each call runs the whole check first; the engine never
// needs these.

#include <cstddef>

// Of a sound image: where row's column of a table lies in the bytes (table by its number, row and column
// from 1), and where a method's code lies (method by its row). False for an unsound image or no such place.
bool LocateAssemblyTableCell(unsigned char const* bytes, size_t size, int table, size_t row, int column, size_t* offset, size_t* width);
bool LocateAssemblyMethodCode(unsigned char const* bytes, size_t size, size_t method, size_t* offset, size_t* codeSize);
