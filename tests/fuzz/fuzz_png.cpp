// PNG files through the image loader, then the texture reader.

#include "tests/Graphics/TextureFuzzEntries.h"
#include "tests/fuzz/FuzzMain.h"

KRELO_FUZZ_MAIN(FuzzImageLoaders(data, size, true))
