// Texture combiners: words programmed into GL_COMBINE state, the per-unit cache and the texture-set
// check.

#include "tests/GfxDevice/GfxTestSupport.h"

#include "Runtime/GfxDevice/opengles/CombinerGLES.h"
#include "tests/GfxDevice/FakeTextureBinding.h"

namespace
{
// Checks how combiner words become GL texture environment state, reading most results back from GL
// itself. The first two tests call ApplyCombinerGLES directly with cache words they own; the last
// two go through the device's texture sets, whose stages are fake bindings read through hooks, so
// the hooks are installed before a set is created. GL answers texture environment queries for the
// active unit, which is why the two-stage test selects a unit before it reads.
GLint TexEnv(GLenum name)
{
    GLint value = 0;
    g_GL->GetTexEnviv(GL_TEXTURE_ENV, name, &value);
    return value;
}

float TexEnvF(GLenum name)
{
    GLfloat value = 0;
    g_GL->GetTexEnvfv(GL_TEXTURE_ENV, name, &value);
    return value;
}
} // namespace

TEST_F(GfxDeviceTest, ModulateStageProgramsBothCombinersOnceThenCaches)
{
    // All bits set differs from both words used here, so neither cache matches and the first call
    // has to program everything.
    unsigned rgb = unsigned(-1), alpha = unsigned(-1);
    ApplyCombinerGLES(rgb, alpha, 0x01010103, 0x01050004);
    EXPECT_EQ(TexEnv(GL_TEXTURE_ENV_MODE), GL_COMBINE);
    EXPECT_EQ(TexEnv(GL_COMBINE_RGB), GL_MODULATE);
    EXPECT_EQ(TexEnv(GL_SRC0_RGB), GL_TEXTURE);
    EXPECT_EQ(TexEnv(GL_OPERAND0_RGB), GL_SRC_COLOR);
    EXPECT_EQ(TexEnv(GL_SRC1_RGB), GL_PRIMARY_COLOR);
    EXPECT_EQ(TexEnv(GL_OPERAND1_RGB), GL_SRC_COLOR);
    EXPECT_EQ(TexEnv(GL_COMBINE_ALPHA), GL_REPLACE);
    EXPECT_EQ(TexEnv(GL_SRC0_ALPHA), GL_TEXTURE);
    EXPECT_EQ(TexEnv(GL_OPERAND0_ALPHA), GL_SRC_ALPHA);
    EXPECT_FLOAT_EQ(TexEnvF(GL_RGB_SCALE), 1.0f);
    EXPECT_FLOAT_EQ(TexEnvF(GL_ALPHA_SCALE), 1.0f);
    // Each word programmed is stored back into the caller's variable, which is what lets the
    // repeated call below issue no GL call at all.
    EXPECT_EQ(rgb, 0x01010103u);
    EXPECT_EQ(alpha, 0x01050004u);
    EXPECT_EQ(CountCalls([&] { ApplyCombinerGLES(rgb, alpha, 0x01010103, 0x01050004); }), 0u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GfxDeviceTest, CombinerWordCases)
{
    // A combine of -1 means GL_COMBINE_RGB must stay as it was; a src2 of -1 means the third
    // argument is not checked. The "double" row differs from the modulate word 0x01010103 only in
    // its top byte, 0x02 instead of 0x01, and expects an RGB scale of 2 instead of 1.
    struct
    {
        const char* name;
        unsigned rgb, alpha;
        GLint combine, src2, operand2;
        float scale;
        bool alphaProgrammed;
        const char* error;
    } cases[] = {
        // dot3: the alpha combiner is neither programmed nor cached.
        {"dot3", 0x01010603, 0x01050004, GL_DOT3_RGB, -1, -1, 1.0f, false, nullptr},
        // lerp by constant alpha.
        {"lerp", 0x01018600, 0x01040004, GL_INTERPOLATE, GL_CONSTANT, GL_SRC_ALPHA, 1.0f, true, nullptr},
        // lerp by one minus primary alpha.
        {"lerp 1-", 0x01018B00, 0x01040004, GL_INTERPOLATE, GL_PRIMARY_COLOR,
         GL_ONE_MINUS_SRC_ALPHA, 1.0f, true, nullptr},
        {"double", 0x02010103, 0x01050004, GL_MODULATE, -1, -1, 2.0f, true, nullptr},
        {"multiply-add", 0x0101A003, 0x01050004, -1, -1, -1, 1.0f, true,
         "Advanced 3 arguments combiner functions are not supported by OpenGLES (only LERP is supported)!"},
        {"function 9", 0x01010903, 0x01050004, -1, -1, -1, 1.0f, true,
         "Combiner function 9 is not supported by OpenGLES!"},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Device->InvalidateState();
        // No row expects GL_ADD from its word, so it works as a marker: if it is still there after
        // the call, the RGB combine mode was not written.
        g_GL->TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_ADD);
        // The log keeps growing across the rows, so each row compares against its own starting
        // count.
        size_t before = Errors().size();
        unsigned rgb = unsigned(-1), alpha = unsigned(-1);
        ApplyCombinerGLES(rgb, alpha, c.rgb, c.alpha);
        EXPECT_EQ(TexEnv(GL_COMBINE_RGB), c.combine == -1 ? GL_ADD : c.combine);
        if (c.src2 != -1)
        {
            EXPECT_EQ(TexEnv(GL_SRC2_RGB), c.src2);
            EXPECT_EQ(TexEnv(GL_OPERAND2_RGB), c.operand2);
        }
        EXPECT_FLOAT_EQ(TexEnvF(GL_RGB_SCALE), c.scale);
        // Dot3 leaves the alpha cache at its start value. The two rows that log an error still
        // expect their alpha word to be cached.
        EXPECT_EQ(alpha, c.alphaProgrammed ? c.alpha : unsigned(-1));
        EXPECT_EQ(Errors().size(), before + (c.error ? 1 : 0));
        if (c.error)
        {
            EXPECT_EQ(Errors().back(), c.error);
        }
    }
}

TEST_F(GfxDeviceTest, TextureSetsThatCannotRunHereAreRefused)
{
    InstallFakeTextureBindingHooks();
    Glazewerk::TextureBinding ok = MakeBinding(0, 0x01010103, 0x01050004);
    Glazewerk::TextureBinding madd = MakeBinding(0, 0x0101C003, 0x01050004);
    Glazewerk::TextureBinding unsupported = MakeBinding(0, 0x01010103, 0x01050004);
    unsupported.supported = false;
    // Here the multiply-add style word sits in the alpha half, and the set is still expected to be
    // created; the same kind of word in the RGB half, as in madd, gets the set refused.
    Glazewerk::TextureBinding alphaMadd = MakeBinding(0, 0x01010103, 0x0105A004);
    struct
    {
        std::vector<Glazewerk::TextureBinding> set;
        bool created;
    } cases[] = {
        {{ok}, true},  {{ok, ok}, true}, {{ok, ok, ok}, false}, {{ok, madd}, false}, {{unsupported}, false},
        {{alphaMadd}, true}, {{}, true},
    };
    for (auto& c : cases)
    {
        ObjectHandle<SetTextures_Tag> h = m_Device->CreateSetTextures(int(c.set.size()), c.set.data(), false, false);
        EXPECT_EQ(h.IsValid(), c.created) << c.set.size();
        // This also runs for refused sets, so deletion has to accept an invalid handle and leave
        // it invalid.
        m_Device->DeleteSetTextures(h);
        EXPECT_FALSE(h.IsValid());
    }
}

TEST_F(GfxDeviceTest, ApplySetTexturesProgramsEachUnitAndClearsTheRest)
{
    InstallFakeTextureBindingHooks();
    GLuint tex[2];
    // Texture names are enough here: nothing is drawn, only environment state, enables and call
    // counts are examined.
    g_GL->GenTextures(2, tex);
    std::vector<Glazewerk::TextureBinding> two = {MakeBinding(tex[0], 0x01010103, 0x01050004),
                                                  MakeBinding(tex[1], 0x01018600, 0x01040004)};
    // Unit 1 interpolates by the constant's alpha, so this component is the blend factor, and it
    // must arrive in that unit's GL_TEXTURE_ENV_COLOR.
    two[1].color[3] = 0.5f;
    ObjectHandle<SetTextures_Tag> both = m_Device->CreateSetTextures(2, two.data(), false, false);
    ObjectHandle<SetTextures_Tag> first = m_Device->CreateSetTextures(1, two.data(), false, false);
    m_Device->ApplySetTextures(both, 0);
    g_GL->ActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(TexEnv(GL_COMBINE_RGB), GL_INTERPOLATE);
    GLfloat color[4];
    g_GL->GetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
    EXPECT_FLOAT_EQ(color[3], 0.5f);
    g_GL->ActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(TexEnv(GL_COMBINE_RGB), GL_MODULATE);
    GLint active = 0;
    g_GL->GetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);

    // Again: the combiners and the unchanged constant colours are cached.
    CountCalls([&] { m_Device->ApplySetTextures(both, 0); });
    EXPECT_EQ(Calls(kGL_TexEnvi), 0u);
    EXPECT_EQ(Calls(kGL_TexEnvfv), 0u);
    // A changed constant colour is sent for its unit only.
    two[0].color[0] = 0.25f;
    // The set was not recreated, so the new colour reaches it through the vector's own elements.
    // That storage must stay alive and must not be reallocated while either set is in use.
    CountCalls([&] { m_Device->ApplySetTextures(both, 0); });
    EXPECT_EQ(Calls(kGL_TexEnvfv), 1u);

    // A one-stage set switches unit 1 off.
    m_Device->ApplySetTextures(first, 0);
    // The GL_TEXTURE_2D enable belongs to the active unit, so each unit is selected before it is
    // queried.
    g_GL->ActiveTexture(GL_TEXTURE1);
    EXPECT_FALSE(g_GL->IsEnabled(GL_TEXTURE_2D));
    g_GL->ActiveTexture(GL_TEXTURE0);
    EXPECT_TRUE(g_GL->IsEnabled(GL_TEXTURE_2D));

    // Deleting unit 1's texture resets its record: its combiners are sent again.
    m_Device->ApplySetTextures(both, 0);
    m_Device->DeleteTexture(tex[1]);
    g_GL->GenTextures(1, &tex[1]);
    // Changing the binding is enough; the existing set picks up the new name on its next apply.
    two[1].texID = tex[1];
    CountCalls([&] { m_Device->ApplySetTextures(both, 0); });
    EXPECT_GT(Calls(kGL_TexEnvi), 0u);
    m_Device->DeleteSetTextures(both);
    m_Device->DeleteSetTextures(first);
}
