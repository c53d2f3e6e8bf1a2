#pragma once

// A camera's chain of image filters: filters sorted by their index, the two temporary render textures
// the camera and the filters draw into in turn, and the global flag that something in the scene needs
// the screen in a texture (the copy filter then stands in for an empty chain).

#include "Runtime/Misc/ImageFilter.h"

#include <vector>

class ImageFilters
{
public:
    ImageFilters();
    ~ImageFilters();
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Inserted after the last filter whose index is not above the new one's.
    void AddImageFilter(ImageFilter* filter);
    void RemoveImageFilter(ImageFilter* filter);
    const std::vector<ImageFilter*>& GetFilters() const { return m_Filters; }

    // Before the camera renders: takes the temporary textures the chain needs.
    void Prepare(RenderTexture* target);
    // The texture filter `index` reads: 0 is where the camera renders, the filter count the target.
    RenderTexture* CalcSourceTexture(int index, RenderTexture* target) const;
    // After the camera rendered: every filter, each reading the previous one's result.
    void DoRender(RenderTexture* target);
    // Gives the temporary textures back.
    void Cleanup();
    RenderTexture* GetTemporary(int index) const { return m_Temporary[index]; }

    static void SetRender2TextureRequired(bool required);
    static bool GetRender2TextureRequired();

private:
    static bool IsUsable();

    std::vector<ImageFilter*> m_Filters;
    RenderTexture* m_Temporary[2];
};
