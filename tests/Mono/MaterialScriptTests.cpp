// Materials and textures changed from C#: a behaviour sets colour, main texture and a float, or paints
// a texture it made, and the next frame drawn with the material on the real driver shows the change.

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "External/glazewerk/Library/ShaderKeywords.h"
#include "External/glazewerk/Library/TexEnv.h"
#include "Platform/EGLHeadless/HeadlessGLContext.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PassDeviceGLES.h"
#include "tests/Mono/MonoTestSupport.h"

namespace
{
// The pass depends on nothing but the material: no lighting, depth test or culling. The pixel is
// texture times _Color, and it is kept only if its alpha is strictly greater than _Cutoff. An
// alpha of 1 passes against 0.25 but not against 1.
const char* const kCutoutShader = R"(Shader "Test/Cutout" {
  Properties { _Color ("Main", Color) = (1,1,1,1) _MainTex ("Base", 2D) = "white" {} _Cutoff ("Cutoff", Float) = 0.5 }
  SubShader { Pass { Lighting Off ZWrite Off ZTest Always Cull Off AlphaTest Greater [_Cutoff] Color [_Color]
    SetTexture [_MainTex] { combine texture * primary } } } })";

// Fixture for tests that draw: a 64 x 64 headless context with a device on top of it, plus helpers
// that draw a quad with a material and read it back. Script behaviours change the material between
// two draws, and the tests compare the pixels.
class MaterialScriptTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        // The order matters: the capabilities and the device need a current GL context, and the
        // pass device is installed once the global device is set. If the context fails, the
        // assertion ends SetUp and the test body is skipped, but TearDown still runs, then with an
        // empty m_Device.
        ASSERT_TRUE(m_Context.Create(64, 64)) << m_Context.GetError();
        gGraphicsCaps.InitGLES();
        m_Device.reset(new GfxDevice());
        SetGfxDevice(m_Device.get());
        InstallPassDevice();
        // With identity matrices the quad's corners at -1 and 1 are clip coordinates, so it covers
        // the viewport exactly.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        m_Device->SetViewport(0, 0, 64, 64);
        m_Device->SetProjectionMatrix(identity, false);
        m_Device->SetMatrix(identity);
    }
    void TearDown() override
    {
        // Teardown goes in the reverse order of use. The base class cleans up while the device and
        // context still exist, the global pointer is cleared before the device behind it is
        // deleted, and the context goes last.
        ScriptHostTest::TearDown();
        SetGfxDevice(nullptr);
        m_Device.reset();
        m_Context.Destroy();
    }

    // One frame: clear to black, then a full-screen quad with the material; the centre pixel.
    std::vector<UInt8> DrawFrame(Krelo::Material& material)
    {
        std::vector<UInt8> pixels = DrawPixels(material);
        // Four bytes per pixel and 64 pixels per row: (32 × 64 + 32) × 4 = 8320 is the first byte
        // of the centre pixel. Three bytes are returned, so alpha is dropped.
        size_t at = (32 * 64 + 32) * 4;
        return std::vector<UInt8>(pixels.begin() + at, pixels.begin() + at + 3);
    }

    // The frame's RGBA pixels, bottom row first.
    std::vector<UInt8> DrawPixels(Krelo::Material& material)
    {
        const float black[4] = {0, 0, 0, 1};
        // GL applies the colour mask to clears too. It is opened first, or a mask left by an
        // earlier pass could keep old pixels in the frame.
        m_Device->SetColorWriteMask(15);
        m_Device->Clear(true, true, black, 1.0f);
        EXPECT_TRUE(material.SetPass(0));
        // Strip order: bottom left, top left, bottom right, top right. The texture coordinates
        // follow the same corners, so texel (0, 0) lands at the bottom left, where the returned
        // pixels begin. GL reads these local arrays during DrawArrays, so they must live until
        // then.
        GLfloat vertices[] = {-1, -1, 0, -1, 1, 0, 1, -1, 0, 1, 1, 0};
        GLfloat uvs[] = {0, 0, 0, 1, 1, 0, 1, 1};
        m_Device->BeforeDrawCall();
        g_GL->EnableClientState(GL_VERTEX_ARRAY);
        g_GL->EnableClientState(GL_TEXTURE_COORD_ARRAY);
        g_GL->VertexPointer(3, GL_FLOAT, 0, vertices);
        g_GL->TexCoordPointer(2, GL_FLOAT, 0, uvs);
        g_GL->DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        g_GL->DisableClientState(GL_TEXTURE_COORD_ARRAY);
        g_GL->DisableClientState(GL_VERTEX_ARRAY);
        // The vertex arrays were set through GL directly, past the device, so it is told that its
        // vertex input no longer holds before anything else draws.
        m_Device->InvalidateVertexInput();
        return m_Context.ReadPixels();
    }

    // Calls a static probe found by name and argument count, so two overloads with the same count
    // can't be told apart. Managed objects are passed as their own pointers, floats as addresses.
    // An exception fails the test.
    MonoObject* Invoke(const char* method, std::vector<void*> arguments, const char* className = "MaterialProbes")
    {
        MonoClass* probes = GetMonoManager()->GetMonoClass(className, "");
        EXPECT_NE(nullptr, probes);
        MonoMethod* m = mono_class_get_method_from_name(probes, method, int(arguments.size()));
        EXPECT_NE(nullptr, m);
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(m, nullptr, arguments.data(), &exception);
        EXPECT_EQ(nullptr, exception);
        return result;
    }

    HeadlessGLContext m_Context;
    std::unique_ptr<GfxDevice> m_Device;
};
} // namespace

TEST_F(MaterialScriptTest, BehaviourChangesTheNextFramesPixels)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    shader->SetScript(kCutoutShader);
    m_Objects.push_back(shader);
    Krelo::Material* material = Krelo::Material::CreateMaterial(*shader, 0);
    m_Objects.push_back(material);
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    m_Objects.push_back(texture);
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatARGB32, 0, 1));
    // i % 2 and i / 2 visit (0, 0), (1, 0), (0, 1) and (1, 1), so the whole image is opaque yellow
    // before it is updated below.
    for (int i = 0; i < 4; ++i)
        texture->SetPixel(0, i % 2, i / 2, ColorRGBAf(1, 1, 0, 1));
    texture->SetFilterMode(0);
    texture->UpdateImageData();

    // Before the script runs: white colour, no texture bound (the stage shows white or nothing).
    std::vector<UInt8> before = DrawFrame(*material);
    // Red is the channel that tells the two frames apart: high here, and close to zero once yellow
    // is multiplied by green.
    EXPECT_GT(int(before[0]), 200);

    float cutoff = 0.25f;
    Invoke("Use", {ObjectToMonoObjectImpl(material), ObjectToMonoObjectImpl(texture), &cutoff});
    Behaviour("Changer", "MaterialChanger");
    RunScriptFrame();
    // Yellow texture × green colour = green.
    std::vector<UInt8> after = DrawFrame(*material);
    EXPECT_LT(int(after[0]), 10);
    EXPECT_GT(int(after[1]), 245);
    EXPECT_LT(int(after[2]), 10);
    EXPECT_FLOAT_EQ(0.25f, material->GetFloat(Glazewerk::FastPropertyName("_Cutoff")));
    EXPECT_EQ(texture, material->GetTexture(Glazewerk::FastPropertyName("_MainTex")));

    // A cut-off above the alpha: the next frame draws nothing.
    cutoff = 1.0f;
    // The behaviour from above still runs, so handing over new values and running one more frame
    // is enough. Alpha can't exceed 1 and the test is strict, so 1 > 1 discards the quad. The
    // green of the previous frame must then give way to the black of the clear.
    Invoke("Use", {ObjectToMonoObjectImpl(material), ObjectToMonoObjectImpl(texture), &cutoff});
    RunScriptFrame();
    std::vector<UInt8> cut = DrawFrame(*material);
    EXPECT_LT(int(cut[1]), 10);

    MonoString* description = reinterpret_cast<MonoString*>(Invoke("Describe", {ObjectToMonoObjectImpl(material)}));
    EXPECT_EQ("True 1 2000 1 1 True True none", MonoStringToCpp(description));
    // No result is checked; the call passes if the managed code doesn't throw, which Invoke
    // verifies.
    Invoke("FillBlock", {});
}

TEST_F(MaterialScriptTest, ScriptPaintedTextureDrawnOnTheQuad)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    shader->SetScript(kCutoutShader);
    m_Objects.push_back(shader);
    Krelo::Material* material = Krelo::Material::CreateMaterial(*shader, 0);
    m_Objects.push_back(material);
    const Glazewerk::FastPropertyName mainTex("_MainTex");

    // The behaviour makes a 4 x 4 texture, fills it red with a white texel at (0, 0) and applies it.
    float red[3] = {1, 0, 0};
    Invoke("Paint", {ObjectToMonoObjectImpl(material), &red[0], &red[1], &red[2]}, "TextureProbes");
    Behaviour("Painter", "TexturePainter");
    RunScriptFrame();
    Texture* made = material->GetTexture(mainTex);
    ASSERT_NE(nullptr, made);
    // The texture was made by the script, so the test first learns of it through the material. It
    // joins the fixture's list like the objects made natively.
    m_Objects.push_back(made);
    // Each texel covers 16 x 16 pixels: (8, 8) is the white one, the centre is red.
    const int kProbes[][2] = {{8, 8}, {32, 32}, {56, 8}};
    const int kRedFrame[][3] = {{255, 255, 255}, {255, 0, 0}, {255, 0, 0}};
    std::vector<UInt8> pixels = DrawPixels(*material);
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(kRedFrame[i][c], pixels[size_t((kProbes[i][1] * 64 + kProbes[i][0]) * 4 + c)], 3) << i << " " << c;

    // Repainted blue: the same texture, the next frame blue.
    float blue[3] = {0, 0, 1};
    Invoke("Paint", {ObjectToMonoObjectImpl(material), &blue[0], &blue[1], &blue[2]}, "TextureProbes");
    RunScriptFrame();
    // The same pointer means the script repainted its texture instead of making another, so
    // nothing new has to be added to m_Objects.
    EXPECT_EQ(made, material->GetTexture(mainTex));
    std::vector<UInt8> centre = DrawFrame(*material);
    EXPECT_LT(int(centre[0]), 3);
    EXPECT_LT(int(centre[1]), 3);
    EXPECT_GT(int(centre[2]), 252);
}

// Needs no GL context: the script writes global state, and the test reads it back from the native
// property sheet and keyword table.
TEST_F(ScriptHostTest, GlobalTextureSettingsAndKeywordsFromScripts)
{
    // The global sheets exist from the graphics start-up on.
    Glazewerk::InitGlazewerk();
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    m_Objects.push_back(texture);
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatARGB32, 0, 1));
    MonoClass* probes = GetMonoManager()->GetMonoClass("MaterialProbes", "");
    ASSERT_NE(nullptr, probes);
    void* arguments[] = {ObjectToMonoObjectImpl(texture)};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(mono_class_get_method_from_name(probes, "GlobalTextureAndKeywords", 1), nullptr, arguments,
                        &exception);
    ASSERT_EQ(nullptr, exception);

    Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared);
    ASSERT_NE(nullptr, sheet);
    Glazewerk::TexEnv* env = sheet->GetTexEnv(Glazewerk::FastPropertyName("_ProbeGlobalTex"));
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(Glazewerk::kTexGenSphereMap, env->GetTexGen());
    EXPECT_EQ(Glazewerk::FastPropertyName("_ProbeGlobalMatrix"), env->GetMatrixName());
    EXPECT_FALSE(env->IsMatrixIdentity());
    // A name nobody set gives null, so the non-null result above really comes from the script's
    // call.
    EXPECT_EQ(nullptr, sheet->GetTexEnv(Glazewerk::FastPropertyName("_ProbeNoSuchTex")));
    EXPECT_TRUE(Glazewerk::keywords::IsEnabled(Glazewerk::keywords::Create("PROBE_ON")));
    EXPECT_FALSE(Glazewerk::keywords::IsEnabled(Glazewerk::keywords::Create("PROBE_OFF")));
    // Keywords are global to the process; left enabled, this one would leak into later tests.
    Glazewerk::keywords::Disable(Glazewerk::keywords::Create("PROBE_ON"));
}

TEST_F(ScriptHostTest, ShaderScriptPassesCallTheirBehaviourScript)
{
    Script("ProbeScriptPass");
    Script("UnsupportedScriptPass");
    Script("SilentScriptPass");
    // Builds a shader whose only pass names a script class. Fallback is off, so no other shader
    // can make it supported when the script pass isn't. The caller owns the result, which is not
    // in m_Objects.
    auto makeShader = [](const char* className) {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
        shader->SetScript(std::string("Shader \"Test/") + className + "\" { SubShader { ScriptPass { ScriptName \"" +
                          className + "\" } } Fallback Off }");
        return shader;
    };
    Shader* probe = makeShader("ProbeScriptPass");
    EXPECT_TRUE(probe->IsSupported());
    Krelo::Material* material = Krelo::Material::CreateMaterial(*probe, 0);
    material->SetName("Water");
    // The second SetPass runs the first one's pending clean-up before applying again.
    EXPECT_TRUE(material->SetPass(0));
    EXPECT_TRUE(material->SetPass(0));
    MonoObject* exception = nullptr;
    MonoMethod* take = mono_class_get_method_from_name(GetMonoManager()->GetMonoClass("ProbeScriptPass", ""), "Take", 0);
    ASSERT_NE(nullptr, take);
    MonoObject* log = mono_runtime_invoke(take, nullptr, nullptr, &exception);
    ASSERT_EQ(nullptr, exception);
    // The log has two applies with one clean-up between them, so the clean-up of the second apply
    // is still pending at this point.
    EXPECT_EQ("apply Water;cleanup;apply Water;", MonoStringToCpp(reinterpret_cast<MonoString*>(log)));

    // "OnIsSupported" false or a class without script make the shader unsupported; a class without
    // "OnApply" is supported and draws nothing.
    Shader* unsupported = makeShader("UnsupportedScriptPass");
    Shader* missing = makeShader("NoSuchScriptPass");
    Shader* silent = makeShader("SilentScriptPass");
    EXPECT_FALSE(unsupported->IsSupported());
    EXPECT_FALSE(missing->IsSupported());
    // An assertion, because the material below is made from this shader.
    ASSERT_TRUE(silent->IsSupported());
    Krelo::Material* quiet = Krelo::Material::CreateMaterial(*silent, 0);
    EXPECT_FALSE(quiet->SetPass(0));

    // Shaders (and their script objects) go before the scripts do.
    for (Object* object : std::initializer_list<Object*>{quiet, material, silent, missing, unsupported, probe})
        DestroyObject(object);
    // The pending clean-up belongs to a script pass destroyed above. Clearing the pointer keeps a
    // later SetPass from calling it.
    Glazewerk::g_CleanupFunction = nullptr;
}
