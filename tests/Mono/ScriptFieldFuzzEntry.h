#pragma once

// The script-field readers over damaged behaviour records: the fuzz target and the suite's replay of
// its inputs share this entry. An input's first byte picks the script class (field probe, embedded
// arrays, plain numbers), the reader (streamed, byte-swapped, tolerant against the class's own tree)
// and whether the record is cut; the further bytes are XOR-ed over a valid record of that class (bytes
// past it are appended), so small inputs reach deep into the script data.

#include <cstddef>
#include <cstdint>

// Once, inside a running script host whose manager loaded assembly (the classes of FieldScripts.cs).
void InitScriptFieldFuzzing(char const* assembly);
// True when the record read back is written again byte for byte as it was given.
bool FuzzScriptFieldRecord(uint8_t const* data, size_t size);
// Destroys the scripts and objects the entry made (the suite's replay cleans up after itself).
void CleanupScriptFieldFuzzing();
