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
#include <cstdint>
#include <string>

// True when the image is sound; else false with what is wrong in problem.
bool CheckAssemblyImage(unsigned char const* bytes, size_t size, std::string* problem);

// What the loader asks of a checked image's member references, from the same tables: whether a member
// signature (its first byte, past the blob's size) is a field's, and the token (table in the top byte,
// row below) of a reference's parent type from its coded column; 0 when the parent is no type (a module
// reference, a method).
bool IsFieldSignature(unsigned char first);
uint32_t MemberRefParentTypeToken(uint32_t codedParent);
