// The render queue through the camera pipeline: order by queue, depth and material, renderables at
// their queue positions, pass light modes, objects without materials, and real frames on the driver.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>

#include "External/glazewerk/Library/ChannelAssigns.h"
#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "External/glazewerk/Library/Pass.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/DrawUtil.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderMaterialHooks.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Camera/QueueMaterialHooks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/QualitySettings.h"
#include "tests/Render/CameraTestSupport.h"
#include "tests/Utilities/ReferenceFrame.h"

namespace
{
// Stand-ins for materials: any engine object, with a queue, one pass of a light mode and a colour.
struct FakeMaterial
{
    int queue = 2000;
    int lightMode = 9;
    ColorRGBAf color{1, 0, 0, 1};
    // Fixed-function lighting with a white material instead of a flat colour.
    bool lit = false;
    ColorRGBAf specular{1, 1, 1, 1};
};
std::map<Object*, FakeMaterial> gMaterials;
std::vector<std::string> gDraws;
Object* gDefault = nullptr;
// The object matrices the shared sheet holds at each draw.
std::vector<std::pair<Matrix4x4f, Matrix4x4f>> gDrawMatrices;
// The light sheet's specular colour at each draw (none without a light sheet).
std::vector<ColorRGBAf> gDrawSpeculars;
// The device's vertex lights at each draw: per slot on or off, and an on light's colour and position.
std::vector<std::vector<float>> gDrawLights;

Shader* ResolveShader(Object* material, Shader*, std::string const&, int& subShader)
{
    subShader = 0;
    return gMaterials.count(material) != 0 ? reinterpret_cast<Shader*>(material) : nullptr;
}
int Queue(Object* material) { return gMaterials[material].queue; }
int PassCount(Shader*, int) { return 1; }
UInt32 PassFlags(Shader* shader, int, int)
{
    return UInt32(gMaterials[reinterpret_cast<Object*>(shader)].lightMode) << 16 | (7u << 24);
}
bool SetPass(Object* material, Shader*, int, int)
{
    const FakeMaterial& m = gMaterials[material];
    GfxDevice& device = GetGfxDevice();
    device.SetLighting(m.lit, false);
    const float rgba[4] = {m.color.r, m.color.g, m.color.b, m.color.a};
    device.SetColor(rgba);
    if (m.lit)
    {
        const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
        device.SetMaterial(white, white, black, black, 0.0f);
    }
    device.SetDepthParams(kDepthWriteOn, kFuncLEqual);
    gDraws.push_back(material->GetName());
    std::vector<float> lights;
    for (const LightStateGLES& light : device.GetState().lights)
    {
        lights.push_back(float(light.enabled));
        if (light.enabled == 1)
        {
            lights.insert(lights.end(), light.sent.color, light.sent.color + 4);
            lights.insert(lights.end(), light.sent.position, light.sent.position + 4);
        }
    }
    gDrawLights.push_back(lights);
    if (Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared))
        gDrawMatrices.emplace_back(*sheet->FindMatrix(Glazewerk::kCommonMatrixProps[Glazewerk::kObject2World]),
                                   *sheet->FindMatrix(Glazewerk::kCommonMatrixProps[Glazewerk::kWorld2Object]));
    if (Glazewerk::GlobalPropertySheet* light = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetLight))
        if (const ColorRGBAf* c = light->FindColor(Glazewerk::kCommonColorProps[Glazewerk::kSpecularLightColor0]))
            gDrawSpeculars.push_back(*c);
    return true;
}
Object* DefaultMaterial() { return gDefault; }
bool FindColor(Object* material, Glazewerk::FastPropertyName const& name, ColorRGBAf& out)
{
    if (gMaterials.count(material) == 0 || std::strcmp(name.GetName(), "_SpecColor") != 0)
        return false;
    out = gMaterials[material].specular;
    return true;
}

class RenderQueueTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        gMaterials.clear();
        gDraws.clear();
        gDrawMatrices.clear();
        gDrawSpeculars.clear();
        gDrawLights.clear();
        gDefault = nullptr;
        RenderMaterialHooks hooks;
        hooks.resolveShader = &ResolveShader;
        hooks.renderQueue = &Queue;
        hooks.passCount = &PassCount;
        hooks.passFlags = &PassFlags;
        hooks.setPass = &SetPass;
        hooks.defaultMaterial = &DefaultMaterial;
        hooks.findColor = &FindColor;
        SetRenderMaterialHooks(hooks);
        m_Cube = MakeCube(0.5f);
        m_Objects.push_back(m_Cube);
    }
    void TearDown() override
    {
        SetRenderMaterialHooks(RenderMaterialHooks());
        CameraTest::TearDown();
    }
    Object* MakeMaterial(const char* name, int queue, int lightMode = 9)
    {
        Krelo::Material* object = static_cast<Krelo::Material*>(Object::Produce(ClassID(Material)));
        object->SetName(name);
        m_Objects.push_back(object);
        FakeMaterial m;
        m.queue = queue;
        m.lightMode = lightMode;
        gMaterials[object] = m;
        return object;
    }
    Renderer* MakeObject(Object* material, const Vector3f& position)
    {
        Krelo::GameObject* go = MakeRendered(m_Cube, position);
        Renderer* renderer = go->QueryComponent<Renderer>();
        renderer->SetMaterial(static_cast<Krelo::Material*>(material), 0);
        return renderer;
    }
    void RenderFrame()
    {
        Renderer::UpdateAllRenderers();
        GetRenderManager()->RenderCameras();
    }
    Mesh* m_Cube = nullptr;
};

// One change of a table of them, applied before a frame.
struct ChangeStep
{
    const char* change;
    std::function<void()> apply;
};

// Draws itself into the draw log at its queue position.
class LoggingRenderable : public Renderable
{
public:
    void RenderRenderable(int queue, Shader*, std::string const&) override
    {
        gDraws.push_back("renderable " + std::to_string(queue));
        if (onRender)
            onRender();
    }
    std::function<void()> onRender;
};
} // namespace

TEST_F(RenderQueueTest, DrawOrderByQueueDepthAndMaterial)
{
    MakeCamera(Vector3f(0, 0, 0), 0);
    Object* glassNear = MakeMaterial("glass near", 3000);
    Object* glassFar = MakeMaterial("glass far", 3000);
    Object* opaqueB = MakeMaterial("opaque b", 2000);
    Object* opaqueA = MakeMaterial("opaque a", 2000);
    Object* background = MakeMaterial("background", 1000);
    MakeObject(glassNear, Vector3f(0, 0, 4));
    MakeObject(glassFar, Vector3f(0.5f, 0, 12));
    // Opaque objects go by material instance ID whatever the distance: a has the smaller one.
    if (opaqueA->GetInstanceID() > opaqueB->GetInstanceID())
        std::swap(gMaterials[opaqueA], gMaterials[opaqueB]), std::swap(opaqueA, opaqueB);
    opaqueA->SetName("opaque a");
    opaqueB->SetName("opaque b");
    MakeObject(opaqueA, Vector3f(0, 0, 3));
    MakeObject(opaqueB, Vector3f(0, 0.5f, 20));
    MakeObject(background, Vector3f(0, 0, 2));
    LoggingRenderable renderable;
    GetRenderManager()->AddCameraRenderable(&renderable, 2501);
    RenderFrame();
    EXPECT_EQ(gDraws, (std::vector<std::string>{"background", "opaque a", "opaque b", "renderable 2501", "glass far",
                                                "glass near"}));
    GetRenderManager()->RemoveCameraRenderable(&renderable);
    EXPECT_TRUE(Errors().empty());
}

// The pass order is total also when depths are unknown (NaN) or infinite, so the sort's result is
// defined: transparent passes go back to front with NaN depths first, in object order.
TEST(RenderQueueSort, NonFiniteDepthsAreOrderedDeterministically)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    RetainedRenderQueue queue;
    std::mt19937 random(26);
    std::uniform_real_distribution<float> distance(-400.0f, 0.0f);
    for (int i = 0; i < 64; ++i)
    {
        const float depth = i % 8 == 3 ? nan : i == 10 ? -inf : i == 20 ? inf : distance(random);
        queue.m_Hot.push_back(RenderObjectDataHot{nullptr, 3000, 0, depth});
        queue.m_Passes.push_back(RenderPassData{i, kPassFirstPassBit});
    }
    std::shuffle(queue.m_Passes.begin(), queue.m_Passes.end(), random);
    const std::vector<RenderPassData> passes = queue.m_Passes;
    auto before = [&](size_t a, size_t b) { return queue.RenderObjectSorter(passes[a], passes[b]); };
    for (size_t a = 0; a < passes.size(); ++a)
        for (size_t b = 0; b < passes.size(); ++b)
        {
            if (a != b)
            {
                ASSERT_NE(before(a, b), before(b, a))
                    << "objects " << passes[a].objectIndex << " and " << passes[b].objectIndex;
            }
            for (size_t c = 0; c < passes.size(); ++c)
            {
                if (before(a, b) && before(b, c))
                {
                    ASSERT_TRUE(before(a, c));
                }
            }
        }

    queue.SortRenderPassData();
    std::vector<int> order, expected;
    for (const RenderPassData& pass : queue.m_Passes)
        order.push_back(pass.objectIndex);
    for (int i = 0; i < 64; ++i)
        expected.push_back(i);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const float da = queue.m_Hot[a].depth, db = queue.m_Hot[b].depth;
        return std::isnan(da) != std::isnan(db) ? std::isnan(da) : !std::isnan(da) && da < db;
    });
    EXPECT_EQ(order, expected);
}

TEST_F(RenderQueueTest, RenderablesDrawWithoutObjects)
{
    MakeCamera(Vector3f(0, 0, 0), 0);
    LoggingRenderable renderable;
    GetRenderManager()->AddCameraRenderable(&renderable, 2501);
    GetRenderManager()->AddCameraRenderable(&renderable, 3000);
    RenderFrame();
    EXPECT_EQ(gDraws, (std::vector<std::string>{"renderable 2501", "renderable 3000"}));
    GetRenderManager()->RemoveCameraRenderable(&renderable);
}

TEST_F(RenderQueueTest, PassLightModes)
{
    // Each light mode by its name in the shader language: when a pass of it runs for an object with P
    // pixel and V vertex lights, and how it is lit then.
    const struct
    {
        const char* name;
        bool (*runs)(int p, int v);
        int handling;
    } rules[] = {
        {"VERTEX", [](int, int v) { return v > 0; }, kPassLightsVertex},
        {"VERTEXORNONE", [](int p, int) { return p == 0; }, kPassLightsVertex},
        {"VERTEXONLY", [](int p, int v) { return p == 0 && v > 0; }, kPassLightsVertex},
        {"PIXELONLY", [](int p, int v) { return p > 0 && v == 0; }, kPassLightsPixel},
        {"PIXEL", [](int p, int) { return p > 0; }, kPassLightsPixel},
        {"VERTEXORPIXEL", [](int p, int v) { return p > 0 || v > 0; }, kPassLightsVertex},
        {"VERTEXANDPIXEL", [](int p, int v) { return p > 0 && v > 0; }, kPassLightsVertex},
        {"PIXELORNONE", [](int, int v) { return v == 0; }, kPassNoLights},
        {"NONE", [](int p, int v) { return p == 0 && v == 0; }, kPassNoLights},
        {"ALWAYS", [](int, int) { return true; }, kPassLightsVertex},
        // Shadow passes never run in this queue
        {"SHADOWCASTER", [](int, int) { return false; }, 0},
        {"SHADOWCOLLECTOR", [](int, int) { return false; }, 0},
    };
    const char* const* names = Glazewerk::kPassLightModeTypeNames;
    for (const auto& rule : rules)
    {
        const int mode = int(std::find_if(names, names + Glazewerk::kLightModeCount,
                                          [&](const char* name) { return std::strcmp(name, rule.name) == 0; }) -
                             names);
        ASSERT_LT(mode, Glazewerk::kLightModeCount) << rule.name;
        for (int p = 0; p <= 2; ++p)
            for (int v = 0; v <= 2; ++v)
                EXPECT_EQ(PassLightHandling(mode, p, v), rule.runs(p, v) ? rule.handling : 0)
                    << rule.name << " P=" << p << " V=" << v;
    }
    EXPECT_EQ(PassLightHandling(Glazewerk::kLightModeCount, 1, 1), 0) << "no such mode";
    // Through the queue: a PIXEL pass on an object no pixel light reaches is not drawn, VERTEXORNONE is.
    MakeCamera(Vector3f(0, 0, 0), 0);
    MakeObject(MakeMaterial("pixel", 2000, Glazewerk::kLightModePixel), Vector3f(0, 0, 5));
    MakeObject(MakeMaterial("vertex or none", 2000, Glazewerk::kLightModeVertexOrNone), Vector3f(0, 0, 6));
    RenderFrame();
    EXPECT_EQ(gDraws, (std::vector<std::string>{"vertex or none"}));
}

TEST_F(RenderQueueTest, MissingMaterialsAndRenderersLeavingMidFrame)
{
    MakeCamera(Vector3f(0, 0, 0), 0);
    // A null material without a default and one the material layer does not know draw nothing.
    Renderer* unset = MakeObject(nullptr, Vector3f(0, 0, 5));
    Krelo::Material* unknown = static_cast<Krelo::Material*>(Object::Produce(ClassID(Material)));
    m_Objects.push_back(unknown);
    MakeObject(unknown, Vector3f(0, 0, 6));
    Renderer* late = MakeObject(MakeMaterial("late", 3000), Vector3f(0, 0, 7));
    // A renderable that destroys a renderer before it is drawn.
    LoggingRenderable renderable;
    Krelo::GameObject* lateObject = late->GetGameObjectPtr();
    renderable.onRender = [&] {
        if (lateObject != nullptr)
        {
            m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), lateObject));
            DestroyObject(lateObject);
            lateObject = nullptr;
        }
    };
    GetRenderManager()->AddCameraRenderable(&renderable, 2500);
    RenderFrame();
    EXPECT_EQ(gDraws, (std::vector<std::string>{"renderable 2500"}));
    // The default material stands in for a null slot.
    gDefault = MakeMaterial("default", 2000);
    gDraws.clear();
    RenderFrame();
    EXPECT_EQ(gDraws, (std::vector<std::string>{"default", "renderable 2500"}));
    (void)unset;
    GetRenderManager()->RemoveCameraRenderable(&renderable);
    // Without a material layer nothing is drawn at all.
    SetRenderMaterialHooks(RenderMaterialHooks());
    gDraws.clear();
    RenderFrame();
    EXPECT_TRUE(gDraws.empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(RenderQueueTest, FrameClearsToBackgroundAndDrawsTheCube)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, -3), 0);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    MakeObject(MakeMaterial("red", 2000), Vector3f(0, 0, 0));
    RenderFrame();
    const std::vector<int> centre = Pixel(160, 240);
    EXPECT_NEAR(centre[0], 255, 8);
    EXPECT_NEAR(centre[2], 0, 8);
    const std::vector<int> corner = Pixel(5, 5);
    EXPECT_NEAR(corner[0], 0, 8);
    EXPECT_NEAR(corner[2], 255, 8);
    // Skybox mode without any skybox material clears to the background colour too.
    camera->SetClearFlags(Camera::kSkybox);
    camera->SetBackgroundColor(ColorRGBAf(0, 1, 0, 1));
    RenderFrame();
    EXPECT_NEAR(Pixel(5, 5)[1], 255, 8);
    // A camera covering the left half leaves the right half alone.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    camera->SetBackgroundColor(ColorRGBAf(1, 1, 1, 1));
    camera->SetClearFlags(Camera::kSolidColor);
    RenderFrame();
    EXPECT_NEAR(Pixel(5, 5)[0], 255, 8);
    EXPECT_NEAR(Pixel(315, 5)[0], 0, 8);
}

TEST_F(RenderQueueTest, VertexLitCubeMatchesItsReferenceFrame)
{
    // A cube turned 45 degrees, lit from the left by a directional light, with ambient light.
    Camera* camera = MakeCamera(Vector3f(0, 0, -3), 0);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.2f, 1));
    m_RenderSettings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1));
    Krelo::GameObject* sunObject = CreateGameObject("sun", "Transform", "Light", nullptr);
    m_Objects.push_back(sunObject);
    sunObject->QueryComponent<Transform>()->SetRotation(Quaternionf(0, 0.70710678f, 0, 0.70710678f));
    sunObject->Activate();
    Light* sun = sunObject->QueryComponent<Light>();
    sun->SetType(kLightDirectional);
    m_Cube->RecalculateNormals();
    Object* material = MakeMaterial("lit", 2000, 9);
    gMaterials[material].lit = true;
    Renderer* renderer = MakeObject(material, Vector3f(0, 0, 0));
    renderer->QueryComponent<Transform>()->SetRotation(Quaternionf(0, 0.38268343f, 0, 0.92387953f));
    Glazewerk::ChannelAssigns channels;
    channels.Bind(Glazewerk::kShaderChannelVertex, Glazewerk::kVertexCompVertex);
    channels.Bind(Glazewerk::kShaderChannelNormal, Glazewerk::kVertexCompNormal);
    DrawUtil::SetCurrentChannels(&channels);
    RenderFrame();
    DrawUtil::SetCurrentChannels(nullptr);
    EXPECT_TRUE(Errors().empty());

    // Independent of the reference: the lit left side is brighter than the right, the background shows.
    const std::vector<int> left = Pixel(135, 240), right = Pixel(185, 240), background = Pixel(5, 5);
    EXPECT_GT(left[0], right[0] + 40) << "lit side";
    EXPECT_GT(right[0], background[0]) << "ambient on the dark side";
    EXPECT_NEAR(background[2], 51, 8);

    // Against the reference, sampled: a unit or two per channel may differ between CPUs.
    const std::vector<UInt8> frame = reference_frame::Sample(m_Context.ReadPixels(), 320, 480, 4);
    const std::vector<UInt8> reference =
        reference_frame::ExpectMatches(std::string(KRELO_FIXTURES) + "/Render/lit_cube.ppm", frame, 80, 120, 6, 40);
    ASSERT_EQ(reference.size(), frame.size());
    // The reference shows the same: lit left, dark right.
    const auto at = [&](int x, int y) { return int(reference[(size_t(y / 4) * 80 + size_t(x / 4)) * 3]); };
    EXPECT_GT(at(135, 240), at(185, 240) + 40);
}

TEST_F(RenderQueueTest, RealMaterialsDrawThroughTheQueue)
{
    // The material layer's own answers in place of the stand-ins: a flat green unlit pass. The default
    // material is made first, so the green one sorts before it (opaque draws go by material, newest first).
    InstallQueueMaterialHooks();
    Krelo::Material::GetDefault();
    Camera* camera = MakeCamera(Vector3f(0, 0, -3), 0);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    Krelo::Material* green = Krelo::Material::CreateMaterial(
        "Shader \"Test/Green\" { SubShader { Pass { Lighting Off Color (0,1,0,1) } } }", 0);
    ASSERT_NE(green, nullptr);
    m_Objects.push_back(green);
    Renderer* middle = MakeObject(green, Vector3f(0, 0, 0));
    RenderFrame();
    const std::vector<int> centre = Pixel(160, 240);
    EXPECT_NEAR(centre[0], 0, 8);
    EXPECT_NEAR(centre[1], 255, 8);
    EXPECT_NEAR(centre[2], 0, 8);
    EXPECT_NEAR(Pixel(5, 5)[2], 255, 8) << "the background around the cube";
    // A renderer whose material slot is empty, drawn right after the green pass, to the right of the
    // green cube: it looks as the default material draws it, never green from the pass before.
    middle->SetEnabled(false);
    MakeObject(green, Vector3f(-1, 0, 0));
    Renderer* empty = MakeObject(nullptr, Vector3f(1, 0, 0));
    RenderFrame();
    const std::vector<int> emptySlot = Pixel(290, 240);
    EXPECT_NEAR(Pixel(30, 240)[1], 255, 8) << "the green cube on the left";
    EXPECT_FALSE(std::abs(emptySlot[0]) <= 8 && std::abs(emptySlot[1] - 255) <= 8 && std::abs(emptySlot[2]) <= 8)
        << "the green pass again";
    empty->SetMaterial(Krelo::Material::GetDefault(), 0);
    RenderFrame();
    const std::vector<int> withDefault = Pixel(290, 240);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(emptySlot[size_t(channel)], withDefault[size_t(channel)], 8) << "channel " << channel;
    EXPECT_TRUE(Errors().empty());
}

// The material layer's colour for the queue: a colour property's value, zeros for a property of another
// kind under the name, nothing for a name the material lacks.
TEST_F(RenderQueueTest, RealMaterialsGiveTheQueueTheirColours)
{
    InstallQueueMaterialHooks();
    Krelo::Material* material = Krelo::Material::CreateMaterial(R"(Shader "Test/Colours" {
      Properties { _Color ("Main", Color) = (0.25,0.5,0.75,1) _Shine ("Shine", Float) = 3 _MainTex ("Base", 2D) = "white" {} }
      SubShader { Pass { Color [_Color] } } })", 0);
    ASSERT_NE(material, nullptr);
    m_Objects.push_back(material);
    struct Case
    {
        const char* name;
        bool found;
        ColorRGBAf color;
    };
    const Case cases[] = {{"_Color", true, ColorRGBAf(0.25f, 0.5f, 0.75f, 1)},
                          {"_Shine", true, ColorRGBAf(0, 0, 0, 0)},
                          {"_MainTex", true, ColorRGBAf(0, 0, 0, 0)},
                          {"_SpecColor", false, ColorRGBAf(9, 9, 9, 9)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ColorRGBAf out(9, 9, 9, 9);
        EXPECT_EQ(c.found, GetRenderMaterialHooks().findColor(material, Glazewerk::FastPropertyName(c.name), out));
        EXPECT_EQ(c.color.r, out.r);
        EXPECT_EQ(c.color.g, out.g);
        EXPECT_EQ(c.color.b, out.b);
        EXPECT_EQ(c.color.a, out.a);
    }
    ColorRGBAf none;
    EXPECT_FALSE(GetRenderMaterialHooks().findColor(nullptr, Glazewerk::FastPropertyName("_Color"), none));
}

TEST_F(RenderQueueTest, LitPassWithoutLightModeDrawsWhenPixelLightsAreAllowed)
{
    // A lit pass without a light mode runs only without pixel lights: its shader has no pixel-lit pass,
    // so the sun must reach it as a vertex light even though the quality level allows pixel lights.
    QualitySettings* quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
    quality->SetPixelLightCount(2);
    GetManagerContext().m_Managers[ManagerContext::kQualitySettings] = quality;
    ASSERT_EQ(m_RenderSettings->GetPixelLightCount(), 2);
    InstallQueueMaterialHooks();
    Camera* camera = MakeCamera(Vector3f(0, 0, -3), 0);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    Krelo::GameObject* sunObject = CreateGameObject("sun", "Transform", "Light", nullptr);
    m_Objects.push_back(sunObject);
    sunObject->Activate();
    sunObject->QueryComponent<Light>()->SetType(kLightDirectional);
    m_Cube->RecalculateNormals();
    Krelo::Material* lit = Krelo::Material::CreateMaterial(
        "Shader \"Test/Lit\" { SubShader { Pass { Material { Diffuse (1,1,1,1) } Lighting On } } }", 0);
    ASSERT_NE(lit, nullptr);
    m_Objects.push_back(lit);
    MakeObject(lit, Vector3f(0, 0, 0));
    RenderFrame();
    const std::vector<int> centre = Pixel(160, 240);
    EXPECT_LT(centre[2], 200) << "the cube covers the background";
    EXPECT_GT(centre[0], 40) << "lit by the sun";
    EXPECT_TRUE(Errors().empty());
    GetManagerContext().m_Managers[ManagerContext::kQualitySettings] = nullptr;
    DestroyObject(quality);
}

// The object matrices a draw sees are the renderer's transform's as it stands at that frame: each change
// to the transform or to one above it reaches the next frame's draw.
TEST_F(RenderQueueTest, ObjectMatricesFollowEveryTransformChange)
{
    MakeCamera(Vector3f(0, 0, -10), 0);
    Renderer* renderer = MakeObject(MakeMaterial("cube", 2000), Vector3f(0, 0, 0));
    Transform* child = renderer->QueryComponent<Transform>();
    Krelo::GameObject* parentObject = CreateGameObject("parent", "Transform", nullptr);
    Krelo::GameObject* otherObject = CreateGameObject("other", "Transform", nullptr);
    m_Objects.push_back(parentObject);
    m_Objects.push_back(otherObject);
    Transform* parent = parentObject->QueryComponent<Transform>();
    Transform* other = otherObject->QueryComponent<Transform>();
    parent->SetPosition(Vector3f(0.5f, 0, 2));
    parent->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.3f));
    other->SetPosition(Vector3f(-0.5f, 0.25f, 1));
    other->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), -0.4f));
    ASSERT_TRUE(child->SetParent(parent));
    child->SetLocalPosition(Vector3f(0.25f, 0.5f, 0));
    const ChangeStep steps[] = {
        {"first frame", [] {}},
        {"unchanged", [] {}},
        {"child moved", [&] { child->SetLocalPosition(Vector3f(-0.5f, 0, 1)); }},
        {"child turned", [&] { child->SetLocalRotationSafe(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.7f)); }},
        {"parent moved", [&] { parent->SetPosition(Vector3f(0, -0.5f, 3)); }},
        {"parent turned", [&] { parent->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.5f)); }},
        {"parent scaled", [&] { parent->SetLocalScale(Vector3f(2, 1, 0.5f)); }},
        {"other parent", [&] { child->SetParent(other); }},
        {"no parent", [&] { child->SetParent(nullptr); }},
    };
    for (const auto& step : steps)
    {
        step.apply();
        gDrawMatrices.clear();
        RenderFrame();
        ASSERT_EQ(gDrawMatrices.size(), 1u) << step.change;
        Matrix4x4f objectToWorld, worldToObject;
        child->GetLocalToWorldAndWorldToLocalMatrixNoScale(objectToWorld, worldToObject);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ(gDrawMatrices[0].first[i], objectToWorld[i]) << step.change << ", element " << i;
            EXPECT_EQ(gDrawMatrices[0].second[i], worldToObject[i]) << step.change << ", element " << i;
        }
    }
    EXPECT_TRUE(Errors().empty());
}

// A renderer's world scale bits are those of its transform's world matrix, negative scales cancelling in
// pairs over the chain.
TEST_F(RenderQueueTest, RendererTransformTypeMatchesTheWorldMatrixOfEveryChain)
{
    const struct
    {
        Vector3f grandparent, parent, child;
    } chains[] = {
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}},    {{2, 2, 2}, {1, 1, 1}, {1, 1, 1}},    {{1, 1, 1}, {1, 2, 1}, {1, 1, 1}},
        {{1, 1, 1}, {1, 1, 1}, {-1, 1, 1}},   {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}},  {{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}},
        {{1, 1, 1}, {-2, -2, 1}, {3, 3, 3}},  {{-1, -1, -1}, {1, 1, 1}, {1, 1, 1}}, {{0.5f, 1, 1}, {1, 1, 1}, {-1, -1, 1}},
    };
    for (const auto& chain : chains)
    {
        std::vector<Krelo::GameObject*> objects;
        for (const Vector3f& scale : {chain.grandparent, chain.parent, chain.child})
        {
            Krelo::GameObject* go = CreateGameObject("level", "Transform", nullptr);
            Transform* t = go->QueryComponent<Transform>();
            if (!objects.empty())
                t->SetParent(objects.back()->QueryComponent<Transform>(), 0);
            t->SetLocalScale(scale);
            t->SetLocalRotationSafe(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.25f * float(objects.size())));
            objects.push_back(go);
        }
        for (Krelo::GameObject* go : objects)
        {
            const Transform& t = *go->QueryComponent<Transform>();
            Matrix4x4f world;
            EXPECT_EQ(int(Renderer::WorldTransformType(t)), int(t.CalculateTransformMatrix(world)))
                << chain.grandparent.x << " " << chain.parent.x << " " << chain.child.x;
        }
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            DestroyObject(*it);
    }
}

// A pixel light's pass sees the specular colour of the material it draws, also after the colour changed.
TEST_F(RenderQueueTest, PixelLitPassesTakeTheirMaterialsSpecularColour)
{
    QualitySettings* quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
    quality->SetPixelLightCount(1);
    GetManagerContext().m_Managers[ManagerContext::kQualitySettings] = quality;
    MakeCamera(Vector3f(0, 0, 0), 0);
    Krelo::GameObject* lamp = CreateGameObject("lamp", "Transform", "Light", nullptr);
    m_Objects.push_back(lamp);
    lamp->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 4));
    Light* light = lamp->QueryComponent<Light>();
    light->SetType(kLightPoint);
    light->SetColor(ColorRGBAf(1, 1, 1, 1));
    light->SetIntensity(1);
    lamp->Activate();
    Object* pixel = MakeMaterial("pixel", 2000, Glazewerk::kLightModePixel);
    gMaterials[pixel].specular = ColorRGBAf(0.25f, 0.5f, 0.75f, 1);
    MakeObject(pixel, Vector3f(0, 0, 5));
    for (const ColorRGBAf& specular : {ColorRGBAf(0.25f, 0.5f, 0.75f, 1), ColorRGBAf(1, 0, 0.5f, 1)})
    {
        gMaterials[pixel].specular = specular;
        gDraws.clear();
        gDrawSpeculars.clear();
        RenderFrame();
        ASSERT_EQ(gDraws, (std::vector<std::string>{"pixel"}));
        ASSERT_EQ(gDrawSpeculars.size(), 1u);
        // The light's colour at full weight times the material's specular colour.
        EXPECT_FLOAT_EQ(gDrawSpeculars[0].r, specular.r);
        EXPECT_FLOAT_EQ(gDrawSpeculars[0].g, specular.g);
        EXPECT_FLOAT_EQ(gDrawSpeculars[0].b, specular.b);
    }
    EXPECT_TRUE(Errors().empty());
    GetManagerContext().m_Managers[ManagerContext::kQualitySettings] = nullptr;
    DestroyObject(quality);
}

// An object's lights are kept from frame to frame while nothing they depend on changes: after each change
// to a light, to the object or to the lighting budget, the next frame's draw has the vertex lights that a
// camera classifying afresh gives it.
TEST_F(RenderQueueTest, KeptLightsFollowEveryChangeTheyDependOn)
{
    QualitySettings* quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
    quality->SetPixelLightCount(0);
    GetManagerContext().m_Managers[ManagerContext::kQualitySettings] = quality;
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), 0);
    const auto makeLamp = [&](const Vector3f& position, const ColorRGBAf& color) {
        Krelo::GameObject* lamp = CreateGameObject("lamp", "Transform", "Light", nullptr);
        lamp->QueryComponent<Transform>()->SetPosition(position);
        Light* light = lamp->QueryComponent<Light>();
        light->SetType(kLightPoint);
        light->SetRange(3);
        light->SetColor(color);
        lamp->Activate();
        return lamp;
    };
    Krelo::GameObject* lampObject = makeLamp(Vector3f(0, 0, 4), ColorRGBAf(1, 1, 1, 1));
    m_Objects.push_back(lampObject);
    Light* lamp = lampObject->QueryComponent<Light>();
    Renderer* renderer = MakeObject(MakeMaterial("cube", 2000), Vector3f(0, 0, 5));
    Transform* lampPlace = lampObject->QueryComponent<Transform>();
    Krelo::GameObject* second = nullptr;
    const ChangeStep steps[] = {
        {"first frame", [] {}},
        {"unchanged", [] {}},
        {"colour", [&] { lamp->SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1)); }},
        {"intensity", [&] { lamp->SetIntensity(0.5f); }},
        {"light moved", [&] { lampPlace->SetPosition(Vector3f(0.5f, 0, 3.5f)); }},
        {"light moved out of reach", [&] { lampPlace->SetPosition(Vector3f(0, 0, 20)); }},
        {"range reaches again", [&] { lamp->SetRange(30); }},
        {"object moved out of reach", [&] { renderer->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 60)); }},
        {"object back", [&] { renderer->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 5)); }},
        {"culling mask leaves the object's layer out", [&] { lamp->SetCullingMask(~1u); }},
        {"object's layer", [&] { renderer->GetGameObject().SetLayer(3); }},
        {"layer back", [&] { renderer->GetGameObject().SetLayer(0); }},
        {"culling mask back", [&] { lamp->SetCullingMask(~0u); }},
        {"light disabled", [&] { lamp->SetEnabled(false); }},
        {"light enabled", [&] { lamp->SetEnabled(true); }},
        {"second light", [&] { second = makeLamp(Vector3f(0, 1, 5), ColorRGBAf(0, 1, 0, 1)); }},
        {"second light destroyed", [&] { DestroyObject(second); }},
        {"pixel light budget", [&] { quality->SetPixelLightCount(1); }},
        {"render mode", [&] { lamp->SetRenderMode(kLightRenderModeNotImportant); }},
    };
    std::vector<float> previous;
    for (const auto& step : steps)
    {
        step.apply();
        gDrawLights.clear();
        RenderFrame();
        ASSERT_EQ(gDrawLights.size(), 1u) << step.change;
        const std::vector<float> kept = gDrawLights[0];
        // Each step but the second changes what the draw sees, so a stale record shows.
        if (std::strcmp(step.change, "unchanged") == 0)
            EXPECT_EQ(kept, previous) << step.change;
        else
            EXPECT_NE(kept, previous) << step.change;
        previous = kept;
        // The same frame through a new camera, which has nothing kept.
        camera->SetEnabled(false);
        Camera* fresh = MakeCamera(Vector3f(0, 0, 0), 0);
        gDrawLights.clear();
        RenderFrame();
        ASSERT_EQ(gDrawLights.size(), 1u) << step.change;
        EXPECT_EQ(kept, gDrawLights[0]) << step.change;
        DestroyObject(&fresh->GetGameObject());
        m_Objects.pop_back();
        camera->SetEnabled(true);
    }
    EXPECT_TRUE(Errors().empty());
    GetManagerContext().m_Managers[ManagerContext::kQualitySettings] = nullptr;
    DestroyObject(quality);
}

// The sort orders passes exactly as the pass comparer does, over the edges of each field it reads: queues
// at the ends of the geometry range, depths signed, zero of both signs, infinite and unknown, first and
// later passes, subsets, no material and materials, pass numbers.
TEST_F(RenderQueueTest, SortGivesThePassComparersOrder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Object* const materials[] = {nullptr, MakeMaterial("a", 2000), MakeMaterial("b", 2000)};
    const int queues[] = {1000, 1499, 1500, 2000, 2500, 2501, 3000};
    const float depths[] = {-inf, -5.0f, -0.0f, 0.0f, 1.0e-30f, 7.0f, inf, nan};
    RetainedRenderQueue queue;
    std::mt19937 random(81);
    for (int i = 0; i < 400; ++i)
    {
        const int q = queues[random() % 7];
        const float depth = depths[random() % 8];
        queue.m_Hot.push_back(RenderObjectDataHot{materials[random() % 3], q, int(random() % 3), depth});
        for (UInt32 pass = 0; pass < 1 + random() % 3; ++pass)
            queue.m_Passes.push_back(RenderPassData{i, pass | (pass == 0 ? UInt32(kPassFirstPassBit) : 0u) |
                                                           UInt32(kPassLightsVertex) << 8});
    }
    std::shuffle(queue.m_Passes.begin(), queue.m_Passes.end(), random);
    std::vector<RenderPassData> expected = queue.m_Passes;
    std::sort(expected.begin(), expected.end(),
              [&](const RenderPassData& a, const RenderPassData& b) { return queue.RenderObjectSorter(a, b); });
    queue.SortRenderPassData();
    ASSERT_EQ(queue.m_Passes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_EQ(queue.m_Passes[i].objectIndex, expected[i].objectIndex) << "place " << i;
        ASSERT_EQ(queue.m_Passes[i].passWord, expected[i].passWord) << "place " << i;
    }
}
