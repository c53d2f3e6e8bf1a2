#pragma once

// Entry point of the data-file fuzz target, shared with the regression test that replays the inputs it
// once failed on (tests/fixtures/Serialize/fuzz/datafile/): the bytes are registered as an in-memory
// data file, every object is loaded through the persistent manager and then destroyed, and the file
// is dumped by the data tool.

#include <cstddef>
#include <cstdint>

// Registers every class the data tool writes and the game objects' message tables, once.
void StartFuzzedEngineOnce();
void FuzzDataFile(uint8_t const* data, size_t size);
