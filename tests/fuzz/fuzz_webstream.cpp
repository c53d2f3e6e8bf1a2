// Web stream containers fed as a download delivers them.

#include "tests/Export/WebStreamFuzzEntry.h"
#include "tests/fuzz/FuzzMain.h"

KRELO_FUZZ_MAIN(FuzzWebStream(data, size))
