// The parse context, and ParseShader: one parse of shader text into a linked shader.

#include "External/glazewerk/Library/ShaderParseContext.h"

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/ShaderDevice.h"
#include "External/glazewerk/Library/ShaderLexer.h"
#include "Runtime/Utilities/Word.h"

namespace Glazewerk
{

namespace
{
// Set from just before the error marker is placed until the parse context is destroyed, so linking
// runs with it already cleared.
bool s_Parsing = false;
// Longer texts are refused before scanning.
const size_t kMaxShaderTextSize = 64u * 1024u * 1024u;
} // namespace

ShaderParseContext::ShaderParseContext()
    : shader(nullptr), rendererType(3), ignoreSubProgram(false), properties_(nullptr), hasScanText(false),
      commentReturn(0), line(1), lastState(0)
{
    matrix.SetIdentity();
}

ShaderParseContext::~ShaderParseContext()
{
    // The stack owns its states, so those still on it, such as the base state or ones left by a
    // parse that stopped early, are deleted here.
    DestroyShaderScanner(*this);
    for (ShaderState* state : stateStack)
        delete state;
}

void ShaderParseContext::SyntaxError(const std::string& detail)
{
    AddParseError(Format("Syntax error in %s: %s at line %i", shaderName.c_str(), detail.c_str(), line), line,
                  kParseErrorSyntax);
}

// Ownership passes to the caller, since the destructor deletes only what is still on the stack.
// The stack must not be empty.
ShaderState* ShaderParseContext::PopState()
{
    ShaderState* top = stateStack.back();
    stateStack.pop_back();
    return top;
}

void ShaderParseContext::BeginSubProgram(const std::string_view* name)
{
    ignoreSubProgram = false;
    if (name != nullptr)
    {
        // With rendererType 1, a name containing "opengl" is ignored and one containing only
        // "d3d9" is kept; type 2 ignores both. The constructor's default of 3 ignores nothing, nor
        // does a null name.
        bool d3d9 = name->find("d3d9") != std::string_view::npos;
        bool opengl = name->find("opengl") != std::string_view::npos;
        ignoreSubProgram = (rendererType == 0 && d3d9) || (rendererType == 1 && opengl) ||
                           (rendererType == 2 && (d3d9 || opengl));
    }
    subProgram.reset(ignoreSubProgram ? nullptr : new SubProgram());
}

void ShaderParseContext::EndSubProgram()
{
    // An ignored subprogram left the pointer null, so nothing is added. If there is no program to
    // take it, the reset below deletes it.
    if (subProgram && program)
        program->AddSubProgram(subProgram.release());
    subProgram.reset();
    ignoreSubProgram = false;
}

std::vector<ScannedToken> ScanShaderText(const std::string& text)
{
    std::vector<ScannedToken> tokens;
    ShaderParseContext context;
    if (!CreateShaderScanner(context))
        return tokens;
    SetupLexer(context, text.data(), text.size(), false);
    for (;;)
    {
        ShaderTokenValue value;
        value.integer = 0;
        int token = NextShaderToken(context, &value);
        ScannedToken t;
        t.kind = GetShaderTokenName(token);
        t.number = ShaderTokenHasNumber(token) ? value.number : 0.0f;
        t.value = ShaderTokenHasNumber(token) || ShaderTokenHasText(token) ? 0 : value.integer;
        if (ShaderTokenHasText(token))
            t.text.assign(value.text.data, value.text.size);
        t.line = context.line;
        // The end token is stored before the loop stops, so even empty text gives one entry. An
        // empty vector means that the scanner could not be created.
        tokens.push_back(t);
        if (token == 0)
            break;
    }
    return tokens;
}

IntShader* ParseShader(const std::string& text)
{
    return ParseShader(text.data(), text.size());
}

IntShader* ParseShader(const char* text, size_t length)
{
    // One parse at a time.
    if (s_Parsing)
    {
        AddParseError("Already parsing (parser is not re-entrant)", -1, kParseErrorSyntax);
        return nullptr;
    }
    // Exactly 67108864 bytes still pass; one more is refused.
    if (length > kMaxShaderTextSize)
    {
        AddParseError(Format("Shader text too long (%zu bytes, at most %zu)", length, kMaxShaderTextSize), -1,
                      kParseErrorSyntax);
        return nullptr;
    }
    s_Parsing = true;
    // Errors recorded before this point do not count against this parse.
    SetParseErrorMarker();

    // Context: base state at the bottom of the state stack, the new shader current.
    IntShader* savedCurrent = GetCurrentShader();
    std::unique_ptr<IntShader> shader(new IntShader());
    // Starts nonzero so that failing to create the scanner counts as a failed parse.
    int result = 2;
    {
        ShaderParseContext context;
        context.rendererType = GetShaderDevice().rendererType;
        context.stateStack.reserve(8); // base, categories, subshader, pass
        // The context owns this new state and deletes it if it is still on the stack at the end.
        context.stateStack.push_back(new ShaderState(GetBaseState()));
        context.shader = shader.get();
        SetCurrentShader(shader.get());

        // Scan and parse.
        if (CreateShaderScanner(context))
        {
            // Null text is scanned as empty, whatever length was given.
            SetupLexer(context, text ? text : "", text ? length : 0, false);
            result = RunShaderParser(context);
            TearDownLexer(context);
        }
    }
    s_Parsing = false;

    // A failed parse yields nothing.
    if (result != 0 || HasParseErrorsSinceMarker())
    {
        // Recorded errors discard the shader even when the parser itself returned 0.
        shader.reset();
        SetCurrentShader(savedCurrent);
        return nullptr;
    }
    // Link; a shader with no runnable subshader yields nothing.
    shader->Link();
    if (shader->GetSubShaderCount() > 0)
    {
        SetCurrentShader(savedCurrent);
        // The caller now owns the shader and must delete it.
        return shader.release();
    }
    // With the fallback off, the result is still null but no error is recorded.
    if (!shader->IsFallbackOff())
        AddParseError(Format("Shader '%s': no subshaders can run on this graphics card", shader->GetName().c_str()), -1,
                      kParseErrorNoSubShaders);
    shader.reset();
    SetCurrentShader(savedCurrent);
    return nullptr;
}

} // namespace Glazewerk
