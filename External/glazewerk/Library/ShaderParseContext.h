#pragma once

// The state one shader parse keeps besides the parser's own: the shader under construction,
// the stack of inherited states, the objects being built, and the scanner's modes and line counter.
// Whatever the context still holds when a parse fails is freed with it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/Program.h"

namespace Glazewerk
{

// A literal or float property value as read (name -1: the literal).
struct ParsedValue
{
    float value;
    int name;
};
// Four values, or a vector property (name -1: the four values).
struct ParsedColor
{
    ParsedValue c[4];
    int name;
};

// What a scanner with no text scans: zero bytes, its end at its start.
extern const char kNoShaderText[];

class ShaderParseContext
{
public:
    ShaderParseContext();
    ~ShaderParseContext();
    ShaderParseContext(const ShaderParseContext&) = delete;
    ShaderParseContext& operator=(const ShaderParseContext&) = delete;

    // Reports "Syntax error in <shader>: <detail> at line <line>".
    void SyntaxError(const std::string& detail);
    ShaderState& Top() { return *stateStack.back(); }
    void PushState(ShaderState* state) { stateStack.push_back(state); }
    // The top entry, handed to the caller.
    ShaderState* PopState();
    // Starts a subprogram, or an ignored one (its items are read and dropped) when its name is for
    // another renderer.
    void BeginSubProgram(const std::string_view* name);
    void EndSubProgram();

    IntShader* shader;
    std::vector<ShaderState*> stateStack; // owned; bottom: the base state
    std::string shaderName;
    int rendererType;
    bool ignoreSubProgram;
    // Objects being built, owned until handed on.
    std::unique_ptr<Program> program;
    std::unique_ptr<SubProgram> subProgram;
    std::unique_ptr<PropertyInfoSheet> properties;
    std::unique_ptr<PropertyInfoSheet> staticProperties;
    TextureBinding stage;
    std::vector<TextureBinding> stages; // of the pass being read
    Matrix4x4f matrix;
    PropertyInfoSheet* properties_; // the sheet the property being read goes to
    FastPropertyName propertyName;
    std::string propertyDescription;

    // Scanner: the text being scanned (a copy) and the suspended ones.
    struct ScanText
    {
        std::unique_ptr<char[]> buffer; // the text, then zero padding
        size_t capacity = 0;            // of the buffer
        const char* cursor = kNoShaderText;
        const char* end = kNoShaderText;
        int mode = 0;
        int line = 1; // of a suspended text
    };
    ScanText scanText;
    bool hasScanText;
    std::vector<ScanText> suspendedTexts;
    int commentReturn;
    int line;
    int lastState;
    // The last token's text, in the scanner's copy (valid while the parse runs), for syntax errors.
    std::string_view tokenText;
};

// Runs the parser over the scanner's text: 0 success, 1 syntax error, 2 nested too deeply.
int RunShaderParser(ShaderParseContext& context);

} // namespace Glazewerk
