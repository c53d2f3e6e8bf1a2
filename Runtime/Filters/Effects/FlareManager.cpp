// The lens-flare registry: entries, per-camera fades, the visibility test and the drawing.

#include "Runtime/Filters/Effects/FlareManager.h"

#include <cmath>

#include "External/glazewerk/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderMaterialHooks.h"
#include "Runtime/Filters/Effects/Flare.h"
#include "Runtime/Filters/Effects/FlareOcclusionQuery.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// ZTest Always means the depth buffer never hides a flare; hiding comes from the fades instead.
// Blend One One adds the sprite to the picture, so black texels leave it unchanged, and the vertex
// colour that Flare::Render writes scales the texture.
const char* const kFlareShader =
    "Shader \"__Builtin/Flare\" {\n"
    "  SubShader {\n"
    "    Tags { \"RenderType\"=\"Overlay\" }\n"
    "    ZWrite Off ZTest Always Fog { Mode Off } Cull Off Blend One One ColorMask RGB\n"
    "    BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"texcoord\", texcoord0 }\n"
    "    Pass { SetTexture [_FlareTexture] { combine previous * texture } }\n"
    "  }\n"
    "}\n";

// Hide flags of generated objects: not saved, not shown.
const int kFlareHideFlags = 13;

// Held by reference so that a destroyed built-in material is made again rather than used.
PPtr<Krelo::Material> s_FlareMaterial;
// Not deleted here, so whoever sets it has to clear it before the query goes away. While it is
// null, nothing counts as occluding.
FlareOcclusionQuery* gOcclusionQuery = nullptr;

Glazewerk::FastPropertyName& FlareTextureProperty()
{
    static Glazewerk::FastPropertyName name("_FlareTexture");
    return name;
}

Krelo::Material* FlareMaterial()
{
    Krelo::Material* material = s_FlareMaterial;
    if (material == nullptr)
    {
        material = Krelo::Material::CreateMaterial(kFlareShader, kFlareHideFlags);
        s_FlareMaterial = material;
    }
    return material;
}

// The edges count as outside, and so does a NaN coordinate, because every comparison with it
// fails.
bool InsideViewport(const Vector3f& v)
{
    return v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f;
}

bool Occluded(const Ray& ray, float distance)
{
    return gOcclusionQuery != nullptr && gOcclusionQuery->RaycastTest(ray, distance, ~FlareManager::kIgnoredLayerBit);
}
} // namespace

FlareManager& FlareManager::Get()
{
    static FlareManager manager;
    return manager;
}

void FlareManager::SetOcclusionQuery(FlareOcclusionQuery* query)
{
    gOcclusionQuery = query;
}

FlareOcclusionQuery* FlareManager::GetOcclusionQuery()
{
    return gOcclusionQuery;
}

// The index found here also selects the flare's slot in each camera's fade list. It holds only
// until an entry is deleted.
int FlareManager::FindIndex(int handle) const
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
        if (m_Flares[i].handle == handle)
            return int(i);
    return -1;
}

int FlareManager::AddFlare()
{
    FlareEntry entry;
    // Handles rise along the list and deleting keeps the order, so the last one plus one is unique
    // among the live entries: 1 and 3 are followed by 4. The number of a deleted last entry can be
    // given out again, so owners must drop a handle once it is deleted.
    entry.handle = m_Flares.empty() ? 1 : m_Flares.back().handle + 1;
    m_Flares.push_back(entry);
    // Each camera's list grows with the flares, keeping slot i for flare i. Starting at 0 makes a
    // new flare fade in.
    for (auto& fades : m_Fades)
        fades.second.push_back(0.0f);
    return entry.handle;
}

// Replaces all the entry's values except the handle. For a directional flare, position holds the
// owner's forward axis rather than a place. An unknown handle is ignored.
void FlareManager::UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness,
                               UInt32 layerMask, const ColorRGBAf& color)
{
    const int index = FindIndex(handle);
    if (index < 0)
        return;
    FlareEntry& entry = m_Flares[size_t(index)];
    entry.flare = flare;
    entry.position = position;
    entry.directional = directional;
    entry.brightness = brightness;
    entry.layerMask = layerMask;
    entry.color = color;
}

void FlareManager::DeleteFlare(int handle)
{
    const int index = FindIndex(handle);
    if (index < 0)
        return;
    m_Flares.erase(m_Flares.begin() + index);
    // The same slot leaves each fade list; otherwise later flares would take over their
    // neighbours' fades.
    for (auto& fades : m_Fades)
        fades.second.erase(fades.second.begin() + index);
}

void FlareManager::AddCamera(Camera& camera)
{
    // Adding a camera again also resets its fades to 0.
    m_Fades[&camera].assign(m_Flares.size(), 0.0f);
}

void FlareManager::RemoveCamera(Camera& camera)
{
    // The map is keyed by the camera's address, so a camera has to be removed before it is
    // destroyed.
    m_Fades.erase(&camera);
}

float FlareManager::GetFade(Camera& camera, int handle) const
{
    const auto fades = m_Fades.find(&camera);
    const int index = FindIndex(handle);
    // -1 lies outside the 0 to 1 range of fades and marks an unknown camera or flare.
    return fades == m_Fades.end() || index < 0 ? -1.0f : fades->second[size_t(index)];
}

// Answers only 0 or 1; Update turns the jump into a gradual fade. The viewport tests come first,
// so the ray is cast only for flares that would be on screen.
float FlareManager::VisibilityTarget(Camera& camera, const FlareEntry& entry) const
{
    Transform* transform = camera.QueryComponent<Transform>();
    const Vector3f eye = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    if (entry.directional)
    {
        // Infinitely far opposite the owner's forward axis; behind the camera it is hidden (its
        // projection would land mirrored inside the viewport).
        const Vector3f v = camera.WorldToViewportPoint(eye - entry.position);
        if (!(v.z > 0.0f) || !InsideViewport(v))
            return 0.0f;
        return Occluded(Ray(eye, -entry.position), kDirectionalRayLength) ? 0.0f : 1.0f;
    }
    const Vector3f v = camera.WorldToViewportPoint(entry.position);
    if (v.z >= camera.GetFar() || !(v.z > 0.0f) || !InsideViewport(v))
        return 0.0f;
    // A flare at the eye itself has no ray toward it and counts as hidden.
    const Vector3f toFlare = entry.position - eye;
    const float distance = Magnitude(toFlare);
    if (!(distance > 0.0f) || !std::isfinite(distance))
        return 0.0f;
    // The ray ends at the flare, so objects behind it do not hide it.
    return Occluded(Ray(eye, toFlare / distance), distance) ? 0.0f : 1.0f;
}

// Moves the fades of the current camera only. RenderFlares calls it before drawing, so each such
// call advances that camera's fades by one frame's time.
void FlareManager::Update()
{
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    const auto found = camera != nullptr ? m_Fades.find(camera) : m_Fades.end();
    if (found == m_Fades.end())
        return;
    TimeManager* time = GetTimeManager();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const float in = kFadeInSpeed * dt, out = kFadeOutSpeed * dt;
    std::vector<float>& fades = found->second;
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        // An owner on the ignored layer only keeps its fade.
        if ((m_Flares[i].layerMask & ~kIgnoredLayerBit) == 0)
            continue;
        const float target = VisibilityTarget(*camera, m_Flares[i]);
        // The clamp stops a step from overshooting: with a step of 0.3, a fade of 0.9 ends at
        // exactly 1. Fading out likewise ends at exactly 0, which RenderFlares tests for.
        if (target > fades[i])
            fades[i] = std::min(fades[i] + in, 1.0f);
        else if (target < fades[i])
            fades[i] = std::max(fades[i] - out, 0.0f);
    }
}

void FlareManager::RenderFlares(Shader* replacementShader, const std::string& replacementTag)
{
    // The shader after replacement; none, nothing is drawn.
    const RenderMaterialHooks& hooks = GetRenderMaterialHooks();
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    Krelo::Material* material = FlareMaterial();
    if (camera == nullptr || material == nullptr || hooks.resolveShader == nullptr || hooks.setPass == nullptr)
        return;
    int subShader = 0;
    Shader* shader = hooks.resolveShader(material, replacementShader, replacementTag, subShader);
    if (shader == nullptr)
        return;

    // Fades for this camera, then the sprites in camera space.
    Update();
    // A camera that was not added through AddCamera has no fade list and draws no flares.
    const auto found = m_Fades.find(camera);
    if (found == m_Fades.end())
        return;
    GfxDevice& device = GetGfxDevice();
    device.PushMatrix();
    // The sprite corners are already in camera space, so the view transform must not be applied a
    // second time.
    device.SetIdentityMatrix();
    const Matrix4x4f& view = camera->GetWorldToCameraMatrix();
    bool passSet = false;
    Texture* bound = nullptr;
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const float fade = found->second[i];
        const FlareEntry& entry = m_Flares[i];
        Flare* flare = entry.flare;
        if (fade == 0.0f || flare == nullptr)
            continue;
        // A directional flare has no place, so its reversed axis is only rotated into camera
        // space, and the point is set at twice the near distance to clear the near plane. With a
        // near distance of 0.3 and a unit axis it lies 0.6 from the eye.
        const Vector3f p = entry.directional ? view.MultiplyVector3(-entry.position * (2.0f * camera->GetNear()))
                                             : view.MultiplyPoint3(entry.position);
        // The first drawn flare sets the pass; later textures are bound to unit 0 as they change.
        Texture* texture = flare->GetTexture();
        if (!passSet)
        {
            material->SetTexture(FlareTextureProperty(), texture);
            // Waiting for the first visible flare leaves the pass untouched when none shows. A
            // failure leaves the loop rather than the function, so the matrix is still popped.
            if (!hooks.setPass(material, shader, subShader, 0))
                break;
            passSet = true;
            bound = texture;
        }
        else if (texture != bound)
        {
            // Changes just the texture and keeps the pass as set; a flare without a texture binds
            // name 0.
            device.SetTexture(0, texture != nullptr ? texture->GetUnscaledGLTextureName() : 0,
                              texture != nullptr ? texture->GetDimension() : int(kTexDim2D), false);
            bound = texture;
        }
        // A fade of 0.5 and a brightness of 0.8 give an intensity of 0.4, before any fog.
        flare->Render(p, fade * entry.brightness, entry.color);
    }
    device.PopMatrix();
}
