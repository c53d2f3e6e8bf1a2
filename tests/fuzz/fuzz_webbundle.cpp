// Finished web streams made into asset bundles, their references followed.

#include "tests/kdata/WebBundleFuzzEntry.h"
#include "tests/fuzz/FuzzMain.h"

KRELO_FUZZ_MAIN(FuzzWebStreamBundle(data, size))
