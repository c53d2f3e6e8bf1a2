#pragma once

// A structural check of a managed assembly's bytes before the runtime opens them: the runtime trusts
// the image's headers, metadata and tables and aborts or reads far outside the file on a damaged one.
// Checked: the PE headers and sections, the CLI header, the metadata root and its stream bounds, the
// heaps' ends, every table's row layout and every heap index, table index and coded index of every row,
// the ordering of the member lists, the indices that may not be null, every signature (its kind by its
// column, its types and their tokens), and every method body: its header, its locals' signature, each
// instruction's opcode, operand, token and branch target (an instruction's start), the stack's depth
// along the code, a virtual call's method an instance one, ldobj's and stobj's type a value type, and
// its exception clauses. What is not checked:
// what the runtime resolves by name (a reference's type or member in another assembly) and custom
// attributes' values.

#include <cstddef>
#include <string>

// True when the image is sound; else false with what is wrong in problem.
bool CheckAssemblyImage(unsigned char const* bytes, size_t size, std::string* problem);

// Of a sound image: where row's column of a table lies in the bytes (table by its number, row and column
// from 1), and where a method's code lies (method by its row). False for an unsound image or no such place.
bool LocateAssemblyTableCell(unsigned char const* bytes, size_t size, int table, size_t row, int column, size_t* offset, size_t* width);
bool LocateAssemblyMethodCode(unsigned char const* bytes, size_t size, size_t method, size_t* offset, size_t* codeSize);
