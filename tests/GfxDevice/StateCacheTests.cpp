// The device's state cache: first requests reach GL, repeats don't, invalidation re-sends, and
// requests the device cannot honour log one line and change nothing.

#include "tests/GfxDevice/GfxTestSupport.h"

#include <functional>

namespace
{
// Counts the GL calls that device setters cause, and reads state back from the driver, to check
// what is skipped, sent or refused. Two tests run tables of lambdas: one holds setter cases that
// must go quiet on a repeat, the other holds requests that must be refused with an exact log line.
// The remaining tests follow single settings through chosen sequences of calls. CountCalls runs a
// lambda and returns its number of GL calls, and Calls then gives the count of one GL function
// from that run, so it has to be read before the next CountCalls. Errors accumulate within a test.
struct SetterCase
{
    const char* name;
    // Takes the device as an argument, so the table can be built outside the fixture.
    std::function<void(GfxDevice&)> set;
};

const float kRed[4] = {1, 0, 0, 1};
const float kGrey[4] = {0.5f, 0.5f, 0.5f, 1};
// Column-major as GL takes it: elements 12 to 14 hold the translation, here 3 along x.
const float kTranslate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
// The position's w of 1 makes GL treat it as a point in space, so the model-view in force when it
// is sent matters.
const GfxVertexLight kPointLight = {{1, 2, 3, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}, 10, 0.5f, -1};

// The cases share one device and run in this order, so a case must change at least one thing that
// the cases before it left in the cache. "blend off" differs from "blend on", for example, and
// "light under a model-view" repeats the matrix of the case before it but adds light 1. Two
// settings in one case must not undo each other, or the repeat would send calls again.
std::vector<SetterCase> CachedSetters()
{
    return {
        {"depth", [](GfxDevice& d) { d.SetDepthParams(kDepthWriteOn, kFuncLEqual); }},
        {"depth off", [](GfxDevice& d) { d.SetDepthParams(kDepthWriteOff, kFuncDisabled); }},
        {"alpha test", [](GfxDevice& d) { d.SetAlphaTest(kFuncGreater, 0.5f, false); }},
        {"culling", [](GfxDevice& d) { d.SetCulling(kCullBack); }},
        {"blend on", [](GfxDevice& d) { d.SetBlending(kBlendSrcAlpha, kBlendOneMinusSrcAlpha); }},
        {"blend off", [](GfxDevice& d) { d.SetBlending(kBlendOne, kBlendZero); }},
        {"color mask", [](GfxDevice& d) { d.SetColorWriteMask(15); }},
        {"normalization", [](GfxDevice& d) { d.SetNormalization(kNormalizationFull); }},
        {"lighting", [](GfxDevice& d) { d.SetLighting(false, false); }},
        {"color material", [](GfxDevice& d) { d.SetColorMaterial(kColorMatDisabled); }},
        {"fog", [](GfxDevice& d) { d.EnableFog(kFogLinear, 1, 10, 0.5f, kGrey); }},
        {"scissor", [](GfxDevice& d) { d.SetScissor(false); }},
        {"ambient", [](GfxDevice& d) { d.SetAmbient(kGrey); }},
        {"texture", [](GfxDevice& d) { d.SetTexture(0, 0, kTexDim2D, false); }},
        {"bias", [](GfxDevice& d) { d.SetTextureBias(0, 0.0f); }},
        {"light on", [](GfxDevice& d) { d.EnableLight(0); }},
        {"model-view", [](GfxDevice& d) { d.SetMatrix(kTranslate); }},
        {"light under a model-view", [](GfxDevice& d) {
             // The matrix goes first because GL transforms a light's position by the model-view
             // current when the light is sent.
             d.SetMatrix(kTranslate);
             d.SetLight(1, kPointLight, false);
         }},
        {"material without colour material", [](GfxDevice& d) {
             // Colour material has to be off here: while it tracks ambient and diffuse, those two
             // are sent again on each SetMaterial and the repeat would not be silent.
             d.SetColorMaterial(kColorMatDisabled);
             d.SetMaterial(kGrey, kRed, kGrey, kGrey, 0.5f);
         }},
        {"texture matrix", [](GfxDevice& d) {
             d.SetTexture(1, 0, kTexDim2D, false);
             d.SetTextureTransform(1, kTexDim2D, kTexGenDisabled, false, kTranslate);
             // The texture matrix is loaded by BeforeDrawCall rather than by SetTextureTransform,
             // so the case ends with it to bring the load into the count.
             d.BeforeDrawCall();
         }},
    };
}
} // namespace

// Runs each case three times on the same device: the first run must send something, the second
// nothing, and the third, after InvalidateState, something again although the arguments are
// unchanged.
TEST_F(GfxDeviceTest, FirstRequestReachesGLRepeatDoesNotInvalidateResends)
{
    for (const SetterCase& c : CachedSetters())
    {
        // Names the failing case in the output, since the expectations are shared by the whole
        // table.
        SCOPED_TRACE(c.name);
        EXPECT_GT(CountCalls([&] { c.set(*m_Device); }), 0u);
        EXPECT_EQ(CountCalls([&] { c.set(*m_Device); }), 0u);
        m_Device->InvalidateState();
        EXPECT_GT(CountCalls([&] { c.set(*m_Device); }), 0u);
    }
    // None of the cases may log, so a silent repeat can't be a refusal in disguise.
    EXPECT_TRUE(Errors().empty());
    // Invalidation also forgets which texture stage and light set each unit up.
    m_Device->GetAppliedTexEnvs()[1] = {5, 1};
    // The numbers are planted straight into the records, so no real texture or light set is
    // needed. Index 7 is the last light: 8 is refused as out of range in the next test.
    m_Device->GetAppliedLights()[7] = {6, 2};
    m_Device->InvalidateState();
    // An id of 0 means that no set is recorded as applied.
    EXPECT_EQ(m_Device->GetAppliedTexEnvs()[1].id, 0);
    EXPECT_EQ(m_Device->GetAppliedLights()[7].id, 0);
    EXPECT_EQ(m_Device->GetAppliedLights()[7].version, 0);
}

// A refused request must send no GL call, add exactly one log line with the expected text, and
// leave both GL and the cache as they were.
TEST_F(GfxDeviceTest, RefusedRequestsLogOneLineAndChangeNothing)
{
    struct Refusal
    {
        const char* message;
        std::function<void(GfxDevice&)> call;
    };
    // The lambdas that use this array capture it by reference, so it has to live as long as the
    // table.
    const float color[4] = {0, 0, 0, 0};
    // Many values sit just past a limit, such as light 8 after 0 to 7. The value -1 matters too,
    // because the cache uses it for "not set": a request for it must be logged, not skipped as
    // already in force. SetAppBlendModes refuses kBlendAppSrc because an app factor can't be
    // defined by an app factor.
    const Refusal refusals[] = {
        {"Blend mode with constant color/alpha are not supported by OpenGLES!",
         [](GfxDevice& d) { d.SetBlending(kBlendConstantColor, kBlendZero); }},
        {"Blend mode with constant color/alpha are not supported by OpenGLES!",
         [](GfxDevice& d) { d.SetBlending(kBlendOne, kBlendOneMinusConstantAlpha); }},
        {"Blend mode 17 is not supported by OpenGLES!", [](GfxDevice& d) { d.SetBlending(17, kBlendZero); }},
        {"Blend mode -1 is not supported by OpenGLES!", [](GfxDevice& d) { d.SetBlending(kBlendOne, -1); }},
        {"Blend mode 15 is not supported by OpenGLES!", [](GfxDevice& d) { d.SetAppBlendModes(kBlendAppSrc, 0); }},
        {"Depth compare function 9 is not supported by OpenGLES!", [](GfxDevice& d) { d.SetDepthParams(1, 9); }},
        {"Depth write mode 3 is not supported by OpenGLES!", [](GfxDevice& d) { d.SetDepthParams(3, 4); }},
        {"Alpha compare function -1 is not supported by OpenGLES!",
         [](GfxDevice& d) { d.SetAlphaTest(-1, 0.5f, false); }},
        {"Fog mode 4 is not supported by OpenGLES!",
         [&](GfxDevice& d) { d.EnableFog(4, 0, 1, 1, color); }},
        {"Texture filter mode 3 is not supported by OpenGLES!",
         [](GfxDevice& d) { d.SetTextureParams(1, kTexDim2D, 3, 0, 1, false); }},
        {"Texture wrap mode 6 is not supported by OpenGLES!",
         [](GfxDevice& d) { d.SetTextureParams(1, kTexDim2D, 0, 6, 1, false); }},
        {"Texture unit 2 is out of range!", [](GfxDevice& d) { d.SetTexture(2, 1, kTexDim2D, false); }},
        {"Texture unit -1 is out of range!", [](GfxDevice& d) { d.ClearTexture(-1); }},
        {"Texture unit 16 is out of range!", [](GfxDevice& d) { d.SetTextureTransform(16, 2, 0, true, nullptr); }},
        {"Texture unit 5 is out of range!", [](GfxDevice& d) { d.SetTextureBias(5, 1.0f); }},
        {"Light index 8 is out of range!", [](GfxDevice& d) { d.EnableLight(8); }},
        {"Light index -1 is out of range!", [](GfxDevice& d) { d.DisableLight(-1); }},
        {"Light index 9 is out of range!", [](GfxDevice& d) { d.SetLight(9, GfxVertexLight(), false); }},
        {"Shaders are not supported by OpenGLES!",
         [](GfxDevice& d) { d.SetShaders(kShaderImplVertex, 1, kShaderImplNone, 0); }},
        {"Texture borders are not supported by OpenGLES!",
         [&](GfxDevice& d) { d.SetTextureBorder(1, kTexDim2D, color); }},
        {"Cube textures are not supported by OpenGLES!", [](GfxDevice& d) { d.UploadTextureCube(); }},
        {"3D textures are not supported by OpenGLES!", [](GfxDevice& d) { d.UploadTexture3D(); }},
    };
    // Blending on with a known function, so a refused request could be seen changing it.
    m_Device->SetBlending(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(r.message);
        // Errors from earlier entries stay in the list, so the check is for growth by one and not
        // for a total.
        size_t before = Errors().size();
        EXPECT_EQ(CountCalls([&] { r.call(*m_Device); }), 0u);
        std::vector<std::string> errors = Errors();
        // Stops the test here on a mismatch, so that back() below is not called on an empty list.
        ASSERT_EQ(errors.size(), before + 1);
        EXPECT_EQ(errors.back(), r.message);
    }
    // Asks the driver itself, which would show a refused blend mode that had slipped through to
    // GL.
    EXPECT_TRUE(g_GL->IsEnabled(GL_BLEND));
    GLint src = 0, dst = 0;
    g_GL->GetIntegerv(GL_BLEND_SRC, &src);
    g_GL->GetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    // Still unset. One refused call paired the bad write mode 3 with compare function 4, so this
    // also shows that the half not complained about is not cached on its own.
    EXPECT_EQ(m_Device->GetState().depthFunc, -1);
    // Light 0 was not asked for, so an out-of-range index has not been redirected to it.
    EXPECT_EQ(m_Device->GetState().lights[0].enabled, -1);
}

// Factors one and zero give the source colour unchanged, which is the same as no blending, so a
// single Disable is enough and the factors need not be sent.
TEST_F(GfxDeviceTest, BlendingOneZeroSwitchesOffWithoutBlendFunc)
{
    CountCalls([&] { m_Device->SetBlending(kBlendOne, kBlendZero); });
    EXPECT_EQ(Calls(kGL_Disable), 1u);
    EXPECT_EQ(Calls(kGL_BlendFunc), 0u);
    EXPECT_FALSE(g_GL->IsEnabled(GL_BLEND));
    // Coming back from off needs both the factors and the Enable.
    CountCalls([&] { m_Device->SetBlending(kBlendSrcAlpha, kBlendOneMinusSrcAlpha); });
    EXPECT_EQ(Calls(kGL_BlendFunc), 1u);
    EXPECT_EQ(Calls(kGL_Enable), 1u);
    EXPECT_TRUE(g_GL->IsEnabled(GL_BLEND));
    // The app factors are plain table entries once set.
    m_Device->SetAppBlendModes(kBlendDstColor, kBlendZero);
    // kBlendAppSrc is looked up when blending is set, so SetAppBlendModes has to come first. Here
    // it gives kBlendDstColor, which GL reports as GL_DST_COLOR.
    m_Device->SetBlending(kBlendAppSrc, kBlendAppDst);
    GLint src = 0;
    g_GL->GetIntegerv(GL_BLEND_SRC, &src);
    EXPECT_EQ(src, GL_DST_COLOR);
}

TEST_F(GfxDeviceTest, AlphaTestResendsOnValueAndOnlyDisablesForFunctionZero)
{
    m_Device->SetAlphaTest(kFuncGreater, 0.5f, true);
    // Only the reference value differs from the call above, and that alone must cause a new
    // AlphaFunc.
    CountCalls([&] { m_Device->SetAlphaTest(kFuncGreater, 0.25f, true); });
    EXPECT_EQ(Calls(kGL_AlphaFunc), 1u);
    GLfloat ref = 0;
    g_GL->GetFloatv(GL_ALPHA_TEST_REF, &ref);
    EXPECT_FLOAT_EQ(ref, 0.25f);
    // Exactly one call, the Disable: the changed function is not sent, because it has no effect
    // while the test is off.
    EXPECT_EQ(CountCalls([&] { m_Device->SetAlphaTest(kFuncDisabled, 0.25f, true); }), 1u);
    EXPECT_EQ(Calls(kGL_Disable), 1u);
    EXPECT_FALSE(g_GL->IsEnabled(GL_ALPHA_TEST));
    // Alpha-to-mask is never applied here: its cache stays invalid.
    EXPECT_EQ(m_Device->GetState().alphaToMask, -1);
    EXPECT_FALSE(g_GL->IsEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE));
}

// Follows unit 1 through bind, repeat, clear, bind again and delete, checking the cached record
// along the way.
TEST_F(GfxDeviceTest, TextureBindSkipsWhenBoundAndRebindsAfterClear)
{
    GLuint tex = 0;
    g_GL->GenTextures(1, &tex);
    m_Device->SetTexture(1, tex, kTexDim2D, false);
    EXPECT_EQ(CountCalls([&] { m_Device->SetTexture(1, tex, kTexDim2D, false); }), 0u);
    // Planted so that the reset by ClearTexture can be seen.
    m_Device->GetAppliedTexEnvs()[1].id = 7;
    m_Device->ClearTexture(1);
    EXPECT_EQ(m_Device->GetAppliedTexEnvs()[1].id, 0);
    // Since the name survives the clear, a matching texID is not enough to skip a bind: the unit
    // must also still be enabled.
    EXPECT_EQ(m_Device->GetState().textures[1].texID, tex); // kept
    // Unit 1 is still the active unit: enable and bind.
    EXPECT_EQ(CountCalls([&] { m_Device->SetTexture(1, tex, kTexDim2D, false); }), 2u);
    EXPECT_EQ(Calls(kGL_BindTexture), 1u);
    // Deleting it resets the unit's whole record.
    const_cast<DeviceStateGL&>(m_Device->GetState()).textures[1].rgbCombiner = 0x01010000;
    // GL may hand out a deleted name again. If the unit's record survived, a new texture with the
    // same name could be taken for the one already bound.
    m_Device->DeleteTexture(tex);
    EXPECT_FALSE(m_Device->IsTextureCreated(tex));
    // All bits set marks the combiner as unknown, replacing the value planted above.
    EXPECT_EQ(m_Device->GetState().textures[1].rgbCombiner, unsigned(-1));
    EXPECT_EQ(m_Device->GetState().textures[1].enabled, 0);
}

// Unlike the refusals above, this request logs and still takes effect. GL ES 1.1 has no call to
// choose the tracked material colours, so enabling colour material tracks ambient and diffuse
// whatever mode was asked for.
TEST_F(GfxDeviceTest, ColorMaterialUnsupportedModeLogsAndStillEnables)
{
    m_Device->SetColorMaterial(kColorMatDiffuse);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!");
    EXPECT_TRUE(g_GL->IsEnabled(GL_COLOR_MATERIAL));
}

TEST_F(GfxDeviceTest, MaterialShininessIsClampedAndColorMaterialColorsResent)
{
    const float a[4] = {0.1f, 0.2f, 0.3f, 1}, d[4] = {0.4f, 0.5f, 0.6f, 1}, s[4] = {1, 1, 1, 1},
                e[4] = {0, 0, 0, 1};
    // Shininess is scaled by 128 and clamped to GL's range of 0 to 128: 2.0 gives 256 and is cut
    // to 128, -0.5 gives -64 and is raised to 0, and 0.25 gives 32.
    struct
    {
        float shininess, sent;
    } cases[] = {{2.0f, 128.0f}, {-0.5f, 0.0f}, {0.25f, 32.0f}};
    m_Device->SetColorMaterial(kColorMatAmbientAndDiffuse);
    for (auto c : cases)
    {
        m_Device->SetMaterial(a, d, s, e, c.shininess);
        // Starts outside the valid range, so a read that wrote nothing would fail the comparison.
        GLfloat sent = -1;
        g_GL->GetMaterialfv(GL_FRONT, GL_SHININESS, &sent);
        EXPECT_FLOAT_EQ(sent, c.sent);
    }
    // Again with the same arguments: only ambient and diffuse, which vertex colours overwrite.
    CountCalls([&] { m_Device->SetMaterial(a, d, s, e, 0.25f); });
    EXPECT_EQ(Calls(kGL_Materialfv), 2u);
    // Materialf carries the shininess, which is unchanged and so stays cached.
    EXPECT_EQ(Calls(kGL_Materialf), 0u);
    // Tracking emission, only emission is sent again.
    m_Device->SetColorMaterial(kColorMatEmission);
    // Sent once outside the count, so that the count below shows a plain repeat and not the
    // effects of the mode change.
    m_Device->SetMaterial(a, d, s, e, 0.25f);
    CountCalls([&] { m_Device->SetMaterial(a, d, s, e, 0.25f); });
    EXPECT_EQ(Calls(kGL_Materialfv), 1u); // emission only
}

// Colour material changes GL's material behind the cache, so after it has been on, ambient and
// diffuse must be sent again even when the arguments are the same.
TEST_F(GfxDeviceTest, MaterialIsCachedWhileColorMaterialIsOffAndResentAfterItWasOn)
{
    const float a[4] = {0.1f, 0.2f, 0.3f, 1}, d[4] = {0.4f, 0.5f, 0.6f, 1}, s[4] = {1, 1, 1, 1},
                e[4] = {0, 0, 0, 1};
    m_Device->SetColorMaterial(kColorMatDisabled);
    m_Device->SetMaterial(a, d, s, e, 0.25f);
    EXPECT_EQ(CountCalls([&] { m_Device->SetMaterial(a, d, s, e, 0.25f); }), 0u);
    // Switched on, colour material writes the current colour into ambient and diffuse.
    m_Device->SetColorMaterial(kColorMatAmbientAndDiffuse);
    // With tracking on, this makes GL's ambient and diffuse red, so the material sent before no
    // longer holds.
    m_Device->SetColor(kRed);
    m_Device->SetColorMaterial(kColorMatDisabled);
    CountCalls([&] { m_Device->SetMaterial(a, d, s, e, 0.25f); });
    // Ambient and diffuse are sent; specular and emission were not touched by tracking and remain
    // cached.
    EXPECT_EQ(Calls(kGL_Materialfv), 2u);
    GLfloat ambient[4] = {}, diffuse[4] = {};
    g_GL->GetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    g_GL->GetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    // The components compared are ones where red differs: its blue is 0 against 0.3, and its red
    // is 1 against 0.4.
    EXPECT_FLOAT_EQ(ambient[2], 0.3f);
    EXPECT_FLOAT_EQ(diffuse[0], 0.4f);
}

TEST_F(GfxDeviceTest, PlainTextureMatrixIsLoadedOnceAndEyeLinearReadsNoMatrixWhenItIsKnown)
{
    const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    const float half[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1};
    const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
    // GL reports the texture matrix of the active unit. The direct ActiveTexture call bypasses the
    // device, which does no harm here because the test uses unit 0 throughout.
    auto unitMatrix = [&](float* m) {
        g_GL->ActiveTexture(GL_TEXTURE0);
        g_GL->GetFloatv(GL_TEXTURE_MATRIX, m);
    };
    GLfloat m[16];
    m_Device->SetTexture(0, 0, kTexDim2D, false);
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenDisabled, false, scale);
    m_Device->BeforeDrawCall();
    // Nothing has changed since the last draw, so the matrix is not loaded again.
    EXPECT_EQ(CountCalls([&] { m_Device->BeforeDrawCall(); }), 0u);
    unitMatrix(m);
    EXPECT_FLOAT_EQ(m[0], 2.0f);
    // A new matrix, and an object-space one, are loaded.
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenObject, false, half);
    EXPECT_EQ(CountCalls([&] { m_Device->BeforeDrawCall(); }), 3u);
    EXPECT_EQ(Calls(kGL_GetFloatv), 0u);
    unitMatrix(m);
    EXPECT_FLOAT_EQ(m[0], 0.5f);
    // Eye linear under a loaded model-view: its copy, no read; under a product: GL's matrix read.
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenEyeLinear, false, scale);
    // The unit's matrix is multiplied by the model-view: a scale of 2 times a translation of 3
    // puts 6 in element 12.
    m_Device->SetMatrix(translate);
    CountCalls([&] { m_Device->BeforeDrawCall(); });
    EXPECT_EQ(Calls(kGL_GetFloatv), 0u);
    unitMatrix(m);
    EXPECT_FLOAT_EQ(m[12], 6.0f);
    // The two translations add up to 6 and the scale doubles that to 12. The product is formed by
    // GL, so the device has to read the model-view back once.
    m_Device->MultMatrix(translate);
    CountCalls([&] { m_Device->BeforeDrawCall(); });
    EXPECT_EQ(Calls(kGL_GetFloatv), 1u);
    unitMatrix(m);
    EXPECT_FLOAT_EQ(m[12], 12.0f);
    // Back to a plain matrix: loaded again though it equals the one loaded before the eye-space draws.
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenDisabled, false, half);
    m_Device->BeforeDrawCall();
    unitMatrix(m);
    // A translation left over from the eye-space draws would show here.
    EXPECT_FLOAT_EQ(m[12], 0.0f);
    EXPECT_FLOAT_EQ(m[0], 0.5f);
}

// A changed density goes out as a single Fogf without another Enable, and DisableFog sends nothing
// once fog is off.
TEST_F(GfxDeviceTest, FogEnablesOnceAndDisableOnlyWhenOn)
{
    m_Device->EnableFog(kFogExp, 0, 1, 0.5f, kRed);
    CountCalls([&] { m_Device->EnableFog(kFogExp, 0, 1, 0.75f, kRed); });
    EXPECT_EQ(Calls(kGL_Enable), 0u);
    EXPECT_EQ(Calls(kGL_Fogf), 1u);
    GLint mode = 0;
    g_GL->GetIntegerv(GL_FOG_MODE, &mode);
    EXPECT_EQ(mode, GL_EXP);
    m_Device->DisableFog();
    EXPECT_FALSE(g_GL->IsEnabled(GL_FOG));
    EXPECT_EQ(CountCalls([&] { m_Device->DisableFog(); }), 0u);
}

TEST_F(GfxDeviceTest, ClearWithNothingStillSetsValuesAndClears)
{
    CountCalls([&] { m_Device->Clear(false, false, kRed, 0.5f); });
    // The calls are the clear colour, the clear depth and the Clear itself. Both values differ
    // from GL's defaults of 0 and 1, so the reads below show that they were really set.
    EXPECT_EQ(GetGLCallCount(), 3u);
    EXPECT_EQ(Calls(kGL_Clear), 1u);
    GLfloat clear[4] = {};
    g_GL->GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 1.0f);
    GLfloat depth = 0;
    g_GL->GetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_FLOAT_EQ(depth, 0.5f);
}

TEST_F(GfxDeviceTest, TextureParamsWrapFallbackAndFilters)
{
    GLuint tex = 0;
    g_GL->GenTextures(1, &tex);
    // Wrap mode 3 is logged but replaced by clamping to the edge, unlike mode 6, which is refused
    // outright. GL ES has no plain GL_CLAMP, so kTexWrapClamp maps to the edge as well. Without
    // mips the minifying filter must not be a mipmap one, or GL would treat the texture as
    // incomplete, so trilinear drops to GL_LINEAR. The magnifying filter has no mipmap forms.
    struct
    {
        int filter, wrap;
        bool mips;
        GLint wrapSent, minSent, magSent;
        bool error;
    } cases[] = {
        {kTexFilterTrilinear, 3, false, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR, true},
        {kTexFilterNearest, kTexWrapRepeat, true, GL_REPEAT, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, false},
        {kTexFilterTrilinear, kTexWrapClamp, true, GL_CLAMP_TO_EDGE, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, false},
        {kTexFilterNearest, kTexWrapClampToEdge, false, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST, false},
    };
    for (auto c : cases)
    {
        size_t before = Errors().size();
        m_Device->SetTextureParams(tex, kTexDim2D, c.filter, c.wrap, 4, c.mips);
        GLint wrapS = 0, wrapT = 0, minF = 0, magF = 0;
        // Reads the texture bound to the active unit, which relies on SetTextureParams leaving tex
        // bound there.
        g_GL->GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        g_GL->GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        g_GL->GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minF);
        g_GL->GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magF);
        EXPECT_EQ(wrapS, c.wrapSent);
        EXPECT_EQ(wrapT, c.wrapSent);
        EXPECT_EQ(minF, c.minSent);
        EXPECT_EQ(magF, c.magSent);
        EXPECT_EQ(Errors().size(), before + (c.error ? 1 : 0));
    }
    EXPECT_EQ(Errors()[0], "Wrap mode not supported by OpenGLES!");
    // GL keeps an error until it is read, so one check after the loop covers all the cases.
    EXPECT_EQ(g_GL->GetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GfxDeviceTest, TexGenCubeModeLoadsIdentityAndLogsAtEveryDraw)
{
    const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    m_Device->SetTexture(0, 0, kTexDim2D, false);
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenCubeReflect, false, scale);
    // The second draw changes nothing, yet must log again: the unsupported mode is reported per
    // draw and not once per setting.
    for (int draw = 1; draw <= 2; ++draw)
    {
        m_Device->BeforeDrawCall();
        EXPECT_EQ(Errors().size(), size_t(draw));
    }
    EXPECT_EQ(Errors()[0], "TexGen cube modes are not supported by OpenGLES!");
    GLfloat m[16];
    g_GL->ActiveTexture(GL_TEXTURE0);
    g_GL->GetFloatv(GL_TEXTURE_MATRIX, m);
    // Identity was loaded in place of the given matrix, whose first element is 2.
    EXPECT_FLOAT_EQ(m[0], 1.0f);
    GLint mode = 0;
    g_GL->GetIntegerv(GL_MATRIX_MODE, &mode);
    // The matrix mode must be back on model-view after the texture matrix load, since later matrix
    // calls act on whichever mode is current.
    EXPECT_EQ(mode, GL_MODELVIEW);
    // Eye linear: the unit's matrix times the model-view.
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenEyeLinear, false, scale);
    const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
    m_Device->SetMatrix(translate);
    m_Device->BeforeDrawCall();
    g_GL->ActiveTexture(GL_TEXTURE0);
    g_GL->GetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_FLOAT_EQ(m[0], 2.0f);
    EXPECT_FLOAT_EQ(m[12], 6.0f);
}

TEST_F(GfxDeviceTest, PresentFrameCallsTheShellThenFreesDeferredBlocks)
{
    // Static, so that the hook can reach it without a capture; it is reset below because it would
    // keep its value if the test ran again.
    static int presents;
    presents = 0;
    GfxDeviceHooks hooks;
    hooks.presentContext = [] { ++presents; };
    SetGfxDeviceHooks(hooks);
    m_Device->PresentFrame();
    EXPECT_EQ(presents, 1);
    // The device takes over the block, so the test doesn't free it.
    m_Device->AddDeferredFree(malloc(64));
    m_Device->AddDeferredFree(nullptr);
    // The null pointer was not queued.
    EXPECT_EQ(m_Device->GetDeferredFreeCount(), 1u);
    m_Device->PresentFrame();
    EXPECT_EQ(presents, 2);
    EXPECT_EQ(m_Device->GetDeferredFreeCount(), 0u);
}

// Works without the fixture, since it creates the device itself. The context is declared first, so
// it outlives the device deleted at the end.
TEST(GfxDeviceCreationTest, InitializeThroughTheCreatorAndOnTheCurrentContext)
{
    HeadlessGLContext context;
    ASSERT_TRUE(context.Create());
    static int created;
    created = 0;
    SetGfxDeviceCreateFunction([]() -> GfxDevice* {
        ++created;
        return nullptr;
    });
    // A creator that returns null makes initialization fail; there is no fallback to the built-in
    // device.
    EXPECT_FALSE(InitializeGfxDevice());
    EXPECT_EQ(created, 1);
    EXPECT_FALSE(IsGfxDeviceCreated());
    // Removing the creator lets the device be built on the current context, and leaves no global
    // creator behind for other tests.
    SetGfxDeviceCreateFunction(nullptr);
    ASSERT_TRUE(InitializeGfxDevice());
    GfxDevice& device = GetGfxDevice();
    EXPECT_EQ(device.m_RendererType, 3);
    EXPECT_EQ(device.m_UsesOpenGLTextureCoords, 1);
    EXPECT_EQ(device.m_UsesHalfTexelOffset, 0);
    EXPECT_EQ(device.m_RectRenderTextureUVs, 0);
    EXPECT_TRUE(device.BeginFrame());
    delete &device; // the device unregisters itself
    EXPECT_FALSE(IsGfxDeviceCreated());
}
