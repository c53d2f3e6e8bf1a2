#pragma once

// A small PVRTC encoder for the decoder's tests: per block it takes the smallest and largest
// channel values of its texels as colours A and B, quantizes them to the stored colour layouts
// and gives every texel the modulation value nearest to its position between the two.

#include "Runtime/Utilities/Types.h"

#include <vector>

// Block writer shared by the tests: packs one block at its Morton position.
void PutPVRTCBlock(std::vector<UInt8>& data, int bx, int by, int blocksAcross, int blocksDown, UInt32 modulation,
                   UInt32 colorWord);

// rgba: width x height pixels of 4 bytes; sizes powers of two.
std::vector<UInt8> EncodePVRTC(std::vector<UInt8> const& rgba, int width, int height, bool twoBitMode);
