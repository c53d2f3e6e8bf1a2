#pragma once

// Writes presented frames as PNG files through the engine's PNG encoder: the RGBA bytes GL reads back
// (bottom row first) become an RGB image top row first, written atomically over any older file.

#include "Runtime/Utilities/Types.h"

#include <string>
#include <vector>

// DIR/frame-NNNNNN.png
std::string FramePath(std::string const& folder, long frame);
// False with a message in error when the file cannot be written.
bool WriteFramePNG(std::string const& path, int width, int height, std::vector<UInt8> const& rgbaBottomUp,
                   std::string* error);
// The current framebuffer's pixels (RGBA, bottom row first).
std::vector<UInt8> ReadFramebuffer(int width, int height);
