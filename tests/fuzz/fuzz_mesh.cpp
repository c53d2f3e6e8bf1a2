// Meshes through the streamed and tolerant readers and the data tool's OBJ reader.

#include "tests/kdata/MeshFuzzEntry.h"
#include "tests/fuzz/FuzzMain.h"

KRELO_FUZZ_MAIN(FuzzMeshReader(data, size))
