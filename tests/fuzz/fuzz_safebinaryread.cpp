// Objects through the tolerant reader against fuzzed type trees.

#include "tests/Serialize/FuzzEntries.h"
#include "tests/fuzz/FuzzMain.h"

KRELO_FUZZ_MAIN(FuzzSafeBinaryRead(data, size))
