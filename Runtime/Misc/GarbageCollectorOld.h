#pragma once

// The asset collection's former header, kept only for the shell's include until it names
// Runtime/Misc/AssetCollector.h itself.

#include "Runtime/Misc/AssetCollector.h"
