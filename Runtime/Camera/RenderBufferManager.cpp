// The temporary render texture pool: taken and free sets, reuse by description, collection of idle ones.

#include "Runtime/Camera/RenderBufferManager.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

namespace
{
// Lends out render textures that match an exact description and keeps the returned ones for reuse.
// A pooled texture sits in one of two sets: GetTempBuffer moves it from free to taken, or makes a
// new one, and ReleaseTempBuffer moves it back with the current frame number as its stamp.
// GarbageCollect advances that number and destroys what has waited too long, so ages are counted
// in collections rather than in time.
typedef std::set<PPtr<RenderTexture>> TakenTextures;
// The release frame comes first in the pair, so iteration runs from the longest free to the
// latest.
typedef std::set<std::pair<int, PPtr<RenderTexture>>> FreeTextures;

TakenTextures s_TakenTextures;
FreeTextures s_FreeTextures;
int s_CurrentFrame = 0;
// Counts textures made, not requests: a reuse leaves it alone, and Cleanup does not reset it.
int s_TempBuffers = 0;
// A texture released at frame 10 survives the collection that reaches 15 (age 5) and goes at 16
// (age 6).
const int kMaxFreeFrames = 5;

// Clearing the lowest set bit leaves nothing for a power of two: 64 & 63 is 0, while 96 & 95 is
// 64. Zero would pass that test, hence v > 0.
bool IsPowerOfTwoValue(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}
} // namespace

namespace RenderBufferManager
{
// The half and quarter round down and the third rounds to nearest: 101 gives 50, 25 and 34. Other
// values come back unchanged, so 0 or -5 still fails the range check in GetTempBuffer.
int ResolveSize(int value, int screenSize)
{
    switch (value)
    {
    case -1:
        return screenSize;
    case -2:
        return screenSize >> 1;
    case -3:
        return int(std::lround(double(screenSize) / 3.0));
    case -4:
        return screenSize >> 2;
    default:
        return value;
    }
}

RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, bool cubeMap, bool powerOfTwo)
{
    // Camera-relative sizes.
    if (width <= 0 || height <= 0)
    {
        // Camera-relative sizes are not offered for cube maps; this refusal logs nothing.
        if (cubeMap)
            return nullptr;
        RenderManager* manager = GetRenderManager();
        Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
        if (camera == nullptr)
            return nullptr;
        const Rectf screen = camera->GetScreenViewportRect();
        // A positive size passes through unchanged, so 256 by -1 means 256 wide and the full
        // viewport height.
        width = ResolveSize(width, int(screen.width));
        height = ResolveSize(height, int(screen.height));
    }
    else if (cubeMap && (!IsPowerOfTwoValue(width) || width != height))
        return nullptr;
    // Sizes the device cannot hold are refused before anything is made.
    const int maxSize = gGraphicsCaps.maxRenderTextureSize;
    // This also catches relative sizes that shrink to nothing, such as a quarter of a 3 pixel
    // viewport.
    if (width < 1 || height < 1 || width > maxSize || height > maxSize)
    {
        char message[160];
        snprintf(message, sizeof message,
                 "Temporary render texture of %dx%d refused: sizes must lie between 1 and %d", width, height,
                 maxSize);
        ErrorString(message);
        return nullptr;
    }

    // The free texture released longest ago that matches the description.
    for (FreeTextures::iterator it = s_FreeTextures.begin(); it != s_FreeTextures.end(); ++it)
    {
        // Null means the texture was destroyed elsewhere; the entry stays until GarbageCollect
        // removes it.
        RenderTexture* texture = it->second;
        if (texture == nullptr)
            continue;
        if (texture->GetDepthFormat() == depthFormat && texture->GetColorFormat() == colorFormat &&
            texture->GetIsCubemap() == cubeMap && texture->GetIsPowerOfTwo() == powerOfTwo &&
            texture->GetDataWidth() == width && texture->GetDataHeight() == height)
        {
            // The insert reads through the iterator, so it has to come before the erase that
            // invalidates it.
            s_TakenTextures.insert(it->second);
            s_FreeTextures.erase(it);
            return texture;
        }
    }

    // A new one, made on the device when it is first made active.
    ++s_TempBuffers;
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
    texture->SetIsPowerOfTwo(powerOfTwo);
    texture->SetHideFlags(4);
    char name[32];
    snprintf(name, sizeof name, "TempBuffer %d", s_TempBuffers);
    texture->SetName(name);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetIsCubemap(cubeMap);
    // Without this entry ReleaseTempBuffer would reject the texture.
    s_TakenTextures.insert(PPtr<RenderTexture>(texture));
    return texture;
}

void ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    // A second release of the same texture fails here too, because the first one removed it from
    // the set.
    TakenTextures::iterator it = s_TakenTextures.find(PPtr<RenderTexture>(texture));
    if (it == s_TakenTextures.end())
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", texture);
        return;
    }
    s_TakenTextures.erase(it);
    s_FreeTextures.insert(std::make_pair(s_CurrentFrame, PPtr<RenderTexture>(texture)));
}

void GarbageCollect()
{
    // Advancing first gives a texture released since the last collection an age of 1.
    ++s_CurrentFrame;
    for (FreeTextures::iterator it = s_FreeTextures.begin(); it != s_FreeTextures.end();)
    {
        const int age = s_CurrentFrame - it->first;
        if (age > kMaxFreeFrames || age < 0 || static_cast<RenderTexture*>(it->second) == nullptr)
        {
            DestroyObject(it->second);
            // The erase returns the next entry, which is why the loop header has no increment.
            it = s_FreeTextures.erase(it);
        }
        else
            ++it;
    }
}

// Taken textures are destroyed as well, so callers must not use pointers they still hold.
void Cleanup()
{
    for (const PPtr<RenderTexture>& texture : s_TakenTextures)
        DestroyObject(texture);
    s_TakenTextures.clear();
    for (const FreeTextures::value_type& entry : s_FreeTextures)
        DestroyObject(entry.second);
    s_FreeTextures.clear();
}

size_t GetTakenCount()
{
    return s_TakenTextures.size();
}

size_t GetFreeCount()
{
    return s_FreeTextures.size();
}
} // namespace RenderBufferManager
