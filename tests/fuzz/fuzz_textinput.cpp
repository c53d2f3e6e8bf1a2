// The player's text inputs: the preferences file (first byte even) and the input script (odd).

#include "tests/Shell/TextInputFuzzEntry.h"
#include "tests/fuzz/FuzzMain.h"

KRELO_FUZZ_MAIN(FuzzTextInput(data, size))
