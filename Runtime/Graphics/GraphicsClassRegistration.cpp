// RegisterGraphicsClasses: the explicit list of this library's classes (see ObjectDefines.h).

#include "Runtime/Graphics/GraphicsClassRegistration.h"

#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureRect.h"
#include "Runtime/Serialize/SerializeClassRegistration.h"

// Enters the serialize classes first and then the texture classes into the class registry,
// Texture2D ahead of Cubemap, which derives from it. The static flag is set before the work
// starts, so a repeated call returns at once.
void RegisterGraphicsClasses()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterSerializeClasses();
    Texture::RegisterClassCallbacks();
    Texture2D::RegisterClassCallbacks();
    Cubemap::RegisterClassCallbacks();
    Texture3D::RegisterClassCallbacks();
    TextureRect::RegisterClassCallbacks();
}
