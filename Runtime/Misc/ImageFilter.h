#pragma once

// The interface of an image filter (something that post-processes a camera's picture from a source
// render texture into a destination) and the hooks through which code below the renderer (behaviour
// scripts) joins the chain of the camera on its game object. The renderer installs the hooks.

class Object;
class RenderTexture;
namespace Krelo
{
class GameObject;
}

class ImageFilter
{
public:
    virtual ~ImageFilter() {}
    virtual void RenderImageFilter(RenderTexture* source, RenderTexture* destination) = 0;
    // Filters run in ascending order of this index.
    virtual int GetImageFilterSortIndex() const = 0;
};

struct ImageFilterHooks
{
    // Adds to or removes from the chain of the game object's camera (nothing without one).
    void (*addToCamera)(Krelo::GameObject& gameObject, ImageFilter& filter) = nullptr;
    void (*removeFromCamera)(Krelo::GameObject& gameObject, ImageFilter& filter) = nullptr;
    // The engine object of a render texture (null for null).
    Object* (*renderTextureObject)(RenderTexture* texture) = nullptr;
};
void SetImageFilterHooks(ImageFilterHooks const& hooks);
ImageFilterHooks const& GetImageFilterHooks();
