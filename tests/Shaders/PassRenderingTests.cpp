// Materials drawn on the real driver: a pass's fixed-function state, texture stages and combiners read
// back from the 320×480 RGB565 framebuffer and compared with the GL ES 1.1 equations worked out here.

#include <functional>

#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "External/glazewerk/Library/IntShader.h"
#include "tests/Shaders/ShaderTestSupport.h"

namespace
{
Glazewerk::FastPropertyName PassName(const char* text)
{
    return Glazewerk::FastPropertyName(text);
}

// A material of a one-pass shader whose colour is the material's _Color.
const char* const kColoredShader = R"(Shader "Test/Colored" {
  Properties { _Color ("Main", Color) = (1,1,1,1) }
  SubShader { Pass { Lighting Off ZWrite Off ZTest Always Cull Off %s Color [_Color] } } })";

std::string WithState(const char* state)
{
    char text[1024];
    snprintf(text, sizeof text, kColoredShader, state);
    return text;
}

class MaterialDrawTest : public ShaderDeviceTest
{
protected:
    // Draws a quad with a fresh material of the shader text and colour.
    void DrawWith(const std::string& shaderText, const ColorRGBAf& color, float x0, float y0, float x1, float y1,
                  float z = 0.0f, bool backFacing = false)
    {
        Held<Shader> shader(MakeShader(shaderText));
        ASSERT_TRUE(shader->IsSupported());
        Held<Krelo::Material> material(Krelo::Material::CreateMaterial(*shader, 0));
        material->SetColor(PassName("_Color"), color);
        ASSERT_TRUE(material->SetPass(0));
        DrawQuad(x0, y0, x1, y1, z, backFacing);
    }
};
} // namespace

TEST_F(MaterialDrawTest, TextureTimesPrimaryThenLerpWithConstant)
{
    // Stage 0: texture × primary (the material's _Color); stage 1: previous × a + tint × (1 − a), a the
    // constant's alpha 0.25.
    Held<Shader> shader(MakeShader(R"(Shader "Test/TwoStages" {
      Properties { _MainTex ("Base", 2D) = "white" {} _Color ("Main", Color) = (1,1,1,1)
                   _Tint ("Tint", Color) = (0,0,1,0.25) }
      SubShader { Pass { Lighting Off ZWrite Off ZTest Always Cull Off Color [_Color]
        SetTexture [_MainTex] { combine texture * primary }
        SetTexture [_MainTex] { constantColor [_Tint] combine previous lerp (constant alpha) constant }
      } } })"));
    ASSERT_TRUE(shader->IsSupported());
    Held<Texture2D> texture;
    const ColorRGBAf texels[4] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                  ColorRGBAf(1, 1, 1, 1)};
    FillTexture(*texture, texels);
    Held<Krelo::Material> material(Krelo::Material::CreateMaterial(*shader, 0));
    material->SetTexture(PassName("_MainTex"), texture.get());
    material->SetColor(PassName("_Color"), ColorRGBAf(0.5f, 1, 1, 1));
    ASSERT_TRUE(material->SetPass(0));
    DrawQuad(-1, -1, 1, 1);

    // texel × (0.5, 1, 1) × 0.25 + (0, 0, 1) × 0.75
    struct Case
    {
        int x, y;
        float r, g, b;
    } cases[] = {
        {40, 60, 0.125f, 0, 0.75f},       // red texel
        {280, 60, 0, 0.25f, 0.75f},       // green
        {40, 420, 0, 0, 1.0f},            // blue
        {280, 420, 0.125f, 0.25f, 1.0f},  // white
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_565(Pixel(c.x, c.y), c.r, c.g, c.b);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MaterialDrawTest, StateCommandsShownByTwoQuads)
{
    // Each scene: quad A, then quad B overlapping its right half; pixels left (A only), middle (both),
    // right (B only).
    struct Scene
    {
        const char* name;
        std::string a, b;
        ColorRGBAf colorA, colorB;
        float zA, zB;
        bool backFacingB;
        float left[3], middle[3], right[3];
    } scenes[] = {
        {"alpha test keeps alpha above the reference", WithState("AlphaTest Greater 0.5"),
         WithState("AlphaTest Greater 0.5"), ColorRGBAf(1, 0, 0, 0.7f), ColorRGBAf(0, 1, 0, 0.3f), 0, 0, false,
         {1, 0, 0}, {1, 0, 0}, {0, 0, 0}},
        {"blend DstColor Zero multiplies", WithState(""), WithState("Blend DstColor Zero"),
         ColorRGBAf(1, 0.5f, 1, 1), ColorRGBAf(0.5f, 1, 0, 1), 0, 0, false, {1, 0.5f, 1}, {0.5f, 0.5f, 0}, {0, 0, 0}},
        {"depth test less keeps the nearer quad",
         R"(Shader "Test/DepthA" { Properties { _Color ("Main", Color) = (1,1,1,1) }
            SubShader { Pass { Lighting Off ZWrite On ZTest Less Cull Off Color [_Color] } } })",
         R"(Shader "Test/DepthB" { Properties { _Color ("Main", Color) = (1,1,1,1) }
            SubShader { Pass { Lighting Off ZWrite On ZTest Less Cull Off Color [_Color] } } })",
         ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), 0.2f, 0.6f, false, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"cull back drops the back-facing quad", WithState("Cull Back"), WithState("Cull Back"),
         ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), 0, 0, true, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}},
        {"cull front draws only the back-facing quad", WithState("Cull Front"), WithState("Cull Front"),
         ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), 0, 0, true, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}},
    };
    for (const Scene& s : scenes)
    {
        SCOPED_TRACE(s.name);
        const float black[4] = {0, 0, 0, 1};
        m_Device->SetColorWriteMask(15);
        m_Device->SetDepthParams(1, 8);
        m_Device->Clear(true, true, black, 1.0f);
        DrawWith(s.a, s.colorA, -1, -1, 0.5f, 1, s.zA, false);
        DrawWith(s.b, s.colorB, 0, -1, 1, 1, s.zB, s.backFacingB);
        EXPECT_565(Pixel(40, 240), s.left[0], s.left[1], s.left[2]);
        EXPECT_565(Pixel(200, 240), s.middle[0], s.middle[1], s.middle[2]);
        EXPECT_565(Pixel(300, 240), s.right[0], s.right[1], s.right[2]);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MaterialDrawTest, LinearFogOnAQuadOfKnownDepth)
{
    // Eye distance 0.5 between start 0 and end 1: f = 0.5, so half the quad's red, half the fog's blue.
    Held<Shader> shader(MakeShader(R"(Shader "Test/Fog" {
      Properties { _Color ("Main", Color) = (1,0,0,1) }
      SubShader { Pass { Lighting Off ZWrite Off ZTest Always Cull Off Color [_Color]
        Fog { Mode Linear Range 0, 1 Color (0,0,1,1) } } } })"));
    Held<Krelo::Material> material(Krelo::Material::CreateMaterial(*shader, 0));
    ASSERT_TRUE(material->SetPass(0));
    DrawQuad(-1, -1, 1, 1, -0.5f);
    EXPECT_565(Pixel(160, 240), 0.5f, 0, 0.5f);
    // Fog from the property: a mode value of 5 is no fog mode and turns fog off.
    Held<Shader> byProperty(MakeShader(R"(Shader "Test/FogProperty" {
      Properties { _M ("Mode", Float) = 5 }
      SubShader { Pass { Lighting Off ZTest Always Cull Off Color (1,0,0,1)
        Fog { Mode [_M] Range 0, 1 Color (0,0,1,1) } } } })"));
    Held<Krelo::Material> off(Krelo::Material::CreateMaterial(*byProperty, 0));
    ASSERT_TRUE(off->SetPass(0));
    EXPECT_EQ(0, m_Device->GetState().fogMode);
    off->SetFloat(PassName("_M"), 2.7f);
    ASSERT_TRUE(off->SetPass(0));
    EXPECT_EQ(2, m_Device->GetState().fogMode); // 2.7 → exp
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MaterialDrawTest, FailedShaderDrawsWithTheDefaultShader)
{
    for (const char* source : {"", "Shader \"Broken\" { SubShader { Pass {"})
    {
        SCOPED_TRACE(source);
        Held<Shader> shader(MakeShader(source));
        EXPECT_FALSE(shader->IsSupported());
        // The default shader's second pass: front faces culled, depth writes on, dark red diffuse.
        ASSERT_TRUE(shader->SetPass(0, 1));
        const DeviceStateGL& state = m_Device->GetState();
        EXPECT_EQ(kCullFront, state.culling);
        EXPECT_EQ(kDepthWriteOn, state.depthWrite);
        EXPECT_EQ(1, state.lighting);
        float diffuse[4] = {-1, -1, -1, -1};
        g_GL->GetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        EXPECT_FLOAT_EQ(0.5f, diffuse[0]);
        EXPECT_FLOAT_EQ(0.0f, diffuse[1]);
        EXPECT_FLOAT_EQ(0.0f, diffuse[2]);
    }
    // A valid text afterwards makes the shader usable.
    Held<Shader> shader(MakeShader(""));
    EXPECT_TRUE(shader->SetScript(WithState("")));
    EXPECT_TRUE(shader->IsSupported());
}

TEST_F(MaterialDrawTest, UnlitPassSendsNoMaterialColours)
{
    // A lit pass leaves material colours on the device that differ from the unlit pass's own; the first
    // set of the unlit pass sends its colour, but no material colours and no lights.
    Held<Shader> lit(MakeShader(R"(Shader "Test/Lit" { SubShader { Pass {
      Material { Diffuse (1,0,0,1) Ambient (0,1,0,1) Emission (0,0,1,1) } Lighting On } } })"));
    Held<Krelo::Material> litMaterial(Krelo::Material::CreateMaterial(*lit, 0));
    ASSERT_TRUE(litMaterial->SetPass(0));
    Held<Shader> shader(MakeShader(WithState("")));
    Held<Krelo::Material> material(Krelo::Material::CreateMaterial(*shader, 0));
    material->SetColor(PassName("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    CountCalls([&] { EXPECT_TRUE(material->SetPass(0)); });
    EXPECT_EQ(1u, Calls(kGL_Color4f));
    EXPECT_EQ(0u, Calls(kGL_Materialfv));
    EXPECT_EQ(0u, Calls(kGL_Lightfv));
}

TEST_F(MaterialDrawTest, RepeatedSetPassWithUnchangedStateSendsNothing)
{
    Held<Shader> shader(MakeShader(R"(Shader "Test/Steady" {
      Properties { _MainTex ("Base", 2D) = "white" {} _Color ("Main", Color) = (1,1,1,1) }
      SubShader { Pass { Lighting Off ZWrite Off ZTest Always Cull Off Color [_Color]
        SetTexture [_MainTex] { combine texture * primary } } } })"));
    Held<Texture2D> texture;
    const ColorRGBAf texels[4] = {ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1),
                                  ColorRGBAf(1, 1, 1, 1)};
    FillTexture(*texture, texels);
    Held<Krelo::Material> material(Krelo::Material::CreateMaterial(*shader, 0));
    material->SetTexture(PassName("_MainTex"), texture.get());
    ASSERT_TRUE(material->SetPass(0));
    EXPECT_EQ(0u, CountCalls([&] { material->SetPass(0); }));
    // A changed colour sends exactly that colour.
    material->SetColor(PassName("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(1u, CountCalls([&] { material->SetPass(0); }));
    EXPECT_EQ(1u, Calls(kGL_Color4f));
}

// A pass set again on a device that still holds what it left sends nothing; anything it sends that
// changed in between (the device's state, the app's depth writes, a value it reads from the global or
// the material's properties) sends that again.
TEST_F(MaterialDrawTest, RepeatedPassSendsWhatChangedSinceItsLastSet)
{
    Held<Shader> shader(MakeShader(R"(Shader "Test/Repeated" { SubShader { Pass {
      Lighting Off ZTest Always Cull Back Color [_RepeatedTint] Fog { Mode Linear Range [_RepeatedNear], 1 } } } })"));
    Held<Krelo::Material> material(Krelo::Material::CreateMaterial(*shader, 0));
    Glazewerk::GlobalPropertySheet& shared = *Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared);
    shared.SetVector(PassName("_RepeatedTint"), 0.25f, 0.5f, 0.75f, 1);
    shared.SetFloat(PassName("_RepeatedNear"), 0.1f);
    Held<Shader> unculled(MakeShader(WithState("")));
    Held<Krelo::Material> other(Krelo::Material::CreateMaterial(*unculled, 0));
    struct Case
    {
        const char* change;
        std::function<void()> apply;
        GLESFunctionID sent; // the one call sent; kGLESFunctionCount: none
    };
    const Case cases[] = {
        {"nothing", [] {}, kGLESFunctionCount},
        {"the device's culling", [&] { m_Device->SetCulling(kCullOff); }, kGL_CullFace},
        {"another pass drawn", [&] { ASSERT_TRUE(other->SetPass(0)); }, kGL_CullFace},
        {"the app's depth writes", [&] { m_Device->SetAppDepthWriteMode(false); }, kGL_DepthMask},
        {"a global value in place", [&] { shared.SetFloat(PassName("_RepeatedNear"), 0.2f); }, kGL_Fogf},
        {"a colour array drawn", [&] { m_Device->InvalidateColor(); }, kGL_Color4f},
        {"the material's own value", [&] { material->SetColor(PassName("_RepeatedTint"), ColorRGBAf(1, 0, 0, 1)); },
         kGL_Color4f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        ASSERT_TRUE(material->SetPass(0));
        c.apply();
        const unsigned long long calls = CountCalls([&] { EXPECT_TRUE(material->SetPass(0)); });
        if (c.sent == kGLESFunctionCount)
            EXPECT_EQ(0u, calls);
        else
            EXPECT_LE(1u, Calls(c.sent));
    }
    // The colour the material holds now, the fog start the global sheet holds, depth writes off.
    const DeviceStateGL& state = m_Device->GetState();
    EXPECT_EQ(1.0f, state.color[0]);
    EXPECT_EQ(0.0f, state.color[1]);
    EXPECT_EQ(0.2f, state.fogStart);
    EXPECT_EQ(0, state.depthWrite);
    // Another material of the shader in between, each with its own colour.
    Held<Krelo::Material> second(Krelo::Material::CreateMaterial(*shader, 0));
    second->SetColor(PassName("_RepeatedTint"), ColorRGBAf(0, 1, 0, 1));
    for (Krelo::Material* each : {second.get(), material.get(), second.get()})
    {
        ASSERT_TRUE(each->SetPass(0));
        EXPECT_EQ(each == second.get() ? 0.0f : 1.0f, state.color[0]);
        EXPECT_EQ(each == second.get() ? 1.0f : 0.0f, state.color[1]);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MaterialDrawTest, PassIndexOutOfRangeDrawsNothing)
{
    Held<Shader> shader(MakeShader(WithState("")));
    Held<Krelo::Material> material(Krelo::Material::CreateMaterial(*shader, 0));
    for (int pass : {1, -1, 1000})
    {
        SCOPED_TRACE(pass);
        m_Log.reset();
        m_Log.reset(new LogRecorder());
        unsigned long long calls = 1;
        bool result = true;
        calls = CountCalls([&] { result = material->SetPass(pass); });
        EXPECT_FALSE(result);
        EXPECT_EQ(0u, calls);
        ASSERT_EQ(1u, Errors().size());
        EXPECT_NE(std::string::npos, Errors()[0].find("out of range"));
        EXPECT_FALSE(material->SetPassWithShader(pass, shader.get(), 0));
        EXPECT_FALSE(material->SetPassWithShader(0, shader.get(), 3));
    }
}

TEST_F(MaterialDrawTest, UsePassDrawsAnotherShadersNamedPass)
{
    MapperSlot mapper;
    Held<Shader> source(MakeShader(R"(Shader "Test/Source" {
      SubShader { Pass { Name "Blue" Lighting Off ZTest Always Cull Off Color (0,0,1,1) }
                  Pass { Name "Red" Lighting Off ZTest Always Cull Off Color (1,0,0,1) } } })"));
    mapper->AddShader(*source, "Test/Source");
    // Pass names are stored upper-cased: the reference names the pass in upper case.
    Held<Shader> user(MakeShader(R"(Shader "Test/User" { SubShader { UsePass "Test/Source/RED" } })"));
    ASSERT_TRUE(user->IsSupported());
    Held<Krelo::Material> material(Krelo::Material::CreateMaterial(*user, 0));
    EXPECT_EQ(1, material->GetPassCount());
    ASSERT_TRUE(material->SetPass(0));
    DrawQuad(-1, -1, 1, 1);
    EXPECT_565(Pixel(160, 240), 1, 0, 0);
    // A pass name no pass has leaves the use pass, which makes its subshader unsupported.
    Held<Shader> missing(MakeShader(R"(Shader "Test/Missing" { SubShader { UsePass "Test/Source/GREEN" } })"));
    EXPECT_FALSE(missing->IsSupported());
}
