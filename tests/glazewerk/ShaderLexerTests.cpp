// The scanner: modes, value words, numbers, comments, line counting and its error.

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/ShaderLexer.h"
#include "External/glazewerk/Library/ShaderParseContext.h"
#include "GlazewerkTestUtility.h"

using namespace Glazewerk;

namespace
{
// "KIND" or "KIND:text" / "KIND=value" / "NUMBER#value", space separated, the end token left out.
std::string Describe(const std::string& text)
{
    std::string out;
    for (const ScannedToken& t : ScanShaderText(text))
    {
        if (t.kind == "end of text")
            break;
        if (!out.empty())
            out += ' ';
        out += t.kind;
        if (t.kind == "IDENTIFIER" || t.kind == "STRING" || t.kind == "PROPREF")
            out += ":" + t.text;
        else if (t.kind == "NUMBER")
            out += "#" + std::to_string(t.number).substr(0, std::to_string(t.number).find_last_not_of('0') + 1);
        else if (t.value != 0)
            out += "=" + std::to_string(t.value);
    }
    return out;
}
} // namespace

TEST(ShaderLexer, TokensByMode)
{
    struct Case
    {
        const char* text;
        const char* tokens;
    };
    const Case cases[] = {
        {"ZWRITE OFF", "ZWRITE ZWRITEMODE"},
        {"zwrite app", "ZWRITE ZWRITEMODE=2"},
        {"ZWrite On", "ZWRITE ZWRITEMODE=1"},
        {"ColorMask RGB", "COLORMASK CMASKVAL=14"},
        {"ColorMask 0", "COLORMASK CMASKVAL"},
        {"ColorMask A", "COLORMASK CMASKVAL=1"},
        {"ColorMask Off", "COLORMASK OFF_FALSE"},
        {"ColorMask RGBX", "COLORMASK IDENTIFIER:RGBX"},
        {"AlphaTest Allways 0.5", "ALPHATEST CMPFUNC=8 NUMBER#0.5"},
        {"AlphaTest Always", "ALPHATEST IDENTIFIER:Always"},
        {"AlphaTest Off", "ALPHATEST OFF_FALSE"},
        {"ZTest Always", "ZTEST CMPFUNC=8"},
        {"ZTest True", "ZTEST CMPFUNC=4"},
        {"ZTest false", "ZTEST CMPFUNC"},
        {"Lighting True", "LIGHTING ON_TRUE"},
        {"SeperateSpecular Off", "SEPARATESPECULAR OFF_FALSE"},
        {"Blend SrcAlpha OneMinusSrcAlpha", "BLEND BLENDFACTOR=5 BLENDFACTOR=10"},
        {"Blend AppDstAdd Zero", "BLEND BLENDFACTOR=16 BLENDFACTOR"},
        {"fog fogx", "FOG IDENTIFIER:fogx"},
        {"Fog { Mode Off }", "FOG '{' MODE FOGMODE '}'"},
        {"Fog { Mode Exp2 Color (1,0,0,1) }", "FOG '{' MODE FOGMODE=3 COLOR '(' NUMBER#1. ',' NUMBER#0. ',' NUMBER#0. ',' NUMBER#1. ')' '}'"},
        {"Fog { Mode [_M] } exp", "FOG '{' MODE PROPREF:_M '}' IDENTIFIER:exp"},
        {"ColorMaterial AmbientAndDiffuse", "COLORMATERIAL CMATMODE=5"},
        {"SetTexture [_MainTex] { combine previous alpha * one - texture double }",
         "SETTEXTURE PROPREF:_MainTex '{' COMBINE SRC=4 '*' ONE '-' SRC=1 SCALE=2 '}'"},
        {"SetTexture [_T] { combine previous  alpha }", "SETTEXTURE PROPREF:_T '{' COMBINE SRC IDENTIFIER:alpha '}'"},
        {"SetTexture [_T] { constantcolor (1,1,1,1) matrix [_M] texture }",
         "SETTEXTURE PROPREF:_T '{' CONSTANTCOLOR '(' NUMBER#1. ',' NUMBER#1. ',' NUMBER#1. ',' NUMBER#1. ')' MATRIX PROPREF:_M SRC=1 '}'"},
        {"SetTexture [_T] { one } one", "SETTEXTURE PROPREF:_T '{' ONE '}' BLENDFACTOR=1"},
        {"Bind \"Color\", color", "BIND STRING:Color ',' CHANNELTARGET=2"},
        {"Bind \"x\", texcoord7 color", "BIND STRING:x ',' CHANNELTARGET=12 COLOR"},
        {"Bind \"x\", attr15", "BIND STRING:x ',' CHANNELTARGET=28"},
        {"2D \"white\" { TexGen SphereMap Matrix { scale (2,2,1) } LightmapMode }",
         "TEXDIM=2 STRING:white '{' TEXGENKW TEXGENMODE=1 MATRIX '{' SCALEOP '(' NUMBER#2. ',' NUMBER#2. ',' NUMBER#1. ')' '}' LIGHTMAPMODE '}'"},
        {"Rect \"\" Color", "TEXDIM=5 STRING: IDENTIFIER:Color"},
        {"Cube \"\" {} Color", "TEXDIM=4 STRING: '{' '}' COLOR"},
        {"matrix 3, [_M] matrix", "MATRIX NUMBER#3. ',' PROPREF:_M MATRIX"},
        {"-.5 1. 1e5 -3 12.25", "NUMBER#-0.5 NUMBER#1. NUMBER#1. IDENTIFIER:e5 NUMBER#-3. NUMBER#12.25"},
        {"[_MainTex] [_Main Tex]", "PROPREF:_MainTex '[' IDENTIFIER:_Main IDENTIFIER:Tex ']'"},
        {". / - #x _a#1", "'.' '/' '-' IDENTIFIER:#x IDENTIFIER:_a#1"},
        {"Shader // comment\n/* block\n */ \"n\"", "SHADER STRING:n"},
        {"pass grabpass usepass \"A/B\"", "PASS GRABPASS USEPASS STRING:A/B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(c.text), c.tokens) << c.text;
}

// Numbers are converted to the nearest float, as the full conversion of their text gives it, for
// short and long mantissas and for fractions.
TEST(ShaderLexer, NumbersConvertToTheNearestFloat)
{
    const char* cases[] = {"0", "-0", "0.1", "-.5", "1.", "0.3333333", "16777215", "16777216", "16777217",
                           "123456789", "0.0000001", "3.14159274", "1234567.5", "99999999999999999999",
                           "0.00000000001", "1.00000005960464477539", "340282366920938463463374607431768211456",
                           "0.7", "2.675", "-8388609.5"};
    for (const char* text : cases)
    {
        std::vector<ScannedToken> tokens = ScanShaderText(text);
        ASSERT_EQ(tokens.size(), 2u) << text;
        ASSERT_EQ(tokens[0].kind, "NUMBER") << text;
        float expected = 0.0f;
        if (std::from_chars(text, text + std::strlen(text), expected).ec == std::errc::result_out_of_range)
            expected = HUGE_VALF;
        EXPECT_EQ(std::memcmp(&tokens[0].number, &expected, sizeof(float)), 0)
            << text << ": " << tokens[0].number << " against " << expected;
    }
}

// Keywords are whole words of any letter case, up to the longest; longer words, words with '_' or
// '#' and words cut by the end of the text are identifiers.
TEST(ShaderLexer, WordsAtTheirEdges)
{
    struct Case
    {
        const char* text;
        const char* tokens;
    };
    const Case cases[] = {
        {"Blend OneMinusConstantAlpha OneMinusConstantColor", "BLEND BLENDFACTOR=14 BLENDFACTOR=12"},
        {"oneminusconstantalphax oneminusconstantalphaoneminusconstantalpha",
         "IDENTIFIER:oneminusconstantalphax IDENTIFIER:oneminusconstantalphaoneminusconstantalpha"},
        {"Pa_s PASS_ Pass# PASs", "IDENTIFIER:Pa_s IDENTIFIER:PASS_ IDENTIFIER:Pass# PASS"},
        {"Pass", "PASS"},
        {"SetTexture [_T] { combine previous alph", "SETTEXTURE PROPREF:_T '{' COMBINE SRC IDENTIFIER:alph"},
        {"SetTexture [_T] { combine PREVIOUS ALPHAbet", "SETTEXTURE PROPREF:_T '{' COMBINE SRC=4 IDENTIFIER:bet"},
        {"Bind \"v\", TexCoord3 Bind \"w\", attr16", "BIND STRING:v ',' CHANNELTARGET=8 BIND STRING:w ',' IDENTIFIER:attr16"},
        // "2D" opens the texture-stage mode, where "3d" stays a word even before a letter or digit.
        {"2D 3dx 2d2", "TEXDIM=2 TEXDIM=3 IDENTIFIER:x TEXDIM=2 NUMBER#2."},
        // The characters beside each range of word characters, and bytes with the high bit set, end a word.
        {"x@y x`y x{y} x/y x:y Z[_]", "IDENTIFIER:x '@' IDENTIFIER:y IDENTIFIER:x '`' IDENTIFIER:y IDENTIFIER:x '{' "
                                      "IDENTIFIER:y '}' IDENTIFIER:x '/' IDENTIFIER:y IDENTIFIER:x ':' IDENTIFIER:y "
                                      "IDENTIFIER:Z PROPREF:_"},
        {"x\x7fy x\xc1y x\xdb",
         "IDENTIFIER:x '\x7f' IDENTIFIER:y IDENTIFIER:x '\xc1' IDENTIFIER:y IDENTIFIER:x '\xdb'"},
        // Words of sixteen characters and more, to the end of the text.
        {"abcdefghijklmnop abcdefghijklmnopq SeparateSpecularX 09az_#AZ",
         "IDENTIFIER:abcdefghijklmnop IDENTIFIER:abcdefghijklmnopq IDENTIFIER:SeparateSpecularX NUMBER#9. "
         "IDENTIFIER:az_#AZ"},
        {"abcdefghijklmnopqrstuvwxyzABCDEF0123456789_#z", "IDENTIFIER:abcdefghijklmnopqrstuvwxyzABCDEF0123456789_#z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(c.text), c.tokens) << c.text;
}

TEST(ShaderLexer, LineCounting)
{
    struct Case
    {
        const char* text;
        int lastLine; // line of the final token
    };
    const Case cases[] = {
        {"a\nb", 2},
        {"a\r\nb", 2},
        {"a\n\rb", 2},
        {"a\r\rb", 3},
        {"a\n\nb", 3},
        {"\"x\ny\" b", 1},          // strings do not advance the counter
        {"/* x\n\n */ b", 3},       // block comments do
        {"#line 120\nb", 120},
        {"a\n#line 7 b", 7},
        {"ZWrite\nOn b", 1},         // depth-write mode echoes the line break
    };
    for (const Case& c : cases)
    {
        StdoutCapture console;
        std::vector<ScannedToken> tokens = ScanShaderText(c.text);
        console.Finish();
        ASSERT_GE(tokens.size(), 2u) << c.text;
        EXPECT_EQ(tokens[tokens.size() - 2].line, c.lastLine) << c.text;
    }
}

// Indentation after a line break is skipped eight bytes at a time: runs around that width, tabs
// among spaces, bytes that differ from a blank only in their high bit, and the text's end.
TEST(ShaderLexer, IndentationAfterALineBreak)
{
    const std::string indents[] = {"", " ", "\t", "       ", "        ", "         ", " \t \t \t \t", std::string(17, ' '),
                                   std::string(40, '\t')};
    for (const std::string& indent : indents)
    {
        SCOPED_TRACE("indent of " + std::to_string(indent.size()));
        std::vector<ScannedToken> tokens = ScanShaderText("a\n" + indent + "b\n" + indent + "}");
        ASSERT_EQ(tokens.size(), 4u);
        EXPECT_EQ(tokens[1].text, "b");
        EXPECT_EQ(tokens[1].line, 2);
        EXPECT_EQ(tokens[2].kind, "'}'");
        EXPECT_EQ(tokens[2].line, 3);
        EXPECT_EQ(Describe("a\r\n" + indent), "IDENTIFIER:a");
        for (char notBlank : {'\xa0', '\x89', '\x00'})
        {
            tokens = ScanShaderText("a\n" + indent + std::string(1, notBlank) + "b");
            ASSERT_EQ(tokens.size(), 4u) << int(notBlank);
            EXPECT_EQ(tokens[1].kind, notBlank == 0 ? "BADCHAR" : std::string("'") + notBlank + "'");
            EXPECT_EQ(tokens[2].text, "b");
        }
    }
}

TEST(ShaderLexer, DepthWriteModeEchoesWhatItSkips)
{
    StdoutCapture console;
    std::string tokens = Describe("ZWrite\n  On");
    EXPECT_EQ(console.Finish(), "\n  ");
    EXPECT_EQ(tokens, "ZWRITE ZWRITEMODE=1");
}

// Echoed runs come out whole, without the zero bytes among them, and before the console messages of
// the parse that follows them.
TEST(ShaderLexer, EchoKeepsItsPlaceAmongConsoleMessages)
{
    struct Case
    {
        std::string text;
        std::string echo;
    };
    const Case cases[] = {
        {std::string("ZWrite \0 \0On", 12), "  "},
        {"ColorMaterial\t\r\nx Diffuse", "\t\r\nx "},
        {"ZWrite   ", "   "},
    };
    for (const Case& c : cases)
    {
        StdoutCapture console;
        ScanShaderText(c.text);
        EXPECT_EQ(console.Finish(), c.echo) << c.text;
    }

    InitGlazewerk();
    ClearParseErrors();
    LogCapture log;
    StdoutCapture console;
    std::unique_ptr<IntShader> shader(ParseShader("Shader \"E\" { SubShader { Pass { ZWrite <x> Off Bogus } } }"));
    std::string out = console.Finish();
    EXPECT_EQ(shader, nullptr);
    size_t echo = out.find(" <x> ");
    size_t error = out.find("Syntax error in E: Bogus at line 1");
    ASSERT_NE(echo, std::string::npos) << out;
    ASSERT_NE(error, std::string::npos) << out;
    EXPECT_LT(echo, error) << out;
}

// A parse that echoes writes nothing itself: the echo waits in the console stream's buffer, which
// the next console message or the exit sends on (a write per parse was most of a short parse's time
// on a terminal or a pipe).
TEST(ShaderLexer, AParseLeavesItsEchoToTheConsoleStream)
{
    InitGlazewerk();
    ClearParseErrors();
    StdoutCapture console;
    std::unique_ptr<IntShader> shader(ParseShader("Shader \"E\" { SubShader { Pass { ZWrite   Off } } }"));
    ASSERT_NE(shader, nullptr);
    struct stat written;
    ASSERT_EQ(fstat(1, &written), 0);
    EXPECT_EQ(written.st_size, 0);
    EXPECT_EQ(console.Finish(), "   ");
}

TEST(ShaderLexer, UnclosedBlockCommentIsAnErrorWithItsLine)
{
    ClearParseErrors();
    LogCapture log;
    std::string tokens = Describe("Shader\n/* never\nclosed");
    EXPECT_EQ(tokens, "SHADER");
    ASSERT_EQ(GetParseErrors().size(), 1u);
    EXPECT_EQ(GetParseErrors().begin()->message, "Syntax error in : Block comment not closed (EOF in comment) at line 3");
    EXPECT_EQ(GetParseErrors().begin()->line, 3);
}

TEST(ShaderLexer, TextsEndingInsideATokenStopCleanly)
{
    const char* cases[] = {"\"unterminated", "[_Open", "#line 12", "ZWrite", "ColorMaterial", "a\0b"};
    for (const char* text : cases)
    {
        StdoutCapture console;
        std::vector<ScannedToken> tokens = ScanShaderText(text);
        console.Finish();
        ASSERT_FALSE(tokens.empty()) << text;
        EXPECT_EQ(tokens.back().kind, "end of text") << text;
    }
    std::vector<ScannedToken> nul = ScanShaderText(std::string("a\0b", 3));
    ASSERT_EQ(nul.size(), 4u);
    EXPECT_EQ(nul[1].kind, "BADCHAR");
}

TEST(ShaderLexer, IncludeDepthIsBounded)
{
    ShaderParseContext context;
    ASSERT_TRUE(CreateShaderScanner(context));
    std::vector<std::string> texts(kMaxIncludeDepth + 2, "x");
    int accepted = 0;
    StdoutCapture console;
    for (const std::string& t : texts)
        accepted += SetupLexer(context, t.data(), t.size(), false) ? 1 : 0;
    EXPECT_EQ(accepted, kMaxIncludeDepth + 1); // the first text and 20 suspended ones
    EXPECT_NE(console.Finish().find("Unable to open new include file... Maximum include depth level is 20\n"),
              std::string::npos);
    for (int i = 0; i < accepted; ++i)
        TearDownLexer(context);
}

// Scans reuse the buffer of an earlier text: a shorter text ends where it ends, whatever followed
// at that place in the text scanned before it.
TEST(ShaderLexer, ATextScannedAfterALongerOneEndsAtItsOwnEnd)
{
    struct Case
    {
        const char* earlier;
        const char* later;
        const char* tokens;
    };
    const Case cases[] = {
        {"Lighting On Cull Back", "Lighting O", "LIGHTING IDENTIFIER:O"},
        {"\"closed string\" Pass", "\"closed", "'\"' IDENTIFIER:closed"},
        {"Name 12.5 Pass", "Name 12", "NAME NUMBER#12."},
        {"[_Tex] { }", "[_Tex", "'[' IDENTIFIER:_Tex"},
        {"/* a */ Pass", "/* a ", ""},
    };
    for (const Case& c : cases)
    {
        ClearParseErrors();
        LogCapture log;
        Describe(c.earlier);
        EXPECT_EQ(Describe(c.later), c.tokens) << c.later;
    }
}
