// Data files from a data folder on disk through the persistent manager and its file cache, with
// references between the folder's files.

#include "tests/Serialize/DataFileDiskFuzzEntry.h"
#include "tests/fuzz/FuzzMain.h"

KRELO_FUZZ_MAIN(FuzzDataFileOnDisk(data, size))
