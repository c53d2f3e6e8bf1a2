#pragma once

// The pool of temporary render textures that image filters, grab passes and scripts use for the span
// of a frame: given-back textures wait in the pool and are destroyed once they stayed free for more
// than five collections.

#include "Runtime/BaseClasses/PPtr.h"

#include <string>

class RenderTexture;

namespace RenderBufferManager
{
// Sizes -1, -2, -3 and -4 are the full, half, third and quarter of the current camera's screen
// viewport. A size that ends up below 1 or above the device's maximum render texture size is refused
// with a message (null); so is a cube map that is not square with power-of-two sides.
RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, bool cubeMap,
                             bool powerOfTwo);
// Gives a texture back; one that was not taken from the pool is logged and left alone.
void ReleaseTempBuffer(RenderTexture* texture);
// Once per frame: destroys textures that stayed free too long.
void GarbageCollect();
// Destroys every pooled texture, taken or free.
void Cleanup();

// The size a camera-relative value stands for, given the screen size.
int ResolveSize(int value, int screenSize);
size_t GetTakenCount();
size_t GetFreeCount();
} // namespace RenderBufferManager
