// Shader keywords, subprogram choice by keywords, shadow flags and program support.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/Program.h"
#include "External/glazewerk/Library/ShaderDevice.h"
#include "GlazewerkTestUtility.h"

using namespace Glazewerk;

namespace
{
// A device that makes programs: "!!ARBvp1.0" texts are vertex programs, "!!ARBfp1.0" fragment ones.
int MakeProgram(const char* text, SInt32* handle)
{
    *handle = 7;
    std::string t(text);
    if (t.compare(0, 10, "!!ARBvp1.0") == 0)
        return 0;
    if (t.compare(0, 10, "!!ARBfp1.0") == 0)
        return 1;
    // Other texts, such as "!!GLSL", are refused, which is how the tests get a subprogram without
    // a program.
    return -1;
}

class ProgrammableDevice
{
public:
    // Copies the current device and replaces only the program maker. The cache is emptied so that
    // a text compiled through the earlier device is not answered from it. The device is installed
    // by address, so this object has to live as long as the test uses it.
    ProgrammableDevice()
    {
        m_Device = GetShaderDevice();
        m_Device.createGpuProgram = &MakeProgram;
        SetShaderDevice(&m_Device);
        ClearGpuProgramCache();
    }
    ~ProgrammableDevice()
    {
        // The device goes back before m_Device is destroyed, and the cache is emptied so that the
        // made-up handles do not reach a later test.
        SetShaderDevice(nullptr);
        ClearGpuProgramCache();
    }

private:
    ShaderDevice m_Device;
};

// The tests hand the returned subprogram to Program::AddSubProgram and never delete it themselves.
SubProgram* MakeSubProgram(const std::string& text, std::initializer_list<const char*> keywordNames)
{
    SubProgram* sub = new SubProgram();
    sub->SetString(text);
    std::vector<std::string> names(keywordNames.begin(), keywordNames.end());
    sub->SetKeywords(names);
    return sub;
}
} // namespace

TEST(ShaderKeywords, BuiltinsAndTheLastSharedIndex)
{
    // Keywords are shared by the whole process, so names created by an earlier test would shift
    // the indices checked below.
    keywords::Cleanup();
    EXPECT_EQ(keywords::Create("SPOT"), 0);
    EXPECT_EQ(keywords::Create("SHADOWS_PCF4"), 10);
    // The built-in names end at 10, so the first new name gets 11; the loop then fills 12 to 62.
    EXPECT_EQ(keywords::Create("MY_FIRST"), 11);
    for (int i = 12; i < 63; ++i)
        EXPECT_EQ(keywords::Create("FILL" + std::to_string(i)), i);
    // Index 63 is the last of a 64-bit set. X takes it and Y, finding no free index, shares it, so
    // enabling either one enables both.
    EXPECT_EQ(keywords::Create("X"), 63);
    EXPECT_EQ(keywords::Create("Y"), 63);
    EXPECT_EQ(keywords::Create("MY_FIRST"), 11);
    keywords::Enable(63);
    EXPECT_TRUE(keywords::IsEnabled(63));
    keywords::Disable(63);
    keywords::Enable(64); // out of the set: nothing
    // A shift by 64 that wrapped round would set bit 0 here; the mask has to be empty.
    EXPECT_EQ(keywords::GetCurrentKeywords(), 0u);
    keywords::Cleanup();
}

TEST(Program, ChoosesTheSubProgramMatchingMostKeywords)
{
    ProgrammableDevice device;
    keywords::Cleanup();
    Program program;
    SubProgram* spot = MakeSubProgram("!!ARBvp1.0 spot", {"SPOT"});
    SubProgram* point = MakeSubProgram("!!ARBvp1.0 point", {"POINT", "SHADOWS_CUBE"});
    program.AddSubProgram(spot);
    program.AddSubProgram(point);
    EXPECT_TRUE(program.IsSupported());
    // No keyword is on, so neither subprogram matches any; the one expected is the first added,
    // which also has fewer keywords.
    EXPECT_EQ(program.GetSubProgram(kShaderVertex), spot);
    keywords::Enable(keywords::Create("POINT"));
    keywords::Enable(keywords::Create("SHADOWS_CUBE"));
    // POINT and SHADOWS_CUBE are both on: two matches for this subprogram against none for the
    // SPOT one.
    EXPECT_EQ(program.GetSubProgram(kShaderVertex), point);
    EXPECT_EQ(program.GetSubProgram(kShaderFragment), nullptr);
    keywords::Disable(keywords::Create("POINT"));
    keywords::Disable(keywords::Create("SHADOWS_CUBE"));
    EXPECT_EQ(program.GetSubProgram(kShaderVertex), spot);
    keywords::Cleanup();
}

TEST(Program, ShadowFlagsAndSupport)
{
    ProgrammableDevice device;
    struct Case
    {
        std::initializer_list<const char*> keywords;
        int flags;
    };
    // SHADOWS_SCREEN alone gives no flag; it counts only together with SHADOWS_NATIVE, where both
    // flags are set.
    const Case cases[] = {{{"SHADOWS_NATIVE", "SHADOWS_SCREEN"}, kShadowNative | kShadowScreen},
                          {{"SHADOWS_SCREEN"}, 0},
                          {{"SHADOWS_CUBE"}, kShadowCube}};
    for (const Case& c : cases)
    {
        Program program;
        program.AddSubProgram(MakeSubProgram("!!ARBfp1.0 " + std::to_string(c.flags), c.keywords));
        program.ComputeSupportsShadows();
        EXPECT_EQ(program.GetShadowFlags(), c.flags);
    }
    // A subprogram the device cannot make leaves the program unsupported.
    Program mixed;
    mixed.AddSubProgram(MakeSubProgram("!!ARBfp1.0 ok", {}));
    LogCapture log;
    mixed.AddSubProgram(MakeSubProgram("!!GLSL nothing made", {}));
    // One subprogram that could be made is enough. Support is lost only when none could, as with
    // the next program.
    EXPECT_TRUE(mixed.IsSupported());
    Program none;
    none.AddSubProgram(MakeSubProgram("!!GLSL", {}));
    EXPECT_FALSE(none.IsSupported());
}

TEST(Program, ParsedProgramsRunWhereTheDeviceMakesThem)
{
    ProgrammableDevice device;
    InitGlazewerk();
    ClearParseErrors();
    std::unique_ptr<IntShader> shader(ParseShader(
        "Shader \"V\" { SubShader { Pass { Program \"p\" { SubProgram \"arb\" { Keywords { \"SHADOWS_NATIVE\" }"
        " Bind \"normal\", normal \"!!ARBvp1.0 x\" } } } } }"));
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetProgramCount(), 1);
    Pass& pass = shader->GetSubShader(0).GetPass(0);
    ASSERT_NE(pass.vertexProgram, nullptr);
    EXPECT_TRUE(pass.HasProgram(1));
    EXPECT_FALSE(pass.HasProgram(3));
    // The Bind line of the subprogram has to reach the pass as its channel for normals.
    EXPECT_EQ(pass.GetChannels().GetChannel(kVertexCompNormal), kShaderChannelNormal);
    // The same text again comes from the cache.
    GpuProgramCacheStats before = GetGpuProgramCacheStats();
    std::unique_ptr<IntShader> again(ParseShader(
        "Shader \"V\" { SubShader { Pass { Program \"p\" { \"!!ARBvp1.0 x\" } } } }"));
    ASSERT_NE(again, nullptr);
    // The second source has neither keywords nor bindings, yet it hits, so the cache goes by the
    // program text. The count is compared with an earlier reading because the first parse has
    // already used the cache.
    EXPECT_EQ(GetGpuProgramCacheStats().hits, before.hits + 1);
}

TEST(GpuProgramParameters, ScaleOffsetVectorsNameTheirTexture)
{
    GpuProgramParameters params;
    // The texture name is what stands before "_ST", here "_MainTex". The next two get -1: "_ST"
    // leaves no name in front, and a vector of 3 components cannot hold a scale and an offset.
    params.AddVectorParam(0, 4, "_MainTex_ST", vec4(1, 1, 0, 0));
    params.AddVectorParam(1, 4, "_ST", vec4());
    params.AddVectorParam(2, 3, "_Bump_ST", vec4());
    EXPECT_EQ(params.vectors[0].textureName, FastPropertyName("_MainTex").index);
    EXPECT_EQ(params.vectors[1].textureName, -1);
    EXPECT_EQ(params.vectors[2].textureName, -1);
}
