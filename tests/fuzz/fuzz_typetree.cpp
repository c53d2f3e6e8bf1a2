// Stored type trees through the decoder.

#include "tests/Serialize/FuzzEntries.h"
#include "tests/fuzz/FuzzMain.h"

KRELO_FUZZ_MAIN(FuzzTypeTreeDecoder(data, size))
