// Lights, light classification and lightmaps: clamps, cookie rules, attenuation, importance, textures
// and keywords, the change counter, the pixel/vertex/ambient split and lightmap look-ups.

#include <functional>
#include <limits>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneNodes.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/Render/CameraTestSupport.h"

namespace
{
class LightTest : public CameraTest
{
protected:
    Light* MakeLight(int type, const Vector3f& position)
    {
        Krelo::GameObject* go = CreateGameObject("light", "Transform", "Light", nullptr);
        m_Objects.push_back(go);
        go->QueryComponent<Transform>()->SetPosition(position);
        Light* light = go->QueryComponent<Light>();
        light->SetType(type);
        go->Activate();
        return light;
    }
    Texture2D* MakeTexture(int width, int height)
    {
        Texture2D* t = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
        m_Objects.push_back(t);
        t->InitTexture(width, height, kTexFormatRGBA32, 0);
        return t;
    }
    // A node for an object of half size 1 at the position, in layer 0.
    RendererNode MakeNode(const Vector3f& position)
    {
        m_Slot.matrix.SetTranslate(position);
        m_Slot.bounds = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        RendererNode node;
        node.bounds = AABB(position, Vector3f(1, 1, 1));
        node.slot = &m_Slot;
        node.layer = 0;
        return node;
    }
    SceneSlot m_Slot{};
    DumbMemoryBlock m_Answer{64};
    DumbMemoryBlock m_Scratch{64};
};

std::vector<std::pair<int, float>> Entries(const SortableLights& lights, const std::vector<Light*>& order)
{
    // (index of the light in `order`, weight) of every used entry.
    std::vector<std::pair<int, float>> out;
    for (int k = 0; k < lights.pixelCount + lights.vertexCount; ++k)
    {
        const SortableLight& e = lights.Entries()[k];
        out.push_back({int(std::find(order.begin(), order.end(), e.light) - order.begin()), e.weight});
    }
    return out;
}
} // namespace

TEST_F(LightTest, SettersClampAndRaiseTheChangeCounter)
{
    Light* light = MakeLight(kLightSpot, Vector3f(0, 0, 0));
    const struct
    {
        float intensity, storedIntensity, angle, storedAngle, range, storedRange;
    } cases[] = {{9, 8, 0, 1, -1, 0}, {-1, 0, 200, 179, 5, 5}, {2, 2, 45, 45, 0, 0}};
    for (const auto& c : cases)
    {
        const UInt32 before = light->GetChangeCounter();
        light->SetIntensity(c.intensity);
        light->SetSpotAngle(c.angle);
        light->SetRange(c.range);
        EXPECT_EQ(light->GetIntensity(), c.storedIntensity);
        EXPECT_EQ(light->GetSpotAngle(), c.storedAngle);
        EXPECT_EQ(light->GetRange(), c.storedRange);
        EXPECT_EQ(light->GetChangeCounter(), before + 3);
    }
    // Every lighting change counts, the transform's too.
    const UInt32 before = light->GetChangeCounter();
    light->SetColor(ColorRGBAf(1, 0, 0, 1));
    light->SetAttenuate(false);
    light->SetCullingMask(1);
    light->SetRenderMode(kLightRenderModeNotImportant);
    light->SetType(kLightPoint);
    light->QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
    EXPECT_EQ(light->GetChangeCounter(), before + 6);
}

TEST_F(LightTest, CookieRules)
{
    Light* spot = MakeLight(kLightSpot, Vector3f(0, 0, 0));
    spot->SetCookie(MakeTexture(64, 32));
    EXPECT_EQ(spot->GetCookie(), nullptr);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Spotlight cookies must be square (width and height must be equal)");
    Texture2D* square = MakeTexture(32, 32);
    spot->SetCookie(square);
    EXPECT_EQ(spot->GetCookie(), square);
    // Point lights take cube maps only; a 2-D cookie is dropped, as a cube map is on a spot light.
    Light* point = MakeLight(kLightPoint, Vector3f(0, 0, 0));
    point->SetCookie(square);
    EXPECT_EQ(point->GetCookie(), nullptr);
    Cubemap* cube = static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap)));
    m_Objects.push_back(cube);
    cube->InitTexture(16, 16, kTexFormatRGBA32, 0, 6);
    point->SetCookie(cube);
    EXPECT_EQ(point->GetCookie(), cube);
    spot->SetCookie(cube);
    EXPECT_EQ(spot->GetCookie(), nullptr);
}

TEST_F(LightTest, AttenuationImportanceTexturesAndKeywords)
{
    Light* point = MakeLight(kLightPoint, Vector3f(0, 0, 0));
    point->SetRange(10.0f);
    EXPECT_NEAR(point->CalculateColor(Vector3f(10, 0, 0)).r, 1.0f / 26.0f, 1e-6f);
    EXPECT_NEAR(point->CalculateColor(Vector3f(2, 0, 0)).r, 0.5f, 1e-6f);
    EXPECT_EQ(point->GetImportance(), 1.0f);
    // Attenuated point lights use two falloff textures on this device.
    EXPECT_EQ(point->GetTextureCount(), 2);
    EXPECT_EQ(point->GetKeywordIndex(), 3);
    point->SetAttenuate(false);
    EXPECT_EQ(point->GetTextureCount(), 0);
    EXPECT_EQ(point->GetKeywordIndex(), 5) << "POINT_NOATT";
    EXPECT_EQ(point->CalculateColor(Vector3f(100, 0, 0)).r, 1.0f);
    Light* sun = MakeLight(kLightDirectional, Vector3f(0, 0, 0));
    EXPECT_FLOAT_EQ(sun->GetImportance(), 1.4f);
    EXPECT_EQ(sun->GetKeywordIndex(), 1);
    sun->SetCookie(MakeTexture(16, 16));
    EXPECT_FLOAT_EQ(sun->GetImportance(), 2.0f);
    EXPECT_EQ(sun->GetKeywordIndex(), 2);
    EXPECT_EQ(sun->GetTextureCount(), 1);
    EXPECT_EQ(sun->GetWorldBoundingBox().m_Extent.x, 1000000.0f);
    // Two pixel lights with the same keyword switch keywords only for the first.
    Light::ResetCurrentLightKeyword();
    Light* other = MakeLight(kLightDirectional, Vector3f(0, 0, 0));
    other->SetCookie(MakeTexture(16, 16));
    RendererNode node = MakeNode(Vector3f(0, 0, 0));
    sun->SetupPixelLight(node, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1), 1.0f);
    EXPECT_EQ(Light::GetCurrentLightKeyword(), 2);
    other->SetupPixelLight(node, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1), 1.0f);
    EXPECT_EQ(Light::GetCurrentLightKeyword(), 2);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LightTest, ClassificationSplitsLightsByBudget)
{
    // Three automatic directional lights of importances 3, 2 and 1 (luminance times 1.4).
    std::vector<Light*> lights;
    for (float lum : {3.0f, 2.0f, 1.0f})
    {
        Light* l = MakeLight(kLightDirectional, Vector3f(0, 0, 0));
        l->SetColor(ColorRGBAf(lum / 1.4f, lum / 1.4f, lum / 1.4f, 1));
        lights.push_back(l);
    }
    RendererNode node = MakeNode(Vector3f(0, 0, 0));
    const size_t at = m_RenderSettings->ClassifyLights(node, 2, true, m_Answer, m_Scratch);
    const SortableLights& answer = *m_Answer.At<SortableLights>(at);
    EXPECT_EQ(answer.pixelCount, 2);
    EXPECT_EQ(answer.vertexCount, 2);
    // The second light is split: its pixel share is (l - m) / (X - m) with l = 2 its importance, m = 1
    // that of the next light and X = q = 3 that of the previous one (m is not below q - l). The guard
    // against a zero divisor moves the share by less than 1e-3; the vertex entry takes the rest.
    const float l = 2.0f, m = 1.0f, q = 3.0f;
    const float share = (l - m) / (q - m);
    const auto entries = Entries(answer, lights);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].first, 0);
    EXPECT_FLOAT_EQ(entries[0].second, 1.0f);
    EXPECT_EQ(entries[1].first, 1);
    EXPECT_NEAR(entries[1].second, share, 1e-3f);
    EXPECT_EQ(entries[2].first, 1);
    EXPECT_NEAR(entries[1].second + entries[2].second, 1.0f, 1e-6f);
    EXPECT_EQ(entries[3].first, 2);
    EXPECT_FLOAT_EQ(entries[3].second, 1.0f);
    EXPECT_EQ(m_Scratch.GetUsed(), 0u) << "scratch released";
    // Always-per-pixel lights stay pixel lights beyond the budget; always-per-vertex never are.
    lights[2]->SetRenderMode(kLightRenderModeImportant);
    lights[0]->SetRenderMode(kLightRenderModeNotImportant);
    m_Answer.Clear();
    const SortableLights& modes = *m_Answer.At<SortableLights>(m_RenderSettings->ClassifyLights(node, 0, true, m_Answer, m_Scratch));
    EXPECT_EQ(modes.pixelCount, 1);
    EXPECT_EQ(modes.Entries()[0].light, lights[2]);
    EXPECT_EQ(modes.Entries()[modes.pixelCount + modes.vertexCount - 1].light, lights[0]);
    // A culling mask without the renderer's layer keeps every light out.
    for (Light* l : lights)
        l->SetCullingMask(2);
    m_Answer.Clear();
    const SortableLights& none = *m_Answer.At<SortableLights>(m_RenderSettings->ClassifyLights(node, 2, true, m_Answer, m_Scratch));
    EXPECT_EQ(none.pixelCount + none.vertexCount, 0);
    EXPECT_EQ(none.objectLightColor[0], 0.0f);
}

TEST_F(LightTest, LightsOfUnknownImportanceSortLast)
{
    // Importances 3, NaN (a colour a script set to NaN), 1 and 2: lights come by importance, the unknown
    // one last, whatever order they were made in.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float luminances[] = {3.0f, nan, 1.0f, 2.0f};
    std::vector<Light*> lights;
    for (float lum : luminances)
    {
        Light* l = MakeLight(kLightDirectional, Vector3f(0, 0, 0));
        l->SetColor(ColorRGBAf(lum, lum, lum, 1));
        lights.push_back(l);
    }
    RendererNode node = MakeNode(Vector3f(0, 0, 0));
    const SortableLights& answer = *m_Answer.At<SortableLights>(m_RenderSettings->ClassifyLights(node, 8, true, m_Answer, m_Scratch));
    std::vector<int> order;
    for (const auto& entry : Entries(answer, lights))
        order.push_back(entry.first);
    EXPECT_EQ(order, (std::vector<int>{0, 3, 2, 1}));
}

TEST_F(LightTest, ManyLightsFillVertexSlotsAndTheAmbient)
{
    // Ten automatic lights with budget 0: seven vertex lights, the eighth shared with the ambient, two folded.
    std::vector<Light*> lights;
    for (int i = 0; i < 10; ++i)
    {
        Light* l = MakeLight(kLightDirectional, Vector3f(0, 0, 0));
        const float c = 0.1f * float(10 - i);
        l->SetColor(ColorRGBAf(c, c, c, 1));
        lights.push_back(l);
    }
    RendererNode node = MakeNode(Vector3f(0, 0, 0));
    const SortableLights& answer =
        *m_Answer.At<SortableLights>(m_RenderSettings->ClassifyLights(node, 0, true, m_Answer, m_Scratch));
    EXPECT_EQ(answer.pixelCount, 0);
    EXPECT_EQ(answer.vertexCount, 8);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(answer.Entries()[k].weight, 1.0f);
    const float share = answer.Entries()[7].weight;
    EXPECT_GT(share, 0.0f);
    EXPECT_LT(share, 1.0f);
    const float folded = (1.0f - share) * 0.3f + 0.2f + 0.1f;
    EXPECT_NEAR(answer.objectLightColor[0], folded, 1e-5f);
    // Pixel lights not allowed: three always-per-pixel lights lead and the count stops at 8.
    for (int i = 0; i < 3; ++i)
        lights[9 - i]->SetRenderMode(kLightRenderModeImportant);
    m_Answer.Clear();
    const SortableLights& vertexOnly =
        *m_Answer.At<SortableLights>(m_RenderSettings->ClassifyLights(node, 4, false, m_Answer, m_Scratch));
    EXPECT_EQ(vertexOnly.pixelCount, 0);
    EXPECT_EQ(vertexOnly.vertexCount, 8);
    EXPECT_EQ(vertexOnly.Entries()[0].light, lights[7]);
}

TEST_F(LightTest, PointLightNeedsItsSphereToReachTheObject)
{
    // The boxes overlap but the sphere misses the corner region of the local box.
    Light* point = MakeLight(kLightPoint, Vector3f(1.9f, 1.9f, 1.9f));
    point->SetRange(1.0f);
    RendererNode node = MakeNode(Vector3f(0, 0, 0));
    EXPECT_EQ(m_RenderSettings->CullLights(node.bounds, m_Slot.bounds, m_Slot.matrix, 1, m_Scratch), 0);
    point->SetRange(1.6f);
    EXPECT_EQ(m_RenderSettings->CullLights(node.bounds, m_Slot.bounds, m_Slot.matrix, 1, m_Scratch), 1);
}

TEST_F(LightTest, DestroyedLightsLeaveTheList)
{
    Light* light = MakeLight(kLightPoint, Vector3f(0, 0, 0));
    EXPECT_EQ(m_RenderSettings->GetLights().size(), 1u);
    DestroyObject(light->GetGameObjectPtr());
    m_Objects.pop_back();
    EXPECT_TRUE(m_RenderSettings->GetLights().empty());
    RendererNode node = MakeNode(Vector3f(0, 0, 0));
    const SortableLights& answer =
        *m_Answer.At<SortableLights>(m_RenderSettings->ClassifyLights(node, 2, true, m_Answer, m_Scratch));
    EXPECT_EQ(answer.pixelCount + answer.vertexCount, 0);
}

TEST_F(LightTest, FogAndLightmapLookups)
{
    EXPECT_EQ(m_RenderSettings->CalcFogFactor(100.0f), 0.0f);
    m_RenderSettings->SetUseFog(true);
    EXPECT_EQ(m_RenderSettings->GetFogMode(), 3);
    m_RenderSettings->SetFogDensity(0.01f);
    EXPECT_NEAR(m_RenderSettings->CalcFogFactor(100.0f), 1.0f - std::exp(-1.0f), 1e-6f);
    m_RenderSettings->SetFogDensity(4.0f);
    m_RenderSettings->CheckConsistency();
    EXPECT_EQ(m_RenderSettings->GetFogDensity(), 1.0f);
    // Lightmaps: past the list and unresolved references give none, 255 is none.
    Texture2D* map = MakeTexture(8, 8);
    std::vector<LightmapData> maps(2);
    maps[0].m_Lightmap = map;
    maps[1].m_Lightmap = PPtr<Texture2D>();
    m_LightmapSettings->SetLightmaps(maps);
    const struct
    {
        int index;
        SInt32 texture;
    } cases[] = {{0, map->GetInstanceID()}, {1, 0}, {3, 0}, {255, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(m_LightmapSettings->GetLightmapTexture(c.index), c.texture) << c.index;
    m_LightmapSettings->SetLightmaps(std::vector<LightmapData>());
    EXPECT_EQ(m_LightmapSettings->GetLightmapTexture(0), 0);
}

// A vertex light sends its transform's world place as it stands after each change: of the light, of a
// parent, of the hierarchy, and while the light was off.
TEST_F(LightTest, VertexLightFollowsEveryTransformChange)
{
    Light* spot = MakeLight(kLightSpot, Vector3f(0, 0, 0));
    Transform* own = spot->QueryComponent<Transform>();
    Krelo::GameObject* parentObject = CreateGameObject("parent", "Transform", nullptr);
    m_Objects.push_back(parentObject);
    Transform* parent = parentObject->QueryComponent<Transform>();
    parent->SetPosition(Vector3f(1, 2, 3));
    parent->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.6f));
    ASSERT_TRUE(own->SetParent(parent));
    own->SetLocalPosition(Vector3f(0, 1, 0));
    const struct
    {
        const char* change;
        std::function<void()> apply;
    } steps[] = {
        {"first", [] {}},
        {"unchanged", [] {}},
        {"light moved", [&] { own->SetLocalPosition(Vector3f(2, 0, -1)); }},
        {"light turned", [&] { own->SetLocalRotationSafe(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.4f)); }},
        {"parent moved", [&] { parent->SetPosition(Vector3f(-3, 0, 1)); }},
        {"parent turned", [&] { parent->SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), -0.8f)); }},
        {"parent scaled", [&] { parent->SetLocalScale(Vector3f(2, 2, 2)); }},
        {"moved while off",
         [&] {
             spot->SetEnabled(false);
             parent->SetPosition(Vector3f(5, 5, 5));
             spot->SetEnabled(true);
         }},
        {"unparented", [&] { own->SetParent(nullptr); }},
    };
    for (const auto& step : steps)
    {
        step.apply();
        spot->SetupVertexLight(0, 1.0f);
        const GfxVertexLight& sent = m_Device->GetState().lights[0].sent;
        const Vector3f position = own->GetPosition(), forward = own->TransformDirection(Vector3f(0, 0, 1));
        EXPECT_EQ(Vector3f(sent.position[0], sent.position[1], sent.position[2]), position) << step.change;
        EXPECT_EQ(Vector3f(sent.spotDirection[0], sent.spotDirection[1], sent.spotDirection[2]), forward)
            << step.change;
    }
    EXPECT_TRUE(Errors().empty());
}
