// Stored audio clips with their packet tables, and the WAV and MP3 headers the data tool reads.

#include "tests/Audio/AudioFuzzEntry.h"
#include "tests/fuzz/FuzzMain.h"

KRELO_FUZZ_MAIN(FuzzAudioReaders(data, size))
