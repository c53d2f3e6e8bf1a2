// Download requests: local file URLs resolved inside the data folder, request headers validated.

#include "tests/Export/WWWRequestFuzzEntry.h"
#include "tests/fuzz/FuzzMain.h"

KRELO_FUZZ_MAIN(FuzzWWWRequest(data, size))
