#pragma once

// Checks and symbolic names of description entries that the type trees can't carry: the enumerated
// fields of engine classes (a value outside the enumeration is an error; its names are accepted) and
// a game object's components listed by class name.

#include "tools/kdata/TypeTreeCodec.h"

#include <string>

namespace kdata
{
// Replaces the names in fields (as a description gives them) by their values: enumerated fields of
// the class and the class names of a game object's "m_Component" entries. Throws Error on an unknown name.
void ExpandSymbolicFields(std::string const& className, Json& fields, std::string const& where);
// Throws Error when an enumerated field of the class holds a value outside its enumeration.
void CheckEnumeratedFields(std::string const& className, Json const& value, std::string const& where);
} // namespace kdata
