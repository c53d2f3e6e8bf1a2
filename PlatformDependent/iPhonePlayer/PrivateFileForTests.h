#pragma once

// What only tests call of the private files: a stand-in for read(2), to make a read fail.

#include <cstddef>
#include <sys/types.h>

// Reads through the stand-in from now on; null: the system's read.
void SetPrivateFileReadFunction(ssize_t (*read)(int fd, void* buffer, size_t size));
