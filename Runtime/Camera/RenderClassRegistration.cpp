// RegisterRenderClasses: the explicit list of this library's classes (see ObjectDefines.h).

#include "Runtime/Camera/RenderClassRegistration.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderLayer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Shaders/ShaderClassRegistration.h"

// Runs the registration callbacks of the shader library and then of the rendering classes listed
// here, guarded by a static flag so that the work happens once per process. The list is explicit:
// a class added to this library needs its own line.
void RegisterRenderClasses()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the work starts, so a nested call would return at once instead of registering
    // classes twice.
    registered = true;
    // The shader library's classes are entered ahead of the rendering classes.
    RegisterShaderClasses();
    Camera::RegisterClassCallbacks();
    Light::RegisterClassCallbacks();
    LightmapSettings::RegisterClassCallbacks();
    Projector::RegisterClassCallbacks();
    RenderLayer::RegisterClassCallbacks();
    RenderManager::RegisterClassCallbacks();
    RenderSettings::RegisterClassCallbacks();
    RenderTexture::RegisterClassCallbacks();
    Renderer::RegisterClassCallbacks();
    Krelo::Scene::RegisterClassCallbacks();
    Skybox::RegisterClassCallbacks();
    Mesh::RegisterClassCallbacks();
    MeshFilter::RegisterClassCallbacks();
    MeshRenderer::RegisterClassCallbacks();
}
