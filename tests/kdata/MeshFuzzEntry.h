#pragma once

// Entry of the mesh reader fuzz target, shared with the test that replays its seeds and the inputs it
// once failed on (tests/fixtures/kdata/fuzz/mesh/).

#include <cstddef>
#include <cstdint>
#include <vector>

// Byte 0, low two bits: 0 streamed read, 1 byte-swapped streamed read, 2 tolerant read against the
// mesh's own type tree, 3 the data tool's OBJ reader; the rest is the mesh's data or the OBJ text. A
// loaded mesh is woken and every reader, the skin caches, the vertex data, bounds, normals, a
// transformed copy and collision cooking run over it. With bit 2 set the rest is a cooked kit mesh,
// read as a triangle and as a convex mesh.
void FuzzMeshReader(uint8_t const* data, size_t size);

std::vector<std::vector<uint8_t>> MakeMeshSeeds();
