#pragma once

// The standard accepted type names and converters of the tolerant reader.

#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

// Registers the 13 accepted type-name pairs and the 102 basic-type converters. Called once, before
// any data file is read.
void InitializeStdConverters();

// Reads the stored value of the reader's current node as From and stores it, converted to To, into the
// dataSize bytes of the field at data (a To in its width: a 4-byte field declared "SInt32" takes 4).
template<class From, class To>
bool StdTemplateConversionFunction(void* data, size_t dataSize, SafeBinaryRead& transfer);
