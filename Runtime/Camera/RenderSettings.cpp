// Render settings of a level and light classification for the render queue.

#include "Runtime/Camera/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/SceneNodes.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Input/QualitySettings.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// Publishes a level's fog, ambient and halo values to the shared property sheet, and sorts the
// listed lights, one object at a time, into per-pixel, per-vertex and ambient shares. A setter
// stores its value, marks the object dirty and, where shaders or lights depend on it, reapplies
// it. Adding, removing or changing a light raises a version shared by all instances, so kept
// classifications can be recognised as stale. ClassifyLights runs CullLights, appends one header
// with its entries to the answer block and uses the scratch block as a stack; SetupVertexLights
// and SetupAmbient later pass such a record to the device.
const int kRenderModeTable[3] = {1, 0, 2};
UInt32 RenderSettings::s_LightsVersion = 0;

namespace
{
// Vertex light slots per object. Classification fills no more than this when it ranks candidates,
// and SetupVertexLights caps at the same number.
const int kDeviceLightCount = 8;
Glazewerk::FastPropertyName gFogColor, gFogStart, gFogEnd, gFogMode, gFogDensity, gHaloFalloff, gEffectTexture;

// The weights add up to 1, so white of intensity 1 gives 1. A colour of (1, 0.5, 0) gives 0.3 +
// 0.295 = 0.595.
float Luminance(const ColorRGBAf& c)
{
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

SortableLight& EntryAt(DumbMemoryBlock& block, size_t offset)
{
    return *block.At<SortableLight>(offset);
}

// Copies the light to the end of the block and overrides its vertex flag and weight. Callers pass
// a local copy rather than a reference into the block, so the source stays valid whatever Allocate
// does to earlier addresses.
void AppendEntry(DumbMemoryBlock& block, const SortableLight& light, int vertex, float weight)
{
    SortableLight* e = static_cast<SortableLight*>(block.Allocate(sizeof(SortableLight)));
    *e = light;
    e->vertex = vertex;
    e->weight = weight;
}
} // namespace

// Folds a light without a slot of its own into the object's colour sum, taking its colour at the
// given position. SetupAmbient later adds a quarter of this sum to the ambient light.
void SortableLights::AddObjectLight(const Light& light, const Vector3f& position, float weight)
{
    const ColorRGBAf c = light.CalculateColor(position) * weight;
    objectLightColor[0] += c.r;
    objectLightColor[1] += c.g;
    objectLightColor[2] += c.b;
    objectLightColor[3] += c.a;
}

// These defaults are repeated in Reset; change both together.
RenderSettings::RenderSettings(ObjectCreationMode mode)
    : LevelGameManager(mode), m_AmbientLight(0.2f, 0.2f, 0.2f, 1.0f), m_FogColor(0.5f, 0.5f, 0.5f, 1.0f),
      m_HaloStrength(0.5f), m_FlareStrength(1.0f), m_FogDensity(0.01f), m_FogStart(0.0f), m_FogEnd(1000.0f),
      m_FogMode(0), m_Fog(false)
{
}

RenderSettings::~RenderSettings() {}

// Restores the plain values only. The textures, the skybox material and the light list are left
// alone, and nothing is sent to the shaders until one of the Apply methods runs.
void RenderSettings::Reset()
{
    m_FogStart = 0.0f;
    m_FogEnd = 1000.0f;
    m_FogDensity = 0.01f;
    m_Fog = false;
    m_FogMode = 0;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_FlareStrength = 1.0f;
    m_HaloStrength = 0.5f;
}

void RenderSettings::InitializeClass()
{
    // Lets data that names the field m_Ambient load into m_AmbientLight.
    SafeBinaryRead::RegisterAllowNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
    // The names must be set before ApplyFog, ApplyHaloTexture or AwakeFromLoad uses them as keys
    // into the property sheet.
    gFogColor.SetName("_FogColor");
    gFogStart.SetName("_FogStart");
    gFogEnd.SetName("_FogEnd");
    gFogMode.SetName("_FogMode");
    gFogDensity.SetName("_FogDensity");
    gHaloFalloff.SetName("_HaloFalloff");
    gEffectTexture.SetName("_EffectTexture");
    builtintex::GenerateBuiltinTextures();
}

// The names given here identify the fields in stored data. The fog start, end and mode are not
// transferred: start and end keep the values they had, and the mode is derived.
template <class TransferFunction> void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Fog, "m_Fog", 2048);
    // m_Fog is a single bool, so the stream is padded before the wider fields that follow.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", 2048);
    transfer.Transfer(m_FogDensity, "m_FogDensity", 2048);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", 2048);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", 2048);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    // Only a transfer that reads derives the mode, since it has just replaced m_Fog. SetUseFog
    // keeps the same pairing of flag and mode.
    if constexpr (TransferFunction::ReadsData())
        m_FogMode = m_Fog ? 3 : 0;
}

// Loaded values reach the shaders only here, because Transfer fills the fields without applying
// them.
void RenderSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ApplyFog();
    ApplyHaloTexture();
    // Binds the white texture as the shared default for _EffectTexture.
    if (Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared))
        if (Texture2D* white = builtintex::GetWhiteTexture())
            sheet->SetTexture(gEffectTexture, white->GetInstanceID());
    if (IsGfxDeviceCreated())
        GetGfxDevice().DisableLight(0);
    // With bit 0 of the mode set, the walk over all lights is skipped.
    if ((mode & 1) == 0)
        ApplyFlareAndHaloStrength();
}

// Brings fog density and halo strength into 0 to 1; a density of 1.5 becomes 1.
void RenderSettings::CheckConsistency()
{
    m_FogDensity = std::min(std::max(m_FogDensity, 0.0f), 1.0f);
    m_HaloStrength = std::min(std::max(m_HaloStrength, 0.0f), 1.0f);
}

// ---- Settings ----

void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    // Flag and mode change together, because CalcFogFactor reads the flag while the shaders
    // receive the mode.
    m_FogMode = fog ? 3 : 0;
    SetDirty();
    ApplyFog();
}

void RenderSettings::SetFogColor(const ColorRGBAf& color)
{
    m_FogColor = color;
    SetDirty();
    ApplyFog();
}

void RenderSettings::SetFogDensity(float density)
{
    m_FogDensity = density;
    SetDirty();
    ApplyFog();
}

void RenderSettings::SetAmbientLight(const ColorRGBAf& color)
{
    m_AmbientLight = color;
    SetDirty();
    // ApplyFog also publishes the ambient colour, so it serves here although no fog value changed.
    ApplyFog();
}

void RenderSettings::SetHaloStrength(float v)
{
    m_HaloStrength = v;
    SetDirty();
    ApplyFlareAndHaloStrength();
}

void RenderSettings::SetFlareStrength(float v)
{
    m_FlareStrength = v;
    SetDirty();
    ApplyFlareAndHaloStrength();
}

void RenderSettings::SetSkyboxMaterial(Krelo::Material* material)
{
    m_SkyboxMaterial = material;
    SetDirty();
}

// Squared exponential fog: 0 at the eye, nearing 1 far away. With density 0.01 and distance 100, x
// is 1 and the factor is 1 - exp(-1), about 0.63.
float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    const float x = m_FogDensity * distance;
    return 1.0f - std::exp(-(x * x));
}

void RenderSettings::ApplyFog()
{
    Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared);
    if (sheet == nullptr)
        return;
    // This is the plain level ambient. SetupAmbient overwrites the same entry for each object it
    // sets up, with that object's folded lights added.
    sheet->SetCommonColor(Glazewerk::kSceneAmbient, m_AmbientLight.r, m_AmbientLight.g, m_AmbientLight.b,
                          m_AmbientLight.a);
    sheet->SetVector(gFogColor, m_FogColor.r, m_FogColor.g, m_FogColor.b, m_FogColor.a);
    sheet->SetFloat(gFogStart, m_FogStart);
    sheet->SetFloat(gFogEnd, m_FogEnd);
    sheet->SetFloat(gFogMode, float(m_FogMode));
    sheet->SetFloat(gFogDensity, m_FogDensity);
}

void RenderSettings::ApplyHaloTexture()
{
    Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared);
    if (sheet == nullptr)
        return;
    Texture2D* halo = m_HaloTexture;
    // Without a halo texture of its own the level uses a built-in falloff; if that is absent too,
    // ID 0 is set.
    if (halo == nullptr)
        halo = builtintex::GetFalloffTexture(1);
    sheet->SetTexture(gHaloFalloff, halo != nullptr ? halo->GetInstanceID() : 0);
}

void RenderSettings::ApplyFlareAndHaloStrength()
{
    // Walks all Light objects rather than m_Lights, so lights that are not listed get their halo
    // and flare set up as well. The search yields IDs, and each is resolved and checked for null
    // before use.
    std::vector<int> lights;
    Object::FindAllDerivedObjects(ClassID(Light), &lights);
    for (int id : lights)
        if (Light* light = static_cast<Light*>(Object::IDToPointer(id)))
        {
            light->SetupHalo();
            light->SetupFlare();
        }
}

// ---- Lights ----

void RenderSettings::AddLight(Light& light)
{
    LightInfo info{light.GetWorldBoundingBox(), &light};
    // A set does not replace an equal element on insert, and equality here is the light pointer
    // alone. Erasing first makes a repeated add refresh the stored box.
    m_Lights.erase(info);
    m_Lights.insert(info);
    NoteLightsChanged();
}

void RenderSettings::RemoveLight(Light& light)
{
    // Only the pointer takes part in the order, so an empty box is enough to find the entry.
    LightInfo info{AABB(), &light};
    m_Lights.erase(info);
    NoteLightsChanged();
}

void RenderSettings::LightHasChanged(Light& light)
{
    // Raised before the lookup, so the version changes even when the light is not listed in these
    // settings.
    NoteLightsChanged();
    LightInfo info{AABB(), &light};
    Lights::iterator it = m_Lights.find(info);
    if (it == m_Lights.end())
        return;
    // The box is not part of the order.
    const_cast<LightInfo&>(*it).box = light.GetWorldBoundingBox();
}

Texture2D* RenderSettings::GetDefaultSpotCookie()
{
    // The level's own cookie comes first. The fallback is shared by all instances through a static
    // PPtr and is looked up again whenever that reference resolves to null.
    if (Texture2D* cookie = m_SpotCookie)
        return cookie;
    static PPtr<Texture2D> fallback;
    Texture2D* texture = fallback;
    if (texture == nullptr)
    {
        Object* resource = GetBuiltinResourceManager().GetResource(ClassID(Texture2D), "Soft.psd", 15);
        // The type is checked before the cast, so a resource of another class counts as missing.
        texture = resource != nullptr && resource->IsDerivedFrom(ClassID(Texture2D)) ? static_cast<Texture2D*>(resource)
                                                                                      : nullptr;
        fallback = texture;
    }
    return texture;
}

// ---- Classification ----

int RenderSettings::GetPixelLightCount() const
{
    QualitySettings* quality = GetQualitySettings();
    // Without quality settings the budget is 0, which leaves pixel lighting only to lights of
    // order 0.
    return quality != nullptr ? quality->GetCurrent().pixelLightCount : 0;
}

// Appends the lights that reach the object to the scratch block, sorts them in place and returns
// their number. The caller must note the block's used size beforehand to find them, and release
// them afterwards.
int RenderSettings::CullLights(const AABB& worldBox, const AABB& localBox, const Matrix4x4f& objectToWorld,
                               UInt32 layerMask, DumbMemoryBlock& scratch) const
{
    const size_t start = scratch.GetUsed();
    const Vector3f centre = worldBox.m_Center;
    for (const LightInfo& info : m_Lights)
    {
        const Light& light = *info.light;
        // A light is skipped unless its culling mask shares a bit with the object's layer mask.
        if ((light.GetCullingMask() & layerMask) == 0)
            continue;
        float luminance;
        switch (light.GetType())
        {
        case kLightDirectional:
            luminance = Luminance(light.CalculateColor(centre));
            break;
        case kLightPoint:
        {
            // The cheap world box test comes first. Survivors are tested again in object space,
            // where the object's local box fits more tightly than its world box.
            if (!IntersectAABBAABB(info.box, worldBox))
                continue;
            Sphere sphere;
            sphere.center = objectToWorld.InverseMultiplyPoint3Affine(info.box.m_Center);
            sphere.radius = light.GetRange();
            if (!IntersectAABBSphere(localBox, sphere))
                continue;
            const ColorRGBAf c = light.CalculateColor(centre);
            // Point lights are ranked by the plain mean of the channels, unlike the weighted
            // luminance of the other types. Pure green of 1 counts 0.33 here and 0.59 there.
            luminance = (c.r + c.g + c.b) * 0.33333334f;
            break;
        }
        case kLightSpot:
        {
            if (!IntersectAABBAABB(info.box, worldBox))
                continue;
            Matrix4x4f projection, flip, worldToLight;
            projection.SetPerspective(light.GetSpotAngle(), 1.0f, 0.0001f, light.GetRange());
            flip.SetScale(Vector3f(1, 1, -1));
            Transform* t = light.QueryComponent<Transform>();
            if (t != nullptr)
                worldToLight = t->GetWorldToLocalMatrixNoScale();
            else
                worldToLight.SetIdentity();
            Plane planes[6];
            // Read from right to left, the product goes from object to world, to light space,
            // through the mirrored z axis and into the spot's projection. The planes therefore
            // come out in object space and can be tested against the local box.
            ExtractProjectionPlanes(projection * flip * worldToLight * objectToWorld, planes);
            UInt32 outMask = 0;
            // The mask 63 has six bits set, one for each plane.
            if (!IntersectAABBFrustum(localBox, planes, 63, outMask))
                continue;
            luminance = Luminance(light.CalculateColor(centre));
            break;
        }
        default:
            continue;
        }
        SortableLight* e = static_cast<SortableLight*>(scratch.Allocate(sizeof(SortableLight)));
        const int mode = light.GetRenderMode();
        e->light = info.light;
        // Modes 0, 1 and 2 map to orders 1, 0 and 2. Order 0 sorts first and is kept per pixel
        // even over budget, order 1 competes by importance, and order 2 is lit per vertex. An
        // unknown mode counts as order 1.
        e->order = mode >= 0 && mode < 3 ? kRenderModeTable[mode] : 1;
        e->vertex = 0;
        e->importance = luminance * light.GetImportance();
        e->weight = luminance;
    }
    const int count = int((scratch.GetUsed() - start) / sizeof(SortableLight));
    SortableLight* first = scratch.At<SortableLight>(start);
    // Lower order first, then higher importance. NaN needs a fixed place because std::sort
    // requires a consistent ordering.
    std::sort(first, first + count, [](const SortableLight& a, const SortableLight& b) {
        // An unknown (NaN) importance is the least
        return a.order != b.order ? a.order < b.order : FloatLessNaNFirst(b.importance, a.importance);
    });
    return count;
}

// Builds one record: header, pixel entries, then vertex entries. Nothing else may be appended to
// the answer block meanwhile, as the final count takes everything behind the header. The result is
// an offset into the block, not an address.
size_t RenderSettings::ClassifyLights(const RendererNode& node, int budget, bool pixelLightsAllowed,
                                      DumbMemoryBlock& answer, DumbMemoryBlock& scratch) const
{
    if (!pixelLightsAllowed)
        budget = 0;
    if (budget < 0)
        budget = 0;
    // A node without a renderer is matched by its layer number turned into a single bit; the mask
    // with 31 keeps the shift in range.
    const UInt32 layerMask = node.renderer != nullptr ? node.renderer->GetLayerMask() : (1u << (node.layer & 31));
    // The header.
    const size_t header = answer.AllocateOffset<SortableLights>();
    {
        SortableLights& h = *answer.At<SortableLights>(header);
        for (float& c : h.objectLightColor)
            c = 0.0f;
    }
    const size_t scratchStart = scratch.GetUsed();
    // The lights that reach the object, culled and sorted.
    const AABB localBox = node.slot != nullptr ? node.slot->bounds : node.bounds;
    Matrix4x4f objectToWorld;
    // Without a slot the world bounds also serve as local bounds, which is why the matrix is then
    // the identity.
    if (node.slot != nullptr)
        objectToWorld = node.slot->matrix;
    else
        objectToWorld.SetIdentity();
    const int n = CullLights(node.bounds, localBox, objectToWorld, layerMask, scratch);
    const Vector3f c = node.bounds.m_Center;
    answer.At<SortableLights>(header)->pixelCount = std::min(budget, n);
    answer.At<SortableLights>(header)->vertexCount = kDeviceLightCount;
    // Candidates for the vertex slots follow the culled list in the scratch block.
    const size_t candidatesStart = scratch.GetUsed();
    // Everything fits, so no light is shared or folded. Order 2 lights sort last, so the pixel
    // entries still precede the vertex entries.
    if (n <= budget)
    {
        for (int i = 0; i < n; ++i)
        {
            const SortableLight l = EntryAt(scratch, scratchStart + i * sizeof(SortableLight));
            AppendEntry(answer, l, l.order == 2 ? 1 : 0, 1.0f);
        }
    }
    else
    {
        // Index of the last pixel slot. A budget of 0 gives -1, so lights of order 1 all become
        // vertex candidates.
        const int p = budget - 1;
        for (int i = 0; i < n; ++i)
        {
            const SortableLight l = EntryAt(scratch, scratchStart + i * sizeof(SortableLight));
            if (l.order == 2)
                AppendEntry(scratch, l, 1, 1.0f);
            else if (l.order == 0 || i < p)
                AppendEntry(answer, l, 0, 1.0f);
            else if (i > p)
                AppendEntry(scratch, l, 1, 1.0f);
            else
            {
                // The last pixel slot is shared with the next light.
                const SortableLight next = EntryAt(scratch, scratchStart + (i + 1) * sizeof(SortableLight));
                // Reading the next entry is valid because n exceeds the budget here. If the next
                // light is vertex-only, nothing competes for the slot and this light keeps it at
                // full weight.
                if (next.order == 2)
                {
                    AppendEntry(answer, l, 0, 1.0f);
                    continue;
                }
                const float li = l.importance, m = next.importance;
                float x;
                const SortableLight* prev =
                    i > 0 ? &EntryAt(scratch, scratchStart + (i - 1) * sizeof(SortableLight)) : nullptr;
                // x is the importance at which the light would own the slot fully. With no rival
                // before it, x is li + m: 0.8 against 0.2 gives a pixel share of 0.6 / 0.801,
                // about 0.75, and the vertex entry gets the other 0.25.
                if (prev == nullptr || prev->order == 0)
                    x = li + m;
                else
                {
                    const float q = prev->importance;
                    // Moves x toward the previous light's importance as m approaches the gap q -
                    // li. With q = 1, li = 0.6 and m = 0.2, t is about 0.5, x about 0.9 and the
                    // pixel share about 0.57.
                    const float t = m < q - li ? m / (q - li + 0.001f) : 1.0f;
                    x = (li + m) * (1.0f - t) + t * q;
                }
                // The share falls to 0 as li nears m, so two lights trading places do not make the
                // lighting jump. The 0.001 avoids division by zero.
                const float f = std::min(std::max((li - m) / (x - m + 0.001f), 0.0f), 1.0f);
                AppendEntry(answer, l, 0, f);
                AppendEntry(scratch, l, 1, 1.0f - f);
            }
        }
    }
    // The vertex candidates: seven slots, the eighth shared with the ambient, the rest folded in.
    const int candidates = int((scratch.GetUsed() - candidatesStart) / sizeof(SortableLight));
    const int v = kDeviceLightCount - 1;
    for (int j = 0; j < candidates; ++j)
    {
        const SortableLight l = EntryAt(scratch, candidatesStart + j * sizeof(SortableLight));
        // The split light, if there is one, is the first candidate and carries its reduced weight
        // here; the later candidates have weight 1.
        if (j < v)
            AppendEntry(answer, l, 1, l.weight);
        else if (j == v)
        {
            const float x = l.importance;
            const float next =
                j + 1 < candidates ? EntryAt(scratch, candidatesStart + (j + 1) * sizeof(SortableLight)).importance
                                   : 0.0f;
            const float prev = EntryAt(scratch, candidatesStart + (j - 1) * sizeof(SortableLight)).importance;
            // The eighth light fades out as it nears the ninth in importance. With neighbours of
            // 0.5 and 0.1, a light of 0.3 gets 0.2 / 0.401, about half a slot, and the rest goes
            // into the object colour.
            const float f = std::min(std::max((x - next) / (prev - next + 0.001f), 0.0f), 1.0f);
            AppendEntry(answer, l, 1, f);
            answer.At<SortableLights>(header)->AddObjectLight(*l.light, c, l.weight * (1.0f - f));
        }
        else
            answer.At<SortableLights>(header)->AddObjectLight(*l.light, c, l.weight);
    }
    // Recount from the entries.
    SortableLights& h = *answer.At<SortableLights>(header);
    // Counts to the end of the answer block, which works because this record is the last one in
    // it.
    const int entries = int((answer.GetUsed() - header - sizeof(SortableLights)) / sizeof(SortableLight));
    h.pixelCount = 0;
    h.vertexCount = 0;
    for (int k = 0; k < entries; ++k)
    {
        // Relies on pixel entries coming first: with two pixel and three vertex entries, the last
        // index 4 gives 4 - 2 + 1 = 3.
        if (h.Entries()[k].vertex == 0)
            h.pixelCount = k + 1;
        else
            h.vertexCount = k - h.pixelCount + 1;
    }
    // Without pixel lights every pixel entry becomes a vertex entry.
    if (!pixelLightsAllowed)
    {
        // Lights of order 0 can be pixel entries even with a budget of 0. Being first, they simply
        // join the front of the vertex range once pixelCount is 0.
        for (int k = 0; k < h.pixelCount; ++k)
            h.Entries()[k].vertex = 1;
        h.vertexCount = std::min(h.vertexCount + h.pixelCount, kDeviceLightCount);
        h.pixelCount = 0;
    }
    // Drops both the culled list and the candidates, leaving the scratch block as the caller had
    // it.
    scratch.SetUsed(scratchStart);
    return header;
}

void RenderSettings::SetupVertexLights(const SortableLights& lights, const ColorRGBAf&) const
{
    const int k = std::min(int(lights.vertexCount), kDeviceLightCount);
    // Vertex entries start right behind the pixel entries.
    const SortableLight* vertex = lights.Entries() + lights.pixelCount;
    for (int j = 0; j < k; ++j)
        if (vertex[j].light != nullptr)
            vertex[j].light->SetupVertexLight(j, vertex[j].weight);
    // Switches off the remaining slots, which could still hold lights of the object drawn before.
    GetGfxDevice().DisableLightsFrom(k);
}

void RenderSettings::SetupAmbient(const RendererNode&, const SortableLights& lights, const ColorRGBAf& color) const
{
    // Level ambient plus a quarter of the folded lights: 0.2 with a folded 0.4 gives 0.3.
    const float a[4] = {m_AmbientLight.r + 0.25f * lights.objectLightColor[0],
                        m_AmbientLight.g + 0.25f * lights.objectLightColor[1],
                        m_AmbientLight.b + 0.25f * lights.objectLightColor[2],
                        m_AmbientLight.a + 0.25f * lights.objectLightColor[3]};
    if (Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared))
    {
        using namespace Glazewerk;
        // The product with the material colour goes out in full and at half strength; the halved
        // versions keep the colour's own alpha. An ambient of 0.3 and a colour of 0.5 give 0.15
        // and 0.075.
        const float m[4] = {a[0] * color.r, a[1] * color.g, a[2] * color.b, a[3] * color.a};
        sheet->SetCommonColor(kSceneAmbient, a[0], a[1], a[2], a[3]);
        sheet->SetCommonColor(kMultiModelAmbient, m[0], m[1], m[2], m[3]);
        sheet->SetCommonColor(kPPLAmbient, 0.5f * m[0], 0.5f * m[1], 0.5f * m[2], color.a);
        sheet->SetCommonColor(kModelAmbient, 0.5f * m[0], 0.5f * m[1], 0.5f * m[2], color.a);
    }
    // The device gets half the ambient without the material colour.
    const float half[4] = {0.5f * a[0], 0.5f * a[1], 0.5f * a[2], 0.5f * a[3]};
    GetGfxDevice().SetAmbient(half);
}

void RenderSettings::ClearLights()
{
    GetGfxDevice().DisableLightsFrom(0);
}

DEFINE_MANAGER_ACCESSOR(GetRenderSettings, RenderSettings, ManagerContext::kRenderSettings)

IMPLEMENT_CLASS_HAS_INIT(RenderSettings)
IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)
