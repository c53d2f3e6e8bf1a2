// GL, Graphics and Screen driven from C# on the real driver: immediate geometry read back, the
// primitive modes, pixel matrices, nine-slice screen textures with and without a material, vertex
// lights for immediate drawing, and the screen's size and flags.

#include "Platform/EGLHeadless/HeadlessGLContext.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PassDeviceGLES.h"
#include "External/glazewerk/Library/PropertySheet.h"
#include "External/glazewerk/Library/TexEnv.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "tests/Mono/MonoTestSupport.h"

namespace
{
// Side in pixels of the square render target. Pixel uses it as the row length, and the nine-slice
// probe receives it as its size argument.
const int kSize = 256;

// Fixture that gives each test its own headless GL context and GfxDevice, installed as the global
// device and cleared to opaque black. Tests call static methods of the C# class GLProbes through
// Invoke or InvokeText, then look at the result in pixels read back, in GL state, or in returned
// text. Managers that a test needs are put in the global context with Put and taken out again by
// TearDown.
class GLScriptTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        // The context comes first, since the capability query and the device after it talk to GL.
        // A failure here is fatal and prints the context's own error.
        ASSERT_TRUE(m_Context.Create(kSize, kSize)) << m_Context.GetError();
        gGraphicsCaps.InitGLES();
        m_Device.reset(new GfxDevice());
        SetGfxDevice(m_Device.get());
        InstallPassDevice();
        // Dithering would vary the values of a flat colour from pixel to pixel, and the tests
        // compare single pixels.
        g_GL->Disable(GL_DITHER);
        m_Device->SetViewport(0, 0, kSize, kSize);
        const float black[4] = {0, 0, 0, 1};
        m_Device->Clear(true, true, black, 1.0f);
    }
    void TearDown() override
    {
        // Teardown runs from the top down: the base fixture while device and context still exist,
        // then the managers, then the device, and the context last, so that destructors which
        // release GL objects still have one.
        ScriptHostTest::TearDown();
        for (int slot : m_Slots)
        {
            Object* manager = GetManagerContext().m_Managers[slot];
            // The slot is emptied before the object is destroyed, so a lookup during destruction
            // finds null and not a half-destroyed manager.
            GetManagerContext().m_Managers[slot] = nullptr;
            DestroyObject(manager);
        }
        // The global pointer is dropped first; after the reset it would point at a freed device.
        SetGfxDevice(nullptr);
        m_Device.reset();
        m_Context.Destroy();
    }

    // Runs a static GLProbes method. Arguments follow Mono's convention: object references are
    // passed as they are, value types as a pointer to the value. Without an error string a managed
    // exception fails the test; with one, it is reported there as "exception" or an empty string.
    MonoObject* Invoke(const char* method, std::vector<void*> arguments, std::string* error = nullptr)
    {
        MonoClass* probes = GetMonoManager()->GetMonoClass("GLProbes", "");
        EXPECT_NE(nullptr, probes);
        // The method is chosen by name and parameter count, so the length of the argument list
        // must match the C# signature; an empty list finds the overload without parameters.
        MonoMethod* m = probes != nullptr ? mono_class_get_method_from_name(probes, method, int(arguments.size())) : nullptr;
        EXPECT_NE(nullptr, m) << method;
        if (m == nullptr)
            return nullptr;
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(m, nullptr, arguments.data(), &exception);
        if (error != nullptr)
            *error = exception != nullptr ? "exception" : "";
        else
            EXPECT_EQ(nullptr, exception) << method;
        return result;
    }
    std::string InvokeText(const char* method)
    {
        MonoObject* result = Invoke(method, {});
        // A null result, from a missing probe or an exception, reads as empty text, and the
        // caller's comparison then fails as well.
        return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)) : std::string();
    }
    Krelo::Material* MakeMaterial(const char* source)
    {
        Krelo::Material* material = Krelo::Material::CreateMaterial(source, 0);
        m_Objects.push_back(material);
        return material;
    }
    // RGB of a pixel (x, y from the bottom left).
    std::vector<int> Pixel(int x, int y)
    {
        // Reads the whole target back on each call. Four bytes a pixel, rows from the bottom: (32,
        // 128) starts at (128 * 256 + 32) * 4 = 131200. Coordinates are not checked, so both must
        // stay below kSize.
        const std::vector<UInt8> pixels = m_Context.ReadPixels();
        const size_t at = (size_t(y) * kSize + size_t(x)) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
    void Put(int slot, int classID)
    {
        // The slot should be empty beforehand: its pointer is overwritten here, and TearDown
        // leaves null behind, not the earlier manager.
        GetManagerContext().m_Managers[slot] = Object::Produce(classID);
        m_Slots.push_back(slot);
    }

    HeadlessGLContext m_Context;
    std::unique_ptr<GfxDevice> m_Device;
    std::vector<int> m_Slots;
};

// A macro, so that a failure names the line of the test that used it. The pixel expression is
// evaluated once, which matters because each one is a full read-back, and the do/while makes the
// three checks a single statement. The tolerance is 8 steps out of 255 for each channel.
#define EXPECT_RGB(pixel, r, g, b)                                                   \
    do {                                                                             \
        const std::vector<int> p_ = (pixel);                                         \
        EXPECT_NEAR(p_[0], (r), 8);                                                  \
        EXPECT_NEAR(p_[1], (g), 8);                                                  \
        EXPECT_NEAR(p_[2], (b), 8);                                                  \
    } while (0)
} // namespace

TEST_F(GLScriptTest, ImmediateGeometryFromScriptsReachesThePixels)
{
    Krelo::Material* colours =
        MakeMaterial("Shader \"Test/VertexColour\" { SubShader { Pass { Lighting Off ZTest Always ZWrite Off Cull Off } } }");
    // The shader ignores depth and winding, so the colours checked below depend on the vertices'
    // positions and colours alone.
    Invoke("DrawImmediate", {ObjectToMonoObjectImpl(colours)});
    EXPECT_RGB(Pixel(32, 128), 255, 0, 0);
    EXPECT_RGB(Pixel(120, 250), 255, 0, 0);
    EXPECT_RGB(Pixel(240, 16), 0, 255, 0);
    EXPECT_RGB(Pixel(150, 240), 0, 0, 0); // above the triangle
    // Created after the drawing, so it records the messages of the mode probe only.
    ScriptLog log;
    // The numbers are GL's primitive modes: lines, triangles, triangle strips and quads pass,
    // while points, line loops, line strips, fans, quad strips and -1 are refused.
    EXPECT_EQ(InvokeText("BeginModes"),
              "1:ok 4:ok 5:ok 7:ok 0:Invalid mode for GL.Begin 2:Invalid mode for GL.Begin 3:Invalid mode for GL.Begin "
              "6:Invalid mode for GL.Begin 8:Invalid mode for GL.Begin -1:Invalid mode for GL.Begin");
    // A refused mode reaches the script as the text above and leaves nothing in the log.
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(GLScriptTest, PixelMatricesWithAndWithoutACamera)
{
    // Without a camera rendering the call changes nothing; with a rectangle it loads the camera's matrix.
    Put(ManagerContext::kRenderManager, ClassID(RenderManager));
    EXPECT_EQ(InvokeText("PixelMatrixOutsideRendering"), "7 0");
    float loaded[16], expected[16];
    // Read what the script loaded before the next call overwrites the projection with the
    // reference matrix. Comparing against the native function avoids spelling out sixteen numbers
    // here.
    g_GL->GetFloatv(GL_PROJECTION_MATRIX, loaded);
    LoadPixelMatrix(Rectf(0, 0, 320, 480), *m_Device, true, true);
    g_GL->GetFloatv(GL_PROJECTION_MATRIX, expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected[i], loaded[i]) << i;

    // While a camera renders: its pixel rectangle (the lower half of the window here).
    GetRenderManager()->SetWindowRect(Rectf(0, 0, 320, 480), nullptr);
    Krelo::GameObject* go = CreateGameObject("camera", "Transform", "Camera", nullptr);
    m_Objects.push_back(go);
    Camera* camera = go->QueryComponent<Camera>();
    // Half the height of the 480-pixel window gives the camera a rectangle of 320 x 240, the one
    // used for the reference matrix below.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 0.5f));
    GetRenderManager()->SetCurrentCamera(camera);
    Invoke("LoadCameraPixelMatrix", {});
    // Cleared before the camera's object is destroyed, so the manager is not left pointing at it.
    GetRenderManager()->SetCurrentCamera(nullptr);
    g_GL->GetFloatv(GL_PROJECTION_MATRIX, loaded);
    LoadPixelMatrix(Rectf(0, 0, 320, 240), *m_Device, true, true);
    g_GL->GetFloatv(GL_PROJECTION_MATRIX, expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected[i], loaded[i]) << i;
}

TEST_F(GLScriptTest, DrawTextureKeepsBordersUnscaled)
{
    // A 64 x 64 texture: an 8-texel red ring around green.
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    m_Objects.push_back(texture);
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatARGB32, 0, 1));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // Texels 0 to 7 and 56 to 63 on either axis are red, which leaves a green middle of 48
            // x 48.
            const bool ring = x < 8 || y < 8 || x >= 56 || y >= 56;
            texture->SetPixel(0, x, y, ring ? ColorRGBAf(1, 0, 0, 1) : ColorRGBAf(0, 1, 0, 1));
        }
    texture->SetFilterMode(0);
    texture->UpdateImageData();

    struct Case
    {
        const char* name;
        Krelo::Material* material;
        // Says which checks apply: the ring and middle of the texture, or the flat colour of a
        // material that never samples it.
        bool textured;
    };
    const Case cases[] = {
        {"built-in material", nullptr, true},
        {"own material", MakeMaterial("Shader \"Test/Blue\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } "
                                     "SubShader { Pass { Lighting Off ZTest Always Cull Off Color (0,0,1,1) } } }"),
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float black[4] = {0, 0, 0, 1};
        // Cleared for each case, so that pixels left by the one before cannot satisfy the checks.
        m_Device->Clear(true, true, black, 1.0f);
        float size = float(kSize);
        Invoke("DrawNineSlice", {ObjectToMonoObjectImpl(texture), ObjectToMonoObjectImpl(c.material), &size});
        // The rectangle spans x 28..228 and, bottom up, y 78..178.
        EXPECT_RGB(Pixel(20, 128), 0, 0, 0); // left of the rectangle
        // The pass draws constant blue over the whole rectangle, so the picture cannot show
        // whether the texture arrived; the material's _MainTex is checked for that instead.
        if (!c.textured)
        {
            EXPECT_RGB(Pixel(128, 128), 0, 0, 255);
            EXPECT_EQ(texture, c.material->GetTexture(Glazewerk::FastPropertyName("_MainTex")));
            continue;
        }
        // Corners and edges 8 pixels wide, however far the middle stretches.
        EXPECT_RGB(Pixel(32, 82), 255, 0, 0);
        EXPECT_RGB(Pixel(224, 174), 255, 0, 0);
        EXPECT_RGB(Pixel(34, 128), 255, 0, 0);
        // With unscaled borders the left one covers x 28 to 35 and the right one 220 to 227, so 40
        // and 216 are green. Had the ring stretched with the rectangle, it would be 8 * 200 / 64 =
        // 25 pixels wide and both would be red.
        EXPECT_RGB(Pixel(40, 128), 0, 255, 0);
        EXPECT_RGB(Pixel(216, 128), 0, 255, 0);
        EXPECT_RGB(Pixel(128, 174), 255, 0, 0);
        // The same test upwards: the borders cover y 78 to 85 and 170 to 177. Stretched, they
        // would be 8 * 100 / 64 = 12.5 pixels high and reach both 167 and 89.
        EXPECT_RGB(Pixel(128, 167), 0, 255, 0);
        EXPECT_RGB(Pixel(128, 89), 0, 255, 0);
        EXPECT_RGB(Pixel(128, 128), 0, 255, 0);
    }

    // A 100 x 60 texture, red on its left half, padded out on the device: the whole rectangle shows its
    // data, split in the middle.
    Texture2D* padded = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    m_Objects.push_back(padded);
    ASSERT_TRUE(padded->InitTexture(100, 60, kTexFormatARGB32, 0, 1));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            padded->SetPixel(0, x, y, x < 50 ? ColorRGBAf(1, 0, 0, 1) : ColorRGBAf(0, 1, 0, 1));
    padded->SetFilterMode(0);
    padded->UpdateImageData();
    const float black[4] = {0, 0, 0, 1};
    m_Device->Clear(true, true, black, 1.0f);
    float size = float(kSize);
    Invoke("DrawNineSlice", {ObjectToMonoObjectImpl(padded), nullptr, &size});
    // 90 of 200 pixels is texel 45 of 100, left of the split at 50. Sampling the full 128-texel
    // width of the padded texture would land on texel 57 and show green.
    EXPECT_RGB(Pixel(28 + 90, 128), 255, 0, 0);
    EXPECT_RGB(Pixel(28 + 110, 128), 0, 255, 0);
    EXPECT_RGB(Pixel(224, 128), 0, 255, 0);
    // The built-in material samples the padded texture over its data only.
    Glazewerk::TexEnv* env = GetGuiTextureMaterial()->GetProperties().GetTexEnv(Glazewerk::FastPropertyName("_MainTex"));
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(SInt32(padded->GetUnscaledGLTextureName()), env->GetDeviceTexture());
    // The sizes are padded to 128 x 64, so the data ends at 0.78125 of the width and 0.9375 of the
    // height.
    EXPECT_FLOAT_EQ(100.0f / 128.0f, env->GetUVScaleX());
    EXPECT_FLOAT_EQ(60.0f / 64.0f, env->GetUVScaleY());

    // A null texture is reported and draws nothing.
    ScriptLog log;
    // The earlier picture has to go first, or the black pixel checked below would prove nothing
    // about this call.
    m_Device->Clear(true, true, black, 1.0f);
    Invoke("DrawNothing", {});
    ASSERT_EQ(log.Find("DrawGUITexture: texture is null").size(), 1u);
    EXPECT_RGB(Pixel(5, kSize - 5), 0, 0, 0);
}

TEST_F(GLScriptTest, VertexLightsTakeSlotsInOrderSkippingNulls)
{
    Put(ManagerContext::kRenderSettings, ClassID(RenderSettings));
    GetRenderSettings()->SetAmbientLight(ColorRGBAf(0.4f, 0.2f, 0.6f, 1));
    MonoClass* lightClass = GetMonoManager()->GetBuiltinMonoClass("Light");
    ASSERT_NE(nullptr, lightClass);
    std::vector<Light*> lights;
    for (int i = 0; i < 10; ++i)
    {
        Krelo::GameObject* go = CreateGameObject("light", "Transform", "Light", nullptr);
        m_Objects.push_back(go);
        go->Activate();
        Light* light = go->QueryComponent<Light>();
        light->SetType(kLightPoint);
        // The red value identifies a light: number i has i / 10, so reading a slot's diffuse
        // colour back tells which light took it.
        light->SetColor(ColorRGBAf(float(i) / 10.0f, 0, 0, 1));
        lights.push_back(light);
    }
    struct Case
    {
        const char* name;
        std::vector<Light*> array;
        int enabled;
        // Red of the light expected in slot 0; not looked at when no slot should be enabled.
        float firstRed;
    };
    // The null entry uses up no slot, so lights[3] with red 0.3 lands in slot 0. Of ten lights the
    // first eight fit the eight slots.
    const Case cases[] = {
        {"null then a light", {nullptr, lights[3]}, 1, 0.3f},
        {"ten lights", lights, 8, 0.0f},
        {"empty", {}, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Typed as Light, the element type of the script's parameter. Entries go in through
        // mono_array_setref because storing references needs the collector's write barrier.
        MonoArray* array = mono_array_new(mono_domain_get(), lightClass, c.array.size());
        for (size_t i = 0; i < c.array.size(); ++i)
            mono_array_setref(array, i, ObjectToMonoObjectImpl(c.array[i]));
        Invoke("SetupLights", {array});
        int enabled = 0;
        // GL numbers its lights consecutively, so GL_LIGHT0 + slot names each one.
        for (int slot = 0; slot < 8; ++slot)
            enabled += g_GL->IsEnabled(GL_LIGHT0 + slot) ? 1 : 0;
        EXPECT_EQ(c.enabled, enabled);
        if (c.enabled > 0)
        {
            float diffuse[4];
            g_GL->GetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
            EXPECT_NEAR(c.firstRed, diffuse[0], 1e-5f);
        }
        float ambient[4];
        g_GL->GetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
        // GL receives half of the ambient colour set above: 0.4 becomes 0.2 and 0.6 becomes 0.3.
        // It is the same in each case, the empty one included.
        EXPECT_NEAR(0.2f, ambient[0], 1e-5f);
        EXPECT_NEAR(0.3f, ambient[2], 1e-5f);
    }
    // A null array clears every slot.
    Invoke("SetupLights", {nullptr});
    EXPECT_FALSE(g_GL->IsEnabled(GL_LIGHT0));
}

TEST_F(GLScriptTest, ScreenSizeResolutionsAndFlags)
{
    // The script sees 320 x 480 although the fixture renders to a 256 x 256 context, so the
    // reported size is not taken from that target.
    EXPECT_EQ(InvokeText("ScreenState"), "320x480 320x480@60 0 True 480x320 320 False False True");
}
