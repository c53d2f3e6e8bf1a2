// Shader text through the scanner and the parser.

#include "tests/glazewerk/ShaderFuzzEntry.h"
#include "tests/fuzz/FuzzMain.h"

KRELO_FUZZ_MAIN(FuzzShaderText(data, size))
