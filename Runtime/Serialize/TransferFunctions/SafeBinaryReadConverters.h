#pragma once

// The standard accepted type names and converters of the tolerant reader.

#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

// Registers the 13 accepted type-name pairs and the 102 basic-type converters. Called once, before
// any data file is read.
void InitializeStdConverters();

// Reads the stored value of the reader's current node as From and stores it into the To at data.
template<class From, class To>
bool StdTemplateConversionFunction(void* data, SafeBinaryRead& transfer);
