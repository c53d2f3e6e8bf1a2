// Parsing shader text into shaders: state commands, combiners, properties, passes, subshaders,
// fallbacks, level of detail, queues, programs, channel bindings and syntax errors.
//
// Sections (each marked "[SECTION] name" below):
//   Shaders by name and the fixture
//   State commands and combiners
//   Properties and syntax errors
//   Subshaders, queues, tags and fallbacks
//   Pass references and special passes
//   Channel bindings
//   Programs and re-entry

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/Program.h"
#include "External/glazewerk/Library/R2TPass.h"
#include "External/glazewerk/Library/ScriptPass.h"
#include "External/glazewerk/Library/ShaderTextParser.h"
#include "GlazewerkTestUtility.h"

using namespace Glazewerk;

// [SECTION] Shaders by name and the fixture

namespace
{
// Shaders by name for fallbacks and pass references.
std::map<std::string, std::unique_ptr<IntShader>>& Library()
{
    // A function-local static is built on first use and then shared by all callers, so shaders
    // added in one test would still be there in the next unless TearDown empties the map. The map
    // owns its shaders.
    static std::map<std::string, std::unique_ptr<IntShader>> library;
    return library;
}
// The shape SetShaderFinder expects: a plain function, so the library has to be reachable without
// a context argument. The pointer returned is borrowed from the map. A name that is not there,
// letter case included, gives null.
IntShader* FindInLibrary(const std::string& name)
{
    auto found = Library().find(name);
    return found == Library().end() ? nullptr : found->second.get();
}

// Parse errors, the shader finder and the library are shared by the whole process, so SetUp and
// TearDown bring them to a known state around each test. A test that parses several texts and
// looks at the errors also calls ClearParseErrors between them, because errors of earlier parses
// would otherwise still be listed.
class ShaderParser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlazewerk();
        SetShaderFinder(&FindInLibrary);
        ClearParseErrors();
    }
    void TearDown() override
    {
        // The finder goes before the library is emptied, so no lookup can run while the shaders it
        // hands out are being destroyed.
        SetShaderFinder(nullptr);
        Library().clear();
    }

    // ParseShader hands over a raw pointer that the caller owns, or null when no shader could be
    // made. Wrapping it here also frees a shader that a test did not expect to get.
    std::unique_ptr<IntShader> Parse(const std::string& text) { return std::unique_ptr<IntShader>(ParseShader(text)); }
    // A shader of one pass with the given pass body.
    std::unique_ptr<IntShader> ParsePass(const std::string& passBody)
    {
        return Parse("Shader \"T\" { SubShader { Pass { " + passBody + " } } }");
    }
    // Takes the first entry in the list's own order, which is by line and then by text, so it need
    // not be the error that was reported first.
    std::string FirstError() const { return GetParseErrors().empty() ? "" : GetParseErrors().begin()->message; }
    void AddToLibrary(const std::string& text)
    {
        IntShader* shader = ParseShader(text);
        // An ASSERT in a helper returns from the helper alone; the calling test goes on without
        // the library entry.
        ASSERT_NE(shader, nullptr) << FirstError();
        // The key is the name read from the text, not one the test passes in. Adding the same name
        // again destroys the earlier shader.
        Library()[shader->GetName()].reset(shader);
    }

    // Captures log output for the whole test. Tests that must tell one case or one step from
    // another open a further LogCapture of their own.
    LogCapture log;
};

// Makes no bounds check: the shader must have at least one subshader with one pass, so callers
// first assert that the parse succeeded. The reference is good only while the shader lives.
Pass& FirstPass(IntShader& shader)
{
    return shader.GetSubShader(0).GetPass(0);
}
} // namespace

// [SECTION] State commands and combiners

TEST_F(ShaderParser, StateCommands)
{
    const int kRejected = -1000; // a syntax error: no shader
    // The field is a pointer to member, so one loop can check any integer field of the pass state.
    // Each row parses its own shader, and no state carries over between rows.
    struct Case
    {
        const char* body;
        int ShaderState::*field;
        int expected;
    };
    // Rows with an empty body pin the defaults: depth test LEqual, colour mask 15 and so on. The
    // mask rows fit together as bits: RGB gives 14, A gives 1, and both add up to the default 15.
    // "Blend Off" has two rows because it sets a pair, One for the source and Zero for the
    // destination. In "AlphaTest Greater 0.5 AlphaTest Off" the later command wins. "LOD 1e" has
    // an exponent without digits and must yield no shader.
    const Case cases[] = {
        {"ZTest Greater", &ShaderState::depthFunc, kFuncGreater},
        {"ZTest True", &ShaderState::depthFunc, kFuncLEqual},
        {"", &ShaderState::depthFunc, kFuncLEqual},
        {"ZWrite Off", &ShaderState::depthWrite, kZWriteOff},
        {"", &ShaderState::depthWrite, kZWriteApp},
        {"Cull Front", &ShaderState::cullMode, kCullFront},
        {"Cull Off", &ShaderState::cullMode, kCullOff},
        {"ColorMask RGB", &ShaderState::colorMask, 14},
        {"ColorMask A", &ShaderState::colorMask, 1},
        {"ColorMask Off", &ShaderState::colorMask, 0},
        {"", &ShaderState::colorMask, 15},
        {"Blend DstColor Zero", &ShaderState::srcBlend, kBlendDstColor},
        {"Blend Off", &ShaderState::srcBlend, kBlendOne},
        {"Blend Off", &ShaderState::dstBlend, kBlendZero},
        {"Blend SrcAlpha OneMinusSrcAlpha", &ShaderState::dstBlend, kBlendOneMinusSrcAlpha},
        {"AlphaTest Allways [x]", &ShaderState::alphaFunc, kFuncAlways},
        {"AlphaTest Greater 0.5 AlphaTest Off", &ShaderState::alphaFunc, kFuncDisabled},
        {"ShadeModel Flat", &ShaderState::shadeModel, 1},
        {"ColorMaterial Emission", &ShaderState::colorMaterial, 4},
        {"Fog { Mode Exp2 }", &ShaderState::fogMode, kFogExp2},
        {"Fog { Mode Off }", &ShaderState::fogMode, kFogDisabled},
        {"Fog { Mode [_FogMode] }", &ShaderState::fogMode, kFogFromProperty},
        {"LOD 300", &ShaderState::lod, 300},
        {"LOD 1e", &ShaderState::lod, kRejected},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<IntShader> shader = ParsePass(c.body);
        // Rejected rows are settled before the ASSERT below, which would otherwise end the test on
        // their null shader.
        if (c.expected == kRejected)
        {
            EXPECT_EQ(shader, nullptr) << c.body;
            continue;
        }
        ASSERT_NE(shader, nullptr) << c.body << ": " << FirstError();
        EXPECT_EQ(FirstPass(*shader).*c.field, c.expected) << c.body;
    }
}

// Many commands share one pass body, which also shows that each command ends where the next begins
// without a separator. Values come in two kinds, a literal or a property name in square brackets,
// and both are covered, mixed within one command for Offset and for the fog Range.
TEST_F(ShaderParser, FlagsNamesAndValues)
{
    std::unique_ptr<IntShader> shader = ParsePass(
        "Name \"base\" Lighting On SeperateSpecular On AlphaToMask True Offset -1, [_Units] "
        "AlphaTest Less [_Cutoff] Color (1, 0.5, 0.25) BlendColor [_Tint] "
        "Fog { Color (0.5,0.5,0.5,1) Density 0.25 Range 1, [_End] Mode [_FM] }");
    ASSERT_NE(shader, nullptr) << FirstError();
    Pass& pass = FirstPass(*shader);
    // Pass names are stored in upper case, which is why UsePass references have to spell them that
    // way.
    EXPECT_EQ(pass.name, "BASE");
    EXPECT_TRUE(pass.lighting);
    EXPECT_TRUE(pass.separateSpecular);
    EXPECT_TRUE(pass.alphaToMask);
    // GetLiteral is meant for values written as numbers and GetVar for those written as [name];
    // the second half of the same Offset command is read through GetVar.
    EXPECT_EQ(pass.offsetFactor.GetLiteral(), -1);
    EXPECT_STREQ(pass.offsetUnits.GetVar().GetName(), "_Units");
    EXPECT_EQ(pass.alphaFunc, kFuncLess);
    EXPECT_STREQ(pass.alphaRef.GetVar().GetName(), "_Cutoff");
    float color[4];
    pass.color.get(color);
    EXPECT_EQ(color[1], 0.5f);
    // The colour was written with three components, so the fourth is filled in as 1.
    EXPECT_EQ(color[3], 1.0f);
    EXPECT_STREQ(pass.blendColor.GetVar().GetName(), "_Tint");
    EXPECT_EQ(pass.fogDensity.GetLiteral(), 0.25f);
    EXPECT_STREQ(pass.fogEnd.GetVar().GetName(), "_End");
    // A bracketed fog mode needs two fields: the mode itself becomes a marker that says "look it
    // up", and fogModeValue keeps the property name to look up.
    EXPECT_EQ(pass.fogMode, kFogFromProperty);
    EXPECT_STREQ(pass.fogModeValue.GetVar().GetName(), "_FM");
}

// State flows inwards from Category to SubShader to Pass. The inner Material block sets Diffuse
// alone and must leave the Ambient and Specular of the outer one standing, so material blocks
// merge colour by colour instead of replacing each other.
TEST_F(ShaderParser, MaterialAndStateAreInheritedFromEnclosingBlocks)
{
    std::unique_ptr<IntShader> shader =
        Parse("Shader \"T\" { Category { Cull Front Material { Ambient (0.1,0.2,0.3,1) Specular (1,1,1,1) }"
              " SubShader { ZWrite Off Pass { Material { Diffuse (0,1,0,1) } } Pass { Cull Back } } } }");
    ASSERT_NE(shader, nullptr) << FirstError();
    Pass& first = FirstPass(*shader);
    float ambient[4], diffuse[4], specular[4];
    first.ambient.get(ambient);
    first.diffuse.get(diffuse);
    first.specular.get(specular);
    EXPECT_EQ(ambient[1], 0.2f);
    EXPECT_EQ(diffuse[1], 1.0f);
    EXPECT_EQ(specular[0], 1.0f);
    EXPECT_EQ(first.cullMode, kCullFront);
    EXPECT_EQ(first.depthWrite, kZWriteOff);
    Pass& second = shader->GetSubShader(0).GetPass(1);
    // The array still holds the first pass's green value of 1, so reading 0 here shows both that
    // it was overwritten and that the first pass's Diffuse did not leak into its sibling.
    second.diffuse.get(diffuse);
    EXPECT_EQ(diffuse[1], 0.0f);
    // The pass's own Cull replaces the one inherited from the Category, while the first pass keeps
    // Front.
    EXPECT_EQ(second.cullMode, kCullBack);
}

// Each stage text is turned into one packed word for colour and one for alpha. A combine without a
// comma gives both the same word. An empty stage gives the alpha word 0x01050004, the same one as
// an explicit "texture" after the comma in the first row. The "double" and "quad" rows differ from
// the rest in their top byte, 02 and 04 instead of 01. A change to the packing breaks this table,
// so words stored elsewhere would have to change with it.
TEST_F(ShaderParser, CombinerWords)
{
    struct Case
    {
        const char* stage;
        UInt32 color, alpha;
    };
    const Case cases[] = {
        {"combine texture * primary, texture", 0x01010103, 0x01050004},
        {"combine previous", 0x01000000, 0x01000000},
        {"", 0x01010000, 0x01050004},
        {"combine texture + primary double", 0x02010203, 0x02010203},
        {"combine texture +- primary quad", 0x04010303, 0x04010303},
        {"combine texture - constant", 0x01010402, 0x01010402},
        {"combine texture dot3 primary", 0x01010603, 0x01010603},
        {"combine texture dot3rgba primary", 0x01010703, 0x01010703},
        {"combine texture lerp (texture alpha) previous", 0x01018500, 0x01018500},
        {"combine texture * constant + previous", 0x0101A200, 0x0101A200},
        {"combine texture * constant +- previous", 0x0101C200, 0x0101C200},
        {"combine texture * constant - previous", 0x0101E200, 0x0101E200},
        {"combine one - texture * previous alpha", 0x01090104, 0x01090104},
        {"combine previous alpha, one - primary", 0x01040000, 0x010F0004},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<IntShader> shader = ParsePass(std::string("SetTexture [_MainTex] { ") + c.stage + " }");
        ASSERT_NE(shader, nullptr) << c.stage << ": " << FirstError();
        // Guards the index on the next line; with no stage at all the reference would be out of
        // range.
        ASSERT_EQ(FirstPass(*shader).GetTexEnvs().size(), 1u);
        const TextureBinding& stage = FirstPass(*shader).GetTexEnvs()[0];
        EXPECT_EQ(stage.combColor, c.color) << std::hex << c.stage;
        EXPECT_EQ(stage.combAlpha, c.alpha) << std::hex << c.stage;
        // Checks that a name survives the trip to an index and back, so that the index comparison
        // below really stands for the name.
        EXPECT_STREQ(FastPropertyName("_MainTex").GetName(), "_MainTex");
        EXPECT_EQ(stage.texEnvName, FastPropertyName("_MainTex").index);
    }
}

// The braces after SetTexture are optional. The parser has to see that [_B] is followed by another
// SetTexture and close the stage there, without swallowing the next one; the end of the pass
// closes [_C] in the same way.
TEST_F(ShaderParser, TextureStagesWithAndWithoutBraces)
{
    std::unique_ptr<IntShader> shader = ParsePass(
        "SetTexture [_A] { constantcolor (1,0,0,1) matrix [_Rot] combine constant } SetTexture [_B] SetTexture [_C]");
    ASSERT_NE(shader, nullptr) << FirstError();
    // Refers to the vector inside the pass, so the shader has to outlive it.
    const std::vector<TextureBinding>& stages = FirstPass(*shader).GetTexEnvs();
    ASSERT_EQ(stages.size(), 3u);
    EXPECT_TRUE(stages[0].hasConstantColor);
    EXPECT_EQ(stages[0].matrixName, FastPropertyName("_Rot").index);
    // A stage without braces ends up with the same default colour word as one with an empty pair
    // of braces.
    EXPECT_EQ(stages[1].combColor, 0x01010000u);
    EXPECT_EQ(stages[2].texEnvName, FastPropertyName("_C").index);
}

// [SECTION] Properties and syntax errors

TEST_F(ShaderParser, Properties)
{
    // Must come before the parse: the default of _V refers to _GlobalTint, and such references are
    // resolved while the text is being read.
    GetGlobalProperties(kGlobalSheetShared)->SetVector(FastPropertyName("_GlobalTint"), 0, 0.5f, 0, 1);
    // Ten properties are declared here. The static one, _S, goes to a separate list, which moves
    // the later ones up by one place: _MainTex is number 6 in the normal list, _Cube 7 and _Env 8.
    std::unique_ptr<IntShader> shader = Parse(
        "Shader \"P\" { Properties {"
        " _Color (\"Main\", Color) = (1, 0.5, 0, 1)"
        " _Shine (\"Shininess\", Range (0.01, 1)) = 0.7"
        " _F (\"F\", Float) = 2"
        " _FV (\"FV\", Float) = (1,2,3,4)"
        " _V (\"V\", Vector) = [_GlobalTint]"
        " _W (\"W\", Vector) = [_Color]"
        " _S (\"S\", static Float) = 5"
        " _MainTex (\"Base\", 2D) = \"white\" { TexGen CubeReflect }"
        " _Cube (\"Cube\", Cube) = \"\" { 2D Matrix { scale (2, 3, 4) translate (5, 6, 7) } LightmapMode }"
        " _Env (\"Env\", Any) = \"black\" {}"
        "} SubShader { Pass { } } }");
    ASSERT_NE(shader, nullptr) << FirstError();
    const PropertyInfoSheet* info = shader->GetPropertyInfo();
    ASSERT_NE(info, nullptr);
    // Ten declarations less the static one leave nine. The indexes used below depend on this count
    // and on the order of declaration.
    ASSERT_EQ(info->size(), 9u);
    EXPECT_EQ((*info)[0].type, kPropColor);
    EXPECT_EQ((*info)[0].description, "Main");
    EXPECT_EQ((*info)[1].type, kPropRange);
    // For a range, value[0] is the default and value[1] and value[2] are the two limits, so Range
    // (0.01, 1) = 0.7 is stored as 0.7, 0.01, 1.
    EXPECT_EQ((*info)[1].value[0], 0.7f);
    EXPECT_EQ((*info)[1].value[1], 0.01f);
    EXPECT_EQ((*info)[1].value[2], 1.0f);
    // _FV is declared as Float, but its default has four components, and that makes it a vector
    // property.
    EXPECT_EQ((*info)[3].type, kPropVector);
    // Property references in defaults are read at parse time: the global sheet has _GlobalTint, the
    // shader's own properties are merged at the end of the block.
    EXPECT_EQ((*info)[4].value[1], 0.5f);
    // _Color's green is 0.5, yet _W reads 0 because the shader's own properties can't be seen
    // until the block ends.
    EXPECT_EQ((*info)[5].value[1], 0.0f);
    // A static property has its own info list and its own sheet, and does not show up among the
    // nine above.
    EXPECT_EQ(shader->GetStaticPropertyInfo()->size(), 1u);
    EXPECT_EQ(shader->GetStaticProperties().GetFloat(FastPropertyName("_S")), 5.0f);

    const PropertySheet& sheet = shader->GetProperties();
    EXPECT_EQ(sheet.GetFloat(FastPropertyName("_Shine")), 0.7f);
    EXPECT_EQ(sheet.GetFloat(FastPropertyName("_F")), 2.0f);
    EXPECT_EQ(sheet.GetVector(FastPropertyName("_FV")), Vector4f(1, 2, 3, 4));
    TexEnv* main = sheet.GetTexEnv(FastPropertyName("_MainTex"));
    // The environment belongs to the sheet; it is asserted here because the lines below go
    // straight through the pointer.
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetUsedDimension(), kTexDim2D);
    EXPECT_EQ(main->GetTexGen(), kTexGenCubeReflect);
    EXPECT_STREQ(main->GetDefaultTextureName().GetName(), "white");
    TexEnv* cube = sheet.GetTexEnv(FastPropertyName("_Cube"));
    // The declared type gives the default dimension, and a dimension named inside the braces gives
    // the used one. Here Cube is declared and 2D named, so the two differ; for _MainTex the used
    // dimension comes from the declaration.
    EXPECT_EQ(cube->GetDefaultDimension(), kTexDimCube);
    EXPECT_EQ(cube->GetUsedDimension(), kTexDim2D);
    EXPECT_TRUE(cube->IsLightmapMode());
    EXPECT_FALSE(cube->IsMatrixIdentity());
    // Element (1, 1) is the y scale, 3. The z translation at (2, 3) stays 7 and is not multiplied
    // by the z scale of 4, which would give 28: the translation is applied after the scale.
    EXPECT_EQ(cube->GetMatrix().Get(1, 1), 3.0f);
    EXPECT_EQ(cube->GetMatrix().Get(2, 3), 7.0f);
    EXPECT_EQ(sheet.GetTexEnv(FastPropertyName("_Env"))->GetUsedDimension(), kTexDimAny);
    // Both start at 0 so that the checks below can only pass if GetTexEnvInfo writes to them.
    int dimension = 0, texGen = 0;
    shader->GetTexEnvInfo(FastPropertyName("_MainTex"), dimension, texGen);
    EXPECT_EQ(dimension, kTexDim2D);
    EXPECT_EQ(texGen, kTexGenCubeReflect);
}

// A texture default has to be followed by braces, even empty ones. Without them the error is not
// reported at _C, where the brace is missing, but further on at the word Color, so the message
// points past the real cause.
TEST_F(ShaderParser, TexturePropertyNeedsItsBraces)
{
    const char* withoutBraces = "Shader \"P\" { Properties { _T (\"T\", 2D) = \"white\" _C (\"C\", Color) = (1,1,1,1) }"
                                " SubShader { Pass { } } }";
    EXPECT_EQ(Parse(withoutBraces), nullptr);
    EXPECT_EQ(FirstError(), "Syntax error in P: Color at line 1");
    // Clears the expected error, so that a failure below prints the message of the second parse.
    ClearParseErrors();
    const char* withBraces = "Shader \"P\" { Properties { _T (\"T\", 2D) = \"white\" {} _C (\"C\", Color) = (1,1,1,1) }"
                             " SubShader { Pass { } } }";
    EXPECT_NE(Parse(withBraces), nullptr) << FirstError();
}

// Checks the complete message: the shader's name as far as it was read, the offending token or
// reason, and the line. Texts that fail before a name is read leave the name empty, which gives
// "Syntax error in : ".
TEST_F(ShaderParser, SyntaxErrorsCarryTheirLine)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"Shader \"S\" {\n SubShader {\n }\n}", "Syntax error in S: } at line 3"},
        {"Shader \"S\" { SubShader { Pass { AlphaTest Always 0.5 } } }", "Syntax error in S: Always at line 1"},
        {"Shader \"S\" { SubShader { Pass { ColorMask RGBX } } }", "Syntax error in S: RGBX at line 1"},
        {"Shader \"S\" {\n SubShader { Pass {\n", "Syntax error in S: end of text at line 3"},
        {"Shader \"S\" { /* open", "Syntax error in S: Block comment not closed (EOF in comment) at line 1"},
        {"Shader \"S\" { SubShader { Pass { Name \"x } } }", "Syntax error in S: \" at line 1"},
        {"Shader \"S\" { SubShader { Pass { } } } extra", "Syntax error in S: extra at line 1"},
        {"Shader \"S\"\n#line 41\n{ Subshader { Pass { Blend One } } }", "Syntax error in S: } at line 41"},
        {"Pass", "Syntax error in : Pass at line 1"},
        {"", "Syntax error in : end of text at line 1"},
        {"Shader \"S\" { SubShader { ScriptPass { } } }", "Syntax error in S: No ScriptName given in ScriptPass at line 1"},
        {"Shader \"S\" { SubShader { GrabPass { TextureSize 100000 } } }",
         "Syntax error in S: TextureSize 100000 out of range (0 to 8192) at line 1"},
    };
    for (const Case& c : cases)
    {
        // FirstError reads the start of a sorted list, so an error left from the row before could
        // hide the one under test.
        ClearParseErrors();
        EXPECT_EQ(Parse(c.text), nullptr) << c.text;
        EXPECT_EQ(FirstError(), c.error) << c.text;
    }
}

// A construct's own check runs when its last token is read: an out-of-range size ends the parse
// before the unclosed comment after it is scanned. A missing script name is found on the token
// after the names (its line), and the parse goes on to that token's own error.
TEST_F(ShaderParser, ErrorsComeInTheOrderTheTextIsRead)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> errors; // by line, then text
    };
    const Case cases[] = {
        {"Shader \"S\" { SubShader { GrabPass { TextureSize 100000 /* open",
         {"Syntax error in S: TextureSize 100000 out of range (0 to 8192) at line 1"}},
        {"Shader \"S\" { SubShader { ScriptPass {\n\n Lighting On } } }",
         {"Syntax error in S: No ScriptName given in ScriptPass at line 3"}},
        {"Shader \"S\" { SubShader { ScriptPass {\n @ } } }",
         {"Syntax error in S: @ at line 2", "Syntax error in S: No ScriptName given in ScriptPass at line 2"}},
        {"Shader \"S\" { SubShader { Pass { BindChannels { Bind \"vertex\", texcoord }\n/* open",
         {"Invalid channel binding (VERTEX to 4)", "Syntax error in S: Block comment not closed (EOF in comment) at line 2",
          "Syntax error in S: end of text at line 2"}},
    };
    for (const Case& c : cases)
    {
        ClearParseErrors();
        EXPECT_EQ(Parse(c.text), nullptr) << c.text;
        std::vector<std::string> errors;
        for (const ParseError& e : GetParseErrors())
            errors.push_back(e.message);
        // Compares the whole list, so an additional error fails the test just as a missing one
        // does.
        EXPECT_EQ(errors, c.errors) << c.text;
    }
}

// A text given by length ends there: what follows in memory is not read, even where it would
// continue the last word.
TEST_F(ShaderParser, TextEndsAtItsLength)
{
    const std::string complete = "Shader \"Len\" { SubShader { Pass { } } Fallback Off }";
    // The added words would be a syntax error after a complete shader, so a parser that read past
    // the given length could not succeed here.
    const std::string followed = complete + " extra } Pass";
    std::unique_ptr<IntShader> shader(ParseShader(followed.data(), complete.size()));
    ASSERT_NE(shader, nullptr) << FirstError();
    EXPECT_EQ(shader->GetName(), "Len");
    const std::string cut = "Shader \"Cut\" { SubShader { Pass { } } Fallback Off";
    const std::string rest = cut + " }";
    // The length stops one character short, after "Of", while the buffer goes on with "f }".
    // Reading one byte too far would complete the word Off and the closing brace, and the text
    // would parse.
    EXPECT_EQ(std::unique_ptr<IntShader>(ParseShader(rest.data(), cut.size() - 1)), nullptr);
    EXPECT_EQ(FirstError(), "Syntax error in Cut: Of at line 1");
}

// Nesting this deep could exhaust the stack of a parser that calls itself for each block. It has
// to be refused with an ordinary syntax error.
TEST_F(ShaderParser, DeeplyNestedTextIsRefusedWithoutOverflow)
{
    std::string text = "Shader \"Deep\" { ";
    for (int i = 0; i < 6000; ++i)
        text += "Category { ";
    text += "SubShader { Pass { } }";
    for (int i = 0; i < 6000; ++i)
        text += " }";
    text += " }";
    EXPECT_EQ(Parse(text), nullptr);
    // A position of 0 means that the message starts with this text. The rest, which names the
    // token and line, is left to the test of the exact bound.
    EXPECT_EQ(FirstError().find("Syntax error in Deep: "), 0u) << FirstError();
}

// Categories nest up to the bound; the "{" past it is the error, on its own line.
TEST_F(ShaderParser, CategoryNestingBoundIsExact)
{
    auto nested = [](int depth) {
        std::string text = "Shader \"Deep\" {\n";
        for (int i = 0; i < depth; ++i)
            text += "Category {\n";
        text += "SubShader { Pass { Lighting On } }";
        for (int i = 0; i < depth; ++i)
            text += " }";
        return text + " }";
    };
    // Read from the parser, so the test follows when the bound is changed.
    const int bound = ShaderTextParser::kMaxCategoryDepth;
    std::unique_ptr<IntShader> deepest = Parse(nested(bound));
    ASSERT_NE(deepest, nullptr) << FirstError();
    // The state is set at the innermost level, so this shows that the block at full depth was
    // really parsed and not skipped.
    EXPECT_TRUE(FirstPass(*deepest).lighting);
    ClearParseErrors();
    EXPECT_EQ(Parse(nested(bound + 1)), nullptr);
    // The first Category too many is number bound + 1, and by the layout above it opens on line
    // bound + 2.
    EXPECT_EQ(FirstError(), "Syntax error in Deep: { at line " + std::to_string(bound + 2));
    // Refusing the brace ends the parse there; the unread rest of the text must not add errors of
    // its own.
    EXPECT_EQ(GetParseErrors().size(), 1u);
}

// [SECTION] Subshaders, queues, tags and fallbacks

TEST_F(ShaderParser, SubShaderSelectionByLevelOfDetail)
{
    const char* text = "Shader \"L\" { SubShader { LOD 300 Pass { } } SubShader { LOD 200 Pass { } }"
                       " SubShader { LOD 100 Pass { } } }";
    std::unique_ptr<IntShader> shader = Parse(text);
    ASSERT_NE(shader, nullptr) << FirstError();
    struct Case
    {
        int maximum, active;
    };
    // The first subshader whose LOD does not exceed the maximum is chosen: 250 passes over 300 and
    // takes 200, at index 1. The limit is inclusive, as 300 and 100 show. When none fits, as with
    // 50, the last one is used, and -1 lifts the limit. The values go down and up again on one
    // shader, so each choice has to be made afresh.
    const Case cases[] = {{250, 1}, {50, 2}, {300, 0}, {100, 2}, {-1, 0}};
    for (const Case& c : cases)
    {
        shader->SetMaximumShaderLOD(c.maximum);
        EXPECT_EQ(shader->GetActiveSubShaderIndex(), c.active) << c.maximum;
    }
}

// The queue tag is a name with an optional signed offset and is read in PostLoad, not during the
// parse. A value that can't be read is therefore no parse error: it is logged, and the shader
// lands in queue 2000, the same as Geometry.
TEST_F(ShaderParser, RenderQueues)
{
    struct Case
    {
        const char* value;
        int queue;
        bool error;
    };
    // Names ignore letter case, and the offset is added to the queue's base: Transparent+1 is 3000
    // + 1. The offset must follow directly, so the space in "Geometry +1" makes the whole value
    // unknown, as does the extra letter in "Geometryx".
    const Case cases[] = {{"Transparent+1", 3001, false}, {"transparent-10", 2990, false}, {"Overlay", 4000, false},
                          {"Background", 1000, false},    {"Later", 2000, true},           {"Geometryx", 2000, true},
                          {"Geometry +1", 2000, true}};
    for (const Case& c : cases)
    {
        // A fresh capture for each row, so that a message logged for an earlier value can't count
        // for this one.
        LogCapture queueLog;
        std::unique_ptr<IntShader> shader =
            Parse(std::string("Shader \"Q\" { SubShader { Tags { \"Queue\"=\"") + c.value + "\" } Pass { } } }");
        ASSERT_NE(shader, nullptr) << FirstError();
        shader->PostLoad();
        EXPECT_EQ(shader->GetQueue(), c.queue) << c.value;
        EXPECT_EQ(queueLog.Contains(std::string("Undefined Queue: '") + c.value + "'"), c.error) << c.value;
    }
    int queue = 0;
    EXPECT_FALSE(ParseQueueAndOffset("Geometryx", queue));
    EXPECT_TRUE(ParseQueueAndOffset("Geometry+99999999999", queue));
    // The huge offset is held to 1000000 instead of overflowing, which gives 2000 + 1000000.
    EXPECT_EQ(queue, 1002000);
}

// Tags are kept as plain strings by the parse; PostLoad turns the known ones into options. Keys
// may be written with or without quotes, and both keys and the values checked here ignore letter
// case.
TEST_F(ShaderParser, TagsAndPassOptions)
{
    std::unique_ptr<IntShader> shader = Parse(
        "Shader \"T\" { SubShader { Tags { IgnoreProjector = Yes \"IgnoreProjector\"=\"TRUE\" \"RenderType\"=\"Opaque\" }"
        " Pass { Tags { \"LightMode\"=\"pixel\" \"LightTexCount\"=\"02\" \"RequireOptions\"=\"SoftVegetation\" } }"
        " Pass { Tags { \"LightMode\"=\"Bogus\" \"LightTexCount\"=\"3\" } } Pass { } } }");
    ASSERT_NE(shader, nullptr) << FirstError();
    // Opened after the parse, so it sees what PostLoad logs and nothing earlier.
    LogCapture optionsLog;
    shader->PostLoad();
    EXPECT_TRUE(shader->IgnoresProjector());
    EXPECT_TRUE(shader->HasPixelLitPasses());
    EXPECT_EQ(shader->GetTag("rendertype", true, "none"), "Opaque");
    EXPECT_EQ(shader->GetTag("Missing", false, "none"), "none");
    SubShader& sub = shader->GetSubShader(0);
    EXPECT_EQ(sub.GetPass(0).GetLightMode(), kLightModePixel);
    // Each digit sets the bit of that number: "02" sets bits 0 and 2, which is 1 + 4 = 5.
    EXPECT_EQ(sub.GetPass(0).GetLightTexCountMask(), 5);
    EXPECT_TRUE(sub.GetPass(0).RequiresSoftVegetation());
    // An unknown light mode is logged and treated as vertex only. This differs from a pass with no
    // LightMode tag, which becomes VertexOrNone as in the third pass.
    EXPECT_EQ(sub.GetPass(1).GetLightMode(), kLightModeVertexOnly);
    // The digit 3 is refused, and as no other digit was given no bit is set. Leaving the tag out
    // altogether means all three counts, 1 + 2 + 4 = 7.
    EXPECT_EQ(sub.GetPass(1).GetLightTexCountMask(), 0);
    EXPECT_EQ(sub.GetPass(2).GetLightMode(), kLightModeVertexOrNone);
    EXPECT_EQ(sub.GetPass(2).GetLightTexCountMask(), 7);
    EXPECT_TRUE(optionsLog.Contains("Invalid lightMode: Bogus"));
    EXPECT_EQ(optionsLog.Count("Invalid character in LightTexCount - must be 0, 1, or 2"), 1);
}

// A later Tags block adds its keys; a key the state already has (letter case ignored) keeps its
// first value, and a pass inherits its subshader's tags.
TEST_F(ShaderParser, LaterTagsBlocksKeepEarlierValues)
{
    std::unique_ptr<IntShader> shader = Parse(
        "Shader \"T\" { SubShader { Tags { \"Queue\"=\"Geometry\" } Tags { \"queue\"=\"Overlay\" \"RenderType\"=\"Opaque\" }"
        " Pass { Tags { \"RENDERTYPE\"=\"Transparent\" \"LightMode\"=\"Always\" } } } }");
    ASSERT_NE(shader, nullptr) << FirstError();
    EXPECT_EQ(shader->GetTag("Queue", true, "none"), "Geometry");
    EXPECT_EQ(shader->GetTag("RenderType", true, "none"), "Opaque");
    const ShaderTagMap& passTags = shader->GetSubShader(0).GetPass(0).GetTags();
    // Three keys: queue and rendertype come from the subshader, lightmode from the pass. The
    // pass's own RENDERTYPE adds no fourth key and does not change the inherited value.
    ASSERT_EQ(passTags.size(), 3u);
    EXPECT_EQ(*FindTag(passTags, "queue"), "Geometry");
    EXPECT_EQ(*FindTag(passTags, "rendertype"), "Opaque");
    EXPECT_EQ(*FindTag(passTags, "lightmode"), "Always");
}

// A block's tags reach only that block and the blocks inside it: not the block around it, its
// siblings, nor the next subshader of the same category.
TEST_F(ShaderParser, TagsStayInTheirBlock)
{
    std::unique_ptr<IntShader> shader = Parse(
        "Shader \"T\" { Category { Tags { \"A\"=\"1\" }"
        " SubShader { Tags { \"B\"=\"2\" } Pass { Tags { \"C\"=\"3\" } } Pass { } Pass { Tags { \"a\"=\"x\" \"D\"=\"4\" } } }"
        " SubShader { Pass { } } } }");
    ASSERT_NE(shader, nullptr) << FirstError();
    // Asserted because the checks below index both subshaders.
    ASSERT_EQ(shader->GetSubShaderCount(), 2);
    // Joins the tags in the map's order into one string, so that a tag too many, a missing one and
    // a wrong value all show up in a single comparison.
    auto keys = [](const ShaderTagMap& tags) {
        std::string all;
        for (const auto& tag : tags)
            all += tag.first + "=" + tag.second + " ";
        return all;
    };
    const SubShader& first = shader->GetSubShader(0);
    EXPECT_EQ(keys(first.GetTags()), "A=1 B=2 ");
    EXPECT_EQ(keys(first.GetPass(0).GetTags()), "A=1 B=2 C=3 ");
    EXPECT_EQ(keys(first.GetPass(1).GetTags()), "A=1 B=2 ");
    // The key "a" matches the inherited "A" and is dropped, so the value stays 1; D is new and is
    // added.
    EXPECT_EQ(keys(first.GetPass(2).GetTags()), "A=1 B=2 D=4 ");
    EXPECT_EQ(keys(shader->GetSubShader(1).GetTags()), "A=1 ");
    EXPECT_EQ(keys(shader->GetSubShader(1).GetPass(0).GetTags()), "A=1 ");
}

// Every subshader's passes get their options (replacement by tag draws with later subshaders); the
// shader's own flags follow the active subshader only.
TEST_F(ShaderParser, PassOptionsOfLaterSubShaders)
{
    std::unique_ptr<IntShader> shader =
        Parse("Shader \"T\" { SubShader { Pass { } }"
              " SubShader { Pass { } Pass { Tags { \"LightMode\"=\"Pixel\" \"LightTexCount\"=\"1\" } } } }");
    ASSERT_NE(shader, nullptr) << FirstError();
    shader->PostLoad();
    // The flag check at the end means something only if the subshader without the pixel-lit pass
    // is the active one.
    ASSERT_EQ(shader->GetActiveSubShaderIndex(), 0);
    SubShader& later = shader->GetSubShader(1);
    EXPECT_EQ(later.GetPass(0).GetLightMode(), kLightModeVertexOrNone);
    EXPECT_EQ(later.GetPass(0).GetLightTexCountMask(), 7);
    EXPECT_EQ(later.GetPass(1).GetLightMode(), kLightModePixel);
    // "1" sets bit 1 alone, so the mask is 2.
    EXPECT_EQ(later.GetPass(1).GetLightTexCountMask(), 2);
    EXPECT_FALSE(shader->HasPixelLitPasses()) << "the active subshader has no pixel-lit pass";
}

TEST_F(ShaderParser, FallbacksAndUnsupportedSubShaders)
{
    // Supplies the fallback. Its pass culls front faces, which lets the test recognise it later in
    // the shader that borrowed it.
    AddToLibrary("Shader \"Base\" { SubShader { Name \"b\" Pass { Name \"One\" Cull Front } } }");
    // A shader whose one pass needs a program, which this device can't run, so whether a shader
    // results depends on the fallback put in for %s. The text goes through snprintf: a percent
    // sign added to it would have to be doubled.
    const char* programOnly =
        "Shader \"Prog\" { SubShader { Pass { Program \"p\" { SubProgram \"arb\" { \"!!ARBfp1.0 END\" } } } } %s }";
    struct Case
    {
        const char* fallback;
        bool parsed;
        bool noSubShadersError;
        bool notFoundLine;
    };
    // "Fallback Off" says that having no usable subshader is acceptable, so it yields no shader
    // and no such error. A missing fallback shader and a missing Fallback command both raise the
    // error, but only the named shader prints the "not found" line.
    const Case cases[] = {{"Fallback \"Base\"", true, false, false},
                          {"Fallback \"Base\", 1", true, false, false},
                          {"Fallback Off", false, false, false},
                          {"Fallback \"Missing\"", false, true, true},
                          {"", false, true, false}};
    for (const Case& c : cases)
    {
        ClearParseErrors();
        char text[512];
        std::snprintf(text, sizeof(text), programOnly, c.fallback);
        // Set up before the parse because the "not found" line is printed to standard output while
        // parsing; it is not among the parse errors.
        StdoutCapture console;
        std::unique_ptr<IntShader> shader = Parse(text);
        std::string printed = console.Finish();
        EXPECT_EQ(shader != nullptr, c.parsed) << c.fallback;
        if (shader)
        {
            // The unsupported subshader is gone and only the one taken from Base remains.
            ASSERT_EQ(shader->GetSubShaderCount(), 1);
            EXPECT_EQ(FirstPass(*shader).cullMode, kCullFront);
            // Base has no programs, so the one counted is that of the dropped subshader: the count
            // is not reduced along with it.
            EXPECT_EQ(shader->GetProgramCount(), 1);
        }
        bool noSub = FirstError() == "Shader 'Prog': no subshaders can run on this graphics card";
        EXPECT_EQ(noSub, c.noSubShadersError) << c.fallback << ": " << FirstError();
        EXPECT_EQ(printed.find("Shader 'Prog': fallback shader 'Missing' not found\n") != std::string::npos,
                  c.notFoundLine)
            << c.fallback;
    }
}

// The fixed-function device can't blend with a constant colour or alpha, and one such pass makes
// the subshader unsupported. A ShadowCaster pass is exempt, as the last row shows with the same
// blend. "Fallback Off" keeps a borrowed subshader from covering up the result.
TEST_F(ShaderParser, SupportFollowsTheDevice)
{
    struct Case
    {
        const char* body;
        bool supported;
    };
    const Case cases[] = {{"Blend DstColor Zero", true},
                          {"Blend ConstantColor Zero", false},
                          {"Blend One OneMinusConstantAlpha", false},
                          {"Tags { \"LightMode\"=\"ShadowCaster\" } Blend ConstantColor Zero", true}};
    for (const Case& c : cases)
    {
        ClearParseErrors();
        std::unique_ptr<IntShader> shader =
            Parse(std::string("Shader \"D\" { SubShader { Pass { ") + c.body + " } } Fallback Off }");
        EXPECT_EQ(shader != nullptr, c.supported) << c.body << ": " << FirstError();
    }
}

// [SECTION] Pass references and special passes

TEST_F(ShaderParser, PassReferences)
{
    AddToLibrary("Shader \"Lib\" { SubShader { Pass { Name \"Outline\" Cull Front } Pass { Name \"other\" } } }");
    struct Case
    {
        const char* reference;
        bool parsed;
        const char* error;
    };
    // The reference is split at the slash into a shader name and a pass name, neither of which may
    // be missing. The pass name is compared as it stands with the stored upper-case name, so
    // "Outline" fails even though the library text spells it that way. A reference that can't be
    // resolved takes its subshader with it, even when the subshader has another usable pass.
    const Case cases[] = {{"Lib/OUTLINE", true, ""},
                          {"Lib/Outline", false, "Shader 'U': no subshaders can run on this graphics card"},
                          {"Nothing/OUTLINE", false, "Shader 'U': no subshaders can run on this graphics card"},
                          {"NoSlash", false, "UsePass: unable to separate shader/passname part in 'NoSlash'"},
                          {"/OUTLINE", false, "UsePass: unable to separate shader/passname part in '/OUTLINE'"}};
    for (const Case& c : cases)
    {
        ClearParseErrors();
        std::unique_ptr<IntShader> shader =
            Parse(std::string("Shader \"U\" { SubShader { UsePass \"") + c.reference + "\" Pass { } } }");
        EXPECT_EQ(shader != nullptr, c.parsed) << c.reference;
        if (shader)
        {
            // The referenced pass comes first, in the place where UsePass stands, followed by the
            // shader's own.
            ASSERT_EQ(shader->GetSubShader(0).GetPassCount(), 2);
            EXPECT_EQ(FirstPass(*shader).name, "OUTLINE");
            EXPECT_EQ(FirstPass(*shader).GetTags().size(), 0u);
        }
        // An empty string in the table means that no message is expected.
        if (*c.error)
        {
            EXPECT_TRUE(log.Contains(c.error)) << c.reference;
        }
    }
    // The library shader may go first: references hold their passes.
    std::unique_ptr<IntShader> shader = Parse("Shader \"U\" { SubShader { UsePass \"Lib/OUTLINE\" } }");
    ASSERT_NE(shader, nullptr) << FirstError();
    Library().clear();
    EXPECT_EQ(FirstPass(*shader).name, "OUTLINE");
}

// GrabPass and OffscreenPass accept the common pass state along with fields of their own. The
// casts below check which class the parser made for each, and a wrong kind gives null instead of
// being misread.
TEST_F(ShaderParser, SpecialPasses)
{
    std::unique_ptr<IntShader> shader = Parse(
        "Shader \"G\" { SubShader {"
        " GrabPass { TextureScale 0.25 BorderScale [_B] Name \"grab\" TextureName \"_Mine\" Tags { \"A\"=\"B\" } }"
        " OffscreenPass { TextureSize 64 ClearColor (1,0,0,1) ClearDepth Cull Off SetTexture [_X] }"
        " Pass { } } }");
    ASSERT_NE(shader, nullptr) << FirstError();
    EXPECT_TRUE(shader->GrabsScreen());
    SubShader& sub = shader->GetSubShader(0);
    GrabPass* grab = dynamic_cast<GrabPass*>(&sub.GetPass(0));
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(grab->textureScale, 0.25f);
    // The size stays 0 because the text gives a scale instead.
    EXPECT_EQ(grab->textureSize, 0);
    EXPECT_EQ(grab->name, "GRAB");
    EXPECT_STREQ(grab->textureName.GetName(), "_Mine");
    EXPECT_STREQ(grab->borderScale.GetVar().GetName(), "_B");
    OffScreenPass* off = dynamic_cast<OffScreenPass*>(&sub.GetPass(1));
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->textureSize, 64);
    EXPECT_TRUE(off->clearColorFlag);
    EXPECT_TRUE(off->clearDepth);
    EXPECT_EQ(off->cullMode, kCullOff);
    EXPECT_EQ(off->GetTexEnvs().size(), 1u);

    // A copy for a fallback keeps the state and resets the kind's own fields.
    SubShader copy(sub);
    GrabPass* copied = dynamic_cast<GrabPass*>(&copy.GetPass(0));
    ASSERT_NE(copied, nullptr);
    // The copy is back at 0.5, not the 0.25 that was parsed, and likewise at the standard texture
    // name.
    EXPECT_EQ(copied->textureScale, 0.5f);
    EXPECT_STREQ(copied->textureName.GetName(), "_GrabTexture");
    // The name is part of the state, not of the grab pass's own fields, so it survives the copy.
    EXPECT_EQ(copied->name, "GRAB");
    // Texture stages are not carried over; the original has one.
    EXPECT_EQ(copy.GetPass(1).GetTexEnvs().size(), 0u);
}

// A script host that records its calls; objects exist for the classes named in `known`, and methods
// answer from `answers` (a missing entry is a missing method).
struct RecordingScriptHost
{
    // The host is a table of plain function pointers with no context argument, so what it records
    // and what it answers have to be static. The contents outlive a test, which therefore has to
    // reset them before use.
    static std::vector<std::string> calls;
    static std::map<std::string, bool> answers;
    static std::vector<std::string> known;
    // The "object" is just a heap string holding the class name, enough for Call and Destroy to
    // say whose call it was. The request is recorded even when the class is unknown and null is
    // returned. Each object made here must come back through Destroy.
    static void* Create(const std::string& name)
    {
        calls.push_back("create " + name);
        for (const std::string& k : known)
            if (k == name)
                return new std::string(name);
        return nullptr;
    }
    static void Destroy(void* object)
    {
        // The name is recorded first, since it is read from the very object that the next line
        // deletes.
        calls.push_back("destroy " + *static_cast<std::string*>(object));
        delete static_cast<std::string*>(object);
    }
    // Records "Class.method", with " renderer" added when the caller asks for one. A method
    // without an entry in answers counts as not existing, and the caller's own default is
    // returned.
    static bool Call(void* object, const char* method, bool answerWhenMissing, bool wantRenderer)
    {
        calls.push_back(*static_cast<std::string*>(object) + "." + method + (wantRenderer ? " renderer" : ""));
        auto found = answers.find(method);
        return found != answers.end() ? found->second : answerWhenMissing;
    }
};
std::vector<std::string> RecordingScriptHost::calls;
std::map<std::string, bool> RecordingScriptHost::answers;
std::vector<std::string> RecordingScriptHost::known;
// The pass host is registered by address, so this has to stay alive while it is set; at namespace
// scope it does.
const ScriptPassHost kRecordingHost = {&RecordingScriptHost::Create, &RecordingScriptHost::Destroy,
                                       &RecordingScriptHost::Call};

TEST_F(ShaderParser, ScriptPassesNeedAScriptHost)
{
    // ScriptName is given twice, and the later one wins, as the check for "Water" shows.
    const char* text = "Shader \"S\" { SubShader { ScriptPass { ScriptName \"A\" ScriptName \"Water\" } } Fallback Off }";
    // No host is set yet, so the script pass is unsupported and, with the fallback off, there is
    // no shader.
    EXPECT_EQ(Parse(text), nullptr);
    RecordingScriptHost::calls.clear();
    RecordingScriptHost::answers.clear();
    RecordingScriptHost::known = {"Water"};
    // From here on script passes can be created. The setting is global and is taken back at the
    // end of the test.
    SetScriptPassHost(&kRecordingHost);
    std::unique_ptr<IntShader> shader = Parse(text);
    ASSERT_NE(shader, nullptr) << FirstError();
    shader->PostLoad();
    EXPECT_TRUE(shader->WantsVisibilityEvents());
    // Refers into the shader and is used until shader.reset() below, never after it. The cast is
    // unchecked; the text makes this pass a ScriptPass.
    ScriptPass& pass = static_cast<ScriptPass&>(FirstPass(*shader));
    EXPECT_EQ(pass.scriptClassName, "Water");
    // A class whose script object can't be made, or whose "OnIsSupported" answers false, is unsupported.
    RecordingScriptHost::known = {};
    EXPECT_EQ(Parse("Shader \"N\" { SubShader { ScriptPass { ScriptName \"None\" } } Fallback Off }"), nullptr);
    RecordingScriptHost::known = {"Water"};
    RecordingScriptHost::answers = {{"OnIsSupported", false}};
    EXPECT_EQ(Parse(text), nullptr);
    // Replaces the refusal, so OnIsSupported is a missing method again and takes its default.
    RecordingScriptHost::answers = {{"OnApply", true}};

    // Apply answers "OnApply" and leaves "OnCleanup" for the next pass change, which runs it once.
    RecordingScriptHost::calls.clear();
    EXPECT_TRUE(pass.ApplyPass());
    ASSERT_NE(g_CleanupFunction, nullptr);
    g_CleanupFunction();
    // The second call must record nothing, since the clean-up is due once for each apply; the list
    // below has a single OnCleanup.
    g_CleanupFunction();
    pass.BecameVisible();
    pass.BecameInvisible();
    // The exact list and order. It also shows that applying the pass creates no new script object:
    // there is no "create" entry.
    EXPECT_EQ(RecordingScriptHost::calls,
              (std::vector<std::string>{"Water.OnApply renderer", "Water.OnCleanup renderer", "Water.OnBecameVisible renderer",
                                        "Water.OnBecameInvisible renderer"}));
    // The hook is global and would otherwise still refer to this pass in the steps that follow.
    g_CleanupFunction = nullptr;

    // A copy (a fallback's subshader) keeps the state only: no class, unsupported, nothing called.
    std::unique_ptr<Pass> copy(pass.Clone());
    // Cleared after the cloning, so the check below covers the calls made on the copy, not the
    // cloning itself.
    RecordingScriptHost::calls.clear();
    EXPECT_TRUE(static_cast<ScriptPass&>(*copy).scriptClassName.empty());
    EXPECT_FALSE(copy->IsPassSupported());
    EXPECT_FALSE(copy->ApplyPass());
    g_CleanupFunction = nullptr;
    EXPECT_TRUE(RecordingScriptHost::calls.empty());

    // A pass destroyed while its clean-up is pending leaves nothing to call; its object goes with it.
    EXPECT_TRUE(pass.ApplyPass());
    // Destroys the pass with its clean-up still pending. It has to withdraw the global hook, which
    // would otherwise run on a dead pass, and to give its script object back to the host.
    shader.reset();
    EXPECT_EQ(g_CleanupFunction, nullptr);
    EXPECT_EQ(RecordingScriptHost::calls.back(), "destroy Water");
    SetScriptPassHost(nullptr);
}

// [SECTION] Channel bindings

TEST_F(ShaderParser, ChannelBindings)
{
    struct Case
    {
        const char* binds;
        // A negative component marks a row that must fail; such rows are checked by their message
        // alone.
        int component;
        int channel;
        const char* error;
    };
    const Case cases[] = {
        {"Bind \"tangent\", texcoord1", kVertexCompTexCoord0 + 1, kShaderChannelTangent, ""},
        {"Bind \"Vertex\", vertex", kVertexCompVertex, kShaderChannelVertex, ""},
        {"Bind \"color\", color", kVertexCompColor, kShaderChannelColor, ""},
        {"Bind \"normal\", attr3", kVertexCompAttrib0 + 3, kShaderChannelNormal, ""},
        {"Bind \"Normal\", texcoord0", -1, -1, "Invalid channel binding (NORMAL to 5)"},
        {"Bind \"Bogus\", vertex", -1, -1, "Invalid channel binding (<none> to 1)"},
        {"Bind \"Vertex\", normal", -1, -1, "Invalid channel binding (VERTEX to 3)"},
    };
    for (const Case& c : cases)
    {
        ClearParseErrors();
        std::unique_ptr<IntShader> shader = ParsePass(std::string("BindChannels { ") + c.binds + " }");
        // A bad binding costs the whole shader, not just the binding, so there is no pass to look
        // at in these rows.
        if (c.component < 0)
        {
            EXPECT_EQ(shader, nullptr) << c.binds;
            EXPECT_EQ(FirstError(), c.error) << c.binds;
            continue;
        }
        ASSERT_NE(shader, nullptr) << c.binds << ": " << FirstError();
        EXPECT_EQ(FirstPass(*shader).GetChannels().GetChannel(c.component), c.channel) << c.binds;
    }
}

// When a pass has no BindChannels, the parser works out the channels from its state and stages.
// When it has one, the binding to plain "texcoord" is spread over the texture stages in use.
TEST_F(ShaderParser, DefaultAndCollectedChannels)
{
    std::unique_ptr<IntShader> shader = Parse(
        "Shader \"C\" { Properties { _Sphere (\"S\", 2D) = \"\" { TexGen SphereMap } _Plain (\"P\", 2D) = \"\" {} }"
        " SubShader { Pass { Lighting On SetTexture [_Sphere] SetTexture [_Plain] }"
        " Pass { BindChannels { Bind \"vertex\", vertex Bind \"texcoord\", texcoord } SetTexture [_Plain] SetTexture [_Plain] } } }");
    ASSERT_NE(shader, nullptr) << FirstError();
    const ChannelAssigns& lit = shader->GetSubShader(0).GetPass(0).GetChannels();
    EXPECT_EQ(lit.GetChannel(kVertexCompVertex), kShaderChannelVertex);
    EXPECT_EQ(lit.GetChannel(kVertexCompNormal), kShaderChannelNormal);
    // The first stage shows _Sphere, whose coordinates are generated, so it needs none from the
    // mesh. The second stage, with _Plain, takes the mesh's first set.
    EXPECT_EQ(lit.GetChannel(kVertexCompTexCoord0), kShaderChannelNone);
    EXPECT_EQ(lit.GetChannel(kVertexCompTexCoord0 + 1), kShaderChannelTexCoord0);
    const ChannelAssigns& generic = shader->GetSubShader(0).GetPass(1).GetChannels();
    EXPECT_EQ(generic.GetChannel(kVertexCompTexCoord0), kShaderChannelTexCoord0);
    // One "texcoord" binding feeds both stages from the same mesh channel.
    EXPECT_EQ(generic.GetChannel(kVertexCompTexCoord0 + 1), kShaderChannelTexCoord0);
    // Once spread, the generic entry itself is removed, and so is its bit in the target map
    // checked next; leaving either behind would name a component that has no stage.
    EXPECT_EQ(generic.GetChannel(kVertexCompTexCoord), kShaderChannelNone);
    EXPECT_EQ(generic.GetTargetMap() & (1u << kVertexCompTexCoord), 0u);
}

// [SECTION] Programs and re-entry

TEST_F(ShaderParser, ProgramsAreDroppedOnTheFixedFunctionDevice)
{
    struct Case
    {
        const char* program;
        const char* error;
    };
    // The first row is a well-formed program: it is dropped because of the device, which is no
    // error. The second quotes the first ten characters of the text, so "hello there" is cut to
    // "hello ther".
    const Case cases[] = {
        {"\"!!ARBfp1.0 END\"", ""},
        {"\"hello there\"", "Unrecognized program string: hello ther ..."},
        {"\"\"", "Empty program string"},
    };
    for (const Case& c : cases)
    {
        ClearParseErrors();
        // Starts each row with an empty cache, so the result can't come from a program met
        // earlier.
        ClearGpuProgramCache();
        // The program text is followed by parameters, a texture, a binding and keywords, so the
        // parser has to get through all of them even though the program is not kept.
        std::string text = std::string("Shader \"P\" { SubShader { Pass { Program \"x\" { SubProgram \"opengl d3d9\" { ") +
                           c.program + " Local 0, [_MainTex_ST] Matrix 1, [_M] SetTexture [_T] { 2D } Bind \"normal\", normal"
                                       " Keywords { \"SPOT\" } } } } } Fallback Off }";
        EXPECT_EQ(Parse(text), nullptr) << c.program;
        if (*c.error)
        {
            EXPECT_EQ(FirstError(), c.error) << c.program;
        }
        else
        {
            EXPECT_TRUE(GetParseErrors().empty()) << FirstError();
        }
    }
    // A program text beginning with "!!error" disables its subshader and says so on standard
    // output, so the capture has to be in place before the parse.
    StdoutCapture console;
    EXPECT_EQ(Parse("Shader \"P\" { SubShader { Pass { Program \"x\" { \"!!error\" } } } Fallback Off }"), nullptr);
    EXPECT_NE(console.Finish().find("Shader had programs with errors, disabling subshader\n"), std::string::npos);
    // Taken after the first parse of this text. The second parse must find it in the cache: one
    // more hit and no new text.
    GpuProgramCacheStats before = GetGpuProgramCacheStats();
    EXPECT_EQ(Parse("Shader \"P\" { SubShader { Pass { Program \"x\" { \"!!error\" } } } Fallback Off }"), nullptr);
    EXPECT_EQ(GetGpuProgramCacheStats().hits, before.hits + 1);
    EXPECT_EQ(GetGpuProgramCacheStats().texts, before.texts);
}

// A lone Program is accepted as text, unlike a lone Pass, which is a syntax error. Nothing in it
// can be drawn, so the error is the one for missing subshaders, with an empty shader name.
TEST_F(ShaderParser, BareProgramBuildsNoShader)
{
    EXPECT_EQ(Parse("Program \"p\" { \"!!ARBvp1.0\" }"), nullptr);
    EXPECT_EQ(FirstError(), "Shader '': no subshaders can run on this graphics card");
}

TEST_F(ShaderParser, ParseIsNotReentrant)
{
    // A parse started while one runs: here from the console hook that logs the outer parse's error.
    static IntShader* nested = reinterpret_cast<IntShader*>(1);
    // The hook must be a plain function pointer, so the lambda captures nothing and reaches nested
    // because it is static. The address 1 stands for "not tried yet" and is never followed.
    RegisterLogToConsole([](const std::string&, int, const char*, int, int, const Object*, int) {
        if (nested == reinterpret_cast<IntShader*>(1))
            nested = ParseShader("Shader \"N\" { SubShader { Pass { } } }");
    });
    // The empty subshader is a syntax error, and logging it is what sets off the hook in the
    // middle of this parse.
    EXPECT_EQ(Parse("Shader \"R\" { SubShader { } }"), nullptr);
    // Removed before the last parse, so the hook can't interfere with it.
    RegisterLogToConsole(nullptr);
    // Null rather than the starting value 1 proves that the hook did run and that its parse was
    // turned down.
    EXPECT_EQ(nested, nullptr);
    bool found = false;
    // The list also holds the outer parse's error, so it has to be searched. The refusal has line
    // -1, because it belongs to no place in a text.
    for (const ParseError& e : GetParseErrors())
        found = found || (e.message == "Already parsing (parser is not re-entrant)" && e.line == -1);
    EXPECT_TRUE(found);
    // The next parse runs normally.
    EXPECT_NE(Parse("Shader \"N\" { SubShader { Pass { } } }"), nullptr);
}

// A stage stores just the index of its texture name. GetTexEnvForBinding looks that up in
// whichever shader is current, so the answer changes with SetCurrentShader.
TEST_F(ShaderParser, StagesFindTheirEnvironmentsThroughTheCurrentShader)
{
    std::unique_ptr<IntShader> shader = Parse(
        "Shader \"E\" { Properties { _MainTex (\"T\", 2D) = \"\" {} } SubShader { Pass {"
        " SetTexture [_MainTex] { matrix [_Spin] } SetTexture [_Unknown] } } }");
    ASSERT_NE(shader, nullptr) << FirstError();
    const std::vector<TextureBinding>& stages = FirstPass(*shader).GetTexEnvs();
    EXPECT_EQ(GetTexEnvForBinding(stages[0]), nullptr); // no current shader
    // Hands over a bare pointer to a shader this test owns; it is set back to null below while the
    // shader is still alive.
    SetCurrentShader(shader.get());
    TexEnv* env = GetTexEnvForBinding(stages[0]);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env, shader->GetProperties().GetTexEnv(FastPropertyName("_MainTex")));
    // The matrix was named in the texture stage, not in the property, so the lookup has passed the
    // stage's matrix on to the environment. With a named matrix the environment no longer counts
    // as having the identity.
    EXPECT_STREQ(env->GetMatrixName().GetName(), "_Spin");
    EXPECT_FALSE(env->IsMatrixIdentity());
    // A name the shader doesn't declare still gives an environment, one with texture id 0, so null
    // is reserved for having no current shader.
    TexEnv* fallback = GetTexEnvForBinding(stages[1]);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetTextureInstanceID(), 0);
    SetCurrentShader(nullptr);

    // A property without a texture shows the global texture of its default name.
    TexEnv* global = GetGlobalProperties(kGlobalSheetShared)->GetOrCreateTexEnvProperty(FastPropertyName("sharedgray")).texEnv;
    std::unique_ptr<IntShader> gray = Parse(
        "Shader \"G\" { Properties { _MainTex (\"T\", 2D) = \"sharedgray\" {} } SubShader { Pass { } } }");
    ASSERT_NE(gray, nullptr) << FirstError();
    // Compares addresses: the shader returns the global sheet's own environment, not a copy of it.
    EXPECT_EQ(gray->GetTexEnv(FastPropertyName("_MainTex")), global);

    struct Case
    {
        const char* name;
        int dimension;
        bool supported;
    };
    // The same name is asked for with four dimensions and is supported as 2D alone, so the
    // dimension decides. No shader is current at this point.
    const Case cases[] = {{"_MainTex", kTexDim2D, true},      {"_MainTex", kTexDimCube, false},
                          {"_MainTex", kTexDim3D, false},     {"_MainTex", kTexDimRect, false},
                          {"_LightTexture0", kTexDim2D, true}};
    for (const Case& c : cases)
        EXPECT_EQ(IsTexEnvSupported(FastPropertyName(c.name), c.dimension, 0), c.supported) << c.name;
}
