// The installed texture hooks.

#include "External/glazewerk/Library/TextureHooks.h"

namespace Glazewerk
{

namespace
{
// Points at the installer's table without copying it, so the table must outlive its use;
// DescribeTexture answers false while no table is set.
const TextureHooks* s_TextureHooks = nullptr;
}

void SetTextureHooks(const TextureHooks* hooks)
{
    s_TextureHooks = hooks;
}

bool DescribeTexture(SInt32 instanceID, TextureFacts& facts)
{
    if (instanceID == 0 || s_TextureHooks == nullptr || s_TextureHooks->describe == nullptr)
        return false;
    return s_TextureHooks->describe(instanceID, facts);
}

} // namespace Glazewerk
