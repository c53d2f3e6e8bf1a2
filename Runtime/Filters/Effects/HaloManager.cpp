// The halo registry, the lights' halo entries (installed as their effect hooks) and the batch drawn for
// each camera.

#include "Runtime/Filters/Effects/HaloManager.h"

#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LightEffectHooks.h"
#include "Runtime/Camera/RenderMaterialHooks.h"
#include "Runtime/Filters/Effects/LineBuilder.h"
#include "Runtime/Filters/Mesh/DrawUtil.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Collects halo records by handle and turns them into one triangle strip per camera. Components
// call the manager directly and lights come in through the hook functions, but both end in the
// same vector. Drawing moves each centre into camera space, drops halos that are too near or on
// masked layers, and writes the rest into a dynamic vertex chunk drawn with one shared material.
// The blend adds source times one minus destination, so overlapping halos brighten without passing
// full: 0.5 over 0.5 gives 0.75.
const char* const kHaloShader =
    "Shader \"__Builtin/Halo\" {\n"
    "  SubShader {\n"
    "    Tags { \"RenderType\"=\"Overlay\" }\n"
    "    ZWrite Off Cull Off Fog { Color (0,0,0,0) } Blend OneMinusDstColor One AlphaTest Greater 0 ColorMask RGB\n"
    "    BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color Bind \"TexCoord\", texcoord0 }\n"
    "    Pass { SetTexture [_HaloFalloff] { combine primary * texture alpha, texture alpha } }\n"
    "  }\n"
    "}\n";

const int kHaloHideFlags = 13;
// Shared by all managers: the first constructor creates it, later ones reuse it, and the
// destructor leaves it alone.
PPtr<Krelo::Material> s_HaloMaterial;

int AddLightHalo()
{
    HaloManager* manager = GetHaloManager();
    // Handles start at 1, so a light given 0 here matches no record in later updates or deletes.
    return manager != nullptr ? manager->AddHalo() : 0;
}

void UpdateLightHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, UInt32 layers)
{
    if (HaloManager* manager = GetHaloManager())
        manager->UpdateHalo(handle, position, color, size, layers);
}

void DeleteLightHalo(int handle)
{
    if (HaloManager* manager = GetHaloManager())
        manager->DeleteHalo(handle);
}

LineVertex HaloVertex(float x, float y, float z, ColorRGBA32 color, float u, float v)
{
    return LineVertex{Vector3f(x, y, z), color, u, v};
}
} // namespace

DEFINE_MANAGER_ACCESSOR(GetHaloManager, HaloManager, ManagerContext::kHaloManager)

HaloManager::HaloManager(ObjectCreationMode mode) : LevelGameManager(mode)
{
    if (static_cast<Krelo::Material*>(s_HaloMaterial) == nullptr)
        s_HaloMaterial = Krelo::Material::CreateMaterial(kHaloShader, kHaloHideFlags);
    if (RenderManager* manager = GetRenderManager())
        manager->AddCameraRenderable(this, kRenderQueue);
}

HaloManager::~HaloManager()
{
    // The render manager holds a plain pointer to this object, so it must be withdrawn before the
    // object goes.
    if (RenderManager* manager = GetRenderManager())
        manager->RemoveCameraRenderable(this);
}

void HaloManager::InitializeClass()
{
    // The current hooks are read, changed and written back so that the flare hooks in the same
    // struct survive, whichever class initializes first.
    LightEffectHooks hooks = GetLightEffectHooks();
    hooks.addHalo = &AddLightHalo;
    hooks.updateHalo = &UpdateLightHalo;
    hooks.deleteHalo = &DeleteLightHalo;
    SetLightEffectHooks(hooks);
}

void HaloManager::CleanupClass()
{
    LightEffectHooks hooks = GetLightEffectHooks();
    hooks.addHalo = nullptr;
    hooks.updateHalo = nullptr;
    hooks.deleteHalo = nullptr;
    SetLightEffectHooks(hooks);
}

int HaloManager::AddHalo()
{
    Halo halo;
    // Records stay in ascending handle order, so the last holds the highest and adding 1 cannot
    // clash with a live one. With 1, 2, 3 and 2 deleted the next is 4; with 3 deleted it is 3
    // again, so a handle must not be used after its deletion.
    halo.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(halo);
    return halo.handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, UInt32 layers)
{
    for (Halo& halo : m_Halos)
        if (halo.handle == handle)
        {
            halo.position = position;
            halo.color = color;
            halo.size = size;
            halo.layers = layers;
            return;
        }
}

void HaloManager::DeleteHalo(int handle)
{
    for (size_t i = 0; i < m_Halos.size(); ++i)
        if (m_Halos[i].handle == handle)
        {
            // Erasing keeps the order of the rest, which AddHalo relies on; swapping with the last
            // record would break it.
            m_Halos.erase(m_Halos.begin() + long(i));
            return;
        }
}

void HaloManager::RenderRenderable(int, Shader* replacementShader, std::string const& replacementTag)
{
    // The shader after replacement; none, or no halos, nothing is drawn.
    const RenderMaterialHooks& hooks = GetRenderMaterialHooks();
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    Krelo::Material* material = s_HaloMaterial;
    if (camera == nullptr || material == nullptr || m_Halos.empty() || hooks.resolveShader == nullptr ||
        hooks.setPass == nullptr)
        return;
    int subShader = 0;
    Shader* shader = hooks.resolveShader(material, replacementShader, replacementTag, subShader);
    if (shader == nullptr)
        return;

    // A strip chunk for as many halos as one draw holds.
    const size_t n = std::min(m_Halos.size(), size_t(kMaxHalos));
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* data = nullptr;
    void* indices = nullptr;
    // The chunk is sized before culling, for the case that all n halos are drawn: at most 3120 *
    // 21 = 65520 vertices.
    if (!vbo.GetChunk(kLineVertexChannels, unsigned(kVerticesPerHalo * n), 0, DynamicVBO::kDrawTriangleStrip, &data,
                      &indices))
        return;

    // Eight triangles around each centre, joined by degenerate ones.
    const Matrix4x4f& view = camera->GetWorldToCameraMatrix();
    const UInt32 mask = camera->GetCullingMask();
    LineVertex* out = static_cast<LineVertex*>(data);
    unsigned written = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Halo& halo = m_Halos[i];
        const Vector3f p = view.MultiplyPoint3(halo.position);
        const float s = halo.size;
        // The camera looks along negative z, so a halo must lie at least its size in front. The
        // negated comparison also rejects a NaN depth.
        if (!(p.z <= -s) || (mask & halo.layers) == 0)
            continue;
        // Fades in from nothing at distance s to full at 2s.
        ColorRGBA32 c = halo.color;
        if (p.z > -2.0f * s)
        {
            // For size 5 at z = -7, f is 357 - 255 = 102, and a channel of 128 becomes 128 * 102
            // >> 8 = 51.
            const int f = int(std::round(-255.0f * p.z / s - 255.0f));
            c = ColorRGBA32(UInt8((c.r * f) >> 8), UInt8((c.g * f) >> 8), UInt8((c.b * f) >> 8), UInt8((c.a * f) >> 8));
        }
        // The centre is pulled a third of the size towards the camera, making a shallow cone. As z
        // is at most -s, it still stays in front of the camera.
        const float zc = p.z + s * 0.333f;
        const LineVertex centre = HaloVertex(p.x, p.y, zc, c, 0.5f, 0.5f);
        // The first rim point is repeated at the end to close the ring.
        const LineVertex rim[9] = {
            HaloVertex(p.x - s, p.y, p.z, c, 0, 0.5f),     HaloVertex(p.x - s, p.y - s, p.z, c, 0, 0),
            HaloVertex(p.x, p.y - s, p.z, c, 0.5f, 0),     HaloVertex(p.x + s, p.y - s, p.z, c, 1, 0),
            HaloVertex(p.x + s, p.y, p.z, c, 1, 0.5f),     HaloVertex(p.x + s, p.y + s, p.z, c, 1, 1),
            HaloVertex(p.x, p.y + s, p.z, c, 0.5f, 1),     HaloVertex(p.x - s, p.y + s, p.z, c, 0, 1),
            HaloVertex(p.x - s, p.y, p.z, c, 0, 0.5f),
        };
        *out++ = centre;
        *out++ = centre;
        // Each rim point, centre, next rim point makes a visible triangle. The doubled centres
        // before and after the loop give only zero-area triangles where one halo meets the next.
        // The count is 2 + 9 * 2 + 1 = 21, which must match kVerticesPerHalo.
        for (const LineVertex& r : rim)
        {
            *out++ = r;
            *out++ = centre;
        }
        *out++ = centre;
        written += kVerticesPerHalo;
    }
    // The chunk is released even when all halos were culled, with the count really written.
    vbo.ReleaseChunk(written, 0);
    if (written == 0)
        return;

    device.PushMatrix();
    // The vertices are already in camera space, so the view transform must not be applied again.
    device.SetIdentityMatrix();
    if (hooks.setPass(material, shader, subShader, 0))
        vbo.DrawChunk(DrawUtil::GetCurrentChannels());
    device.PopMatrix();
}

template <class TransferFunction> void HaloManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_CLASS_HAS_INIT(HaloManager)
IMPLEMENT_OBJECT_SERIALIZE(HaloManager)
