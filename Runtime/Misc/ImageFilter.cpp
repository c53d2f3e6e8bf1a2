// The installed image-filter hooks.

#include "Runtime/Misc/ImageFilter.h"

namespace
{
ImageFilterHooks gImageFilterHooks;
}

// Replaces the whole set, so a hook left null here uninstalls the earlier one.
void SetImageFilterHooks(ImageFilterHooks const& hooks)
{
    gImageFilterHooks = hooks;
}

ImageFilterHooks const& GetImageFilterHooks()
{
    return gImageFilterHooks;
}
