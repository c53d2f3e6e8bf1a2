// Whole data files through the persistent manager and the data tool's dump.

#include "tests/Serialize/DataFileFuzzEntry.h"
#include "tests/fuzz/FuzzMain.h"

KRELO_FUZZ_MAIN(FuzzDataFile(data, size))
