// The camera pipeline with real materials on the driver: six-pass skyboxes, replacement shaders with
// tag matching, renders on demand that put the render under way back, and clearing through the shader
// runtime.

#include <algorithm>
#include <string>

#include "External/glazewerk/Library/IntShader.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/QueueMaterialHooks.h"
#include "Runtime/Camera/RenderMaterialHooks.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ClearBuffers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Render/CameraTestSupport.h"

namespace
{
// Six unlit passes, one flat colour per cube face, each with its own depth state.
const char kSixPassSky[] = "Shader \"Test/Sky6\" { SubShader {"
                           " Pass { Lighting Off Cull Off ZTest Less ZWrite On Color (1,0,0,1) }"
                           " Pass { Lighting Off Cull Off ZTest Less ZWrite On Color (0,1,0,1) }"
                           " Pass { Lighting Off Cull Off ZTest Less ZWrite On Color (0,0,1,1) }"
                           " Pass { Lighting Off Cull Off ZTest Less ZWrite On Color (1,1,0,1) }"
                           " Pass { Lighting Off Cull Off ZTest Less ZWrite On Color (0,1,1,1) }"
                           " Pass { Lighting Off Cull Off ZTest Less ZWrite On Color (1,0,1,1) } } }";

class CameraPipelineFrameTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        InstallQueueMaterialHooks();
        m_Cube = MakeCube(0.5f);
        m_Objects.push_back(m_Cube);
    }
    void TearDown() override
    {
        SetRenderMaterialHooks(RenderMaterialHooks());
        CameraTest::TearDown();
    }
    Krelo::Material* MakeMaterial(const char* text)
    {
        Krelo::Material* material = Krelo::Material::CreateMaterial(text, 0);
        EXPECT_NE(material, nullptr) << text;
        if (material != nullptr)
        {
            m_Objects.push_back(material);
            m_Objects.push_back(material->GetShader());
        }
        return material;
    }
    // A flat unlit colour tagged with a render type.
    Krelo::Material* MakeTagged(const char* name, const char* renderType, const char* color)
    {
        std::string text = std::string("Shader \"Test/") + name + "\" { SubShader { Tags { \"RenderType\"=\"" +
                           renderType + "\" } Pass { Lighting Off Color " + color + " } } }";
        return MakeMaterial(text.c_str());
    }
    void MakeObject(Krelo::Material* material, const Vector3f& position)
    {
        Krelo::GameObject* go = MakeRendered(m_Cube, position);
        go->QueryComponent<Renderer>()->SetMaterial(material, 0);
    }
    void RenderFrame()
    {
        Renderer::UpdateAllRenderers();
        GetRenderManager()->RenderCameras();
    }
    // The dominant channel of a pixel: 'r', 'g', 'b', or '?' when none is clearly above the others.
    char Dominant(int x, int y)
    {
        const std::vector<int> p = Pixel(x, y);
        if (p[0] > 200 && p[1] < 60 && p[2] < 60)
            return 'r';
        if (p[1] > 200 && p[0] < 60 && p[2] < 60)
            return 'g';
        if (p[2] > 200 && p[0] < 60 && p[1] < 60)
            return 'b';
        return '?';
    }
    std::vector<int> PassDepth(Krelo::Material* material, int pass)
    {
        int compare = -1;
        bool write = false;
        GetRenderMaterialHooks().getPassDepth(material->GetShader(), 0, pass, compare, write);
        return {compare, write ? 1 : 0};
    }
    Mesh* m_Cube = nullptr;
};
} // namespace

TEST_F(CameraPipelineFrameTest, SixPassSkyboxDrawsOneFacePerPass)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), 0);
    camera->SetClearFlags(Camera::kSkybox);
    camera->SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    Krelo::Material* sky = MakeMaterial(kSixPassSky);
    ASSERT_NE(sky, nullptr);
    m_RenderSettings->SetSkyboxMaterial(sky);
    const std::vector<int> before = PassDepth(sky, 0);
    // Looking along +z shows face 0 (pass 0), along -z face 1, along +y face 4 (cyan), along -x face 3.
    const struct
    {
        Quaternionf rotation;
        int r, g, b;
    } views[] = {
        {Quaternionf(0, 0, 0, 1), 255, 0, 0},
        {Quaternionf(0, 1, 0, 0), 0, 255, 0},
        {Quaternionf(-0.70710678f, 0, 0, 0.70710678f), 0, 255, 255},
        {Quaternionf(0, -0.70710678f, 0, 0.70710678f), 255, 255, 0},
    };
    for (const auto& view : views)
    {
        camera->QueryComponent<Transform>()->SetRotation(view.rotation);
        RenderFrame();
        const std::vector<int> centre = Pixel(160, 240), top = Pixel(160, 470);
        EXPECT_NEAR(centre[0], view.r, 8);
        EXPECT_NEAR(centre[1], view.g, 8);
        EXPECT_NEAR(centre[2], view.b, 8);
        EXPECT_NEAR(top[0], view.r, 8) << "the sky covers the frame up to its top rows";
    }
    // Each face's depth test was changed for the draw only.
    for (int pass = 0; pass < 6; ++pass)
        EXPECT_EQ(before, PassDepth(sky, pass)) << pass;
    // The camera's own enabled skybox wins over the render settings'; a disabled one does not.
    Krelo::GameObject& go = camera->GetGameObject();
    Skybox* own = static_cast<Skybox*>(AddComponent(go, "Skybox", nullptr));
    ASSERT_NE(own, nullptr);
    Krelo::Material* flat = MakeTagged("Flat", "Opaque", "(0,0,1,1)");
    own->SetMaterial(flat);
    camera->QueryComponent<Transform>()->SetRotation(Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(camera->GetSkyboxMaterial(), flat);
    own->SetEnabled(false);
    EXPECT_EQ(camera->GetSkyboxMaterial(), sky);
    // A material destroyed under the settings leaves skybox mode clearing to the background.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), sky));
    DestroyObject(sky);
    EXPECT_EQ(m_RenderSettings->GetSkyboxMaterial(), nullptr);
    RenderFrame();
    EXPECT_NEAR(Pixel(160, 240)[0], 128, 8);
    EXPECT_TRUE(Errors().empty());
}

// A skybox whose passes blend with the application's factors replaces what is behind, even when the
// last pass drawn before it (a following pass of a pixel-lit object) left the factors adding.
TEST_F(CameraPipelineFrameTest, SkyboxResetsTheApplicationBlendFactors)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), 0);
    std::string text = "Shader \"Test/AppBlendSky\" { SubShader {";
    for (int face = 0; face < 6; ++face)
        text += " Pass { Lighting Off Cull Off Blend AppSrcAdd AppDstAdd Color (1,0,0,1) }";
    text += " } }";
    Krelo::Material* sky = MakeMaterial(text.c_str());
    ASSERT_NE(sky, nullptr);
    m_RenderSettings->SetSkyboxMaterial(sky);
    // A green frame, then the skybox over it (its colour is not cleared first on this device).
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 1, 0, 1));
    RenderFrame();
    ASSERT_EQ(Dominant(160, 240), 'g');
    camera->SetClearFlags(Camera::kSkybox);
    GetGfxDevice().SetAppBlendModes(kBlendOne, kBlendOne);
    RenderFrame();
    EXPECT_EQ(Dominant(160, 240), 'r') << "the sky replaced the green frame instead of adding to it";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(CameraPipelineFrameTest, ReplacementShadersMatchTheMaterialsTag)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, -3), 0);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    MakeObject(MakeTagged("Red", "Opaque", "(1,0,0,1)"), Vector3f(0, 0, 0));
    Krelo::Material* holder = MakeMaterial(
        "Shader \"Test/Replace\" {"
        " SubShader { Tags { \"RenderType\"=\"Transparent\" } Pass { Lighting Off Color (0,1,0,1) } }"
        " SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { Lighting Off Color (0,0,1,1) } } }");
    ASSERT_NE(holder, nullptr);
    Shader* replacement = holder->GetShader();
    const struct
    {
        const char* tag;
        char seen;
    } cases[] = {
        {"", 'g'},           // no tag: the replacement's first sub-shader
        {"RenderType", 'b'}, // the replacement's second sub-shader carries the material's value
        {"Missing", '?'},    // the material has no such tag: not drawn
    };
    for (const auto& c : cases)
    {
        camera->StandaloneRender(0, replacement, c.tag);
        EXPECT_EQ(Dominant(160, 240), c.seen) << "RenderWithShader, tag '" << c.tag << "'";
        camera->SetReplacementShader(replacement, c.tag);
        RenderFrame();
        EXPECT_EQ(Dominant(160, 240), c.seen) << "SetReplacementShader, tag '" << c.tag << "'";
    }
    // A material whose value the replacement lacks is not drawn.
    camera->SetReplacementShader(replacement, "RenderType");
    MakeObject(MakeTagged("Odd", "Cutout", "(1,1,1,1)"), Vector3f(0.9f, 0, -1));
    RenderFrame();
    EXPECT_LT(Pixel(250, 240)[0], 60) << "the unmatched material";
    // A destroyed replacement shader leaves the camera's own materials.
    for (Object* gone : {static_cast<Object*>(holder), static_cast<Object*>(replacement)})
    {
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), gone));
        DestroyObject(gone);
    }
    EXPECT_EQ(camera->GetReplacementShader(), nullptr);
    RenderFrame();
    EXPECT_EQ(Dominant(160, 240), 'r');
    EXPECT_TRUE(Errors().empty());
}

TEST_F(CameraPipelineFrameTest, RenderOnDemandPutsTheRenderUnderWayBack)
{
    Camera* main = MakeCamera(Vector3f(0, 0, -3), 0);
    Camera* other = MakeCamera(Vector3f(0, 0, -3), 1);
    other->SetEnabled(false);
    other->SetClearFlags(Camera::kSolidColor);
    other->SetBackgroundColor(ColorRGBAf(0, 1, 0, 1));
    other->SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    // The cube draws blue; the render under way has the red material's pass set.
    Krelo::Material* red = MakeTagged("Red", "Opaque", "(1,0,0,1)");
    Krelo::Material* blue = MakeTagged("Blue", "Opaque", "(0,0,1,1)");
    MakeObject(blue, Vector3f(0, 0, 0));
    GfxDevice& device = GetGfxDevice();
    for (int dontRestore = 0; dontRestore < 2; ++dontRestore)
    {
        GetRenderManager()->SetCurrentCamera(main);
        device.SetViewport(0, 0, 160, 480);
        ASSERT_TRUE(red->SetPass(0));
        other->StandaloneRender(dontRestore, nullptr, std::string());
        EXPECT_EQ(Dominant(300, 10), 'g') << "the disabled camera was drawn";
        EXPECT_EQ(Dominant(240, 240), 'b');
        int viewport[4];
        device.GetViewport(viewport);
        Krelo::Material* material = nullptr;
        Shader* shader = nullptr;
        int subShader = -1, pass = -1;
        Krelo::Material::GetCurrentState(material, shader, subShader, pass);
        if (dontRestore == 0)
        {
            EXPECT_EQ(GetRenderManager()->GetCurrentCameraPtr(), main);
            EXPECT_EQ(viewport[2], 160);
            EXPECT_EQ(material, red);
            EXPECT_EQ(shader, red->GetShader());
        }
        else
        {
            EXPECT_EQ(GetRenderManager()->GetCurrentCameraPtr(), other);
            EXPECT_EQ(viewport[0], 160);
            EXPECT_EQ(material, blue) << "left as the render left it";
        }
    }
    // A camera destroyed during the render is not put back.
    GetRenderManager()->SetCurrentCamera(main);
    CameraRenderOldState state;
    other->StoreRenderState(state);
    Krelo::GameObject* mainObject = &main->GetGameObject();
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), mainObject));
    DestroyObject(mainObject);
    other->RestoreRenderState(state);
    EXPECT_EQ(GetRenderManager()->GetCurrentCameraPtr(), nullptr);
    // Nor is a pass whose shader was destroyed since: the kept state reads it as gone.
    ASSERT_TRUE(red->SetPass(0));
    Shader* redShader = red->GetShader();
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), redShader));
    DestroyObject(redShader);
    Krelo::Material* material = nullptr;
    Shader* shader = redShader;
    int subShader = -1, pass = -1;
    Krelo::Material::GetCurrentState(material, shader, subShader, pass);
    EXPECT_EQ(shader, nullptr);
    other->StoreRenderState(state);
    other->RestoreRenderState(state);
    EXPECT_TRUE(Errors().empty());
}

namespace
{
bool gNeedsWorkaround = false;
bool NeedsWorkaround() { return gNeedsWorkaround; }
} // namespace

TEST_F(CameraPipelineFrameTest, ClearBuffersClearsThroughTheDeviceUnlessTheTargetNeedsTheWorkaround)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, -3), 0);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    // Clear modes of the script call: colour for solid colour and a skybox without material.
    const struct
    {
        int mode;
        bool cleared;
    } modes[] = {{Camera::kSkybox, true}, {Camera::kSolidColor, true}, {Camera::kDepthOnly, false},
                 {Camera::kDontClear, false}};
    for (const auto& m : modes)
    {
        Glazewerk::ClearBuffers(true, true, ColorRGBAf(1, 0, 0, 1), 1.0f);
        camera->SetClearFlags(m.mode);
        camera->DoClear();
        EXPECT_EQ(Dominant(10, 10), m.cleared ? 'b' : 'r') << "mode " << m.mode;
    }
    // A render texture marked for the workaround gets the workaround shader's pass instead of a clear;
    // without the device capability the mark is never asked for.
    Glazewerk::SetClearWorkaroundQuery(&NeedsWorkaround);
    gNeedsWorkaround = true;
    Glazewerk::ClearBuffers(true, true, ColorRGBAf(0, 1, 0, 1), 1.0f);
    EXPECT_EQ(Dominant(10, 10), 'g') << "this device clears directly";
    gGraphicsCaps.renderTextureClearFlag = true;
    Glazewerk::ClearBuffers(true, true, ColorRGBAf(1, 0, 0, 1), 1.0f);
    EXPECT_EQ(Dominant(10, 10), 'g');
    ASSERT_NE(Glazewerk::GetCurrentShader(), nullptr);
    EXPECT_EQ(Glazewerk::GetCurrentShader()->GetName(), "__ClearColorWorkaround");
    gNeedsWorkaround = false;
    Glazewerk::ClearBuffers(true, false, ColorRGBAf(1, 0, 0, 1), 1.0f);
    EXPECT_EQ(Dominant(10, 10), 'r') << "an unmarked target clears directly";
    gGraphicsCaps.renderTextureClearFlag = false;
    Glazewerk::SetClearWorkaroundQuery(nullptr);
    EXPECT_TRUE(Errors().empty());
}
