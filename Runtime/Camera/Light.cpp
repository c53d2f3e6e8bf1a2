// Lights: stored form, clamps, cookie rules, precomputed pixel-light set-up, vertex and pixel lights.
//
// Sections (each marked "[SECTION] name" below):
//   Helpers
//   Life cycle and the class's keyword
//   Stored form
//   Setters
//   Queries
//   Precomputed set-up
//   Device set-up

#include "Runtime/Camera/Light.h"

#include <algorithm>
#include <cmath>

#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "External/glazewerk/Library/ShaderKeywords.h"
#include "External/glazewerk/Library/TexEnv.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/LightEffectHooks.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneNodes.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

// [SECTION] Helpers

namespace
{
// Turns a light's settings into the state that shaders and the fixed-function device read. Setters
// such as SetColor store a value, note the change and rerun Precalc, which picks textures, texture
// modes, keyword and colours that don't depend on the drawn object. SetupPixelLight builds on
// those results for each object, adds the object-space values and publishes the light's property
// sheet; SetupVertexLight skips the sheet and fills a device slot directly. World position and
// direction are cached until ForgetWorldPlace, so code reacting to a move must call that first.
// InitializeClass has to run before any of this, since it creates the keywords and property names.
const int kNoKeyword = 6;
// The order is fixed by Precalc, which stores positions in this table as m_KeywordIndex, for
// example 0 for SPOT and 4 for POINT_COOKIE.
const char* const kLightKeywordNames[6] = {"SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE",
                                           "POINT_NOATT"};
int gLightKeywords[6] = {-1, -1, -1, -1, -1, -1};
// Shared by all lights: the table position of the keyword SetupPixelLight last enabled. kNoKeyword
// is one past the last valid position, so it must never be used as an index.
int gCurrentLightKeyword = kNoKeyword;

Glazewerk::FastPropertyName gLightTexture0, gLightTextureB0, gWorld2Light0, gLight2World0;

SInt32 TextureID(Texture* texture)
{
    return texture != nullptr ? texture->GetInstanceID() : 0;
}

// Builds a matrix that copies z into x and leaves y, z and w alone, so a falloff texture can be
// looked up by depth through its first coordinate.
Matrix4x4f ZRow()
{
    Matrix4x4f w;
    w.SetIdentity();
    w.Get(0, 0) = 0.0f;
    w.Get(0, 2) = 1.0f;
    return w;
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Scaling(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}
} // namespace

// [SECTION] Life cycle and the class's keyword

Light::Light(ObjectCreationMode mode)
    : Behaviour(mode), m_PropertySheet(new Glazewerk::GlobalPropertySheet()), m_TextureMode0(kTexNone),
      m_TextureModeB0(kTexNone), m_KeywordIndex(1), m_FixedFunctionAttenuationOff(1), m_ChangeCounter(0),
      m_HaloHandle(0), m_FlareHandle(0)
{
    using namespace Glazewerk;
    // These entries are filled later: the light colour and the hacked diffuse by Precalc, the rest
    // by SetupPixelLight for each object.
    m_PropertySheet->AddCommonColor(kLightColor0);
    m_PropertySheet->AddCommonColor(kLightHackedDiffuse0);
    m_PropertySheet->AddCommonColor(kModelLightColor0);
    m_PropertySheet->AddCommonColor(kSpecularLightColor0);
    m_PropertySheet->AddCommonColor(kObjectSpaceLightPos0);
    m_PropertySheet->AddCommonColor(kObjectCenterModelLightColor0);
    m_PropertySheet->AddCommonMatrix(kObject2Light0);
    m_PropertySheet->AddCommonMatrix(kSpotlightProjectionMatrix0);
    m_PropertySheet->AddCommonMatrix(kSpotlightProjectionMatrixB0);
    Reset();
}

Light::~Light()
{
    RenderSettings::NoteLightsChanged();
    // SetupPixelLight leaves this light's sheet installed as the global one, so the global pointer
    // must be cleared before the sheet is deleted.
    if (Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetLight) == m_PropertySheet)
        Glazewerk::SetGlobalProperties(Glazewerk::kGlobalSheetLight, nullptr);
    delete m_PropertySheet;
}

void Light::Reset()
{
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_Shadows = ShadowSettings();
    m_Attenuate = true;
    m_DrawHalo = false;
    m_RenderMode = kLightRenderModeAuto;
    m_Type = kLightPoint;
    m_CullingMask = BitField(0xFFFFFFFFu);
    // Reset does not run Precalc, so the property sheet still holds the earlier values until
    // something else does.
    Changed();
}

void Light::InitializeClass()
{
    REGISTER_MESSAGE(Light, kTransformChanged, TransformChanged, int);
    for (int i = 0; i < 6; ++i)
        gLightKeywords[i] = Glazewerk::keywords::Create(kLightKeywordNames[i]);
    gLightTexture0.SetName("_LightTexture0");
    gLightTextureB0.SetName("_LightTextureB0");
    gWorld2Light0.SetName("_World2Light0");
    gLight2World0.SetName("_Light2World0");
}

void Light::CleanupClass() {}

int Light::GetCurrentLightKeyword()
{
    return gCurrentLightKeyword;
}

void Light::ResetCurrentLightKeyword()
{
    // This only forgets the keyword and does not disable it. The next SetupPixelLight then enables
    // its own keyword without turning another off.
    gCurrentLightKeyword = kNoKeyword;
}

void Light::Changed()
{
    // Records that something changed but recomputes nothing; callers whose value feeds the
    // property sheet must run Precalc as well.
    ++m_ChangeCounter;
    RenderSettings::NoteLightsChanged();
}

// [SECTION] Stored form

template <class TransferFunction> void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Type, "m_Type", 2048);
    transfer.Transfer(m_Color, "m_Color", 2048);
    transfer.Transfer(m_Attenuate, "m_Attenuate");
    // A bool is followed by Align so that the next field starts on an aligned position in the
    // stream. Moving a field means moving its Align with it.
    transfer.Align();
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", 2048);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", 2048);
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", 2048);
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    // Compiled in only for transfers that read. The derived state is not rebuilt here but by
    // Precalc in AwakeFromLoad.
    if constexpr (TransferFunction::ReadsData())
        Changed();
}

void Light::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    // The loaded data may come with a different place, so the cache is dropped before the calls
    // below read the position.
    ForgetWorldPlace();
    if ((mode & 1) == 0 && IsAddedToManager())
    {
        if (RenderSettings* settings = GetRenderSettings())
            settings->LightHasChanged(*this);
        SetupHalo();
        SetupFlare();
    }
    // Runs whatever the mode, and ends by refreshing halo and flare itself.
    Precalc();
}

void Light::Activate()
{
    Behaviour::Activate();
    ForgetWorldPlace();
    Precalc();
}

void Light::AddToManager()
{
    // The place may have changed while the light was out of the manager; the halo and flare set up
    // below would otherwise use the old one.
    ForgetWorldPlace();
    if (RenderSettings* settings = GetRenderSettings())
        settings->AddLight(*this);
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    if (RenderSettings* settings = GetRenderSettings())
        settings->RemoveLight(*this);
    const LightEffectHooks& hooks = GetLightEffectHooks();
    // Each handle is released through its hook if there is one, and both are then zeroed, so that
    // a later AddToManager creates new effects instead of updating deleted ones.
    if (m_HaloHandle != 0 && hooks.deleteHalo != nullptr)
        hooks.deleteHalo(m_HaloHandle);
    if (m_FlareHandle != 0 && hooks.deleteFlare != nullptr)
        hooks.deleteFlare(m_FlareHandle);
    m_HaloHandle = 0;
    m_FlareHandle = 0;
}

// Brings the halo in line with the current settings: creates it on first need, updates it while it
// is wanted, and deletes it once drawing is switched off, the light leaves the manager, or the
// settings or the add hook are gone. A handle of 0 means there is no halo.
void Light::SetupHalo()
{
    const LightEffectHooks& hooks = GetLightEffectHooks();
    RenderSettings* settings = GetRenderSettings();
    if (m_DrawHalo && IsAddedToManager() && settings != nullptr && hooks.addHalo != nullptr)
    {
        if (m_HaloHandle == 0)
            m_HaloHandle = hooks.addHalo();
        // The hook gave no handle, so there is nothing to update; the next call tries again.
        if (m_HaloHandle == 0)
            return;
        const float strength = settings->GetHaloStrength();
        // With strength 0.5, intensity 2 and alpha 1 the factor is 1 and the colour is unchanged;
        // a range of 10 gives a halo size of 5. The factor scales alpha too, so alpha counts twice
        // there.
        const float k = strength * m_Intensity * m_Color.a;
        const ColorRGBA32 color(m_Color * k);
        if (hooks.updateHalo != nullptr)
            hooks.updateHalo(m_HaloHandle, GetWorldPosition(), color, strength * m_Range, GetGameObjectLayerMask());
    }
    else if (m_HaloHandle != 0)
    {
        if (hooks.deleteHalo != nullptr)
            hooks.deleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
}

void Light::SetupFlare()
{
    const LightEffectHooks& hooks = GetLightEffectHooks();
    RenderSettings* settings = GetRenderSettings();
    // Tests the reference's ID rather than the object, so the flare needn't be resolved here.
    if (m_Flare.GetInstanceID() != 0 && IsAddedToManager() && settings != nullptr && hooks.addFlare != nullptr)
    {
        const bool directional = m_Type == kLightDirectional;
        // For a directional light this argument carries the light's direction, not a place; the
        // directional flag passed along tells the hook which it is.
        const Vector3f position = directional ? GetWorldForward() : GetWorldPosition();
        if (m_FlareHandle == 0)
            m_FlareHandle = hooks.addFlare();
        // The colour at 8 bits per channel.
        const ColorRGBAf color = ColorRGBAf(ColorRGBA32(m_Color * m_Intensity));
        if (hooks.updateFlare != nullptr)
            hooks.updateFlare(m_FlareHandle, m_Flare, position, directional, settings->GetFlareStrength(),
                              GetGameObjectLayerMask(), color);
    }
    else if (m_FlareHandle != 0)
    {
        if (hooks.deleteFlare != nullptr)
            hooks.deleteFlare(m_FlareHandle);
        m_FlareHandle = 0;
    }
}

void Light::TransformChanged(int)
{
    // Dropped before the early return, so that a light outside the manager doesn't keep a stale
    // place either.
    ForgetWorldPlace();
    if (!IsAddedToManager())
        return;
    Changed();
    if (RenderSettings* settings = GetRenderSettings())
        settings->LightHasChanged(*this);
    Precalc();
}

void Light::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // Point lights take cube maps only, other lights never.
    Texture* cookie = m_Cookie;
    if (cookie != nullptr)
    {
        const bool cube = cookie->IsDerivedFrom(ClassID(Cubemap));
        // Clears the cookie when exactly one of the two holds: a point light with a flat texture,
        // or a spot or directional light with a cube map. A flat cookie on a directional light
        // needn't be square.
        if ((m_Type == kLightPoint) != cube)
            m_Cookie = nullptr;
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", this);
            m_Cookie = nullptr;
        }
    }
    m_Range = std::max(m_Range, 0.0f);
    // The upper limit stays below 180 degrees, where the tangent of the half angle used by a
    // perspective matrix has no finite value.
    m_SpotAngle = std::min(std::max(m_SpotAngle, 1.0f), 179.0f);
    m_Shadows.m_ConstantBias = std::min(std::max(m_Shadows.m_ConstantBias, 0.0f), 10.0f);
    m_Shadows.m_ObjectSizeBias = std::min(std::max(m_Shadows.m_ObjectSizeBias, 0.0f), 1.0f);
}

// [SECTION] Setters

void Light::SetType(int type)
{
    m_Type = type;
    SetDirty();
    Changed();
    Precalc();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    SetDirty();
    Changed();
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    // An intensity of 12 is stored as 8 and one of -1 as 0.
    m_Intensity = std::min(std::max(intensity, 0.0f), 8.0f);
    SetDirty();
    Changed();
    Precalc();
}

void Light::SetRange(float range)
{
    m_Range = std::max(range, 0.0f);
    SetDirty();
    Changed();
    // The range sets the size of GetWorldBoundingBox, so the render settings are told about this
    // light as well.
    if (RenderSettings* settings = GetRenderSettings())
        settings->LightHasChanged(*this);
    Precalc();
}

void Light::SetSpotAngle(float angle)
{
    m_SpotAngle = angle;
    SetDirty();
    Changed();
    // Clamps the raw angle just stored, so 200 becomes 179 before Precalc runs. Directional lights
    // use the same field as their cookie size, so the limits hold for them too.
    CheckConsistency();
    Precalc();
}

void Light::SetAttenuate(bool on)
{
    m_Attenuate = on;
    SetDirty();
    Changed();
    // Attenuation decides which falloff textures and which keyword a point light gets, so the
    // set-up must be rebuilt.
    Precalc();
}

void Light::SetRenderMode(int mode)
{
    // Precalc does not read the render mode, the culling mask or the shadow settings, so their
    // setters only note the change.
    m_RenderMode = mode;
    SetDirty();
    Changed();
}

void Light::SetCullingMask(UInt32 mask)
{
    m_CullingMask.m_Bits = mask;
    SetDirty();
    Changed();
}

void Light::SetShadowType(int type)
{
    m_Shadows.m_Type = type;
    SetDirty();
    Changed();
}

void Light::SetShadowStrength(float v)
{
    m_Shadows.m_Strength = v;
    SetDirty();
    Changed();
}

void Light::SetShadowConstantBias(float v)
{
    m_Shadows.m_ConstantBias = v;
    SetDirty();
    Changed();
}

void Light::SetShadowObjectSizeBias(float v)
{
    m_Shadows.m_ObjectSizeBias = v;
    SetDirty();
    Changed();
}

void Light::SetCookie(Texture* cookie)
{
    if (PPtr<Texture>(cookie) == m_Cookie)
        return;
    m_Cookie = cookie;
    SetDirty();
    Changed();
    // Must come before Precalc: a cookie of the wrong kind is set to null here, and Precalc then
    // chooses textures as if none had been given.
    CheckConsistency();
    Precalc();
}

void Light::SetFlare(PPtr<Object> flare)
{
    if (flare == m_Flare)
        return;
    m_Flare = flare;
    // Outside the manager the reference is only stored; AddToManager sets the flare up later.
    if (IsAddedToManager())
        SetupFlare();
}

// [SECTION] Queries

Vector3f Light::GetWorldPosition() const
{
    KnowWorldPlace();
    return m_WorldPosition;
}

Vector3f Light::GetWorldForward() const
{
    KnowWorldPlace();
    return m_WorldForward;
}

void Light::KnowWorldPlace() const
{
    // Every draw with this light asks; the walk up the hierarchy is made once per change of it.
    if (m_WorldPlaceKnown)
        return;
    // An object without a transform counts as sitting at the origin and facing along +z.
    Transform* t = QueryComponent<Transform>();
    m_WorldPosition = t != nullptr ? t->GetPosition() : Vector3f(0, 0, 0);
    m_WorldForward = t != nullptr ? t->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
    m_WorldPlaceKnown = true;
}

// Ranks lights by type: a spot light, or another light with a cookie, scores 2, a plain
// directional light 1.4, and a plain point light 1.
float Light::GetImportance() const
{
    const bool cookie = static_cast<Texture*>(m_Cookie) != nullptr;
    switch (m_Type)
    {
    case kLightSpot:
        return 2.0f;
    case kLightPoint:
        return cookie ? 2.0f : 1.0f;
    case kLightDirectional:
        return cookie ? 2.0f : 1.4f;
    default:
        return 1.0f;
    }
}

// Takes the squared distance, which spares callers a square root. The result is 1 at the light;
// where factor times squared distance is 3 it is 1 / 4. Nothing here cuts the light off at its
// range.
float Light::Attenuate(float sqrDistance) const
{
    if (!m_Attenuate)
        return 1.0f;
    return 1.0f / (1.0f + CalcQuadFac(m_Range) * sqrDistance);
}

ColorRGBAf Light::CalculateColor(const Vector3f& position) const
{
    const ColorRGBAf c = m_Color * m_Intensity;
    switch (m_Type)
    {
    case kLightDirectional:
        return c;
    case kLightPoint:
    case kLightSpot:
    {
        // The spot cone plays no part: a point behind a spot light gets the same colour as one
        // equally far in front.
        const Vector3f d = GetWorldPosition() - position;
        return c * Attenuate(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    default:
        return ColorRGBAf(0, 0, 0, 0);
    }
}

AABB Light::GetWorldBoundingBox() const
{
    // The second argument is the half size. A directional light reaches everywhere, so it gets a
    // huge box around the origin; others get a cube, so range 10 at x = 5 covers x from -5 to 15.
    // For a spot light that is more than its cone.
    if (m_Type == kLightDirectional)
        return AABB(Vector3f(0, 0, 0), Vector3f(1000000.0f, 1000000.0f, 1000000.0f));
    return AABB(GetWorldPosition(), Vector3f(m_Range, m_Range, m_Range));
}

int Light::GetTextureCount() const
{
    // Counts only textures with a matrix mode: a directional light without a cookie gives 0, a
    // point light with a cookie 1, a spot light 2.
    if (m_TextureMode0 == kTexNone)
        return 0;
    return m_TextureModeB0 == kTexNone ? 1 : 2;
}

// Builds the matrix that takes object space to texture coordinates; m takes object space to light
// space. Products apply from right to left, so m always comes first.
Matrix4x4f Light::GetMatrix(RenderTexMode mode, const Matrix4x4f& m) const
{
    // A zero range would divide by zero below, so 1 stands in for it.
    const float r = m_Range > 0.0f ? m_Range : 1.0f;
    switch (mode)
    {
    case kTexPointCookie:
    case kTexSpotCubeCookie:
        return m;
    case kTexSpotCookie:
    {
        Matrix4x4f p;
        p.SetPerspective(m_SpotAngle, 1.0f, 0.0f, r);
        // Maps the cone to 0..1 after the divide by w. With the usual OpenGL projection w is -z,
        // which the negative scale cancels, and the shift adds half of w, which becomes 0.5. At 90
        // degrees a point with x = 1, z = 2 ends at 0.75.
        return Translation(0.5f, 0.5f, 0.0f) * p * Scaling(-0.5f, -0.5f, 1.0f) * m;
    }
    case kTexPointFalloff3D:
        // Maps -r..r to 0..1 on each axis: with r = 10, x = -10 gives 0, the light's centre 0.5
        // and x = 10 gives 1.
        return Translation(0.5f, 0.5f, 0.5f) * Scaling(0.5f / r, 0.5f / r, 0.5f / r) * m;
    case kTexPointFalloffXY:
        return Translation(0.5f, 0.5f, 0.0f) * Scaling(0.5f / r, 0.5f / r, 0.0f) * m;
    case kTexPointFalloffZ:
        // The same mapping as the 3D case, after which z is moved to the first coordinate;
        // together with the XY matrix it covers all three axes.
        return ZRow() * Translation(0.5f, 0.5f, 0.5f) * Scaling(0.5f / r, 0.5f / r, 0.5f / r) * m;
    case kTexSpotFalloff:
        // Depth along the light's axis as a share of the range: z = 5 with range 10 looks up 0.5.
        return ZRow() * Scaling(1.0f / r, 1.0f / r, 1.0f / r) * m;
    case kTexDirectionalCookie:
    {
        // For directional lights the spot angle field is the cookie's half width in world units:
        // at 30, x from -30 to 30 covers the texture once.
        const float a = m_SpotAngle > 0.0f ? m_SpotAngle : 1.0f;
        return Translation(0.5f, 0.5f, 0.0f) * Scaling(0.5f / a, 0.5f / a, 0.0f) * m;
    }
    default:
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        return identity;
    }
    }
}

// [SECTION] Precomputed set-up

void Light::Precalc()
{
    RenderSettings::NoteLightsChanged();
    using namespace Glazewerk;
    Transform* t = QueryComponent<Transform>();
    Matrix4x4f worldToLocal, localToWorld;
    if (t != nullptr)
    {
        // The matrices leave out the transform's scale, so scaling the object does not change the
        // light's range or cookie size.
        worldToLocal = t->GetWorldToLocalMatrixNoScale();
        localToWorld = t->GetLocalToWorldMatrixNoScale();
    }
    else
    {
        worldToLocal.SetIdentity();
        localToWorld.SetIdentity();
    }
    // Cookie, falloff textures, keyword and fixed-function attenuation by type.
    Texture* cookie = m_Cookie;
    Texture* white = builtintex::GetWhiteTexture();
    Texture* texture0 = nullptr;
    Texture* textureB0 = white;
    bool known = true;
    switch (m_Type)
    {
    case kLightDirectional:
        // A texture is set even without a cookie, so the sheet doesn't keep one from an earlier
        // set-up.
        texture0 = cookie != nullptr ? cookie : white;
        m_TextureMode0 = cookie != nullptr ? kTexDirectionalCookie : kTexNone;
        m_KeywordIndex = cookie != nullptr ? 2 : 1;
        m_TextureModeB0 = kTexNone;
        m_FixedFunctionAttenuationOff = 1;
        break;
    case kLightPoint:
        m_TextureModeB0 = kTexNone;
        if (cookie != nullptr)
        {
            texture0 = cookie;
            m_TextureMode0 = kTexPointCookie;
            m_KeywordIndex = 4;
            // The cookie takes the only texture in use, so distance falloff is left to the
            // fixed-function light; SetupPixelLight sends the quadratic factor when this is 0.
            m_FixedFunctionAttenuationOff = m_Attenuate ? 0 : 1;
        }
        else if (m_Attenuate)
        {
            // No single three-dimensional falloff texture on this device: two textures.
            texture0 = builtintex::GetFalloffTexture(1);
            m_TextureMode0 = kTexPointFalloffXY;
            textureB0 = builtintex::GetFalloffTexture(0);
            m_TextureModeB0 = kTexPointFalloffZ;
            m_KeywordIndex = 3;
            // The two textures already supply the falloff; fixed-function attenuation on top would
            // apply it twice.
            m_FixedFunctionAttenuationOff = 1;
        }
        else
        {
            texture0 = white;
            m_TextureMode0 = kTexNone;
            m_KeywordIndex = 5;
            m_FixedFunctionAttenuationOff = 1;
        }
        break;
    case kLightSpot:
    {
        // A spot light always uses the cookie mode, since the cookie gives the cone its shape;
        // without one of its own it borrows the default from the render settings. If that is
        // missing too, the texture ID becomes 0.
        if (cookie == nullptr)
            if (RenderSettings* settings = GetRenderSettings())
                cookie = settings->GetDefaultSpotCookie();
        texture0 = cookie;
        m_TextureMode0 = kTexSpotCookie;
        textureB0 = builtintex::GetSpotFalloffTexture(m_Attenuate ? 0 : 1);
        m_TextureModeB0 = kTexSpotFalloff;
        m_KeywordIndex = 0;
        m_FixedFunctionAttenuationOff = 1;
        break;
    }
    default:
        // An unknown type leaves the textures, modes and keyword from the last known type in
        // place.
        known = false;
        break;
    }
    if (known)
    {
        m_PropertySheet->SetTexture(gLightTexture0, TextureID(texture0));
        m_PropertySheet->SetTexture(gLightTextureB0, TextureID(textureB0));
    }
    if (TexEnv* env = m_PropertySheet->GetTexEnv(gLightTexture0))
        env->SetTexGen(2);
    if (TexEnv* env = m_PropertySheet->GetTexEnv(gLightTextureB0))
        env->SetTexGen(2);
    // Colours.
    const ColorRGBAf c = m_Color * m_Intensity;
    m_PropertySheet->SetCommonColor(kLightColor0, c.r, c.g, c.b, c.a);
    ColorRGBAf a(0.2f, 0.2f, 0.2f, 1.0f);
    if (RenderSettings* settings = GetRenderSettings())
        a = settings->GetAmbientLight();
    // The ambient light's brightness, with weights that sum to 1. It goes into alpha, and only the
    // tint that differs from it is added to the colour. Grey ambient of 0.2 adds nothing; ambient
    // (0.5, 0.2, 0.2) gives 0.29 and adds 0.21 to red and takes 0.09 from green and blue.
    const float l = 0.3f * a.r + 0.59f * a.g + 0.11f * a.b;
    m_PropertySheet->SetCommonColor(kLightHackedDiffuse0, c.r + a.r - l, c.g + a.g - l, c.b + a.b - l, l);
    m_PropertySheet->SetMatrix(gWorld2Light0, worldToLocal);
    m_PropertySheet->SetMatrix(gLight2World0, localToWorld);
    // Halo and flare depend on colour, intensity, range and type, so they are refreshed with each
    // recomputation.
    SetupHalo();
    SetupFlare();
}

// [SECTION] Device set-up

void Light::SetupVertexLight(int slot, float factor) const
{
    GfxVertexLight light;
    // A directional light needs no position, a point light no direction.
    const Vector3f position = m_Type != kLightDirectional ? GetWorldPosition() : Vector3f(0, 0, 0);
    const Vector3f forward =
        m_Type == kLightDirectional || m_Type == kLightSpot ? GetWorldForward() : Vector3f(0, 0, 1);
    const float quad = m_Attenuate ? CalcQuadFac(m_Range) : 0.0f;
    const float unitX[4] = {1, 0, 0, 0};
    std::copy(unitX, unitX + 4, light.spotDirection);
    switch (m_Type)
    {
    case kLightDirectional:
        light.position[0] = forward.x, light.position[1] = forward.y, light.position[2] = forward.z;
        // By the OpenGL convention w = 0 marks a direction and w = 1 a position. A direction has
        // no distance, hence no falloff.
        light.position[3] = 0.0f;
        light.quadAtten = 0.0f;
        // A negative angle marks a light without a cone; only the spot case passes a real one.
        light.spotAngle = -1.0f;
        break;
    case kLightPoint:
        light.position[0] = position.x, light.position[1] = position.y, light.position[2] = position.z;
        light.position[3] = 1.0f;
        light.quadAtten = quad;
        light.spotAngle = -1.0f;
        break;
    case kLightSpot:
        light.position[0] = position.x, light.position[1] = position.y, light.position[2] = position.z;
        light.position[3] = 1.0f;
        light.spotDirection[0] = forward.x, light.spotDirection[1] = forward.y, light.spotDirection[2] = forward.z;
        light.spotDirection[3] = 0.0f;
        light.quadAtten = quad;
        light.spotAngle = m_SpotAngle;
        break;
    default:
        ErrorStringObject("Unsupported light type", this);
        light.position[0] = position.x, light.position[1] = position.y, light.position[2] = position.z;
        light.position[3] = 1.0f;
        light.quadAtten = 0.0f;
        light.spotAngle = -1.0f;
        break;
    }
    // The factor scales all four channels on top of the intensity, so a caller can dim the light
    // without changing its settings.
    const float k = m_Intensity * factor;
    light.color[0] = m_Color.r * k, light.color[1] = m_Color.g * k, light.color[2] = m_Color.b * k;
    light.color[3] = m_Color.a * k;
    light.range = m_Range;
    GfxDevice& device = GetGfxDevice();
    device.EnableLight(slot);
    device.SetLight(slot, light, true);
}

void Light::ClearVertexLight(int slot)
{
    GetGfxDevice().DisableLight(slot);
}

// Prepares this light for drawing one object. It relies on the modes and keyword from the last
// Precalc and overwrites the per-object entries of the sheet, so it must run again for each
// object, before that object is drawn.
void Light::SetupPixelLight(const RendererNode& node, const ColorRGBAf& diffuse, const ColorRGBAf& specular, float fade)
{
    using namespace Glazewerk;
    Matrix4x4f objectToWorld;
    if (node.slot != nullptr)
        objectToWorld = node.slot->matrix;
    else
        objectToWorld.SetIdentity();
    Transform* t = QueryComponent<Transform>();
    const Matrix4x4f worldToLight = t != nullptr ? t->GetWorldToLocalMatrixNoScale() : objectToWorld;
    // Object space into light space.
    const Matrix4x4f m = worldToLight * objectToWorld;
    m_PropertySheet->SetCommonMatrix(kObject2Light0, m);
    // Colours for this object.
    const ColorRGBAf f = m_Color * (m_Intensity * fade);
    m_PropertySheet->SetCommonColor(kModelLightColor0, f.r * diffuse.r, f.g * diffuse.g, f.b * diffuse.b,
                                    f.a * diffuse.a);
    m_PropertySheet->SetCommonColor(kSpecularLightColor0, f.r * specular.r, f.g * specular.g, f.b * specular.b,
                                    f.a * specular.a);
    // The light's position or direction in object space.
    const Vector3f position = GetWorldPosition();
    const Vector3f forward = GetWorldForward();
    if (m_Type == kLightDirectional)
    {
        // Negated so that it points from the object towards the light. The 0 in w tells it from
        // the position, which is stored with 1.
        const Vector3f d = objectToWorld.InverseMultiplyVector3Affine(forward * -1.0f);
        m_PropertySheet->SetCommonColor(kObjectSpaceLightPos0, d.x, d.y, d.z, 0.0f);
    }
    else
    {
        const Vector3f p = objectToWorld.InverseMultiplyPoint3Affine(position);
        m_PropertySheet->SetCommonColor(kObjectSpaceLightPos0, p.x, p.y, p.z, 1.0f);
    }
    // Texture matrices.
    const Matrix4x4f m0 = GetMatrix(m_TextureMode0, m), mb0 = GetMatrix(m_TextureModeB0, m);
    // Each texture gets the matrix for the mode Precalc chose; an unused one has kTexNone and gets
    // the identity.
    if (TexEnv* env = m_PropertySheet->GetTexEnv(gLightTexture0))
        env->SetTextureMatrix(m0);
    if (TexEnv* env = m_PropertySheet->GetTexEnv(gLightTextureB0))
        env->SetTextureMatrix(mb0);
    m_PropertySheet->SetCommonMatrix(kSpotlightProjectionMatrix0, m0);
    m_PropertySheet->SetCommonMatrix(kSpotlightProjectionMatrixB0, mb0);
    // Keywords only when they change.
    if (m_KeywordIndex != gCurrentLightKeyword)
    {
        // The old keyword goes off before the new one comes on, so two light variants are not
        // enabled together. Going from a plain point light to a spot light disables entry 3 and
        // enables entry 0.
        if (gCurrentLightKeyword != kNoKeyword)
            Glazewerk::keywords::Disable(gLightKeywords[gCurrentLightKeyword]);
        Glazewerk::keywords::Enable(gLightKeywords[m_KeywordIndex]);
        gCurrentLightKeyword = m_KeywordIndex;
    }
    // Fixed-function light 0.
    GfxVertexLight light;
    if (m_FixedFunctionAttenuationOff == 0)
    {
        light.position[0] = position.x, light.position[1] = position.y, light.position[2] = position.z;
        light.position[3] = 1.0f;
        light.quadAtten = CalcQuadFac(m_Range);
    }
    else
    {
        // Here the falloff comes from textures or is not wanted, so the quadratic factor is 0 and
        // only direction or position matters.
        const Vector3f p = m_Type == kLightDirectional ? forward : position;
        light.position[0] = p.x, light.position[1] = p.y, light.position[2] = p.z;
        light.position[3] = m_Type == kLightDirectional ? 0.0f : 1.0f;
        light.quadAtten = 0.0f;
    }
    light.spotDirection[0] = 1, light.spotDirection[1] = 0, light.spotDirection[2] = 0, light.spotDirection[3] = 0;
    // A spot light is sent without a cone as well, because its cookie and falloff textures shape
    // it.
    light.spotAngle = -1.0f;
    light.color[0] = f.r, light.color[1] = f.g, light.color[2] = f.b, light.color[3] = f.a;
    light.range = m_Range;
    GfxDevice& device = GetGfxDevice();
    device.SetLight(0, light, false);
    device.EnableLight(0);
    // One colour for the whole object, taken at its origin with distance falloff applied.
    const ColorRGBAf centre = CalculateColor(objectToWorld.GetPosition()) * fade;
    m_PropertySheet->SetCommonColor(kObjectCenterModelLightColor0, centre.r, centre.g, centre.b, centre.a);
    // Installs the sheet itself, not a copy, once all its values are written. It remains the
    // global sheet until it is replaced or this light is destroyed.
    SetGlobalProperties(kGlobalSheetLight, m_PropertySheet);
}

IMPLEMENT_CLASS_HAS_INIT(Light)
IMPLEMENT_OBJECT_SERIALIZE(Light)
