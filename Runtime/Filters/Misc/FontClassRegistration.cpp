// RegisterFontClasses: the explicit list of this library's classes (see ObjectDefines.h).

#include "Runtime/Filters/Misc/FontClassRegistration.h"

#include "Runtime/Camera/RenderClassRegistration.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMesh.h"

void RegisterFontClasses()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterRenderClasses();
    Font::RegisterClassCallbacks();
    TextMesh::RegisterClassCallbacks();
}
