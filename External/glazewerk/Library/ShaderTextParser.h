#pragma once

// The parser of shader text: recursive descent over the scanner's tokens, one function per
// construct. Its actions build the shader in the parse context: every category, subshader and pass
// pushes a copy of the state on top, so state commands written in an outer block are inherited by
// the inner ones. A token is scanned only when the parser needs it to go on, so the action that
// ends a construct runs before the token after it is scanned (the line of an error it reports is
// the construct's own), and a list ends at the first token it cannot take, whose error is then
// reported by the construct around it.

#include <vector>

#include "External/glazewerk/Library/ShaderLexer.h"
#include "External/glazewerk/Library/ShaderParseContext.h"
#include "External/glazewerk/Library/ShaderState.h"
#include "External/glazewerk/Library/ShaderTokens.h"
#include "External/glazewerk/Library/TexEnv.h"

namespace Glazewerk
{

class Pass;

class ShaderTextParser
{
public:
    explicit ShaderTextParser(ShaderParseContext& context);
    ~ShaderTextParser();
    ShaderTextParser(const ShaderTextParser&) = delete;
    ShaderTextParser& operator=(const ShaderTextParser&) = delete;

    // Parses the whole text: 0 success, 1 syntax error, 2 categories nested too deeply.
    int Run();

    // Categories nest at most this deep (a text nesting deeper fails on the "{" past it).
    static const int kMaxCategoryDepth = 1998;

private:
    // Tokens: the current one is scanned on the first look at it and taken by Shift.
    int Peek()
    {
        if (m_Token < 0)
            m_Token = NextShaderToken(m_Context, &m_Value);
        return m_Token;
    }
    void Shift() { m_Token = -1; }
    bool Expect(int token);
    bool ExpectText(int token, ShaderTextView* text);
    bool ExpectNumber(float* number);
    bool ExpectWord(int token, int* value);
    // Reports the current token as a syntax error; false.
    bool SyntaxError();

    // The shader and its blocks.
    bool ParseShaderBlock();
    bool ParseProperties();
    bool ParseProperty();
    TexEnvProperty* ParseTextureOptions();
    bool ParseMatrixOperations();
    bool ParseBody();
    bool ParseFallback();
    bool ParseSubShader();
    bool ParsePass(Pass** pass);
    bool ParseCaptureOption(bool* taken);
    bool ParseOffScreenOptions();

    // State commands.
    bool ParseStateCommands();
    bool ParseStateCommand(bool* taken);
    bool ParseMaterial();
    bool ParseFog();
    bool ParseTags(ShaderTagMap* tags);
    bool ParseBinds();

    // Texture stages and combiners.
    bool ParseTextureStages();
    bool ParseStageCommands();
    bool ParseCombiner(UInt32* word);
    bool ParseSource(int* source);

    // Programs.
    bool ParseProgram();
    bool ParseProgramBody();

    // Values.
    bool ParseColor(ParsedColor* color);
    bool ParseValue(ParsedValue* value);
    bool ParseOnOff(int* on);

    ShaderParseContext& m_Context;
    int m_Token;
    ShaderTokenValue m_Value;
    int m_Result;
    std::vector<Pass*> m_Passes; // of the subshader being read (subshaders do not nest)
    ShaderTagMap m_Tags;         // of the tags block being read
};

// Calls the hook with the number of every form of the language the parser completes (null: off);
// forms are numbered 1 to GetShaderGrammarRuleCount() - 1.
void SetShaderGrammarRuleHook(void (*hook)(int rule));
int GetShaderGrammarRuleCount();

} // namespace Glazewerk
