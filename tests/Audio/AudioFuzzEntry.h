#pragma once

// The audio readers driven by one input: the input as a stored clip (its size, format and packet-table
// checks, then every packet read back the way the music player reads them), and as a WAV and an MP3 file
// for the data tool's readers. Shared by the fuzz target and the replay test.

#include <cstddef>
#include <cstdint>

void FuzzAudioReaders(uint8_t const* data, size_t size);
