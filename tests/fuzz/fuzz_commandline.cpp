// The player's command line: arguments split at zero bytes.

#include "tests/Shell/CommandLineFuzzEntry.h"
#include "tests/fuzz/FuzzMain.h"

KRELO_FUZZ_MAIN(FuzzCommandLine(data, size))
