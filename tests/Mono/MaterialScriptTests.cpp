// Materials changed from C#: a behaviour sets colour, main texture and a float, and the next frame
// drawn with the material on the real driver shows the change.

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
const char* const kCutoutShader = R"(Shader "Test/Cutout" {
  Properties { _Color ("Main", Color) = (1,1,1,1) _MainTex ("Base", 2D) = "white" {} _Cutoff ("Cutoff", Float) = 0.5 }
  SubShader { Pass { Lighting Off ZWrite Off ZTest Always Cull Off AlphaTest Greater [_Cutoff] Color [_Color]
    SetTexture [_MainTex] { combine texture * primary } } } })";

class MaterialScriptTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.Create(64, 64)) << m_Context.GetError();
        gGraphicsCaps.InitGLES();
        m_Device.reset(new GfxDevice());
        SetGfxDevice(m_Device.get());
        InstallPassDevice();
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        m_Device->SetViewport(0, 0, 64, 64);
        m_Device->SetProjectionMatrix(identity, false);
        m_Device->SetMatrix(identity);
    }
    void TearDown() override
    {
        ScriptHostTest::TearDown();
        SetGfxDevice(nullptr);
        m_Device.reset();
        m_Context.Destroy();
    }

    // One frame: clear to black, then a full-screen quad with the material; the centre pixel.
    std::vector<UInt8> DrawFrame(Krelo::Material& material)
    {
        const float black[4] = {0, 0, 0, 1};
        m_Device->SetColorWriteMask(15);
        m_Device->Clear(true, true, black, 1.0f);
        EXPECT_TRUE(material.SetPass(0));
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
        std::vector<UInt8> pixels = m_Context.ReadPixels();
        size_t at = (32 * 64 + 32) * 4;
        return std::vector<UInt8>(pixels.begin() + at, pixels.begin() + at + 3);
    }

    MonoObject* Invoke(const char* method, std::vector<void*> arguments)
    {
        MonoClass* probes = GetMonoManager()->GetMonoClass("MaterialProbes", "");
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
    for (int i = 0; i < 4; ++i)
        texture->SetPixel(0, i % 2, i / 2, ColorRGBAf(1, 1, 0, 1));
    texture->SetFilterMode(0);
    texture->UpdateImageData();

    // Before the script runs: white colour, no texture bound (the stage shows white or nothing).
    std::vector<UInt8> before = DrawFrame(*material);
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
    Invoke("Use", {ObjectToMonoObjectImpl(material), ObjectToMonoObjectImpl(texture), &cutoff});
    RunScriptFrame();
    std::vector<UInt8> cut = DrawFrame(*material);
    EXPECT_LT(int(cut[1]), 10);

    MonoString* description = reinterpret_cast<MonoString*>(Invoke("Describe", {ObjectToMonoObjectImpl(material)}));
    EXPECT_EQ("True 1 2000 1 1 True True none", MonoStringToCpp(description));
    Invoke("FillBlock", {});
}
