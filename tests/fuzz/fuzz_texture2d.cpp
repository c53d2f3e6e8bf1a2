// Texture2D objects through the streamed reader, their images extracted.

#include "tests/Graphics/TextureFuzzEntries.h"
#include "tests/fuzz/FuzzMain.h"

KRELO_FUZZ_MAIN(FuzzTexture2DReader(data, size))
