// Image filter chains: ordering, the temporary textures, and the pass from camera to target.

#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/Camera/CameraCopyFilter.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"

#include <algorithm>

namespace
{
// Runs a camera's picture through a sorted list of filters by passing it back and forth between
// two textures. Prepare must come before the camera draws, since it takes the temporary textures;
// DoRender then runs the filters and leaves the result in the target. CalcSourceTexture and
// DoRender pick a texture by counting from the end of the chain, so their formulas and the depth
// choice in Prepare must change together. This flag is shared by all chains.
bool gRenderTextureRequired = false;

bool IsNonPowerOfTwoTexture(RenderTexture* texture)
{
    return texture != nullptr && texture->GetDimension() == kTextureDimensionRect;
}
} // namespace

ImageFilters::ImageFilters() : m_Temporary{nullptr, nullptr}
{
}

ImageFilters::~ImageFilters()
{
    Cleanup();
}

bool ImageFilters::IsUsable()
{
    return RenderTexture::IsEnabled() && gGraphicsCaps.hasRenderToTextureEffects;
}

void ImageFilters::SetRender2TextureRequired(bool required)
{
    gRenderTextureRequired = required;
}

bool ImageFilters::GetRender2TextureRequired()
{
    return gRenderTextureRequired;
}

void ImageFilters::AddImageFilter(ImageFilter* filter)
{
    // Searching from the back puts a filter after those of equal index, so ties keep the order
    // they were added: 5 added to 0, 5, 10 lands just before 10. If all are higher, it goes to the
    // front.
    const int index = filter->GetImageFilterSortIndex();
    std::vector<ImageFilter*>::iterator at = m_Filters.begin();
    for (std::vector<ImageFilter*>::iterator it = m_Filters.end(); it != m_Filters.begin();)
    {
        --it;
        if ((*it)->GetImageFilterSortIndex() <= index)
        {
            at = it + 1;
            break;
        }
    }
    m_Filters.insert(at, filter);
}

void ImageFilters::RemoveImageFilter(ImageFilter* filter)
{
    std::vector<ImageFilter*>::iterator it = std::find(m_Filters.begin(), m_Filters.end(), filter);
    if (it != m_Filters.end())
        m_Filters.erase(it);
}

void ImageFilters::Prepare(RenderTexture* target)
{
    if (!IsUsable())
        return;
    Cleanup();
    // The copy filter stands in for an empty chain when the screen must pass through a texture.
    ImageFilter* copy = &CameraCopyFilter::Get();
    if (gRenderTextureRequired && target == nullptr)
    {
        if (m_Filters.empty())
            m_Filters.push_back(copy);
    }
    else if (m_Filters.size() == 1 && m_Filters[0] == copy)
        m_Filters.clear();
    if (m_Filters.empty())
        return;
    // The camera renders into the texture with the depth buffer; the filters alternate.
    const int n = int(m_Filters.size());
    // A rect target itself serves as the second texture, and a single filter needs only one, so
    // m_Temporary[1] stays null here.
    if (n == 1 || IsNonPowerOfTwoTexture(target))
        m_Temporary[0] = RenderBufferManager::GetTempBuffer(-1, -1, kDepthFormat24, kRTFormatARGB32, false, false);
    else
    {
        // The camera draws into entry (n + 1) % 2, which must be the one with depth: for n = 3, k
        // is 1, so entry 0 gets the depth buffer.
        const int k = n % 2;
        m_Temporary[k] = RenderBufferManager::GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32, false, false);
        m_Temporary[1 - k] =
            RenderBufferManager::GetTempBuffer(-1, -1, kDepthFormat24, kRTFormatARGB32, false, false);
    }
}

RenderTexture* ImageFilters::CalcSourceTexture(int index, RenderTexture* target) const
{
    const int n = int(m_Filters.size());
    if (!IsUsable() || n == 0 || index >= n)
        return target;
    RenderTexture* pair[2] = {m_Temporary[0], IsNonPowerOfTwoTexture(target) ? target : m_Temporary[1]};
    return pair[(n - index + 1) % 2];
}

void ImageFilters::DoRender(RenderTexture* target)
{
    if (!IsUsable())
        return;
    // A filter may leave its camera's chain while it runs: walk a copy.
    const std::vector<ImageFilter*> filters = m_Filters;
    const int n = int(filters.size());
    for (int i = 0; i < n; ++i)
    {
        RenderTexture* pair[2] = {m_Temporary[0], IsNonPowerOfTwoTexture(target) ? target : m_Temporary[1]};
        // For n = 3 the sources are entries 0, 1, 0 and the destinations 1, 0, target. The last
        // filter reads entry 0, so it never reads a rect target while writing it.
        RenderTexture* source = pair[(n - i + 1) % 2];
        RenderTexture* destination = i + 1 == n ? target : pair[(n - i) % 2];
        filters[i]->RenderImageFilter(source, destination);
    }
}

void ImageFilters::Cleanup()
{
    for (RenderTexture*& texture : m_Temporary)
    {
        RenderBufferManager::ReleaseTempBuffer(texture);
        // Nulling keeps the destructor or the next Prepare from giving the same texture back
        // twice.
        texture = nullptr;
    }
}
