// The data tool's data-file and bundle descriptions.

#include "tests/kdata/DescriptionFuzzEntry.h"
#include "tests/fuzz/FuzzMain.h"

KRELO_FUZZ_MAIN(FuzzDescription(data, size))
