// The shader text parser: the language construct by construct, each with the objects it builds.
//
// Sections (each marked "[SECTION] name" below):
//   Forms and value helpers
//   Tokens and errors
//   The shader, its properties and its body
//   Subshaders and passes
//   State commands
//   Texture stages and combiners
//   Programs
//   Values

#include "External/glazewerk/Library/ShaderTextParser.h"

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/R2TPass.h"
#include "External/glazewerk/Library/ScriptPass.h"
#include "External/glazewerk/Library/ShaderLexer.h"
#include "Runtime/Utilities/Word.h"

namespace Glazewerk
{

namespace
{
// [SECTION] Forms and value helpers

// The forms of the language, each reported to the rule hook (the tests' coverage count) when the
// parser completes it.
enum Form
{
    kFormNone,
    kFormTopShader, kFormTopProgram, kFormShaderName, kFormShader,
    kFormPropertiesOpen, kFormProperties, kFormPropertyHead, kFormPropertySheet, kFormPropertyStaticSheet,
    kFormColorProperty, kFormFloatColorProperty, kFormFloatProperty, kFormVectorProperty, kFormRangeProperty,
    kFormTextureProperty, kFormTexturePropertyOptions,
    kFormTextureOptions, kFormOptionDimension, kFormOptionTexGen, kFormOptionMatrixOpen, kFormOptionMatrix,
    kFormOptionMatrixProperty, kFormOptionLightmap, kFormMatrixScale, kFormMatrixTranslate,
    kFormCategoryOpen, kFormCategory, kFormSubShaderOpen, kFormSubShader, kFormFallback, kFormFallbackNumber,
    kFormFallbackOff,
    kFormPassOpen, kFormPass, kFormOffScreenPassOpen, kFormOffScreenPass, kFormScriptPassOpen, kFormScriptName,
    kFormScriptNames, kFormScriptPass, kFormGrabPassOpen, kFormGrabPass, kFormUsePass,
    kFormTextureSize, kFormTextureScale, kFormBorderScale, kFormCaptureTags, kFormCaptureName, kFormTextureName,
    kFormClearColor, kFormClearDepth,
    kFormTexCount, kFormLod, kFormName, kFormTags, kFormBindChannels, kFormMaterial, kFormFog, kFormColor,
    kFormBlendColor, kFormLighting, kFormAlphaToMask, kFormSeparateSpecular, kFormZTest, kFormZWrite,
    kFormColorMaterial, kFormColorMask, kFormColorMaskOff, kFormAlphaTest, kFormAlphaTestOff, kFormCullFront,
    kFormCullBack, kFormCullOff, kFormBlend, kFormBlendOff, kFormShadeFlat, kFormShadeSmooth, kFormOffset,
    kFormStateProgram,
    kFormAmbient, kFormDiffuse, kFormSpecular, kFormEmission, kFormShininess,
    kFormFogColor, kFormFogMode, kFormFogModeValue, kFormFogDensity, kFormFogRange,
    kFormTagIdentifiers, kFormTagStrings, kFormBind,
    kFormStages, kFormStage, kFormStageOpen, kFormStageBlock, kFormConstantColor, kFormCombine, kFormCombineAlpha,
    kFormStageMatrix,
    kFormCombiner, kFormCombinerScaled, kFormSingle, kFormMultiply, kFormAdd, kFormAddSigned, kFormSubtract,
    kFormDot3, kFormDot3Rgba, kFormLerp, kFormMultiplyAdd, kFormMultiplyAddSigned, kFormMultiplySubtract,
    kFormSource, kFormOneMinusSource,
    kFormProgramOpen, kFormProgram, kFormSubPrograms, kFormUnnamedProgramBody, kFormNamedSubProgram,
    kFormUnnamedSubProgram, kFormProgramString, kFormProgramBind, kFormProgramLocal, kFormProgramMatrix,
    kFormProgramTexture, kFormProgramKeywords, kFormKeyword,
    kFormColor4, kFormColor3, kFormColorReference, kFormNumber, kFormValueReference, kFormOn, kFormOff,
    // Must stay last: the values run from 0 without gaps, so this one is the number of entries
    // before it, and a hook can use a form as an index into an array of that size.
    kFormCount
};

// One pointer for the whole process, read without a lock at each completed form, so change it only
// while no other thread is parsing.
void (*s_RuleHook)(int rule) = nullptr;

// Called once the tokens of a form are accepted, often before the form takes effect. Forms of a
// text that fails further on have therefore been reported already.
inline void Completed(Form form)
{
    if (s_RuleHook != nullptr)
        s_RuleHook(form);
}

// A name of 0 or more makes the result refer to that property, and -1 makes it the constant. The
// index comes from PropertyIndex, so it is stored directly and nothing is interned again.
FloatVal ToFloatVal(const ParsedValue& v)
{
    FloatVal f;
    if (v.name >= 0)
    {
        FastPropertyName n;
        n.index = v.name;
        f.SetVar(n);
    }
    else
        f.SetVal(v.value);
    return f;
}

// Sets the four components first and the whole-vector property over them. For a reference,
// ParseColor has filled the components with zeros, so they are defined although the property is
// what counts.
vec4 ToVec4(const ParsedColor& c)
{
    vec4 v;
    v.set(ToFloatVal(c.c[0]), ToFloatVal(c.c[1]), ToFloatVal(c.c[2]), ToFloatVal(c.c[3]));
    if (c.name >= 0)
    {
        FastPropertyName n;
        n.index = c.name;
        v.SetVar(n);
    }
    return v;
}

// Copies exactly size bytes, so the view needs no terminator and the result does not depend on the
// scanner's text.
std::string Str(const ShaderTextView& t)
{
    return std::string(t.data, t.size);
}

// The interned index of a property reference's name.
int PropertyIndex(const ShaderTextView& t)
{
    FastPropertyName n;
    n.Init(t.data, t.size);
    return n.index;
}

ParsedValue Literal(float f)
{
    ParsedValue v = {f, -1};
    return v;
}

// A number truncated to an integer, clamped to the given range.
int ToInt(float f, int low, int high)
{
    // NaN fails both comparisons below, and converting it to int is undefined, so it becomes 0
    // whatever the range.
    if (std::isnan(f))
        return 0;
    // The bounds are tested as floats before the cast, because casting a float that does not fit
    // an int is undefined. With a high bound of 2147483647, float(high) rounds up to 2147483648,
    // and the largest float below that still fits. Inside the range the fraction is cut off: 3.9
    // gives 3 and -3.9 gives -3.
    if (f <= float(low))
        return low;
    if (f >= float(high))
        return high;
    return int(f);
}

// The colour value converted now, looking properties up in the shader being built.
Vector4f Evaluate(ShaderParseContext& context, const ParsedColor& c)
{
    // Property lookups go through the current shader, which is shared state. It is switched only
    // around the get() call and put back afterwards, so the caller's current shader survives the
    // parse.
    IntShader* saved = GetCurrentShader();
    SetCurrentShader(context.shader);
    float out[4];
    ToVec4(c).get(out);
    SetCurrentShader(saved);
    return Vector4f(out[0], out[1], out[2], out[3]);
}

// Packs the first source into bits 16 to 23, the operation into bits 8 to 15 and the second source
// into bits 0 to 7. First 2, operation 1 and second 3 give 0x020103. The top byte stays zero for
// ParseCombiner to put the scale in.
UInt32 Combiner(int first, int op, int second)
{
    return (UInt32(first & 0xFF) << 16) | (UInt32(op & 0xFF) << 8) | UInt32(second & 0xFF);
}

// The cast is unchecked, so T must match what was pushed last. ParseCaptureOption may ask for
// R2TPass only because ParsePass calls it, directly or through ParseOffScreenOptions, with a grab
// or off-screen pass on top.
template<class T>
T& Top(ShaderParseContext& context)
{
    return static_cast<T&>(*context.stateStack.back());
}

const int kMaxTextureSize = 8192;

// The description of a texture property: declared and used dimension, then the options.
TexEnvProperty* MakeTexture(int dimension, const ShaderTextView& defaultName, TexEnvProperty* options)
{
    // Given options are completed in place and returned as the same object, so the caller gives up
    // its ownership of them. Without options a new object is made.
    TexEnvProperty* t = options ? options : new TexEnvProperty();
    t->declaredDimension = dimension;
    // A negative used dimension is the mark ParseTextureOptions leaves when the options named
    // none; the declared dimension then serves for both.
    if (options == nullptr || t->usedDimension < 0)
        t->usedDimension = dimension;
    t->defaultTextureName.Init(Str(defaultName).c_str());
    return t;
}

bool StartsPass(int token)
{
    return token == TOK_PASS || token == TOK_OFFSCREENPASS || token == TOK_SCRIPTPASS || token == TOK_GRABPASS ||
           token == TOK_USEPASS;
}
} // namespace

// [SECTION] Tokens and errors

ShaderTextParser::ShaderTextParser(ShaderParseContext& context) : m_Context(context), m_Token(-1), m_Result(0)
{
    m_Value.integer = 0;
    // Room for a subshader's passes and a pass's texture stages, each in one allocation.
    m_Passes.reserve(4);
    m_Context.stages.reserve(4);
}

ShaderTextParser::~ShaderTextParser()
{
    // Passes of a subshader left unfinished by an error.
    for (Pass* pass : m_Passes)
        pass->Release();
}

// Returns false in every case, so a rule can report and leave with one return statement. A result
// that is already set is kept, which is how the nesting limit's 2 survives the general 1. An empty
// token text is reported as the end of the text.
bool ShaderTextParser::SyntaxError()
{
    std::string_view text = m_Context.tokenText;
    m_Context.SyntaxError(text.empty() ? std::string("end of text") : std::string(text));
    if (m_Result == 0)
        m_Result = 1;
    return false;
}

// Takes the token only when it matches. On a mismatch it stays current, so the message quotes the
// token that did not fit.
bool ShaderTextParser::Expect(int token)
{
    if (Peek() != token)
        return SyntaxError();
    Shift();
    return true;
}

// Copies m_Value before Shift, since it describes the current token only and is overwritten when
// the next one is read. The result is a view into the scanner's text; whatever must outlast the
// parse is copied with Str.
bool ShaderTextParser::ExpectText(int token, ShaderTextView* text)
{
    if (Peek() != token)
        return SyntaxError();
    *text = m_Value.text;
    Shift();
    return true;
}

bool ShaderTextParser::ExpectNumber(float* number)
{
    if (Peek() != TOK_NUMBER)
        return SyntaxError();
    *number = m_Value.number;
    Shift();
    return true;
}

// For word classes whose tokens carry a number. A TOK_CMPFUNC token, for instance, brings the
// comparison that is stored in depthFunc or alphaFunc as it is.
bool ShaderTextParser::ExpectWord(int token, int* value)
{
    if (Peek() != token)
        return SyntaxError();
    *value = m_Value.integer;
    Shift();
    return true;
}

// [SECTION] The shader, its properties and its body

int ShaderTextParser::Run()
{
    bool parsed;
    switch (Peek())
    {
    case TOK_SHADER:
        parsed = ParseShaderBlock();
        if (parsed)
            Completed(kFormTopShader);
        break;
    case TOK_PROGRAM:
        // A bare program: read, and kept by nothing.
        parsed = ParseProgram();
        if (parsed)
        {
            Completed(kFormTopProgram);
            m_Context.program.reset();
        }
        break;
    default:
        parsed = SyntaxError();
        break;
    }
    // Token 0 is the end of the text, so anything after the closing brace of the shader or program
    // fails the parse.
    if (parsed && Peek() != 0)
        parsed = SyntaxError();
    // Every failing path has reported its error; a failure is never taken for success.
    return parsed ? 0 : m_Result != 0 ? m_Result : 1;
}

// The properties block is optional and has to come first: ParseBody does not accept
// TOK_PROPERTIES, so a second block, or one after a subshader, is a syntax error. ParseBody stops
// in front of the shader's closing brace, which is taken here.
bool ShaderTextParser::ParseShaderBlock()
{
    Shift();
    ShaderTextView name = {};
    if (!ExpectText(TOK_STRING, &name))
        return false;
    // The name is in every later error message.
    Completed(kFormShaderName);
    m_Context.shaderName = Str(name);
    m_Context.shader->SetName(m_Context.shaderName);
    if (!Expect('{'))
        return false;
    if (Peek() == TOK_PROPERTIES && !ParseProperties())
        return false;
    if (!ParseBody() || !Expect('}'))
        return false;
    Completed(kFormShader);
    return true;
}

bool ShaderTextParser::ParseProperties()
{
    ShaderParseContext& c = m_Context;
    Shift();
    if (!Expect('{'))
        return false;
    Completed(kFormPropertiesOpen);
    // Both sheets belong to the context while they are filled, so an early return needs no
    // cleanup. The shader receives them only after the closing brace, and a broken block adds
    // nothing to it.
    c.properties.reset(new PropertyInfoSheet());
    c.staticProperties.reset(new PropertyInfoSheet());
    while (Peek() == TOK_IDENTIFIER)
        if (!ParseProperty())
            return false;
    if (!Expect('}'))
        return false;
    Completed(kFormProperties);
    c.shader->TakeProperties(*c.properties, *c.staticProperties);
    c.properties.reset();
    c.staticProperties.reset();
    return true;
}

// Expects the property's name as the current token, as the loop in ParseProperties ensures. The
// sheet, name and description are settled first, because each type case below adds its property
// through them.
bool ShaderTextParser::ParseProperty()
{
    ShaderParseContext& c = m_Context;
    // Name "(" description "," ["static"]: the sheet, the name and the description.
    ShaderTextView name = m_Value.text;
    Shift();
    ShaderTextView description = {};
    if (!Expect('(') || !ExpectText(TOK_STRING, &description) || !Expect(','))
        return false;
    if (Peek() == TOK_STATIC)
    {
        Shift();
        Completed(kFormPropertyStaticSheet);
        // Borrowed from the context's owning pointer. Each property chooses its sheet anew, so
        // static and other properties can be mixed in one block.
        c.properties_ = c.staticProperties.get();
    }
    else
    {
        Completed(kFormPropertySheet);
        c.properties_ = c.properties.get();
    }
    Completed(kFormPropertyHead);
    c.propertyName.Init(name.data, name.size);
    c.propertyDescription.assign(description.data, description.size);

    // The type ")" "=" the default.
    ParsedColor color;
    float number[3] = {};
    switch (Peek())
    {
    case TOK_COLOR:
        Shift();
        if (!Expect(')') || !Expect('=') || !ParseColor(&color))
            return false;
        Completed(kFormColorProperty);
        // The sheet takes plain numbers, so a property named inside the default is looked up at
        // this moment and later changes to it do not alter this default.
        c.properties_->AddColorProperty(c.propertyName, c.propertyDescription, Evaluate(c, color));
        return true;
    case TOK_FLOAT:
        Shift();
        if (!Expect(')') || !Expect('='))
            return false;
        // The token after "=" decides the kind of property: a number makes a float property, while
        // a bracketed list or a property reference makes a vector property.
        if (Peek() == TOK_NUMBER)
        {
            number[0] = m_Value.number;
            Shift();
            Completed(kFormFloatProperty);
            c.properties_->AddFloatProperty(c.propertyName, c.propertyDescription, number[0]);
            return true;
        }
        if (!ParseColor(&color))
            return false;
        Completed(kFormFloatColorProperty);
        c.properties_->AddVectorProperty(c.propertyName, c.propertyDescription, Evaluate(c, color));
        return true;
    case TOK_VECTOR:
        Shift();
        if (!Expect(')') || !Expect('=') || !ParseColor(&color))
            return false;
        Completed(kFormVectorProperty);
        c.properties_->AddVectorProperty(c.propertyName, c.propertyDescription, Evaluate(c, color));
        return true;
    case TOK_RANGE:
        Shift();
        // The first ")" closes the limits and the second closes the property's head. "(0, 2)) =
        // 0.5" leaves 0, 2 and 0.5 in number[], and the call below passes the default 0.5 first,
        // then the limits 0 and 2.
        if (!Expect('(') || !ExpectNumber(&number[0]) || !Expect(',') || !ExpectNumber(&number[1]) || !Expect(')') ||
            !Expect(')') || !Expect('=') || !ExpectNumber(&number[2]))
            return false;
        Completed(kFormRangeProperty);
        c.properties_->AddRangeProperty(c.propertyName, c.propertyDescription, number[2], number[0], number[1]);
        return true;
    case TOK_TEXDIM:
    {
        int dimension = m_Value.integer;
        Shift();
        ShaderTextView defaultName = {};
        if (!Expect(')') || !Expect('=') || !ExpectText(TOK_STRING, &defaultName))
            return false;
        // The options block may be left out, so one token of lookahead tells a finished property
        // from one with options.
        if (Peek() != '{')
        {
            Completed(kFormTextureProperty);
            c.properties_->AddTexEnvProperty(c.propertyName, c.propertyDescription,
                                             MakeTexture(dimension, defaultName, nullptr));
            return true;
        }
        Shift();
        // Held by a unique_ptr so that a missing "}" frees the options. After the brace they are
        // released to MakeTexture, which returns the same object for the sheet.
        std::unique_ptr<TexEnvProperty> options(ParseTextureOptions());
        if (!options || !Expect('}'))
            return false;
        Completed(kFormTexturePropertyOptions);
        c.properties_->AddTexEnvProperty(c.propertyName, c.propertyDescription,
                                         MakeTexture(dimension, defaultName, options.release()));
        return true;
    }
    default:
        return SyntaxError();
    }
}

// The options up to the closing "}" (not taken); null after an error.
TexEnvProperty* ShaderTextParser::ParseTextureOptions()
{
    std::unique_ptr<TexEnvProperty> t(new TexEnvProperty());
    // Means that no dimension has been named yet; MakeTexture replaces it with the declared one.
    t->usedDimension = -1;
    Completed(kFormTextureOptions);
    // Options come in any order and number, and a repeated one overwrites the earlier. Each
    // continue goes back to this loop; the first token that starts no option ends the list, and
    // ParseProperty checks that it is "}".
    for (;;)
    {
        switch (Peek())
        {
        case TOK_TEXDIM:
            t->usedDimension = m_Value.integer;
            Shift();
            Completed(kFormOptionDimension);
            continue;
        case TOK_TEXGENKW:
            Shift();
            if (!ExpectWord(TOK_TEXGENMODE, &t->texGen))
                return nullptr;
            Completed(kFormOptionTexGen);
            continue;
        case TOK_MATRIX:
            Shift();
            if (Peek() == TOK_PROPREF)
            {
                t->matrixName.Init(m_Value.text.data, m_Value.text.size);
                Shift();
                t->hasMatrix = true;
                Completed(kFormOptionMatrixProperty);
                continue;
            }
            if (!Expect('{'))
                return nullptr;
            Completed(kFormOptionMatrixOpen);
            // Operations write only some of the entries, so the rest must start as identity. An
            // empty block gives the identity matrix.
            m_Context.matrix.SetIdentity();
            if (!ParseMatrixOperations() || !Expect('}'))
                return nullptr;
            Completed(kFormOptionMatrix);
            t->matrix = m_Context.matrix;
            // Removes a property name left by an earlier matrix option, so that the matrix just
            // read is the one described.
            t->matrixName = FastPropertyName();
            t->hasMatrix = true;
            continue;
        case TOK_LIGHTMAPMODE:
            Shift();
            t->lightmapMode = true;
            Completed(kFormOptionLightmap);
            continue;
        default:
            return t.release();
        }
    }
}

bool ShaderTextParser::ParseMatrixOperations()
{
    for (;;)
    {
        int op = Peek();
        if (op != TOK_SCALEOP && op != TOK_TRANSLATE)
            return true;
        Shift();
        float v[3] = {};
        if (!Expect('(') || !ExpectNumber(&v[0]) || !Expect(',') || !ExpectNumber(&v[1]) || !Expect(',') ||
            !ExpectNumber(&v[2]) || !Expect(')'))
            return false;
        // Each operation stores its numbers straight into the matrix and multiplies nothing. A
        // scale by 2, 2, 2 and a translation by 1, 0, 0 give 2 at (0, 0) and 1 at (0, 3) in either
        // order, and a second scale replaces the first.
        Matrix4x4f& m = m_Context.matrix;
        if (op == TOK_SCALEOP)
        {
            Completed(kFormMatrixScale);
            m.Get(0, 0) = v[0];
            m.Get(1, 1) = v[1];
            m.Get(2, 2) = v[2];
        }
        else
        {
            Completed(kFormMatrixTranslate);
            m.Get(0, 3) = v[0];
            m.Get(1, 3) = v[1];
            m.Get(2, 3) = v[2];
        }
    }
}

// Categories, subshaders and fallbacks up to the shader's closing "}" (not taken). Categories are
// opened and closed here, so their nesting costs no recursion.
bool ShaderTextParser::ParseBody()
{
    ShaderParseContext& c = m_Context;
    // Counts the categories open at this point. Each has one state on the stack, since
    // ParseSubShader pops whatever it pushes before it returns successfully.
    int depth = 0;
    for (;;)
    {
        switch (Peek())
        {
        case TOK_CATEGORY:
            Shift();
            if (!Expect('{'))
                return false;
            // Tested before the push, so kMaxCategoryDepth nested categories are accepted and the
            // next one fails. The result must be set before SyntaxError is called, which would
            // otherwise make it 1.
            if (depth == kMaxCategoryDepth)
            {
                m_Result = 2;
                return SyntaxError();
            }
            ++depth;
            Completed(kFormCategoryOpen);
            // The category starts from a copy of the surrounding state, so settings pass inwards
            // and never back out. Its state commands are read only here, directly after the brace;
            // one that follows a nested block reaches the default case and fails.
            c.PushState(new ShaderState(c.Top()));
            if (!ParseStateCommands())
                return false;
            break;
        case TOK_SUBSHADER:
            if (!ParseSubShader())
                return false;
            break;
        case TOK_FALLBACK:
            if (!ParseFallback())
                return false;
            break;
        case '}':
            // With no category open, the brace belongs to the shader and is left for
            // ParseShaderBlock.
            if (depth == 0)
                return true;
            Shift();
            --depth;
            Completed(kFormCategory);
            // The category's state has done its work: the subshaders inside took copies, and
            // programs declared in it are owned by the shader, so deleting the state leaves both
            // intact.
            delete c.PopState();
            break;
        default:
            return SyntaxError();
        }
    }
}

// Allowed between subshaders and inside categories alike, and it sets the shader's fallback in
// either place, not that of the category.
bool ShaderTextParser::ParseFallback()
{
    IntShader& shader = *m_Context.shader;
    Shift();
    if (Peek() == TOK_OFF_FALSE)
    {
        Shift();
        Completed(kFormFallbackOff);
        shader.SetFallbackOff();
        return true;
    }
    ShaderTextView name = {};
    if (!ExpectText(TOK_STRING, &name))
        return false;
    // A number after the name is read and ignored.
    if (Peek() == ',')
    {
        Shift();
        float lod = 0;
        if (!ExpectNumber(&lod))
            return false;
        Completed(kFormFallbackNumber);
    }
    else
        Completed(kFormFallback);
    shader.SetFallback(Str(name));
    return true;
}

// [SECTION] Subshaders and passes

bool ShaderTextParser::ParseSubShader()
{
    ShaderParseContext& c = m_Context;
    Shift();
    if (!Expect('{'))
        return false;
    Completed(kFormSubShaderOpen);
    // On the stack the subshader is owned by the context, so the early returns below leave nothing
    // to free here. It starts as a copy of the surrounding category's state, or of the base state.
    c.PushState(new SubShader(c.Top()));
    if (!ParseStateCommands())
        return false;
    // One pass or more.
    if (!StartsPass(Peek()))
        return SyntaxError();
    m_Passes.clear();
    do
    {
        Pass* pass = nullptr;
        if (!ParsePass(&pass))
            return false;
        // From here the parser holds the pass, and its destructor releases it if a later pass or
        // the closing brace fails.
        m_Passes.push_back(pass);
    } while (StartsPass(Peek()));
    if (!Expect('}'))
        return false;
    Completed(kFormSubShader);
    // The cast holds because the state commands push nothing and every pass has popped its own
    // state, so the subshader is on top again.
    SubShader* sub = static_cast<SubShader*>(c.PopState());
    sub->SetPasses(m_Passes);
    // Drops the pointers without releasing them, because the subshader has the passes now. Leaving
    // them would make the destructor release them a second time.
    m_Passes.clear();
    c.shader->AddSubShader(sub);
    return true;
}

bool ShaderTextParser::ParsePass(Pass** pass)
{
    ShaderParseContext& c = m_Context;
    // The kind is read before Shift because it also chooses the closing form at the end of the
    // method.
    int kind = Peek();
    Shift();
    // A pass used by reference has no block and no state of its own; only its string is kept, so
    // nothing is pushed.
    if (kind == TOK_USEPASS)
    {
        ShaderTextView reference = {};
        if (!ExpectText(TOK_STRING, &reference))
            return false;
        Completed(kFormUsePass);
        *pass = new UsePass(Str(reference));
        return true;
    }
    if (!Expect('{'))
        return false;
    switch (kind)
    {
    case TOK_PASS:
        Completed(kFormPassOpen);
        // Every pass with a block is pushed as soon as it exists. If its contents fail it stays on
        // the stack, where the context owns it, and *pass remains null for ParseSubShader.
        c.PushState(new Pass(c.Top()));
        break;
    case TOK_OFFSCREENPASS:
        Completed(kFormOffScreenPassOpen);
        c.PushState(new OffScreenPass(c.Top()));
        // Capture and clear options must stand before the state commands. Once the first other
        // command has been read, an option such as a texture size is no longer accepted.
        if (!ParseOffScreenOptions())
            return false;
        break;
    case TOK_SCRIPTPASS:
    {
        Completed(kFormScriptPassOpen);
        // The plain pointer stays valid because the stack owns the pass until PopState, and
        // nothing is pushed above it while the names are read.
        ScriptPass* script = new ScriptPass(c.Top());
        c.PushState(script);
        // The script names (the last one counts), then the check that one was given.
        while (Peek() == TOK_SCRIPTNAME)
        {
            Shift();
            ShaderTextView name = {};
            if (!ExpectText(TOK_STRING, &name))
                return false;
            Completed(kFormScriptName);
            script->scriptClassName = Str(name);
        }
        Completed(kFormScriptNames);
        // Reported through the context directly, so m_Result is not touched and the rest of the
        // pass is still read.
        if (script->scriptClassName.empty())
            c.SyntaxError("No ScriptName given in ScriptPass");
        break;
    }
    default: // grab pass: capture options only
    {
        Completed(kFormGrabPassOpen);
        c.PushState(new GrabPass(c.Top()));
        bool taken = true;
        while (taken)
            if (!ParseCaptureOption(&taken))
                return false;
        // A grab pass ends here without state commands or texture stages, so a command such as
        // culling inside one is a syntax error.
        if (!Expect('}'))
            return false;
        Completed(kFormGrabPass);
        *pass = static_cast<Pass*>(c.PopState());
        return true;
    }
    }
    // The order inside a pass is fixed: all state commands, then the texture stages, then the
    // brace. A state command after a stage fails at the last of these checks.
    if (!ParseStateCommands() || !ParseTextureStages() || !Expect('}'))
        return false;
    Completed(kind == TOK_PASS ? kFormPass : kind == TOK_OFFSCREENPASS ? kFormOffScreenPass : kFormScriptPass);
    *pass = static_cast<Pass*>(c.PopState());
    (*pass)->SetTexEnvs(c.stages);
    return true;
}

// One capture option of a grab or off-screen pass, when the current token starts one.
bool ShaderTextParser::ParseCaptureOption(bool* taken)
{
    // Returning true with *taken false means that the current token starts no option and has not
    // been consumed, so the caller can try its own commands. False is returned only after an
    // error.
    ShaderParseContext& c = m_Context;
    *taken = true;
    ShaderTextView text = {};
    float number = 0;
    switch (Peek())
    {
    case TOK_TEXTURESIZE:
        Shift();
        if (!ExpectNumber(&number))
            return false;
        Completed(kFormTextureSize);
        // Written as a negated range test so that NaN is refused as well. Both ends are allowed, 0
        // and 8192.
        if (!(number >= 0 && number <= float(kMaxTextureSize)))
        {
            // Ends the parse.
            c.SyntaxError(Format("TextureSize %g out of range (0 to %d)", double(number), kMaxTextureSize));
            // Needed because the message went to the context and not through the parser's own
            // SyntaxError, which would have set the result.
            m_Result = 1;
            return false;
        }
        // The range has been checked, so only the truncation matters: 256.7 becomes 256.
        Top<R2TPass>(c).textureSize = ToInt(number, 0, kMaxTextureSize);
        return true;
    case TOK_TEXTURESCALE:
    {
        Shift();
        if (!ExpectNumber(&number))
            return false;
        Completed(kFormTextureScale);
        R2TPass& p = Top<R2TPass>(c);
        p.textureScale = number;
        // A scale replaces a size given before it. In the other order the size is stored and the
        // scale keeps its value.
        p.textureSize = 0;
        return true;
    }
    case TOK_BORDERSCALE:
    {
        Shift();
        ParsedValue value;
        if (!ParseValue(&value))
            return false;
        Completed(kFormBorderScale);
        Top<R2TPass>(c).borderScale = ToFloatVal(value);
        return true;
    }
    case TOK_TAGS:
        Shift();
        if (!ParseTags(&m_Tags))
            return false;
        Completed(kFormCaptureTags);
        c.Top().AddTags(std::move(m_Tags));
        return true;
    case TOK_NAME:
        Shift();
        if (!ExpectText(TOK_STRING, &text))
            return false;
        Completed(kFormCaptureName);
        c.Top().SetName(Str(text));
        return true;
    case TOK_TEXTURENAME:
        Shift();
        if (!ExpectText(TOK_STRING, &text))
            return false;
        Completed(kFormTextureName);
        Top<R2TPass>(c).textureName.Init(Str(text).c_str());
        return true;
    default:
        *taken = false;
        return true;
    }
}

// Capture options, a clear colour and clear depth, in any order. "tags" and "name" read here are
// taken as capture options; both forms set the pass's tags and name alike.
bool ShaderTextParser::ParseOffScreenOptions()
{
    ShaderParseContext& c = m_Context;
    // Each turn offers the token to the capture options first and then to the clear commands. A
    // token that is neither ends the options without an error and goes on to the state commands.
    for (;;)
    {
        bool taken;
        if (!ParseCaptureOption(&taken))
            return false;
        if (taken)
            continue;
        if (Peek() == TOK_CLEARCOLOR)
        {
            Shift();
            ParsedColor color;
            if (!ParseColor(&color))
                return false;
            Completed(kFormClearColor);
            // Kept as a vec4 and not evaluated, so a property named in the colour stays a
            // reference.
            Top<OffScreenPass>(c).SetClearColor(ToVec4(color));
        }
        else if (Peek() == TOK_CLEARDEPTH)
        {
            Shift();
            Completed(kFormClearDepth);
            Top<OffScreenPass>(c).SetClearDepth(true);
        }
        else
            return true;
    }
}

// [SECTION] State commands

bool ShaderTextParser::ParseStateCommands()
{
    bool taken = true;
    // Stops at the first token that starts no command, without judging it; the caller decides
    // whether it may stand there.
    while (taken)
        if (!ParseStateCommand(&taken))
            return false;
    return true;
}

// One state command, when the current token starts one; it sets the state on top.
bool ShaderTextParser::ParseStateCommand(bool* taken)
{
    ShaderParseContext& c = m_Context;
    // Stays the top state for the whole call, since none of the commands pushes or pops. Values
    // are assigned after a command has been read in full, so a failing simple command leaves the
    // state as it was.
    ShaderState& s = c.Top();
    *taken = true;
    ShaderTextView text = {};
    float number = 0;
    int word = 0, on = 0;
    ParsedColor color;
    ParsedValue value[2];
    switch (Peek())
    {
    case TOK_TEXCOUNT:
        Shift();
        if (!ExpectNumber(&number))
            return false;
        // The number is required but has no effect on the state.
        Completed(kFormTexCount);
        return true;
    case TOK_LOD:
        Shift();
        if (!ExpectNumber(&number))
            return false;
        Completed(kFormLod);
        // Truncated, so 200.9 is stored as 200. Numbers beyond the int range end at the limits.
        s.lod = ToInt(number, -2147483647, 2147483647);
        return true;
    case TOK_NAME:
        Shift();
        if (!ExpectText(TOK_STRING, &text))
            return false;
        Completed(kFormName);
        s.SetName(Str(text));
        return true;
    case TOK_TAGS:
        Shift();
        if (!ParseTags(&m_Tags))
            return false;
        Completed(kFormTags);
        // Within one block the last value of a key wins, but a key the state already has,
        // inherited or from an earlier block, keeps its old value. Entries refused for that reason
        // stay in m_Tags until ParseTags clears it for the next block.
        s.AddTags(std::move(m_Tags));
        return true;
    case TOK_BINDCHANNELS:
        Shift();
        return ParseBinds();
    case TOK_MATERIAL:
        Shift();
        return ParseMaterial();
    case TOK_FOG:
        Shift();
        return ParseFog();
    case TOK_COLOR:
        Shift();
        if (!ParseColor(&color))
            return false;
        Completed(kFormColor);
        s.color = ToVec4(color);
        return true;
    case TOK_BLENDCOLOR:
        Shift();
        if (!ParseColor(&color))
            return false;
        Completed(kFormBlendColor);
        s.blendColor = ToVec4(color);
        return true;
    case TOK_LIGHTING:
        Shift();
        if (!ParseOnOff(&on))
            return false;
        Completed(kFormLighting);
        s.lighting = on;
        return true;
    case TOK_ALPHATOMASK:
        Shift();
        if (!ParseOnOff(&on))
            return false;
        Completed(kFormAlphaToMask);
        s.alphaToMask = on;
        return true;
    case TOK_SEPARATESPECULAR:
        Shift();
        if (!ParseOnOff(&on))
            return false;
        Completed(kFormSeparateSpecular);
        s.separateSpecular = on;
        return true;
    case TOK_ZTEST:
        Shift();
        if (!ExpectWord(TOK_CMPFUNC, &word))
            return false;
        Completed(kFormZTest);
        // The word's number goes into the state unchanged, so the numbers the scanner gives to
        // comparison words must agree with CompareFunction.
        s.depthFunc = word;
        return true;
    case TOK_ZWRITE:
        Shift();
        if (!ExpectWord(TOK_ZWRITEMODE, &word))
            return false;
        Completed(kFormZWrite);
        s.depthWrite = word;
        return true;
    case TOK_COLORMATERIAL:
        Shift();
        if (!ExpectWord(TOK_CMATMODE, &word))
            return false;
        Completed(kFormColorMaterial);
        s.colorMaterial = word;
        return true;
    case TOK_COLORMASK:
        Shift();
        if (Peek() == TOK_OFF_FALSE)
        {
            Shift();
            Completed(kFormColorMaskOff);
            s.colorMask = 0;
            return true;
        }
        if (!ExpectWord(TOK_CMASKVAL, &word))
            return false;
        Completed(kFormColorMask);
        s.colorMask = word;
        return true;
    case TOK_ALPHATEST:
        Shift();
        // Switching the test off leaves alphaRef alone. Any comparison word needs a reference
        // value after it.
        if (Peek() == TOK_OFF_FALSE)
        {
            Shift();
            Completed(kFormAlphaTestOff);
            s.alphaFunc = kFuncDisabled;
            return true;
        }
        if (!ExpectWord(TOK_CMPFUNC, &word) || !ParseValue(&value[0]))
            return false;
        Completed(kFormAlphaTest);
        s.alphaFunc = word;
        s.alphaRef = ToFloatVal(value[0]);
        return true;
    case TOK_CULL:
        Shift();
        switch (Peek())
        {
        case TOK_FRONT:
            Shift();
            Completed(kFormCullFront);
            s.cullMode = kCullFront;
            return true;
        case TOK_BACK:
            Shift();
            Completed(kFormCullBack);
            s.cullMode = kCullBack;
            return true;
        case TOK_OFF_FALSE:
            Shift();
            Completed(kFormCullOff);
            s.cullMode = kCullOff;
            return true;
        default:
            return SyntaxError();
        }
    case TOK_BLEND:
        Shift();
        if (Peek() == TOK_OFF_FALSE)
        {
            Shift();
            Completed(kFormBlendOff);
            // Blending has no switch of its own in the state: off is the factors one and zero,
            // which is also what Reset sets.
            s.srcBlend = kBlendOne;
            s.dstBlend = kBlendZero;
            return true;
        }
        // The variable "on" serves here as the destination factor; the source factor comes first
        // in the text.
        if (!ExpectWord(TOK_BLENDFACTOR, &word) || !ExpectWord(TOK_BLENDFACTOR, &on))
            return false;
        Completed(kFormBlend);
        s.srcBlend = word;
        s.dstBlend = on;
        return true;
    case TOK_SHADEMODEL:
        Shift();
        if (Peek() == TOK_FLAT)
        {
            Shift();
            Completed(kFormShadeFlat);
            s.shadeModel = 1;
            return true;
        }
        if (!Expect(TOK_SMOOTH))
            return false;
        Completed(kFormShadeSmooth);
        s.shadeModel = 0;
        return true;
    case TOK_OFFSET:
        Shift();
        // Both values are required, and each may be a number or a float property.
        if (!ParseValue(&value[0]) || !Expect(',') || !ParseValue(&value[1]))
            return false;
        Completed(kFormOffset);
        s.offsetFactor = ToFloatVal(value[0]);
        s.offsetUnits = ToFloatVal(value[1]);
        return true;
    case TOK_PROGRAM:
    {
        if (!ParseProgram())
            return false;
        Completed(kFormStateProgram);
        // Ownership goes from the context to the shader, and the state then keeps a plain pointer.
        // Inner blocks copy that pointer with the state, so the program has to belong to the
        // shader and not to a single state.
        Program* program = c.program.release();
        c.shader->AddProgram(program);
        s.AddProgram(program);
        return true;
    }
    default:
        *taken = false;
        return true;
    }
}

// Material commands set the values of the enclosing block's state.
bool ShaderTextParser::ParseMaterial()
{
    ShaderState& s = m_Context.Top();
    if (!Expect('{'))
        return false;
    for (;;)
    {
        int command = Peek();
        // The four colour commands differ only in where the colour goes and which form they
        // complete, so their cases just choose both. The remaining cases continue or return, so
        // target and form are set whenever control gets past the switch.
        vec4* target;
        Form form;
        switch (command)
        {
        case TOK_AMBIENT: target = &s.ambient; form = kFormAmbient; break;
        case TOK_DIFFUSE: target = &s.diffuse; form = kFormDiffuse; break;
        case TOK_SPECULAR: target = &s.specular; form = kFormSpecular; break;
        case TOK_EMISSION: target = &s.emission; form = kFormEmission; break;
        case TOK_SHININESS:
        {
            Shift();
            ParsedValue value;
            if (!ParseValue(&value))
                return false;
            Completed(kFormShininess);
            s.shininess = ToFloatVal(value);
            continue;
        }
        default:
            // Anything that is not a material command must be the closing brace. Commands before
            // an error have already changed the state.
            if (!Expect('}'))
                return false;
            Completed(kFormMaterial);
            return true;
        }
        Shift();
        ParsedColor color;
        if (!ParseColor(&color))
            return false;
        Completed(form);
        *target = ToVec4(color);
    }
}

// Fog commands set the values of the enclosing block's state.
bool ShaderTextParser::ParseFog()
{
    ShaderState& s = m_Context.Top();
    if (!Expect('{'))
        return false;
    for (;;)
    {
        ParsedColor color;
        ParsedValue value[2];
        switch (Peek())
        {
        case TOK_COLOR:
            Shift();
            if (!ParseColor(&color))
                return false;
            Completed(kFormFogColor);
            s.fogColor = ToVec4(color);
            continue;
        case TOK_MODE:
            Shift();
            // A mode word is stored as it is. Otherwise a number or a float property is read into
            // fogModeValue, and kFogFromProperty says to look there, even when the value was a
            // plain number.
            if (Peek() == TOK_FOGMODE)
            {
                s.fogMode = m_Value.integer;
                Shift();
                Completed(kFormFogMode);
                continue;
            }
            if (!ParseValue(&value[0]))
                return false;
            Completed(kFormFogModeValue);
            s.fogMode = kFogFromProperty;
            s.fogModeValue = ToFloatVal(value[0]);
            continue;
        case TOK_DENSITY:
            Shift();
            if (!ParseValue(&value[0]))
                return false;
            Completed(kFormFogDensity);
            s.fogDensity = ToFloatVal(value[0]);
            continue;
        case TOK_RANGE:
            Shift();
            // The start comes first, then the end. This is the same token that introduces a range
            // property, told apart only by where it stands.
            if (!ParseValue(&value[0]) || !Expect(',') || !ParseValue(&value[1]))
                return false;
            Completed(kFormFogRange);
            s.fogStart = ToFloatVal(value[0]);
            s.fogEnd = ToFloatVal(value[1]);
            continue;
        default:
            if (!Expect('}'))
                return false;
            Completed(kFormFog);
            return true;
        }
    }
}

// "{" pairs "}" into the (empty) map; a later pair replaces an earlier one of the same key.
bool ShaderTextParser::ParseTags(ShaderTagMap* tags)
{
    // The map is a member reused from block to block and may still hold entries that AddTags did
    // not take.
    tags->clear();
    if (!Expect('{'))
        return false;
    for (;;)
    {
        // The key's token kind is demanded of the value too: two identifiers or two quoted strings
        // make a pair, and a mixture is an error. Pairs follow one another without a separator.
        int kind = Peek();
        if (kind != TOK_IDENTIFIER && kind != TOK_STRING)
            return Expect('}');
        ShaderTextView key = m_Value.text, value = {};
        Shift();
        if (!Expect('=') || !ExpectText(kind, &value))
            return false;
        Completed(kind == TOK_IDENTIFIER ? kFormTagIdentifiers : kFormTagStrings);
        (*tags)[Str(key)] = Str(value);
    }
}

// "{" one bind or more "}", merged into the state on top.
bool ShaderTextParser::ParseBinds()
{
    if (!Expect('{'))
        return false;
    // Collected locally, so the state's channels change only after the closing brace and a broken
    // block adds none.
    ChannelAssigns assigns;
    if (Peek() != TOK_BIND)
        return SyntaxError();
    do
    {
        Shift();
        ShaderTextView source = {};
        int target = 0;
        if (!ExpectText(TOK_STRING, &source) || !Expect(',') || !ExpectWord(TOK_CHANNELTARGET, &target))
            return false;
        Completed(kFormBind);
        assigns.Bind(GetShaderChannelFromName(Str(source).c_str()), target);
    } while (Peek() == TOK_BIND);
    if (!Expect('}'))
        return false;
    Completed(kFormBindChannels);
    m_Context.Top().AddChannels(assigns);
    return true;
}

// [SECTION] Texture stages and combiners

// The stages of a pass, collected in the context (passes do not nest).
bool ShaderTextParser::ParseTextureStages()
{
    ShaderParseContext& c = m_Context;
    Completed(kFormStages);
    // Removes the stages of the pass before, whose list has already been handed over. A pass
    // without stages hands over an empty list.
    c.stages.clear();
    while (Peek() == TOK_SETTEXTURE)
    {
        Shift();
        ShaderTextView texture = {};
        if (!ExpectText(TOK_PROPREF, &texture))
            return false;
        if (Peek() != '{')
        {
            // Without a block the stage keeps the defaults of TextureBinding and only names its
            // texture.
            Completed(kFormStage);
            TextureBinding stage;
            stage.texEnvName = PropertyIndex(texture);
            c.stages.push_back(stage);
            continue;
        }
        Shift();
        Completed(kFormStageOpen);
        // The context's stage is reused, so it is reset first; otherwise the combiners or constant
        // colour of the previous block would carry over.
        c.stage = TextureBinding();
        c.stage.texEnvName = PropertyIndex(texture);
        if (!ParseStageCommands() || !Expect('}'))
            return false;
        Completed(kFormStageBlock);
        c.stages.push_back(c.stage);
    }
    return true;
}

bool ShaderTextParser::ParseStageCommands()
{
    // Fills the binding that ParseTextureStages has just reset and named. Commands come in any
    // order and a repeated one replaces the earlier. The first other token ends the list, and the
    // caller requires it to be "}".
    TextureBinding& stage = m_Context.stage;
    for (;;)
    {
        switch (Peek())
        {
        case TOK_CONSTANTCOLOR:
        {
            Shift();
            ParsedColor color;
            if (!ParseColor(&color))
                return false;
            Completed(kFormConstantColor);
            stage.constantColor = ToVec4(color);
            stage.hasConstantColor = true;
            continue;
        }
        case TOK_COMBINE:
        {
            Shift();
            UInt32 colorWord, alphaWord;
            if (!ParseCombiner(&colorWord))
                return false;
            if (Peek() != ',')
            {
                Completed(kFormCombine);
                // A single expression serves for colour and alpha alike.
                stage.combColor = colorWord;
                stage.combAlpha = colorWord;
                continue;
            }
            Shift();
            if (!ParseCombiner(&alphaWord))
                return false;
            // The alpha expression's arguments are their alpha forms.
            Completed(kFormCombineAlpha);
            stage.combColor = colorWord;
            // Sets bit 2 in the first source's byte and in the second's, leaving the operation
            // byte and the scale alone. An alpha word of 0x01010100 becomes 0x01050104.
            stage.combAlpha = alphaWord | 0x40004u;
            continue;
        }
        case TOK_MATRIX:
        {
            Shift();
            ShaderTextView matrix = {};
            if (!ExpectText(TOK_PROPREF, &matrix))
                return false;
            Completed(kFormStageMatrix);
            stage.matrixName = PropertyIndex(matrix);
            continue;
        }
        default:
            return true;
        }
    }
}

// A combiner expression and its scale, as a combiner word.
bool ShaderTextParser::ParseCombiner(UInt32* word)
{
    // Builds a word from up to three sources. The first and second have bytes of their own, and a
    // middle one shares the operation byte. Operators do not chain: apart from the multiply-add
    // forms, what follows the second source is left for the caller.
    int first = 0, second = 0, middle = 0;
    if (!ParseSource(&first))
        return false;
    // Values below 0x80 are operations on two sources at most. From 0x80 up the operation is one
    // of 0x80, 0xA0, 0xC0 or 0xE0 plus the middle source, so a middle source, with the 8 of its
    // inverted form included, must stay below 0x20 to leave the operation readable.
    int op = 0;
    second = 0;
    Form form = kFormSingle;
    switch (Peek())
    {
    case '*':
        Shift();
        if (!ParseSource(&second))
            return false;
        op = 1;
        form = kFormMultiply;
        // A multiply-add: the source just read is the middle one.
        if (Peek() == '+' || Peek() == '-')
        {
            bool add = Peek() == '+';
            Shift();
            // The signed form is a "+" token followed by a "-" token. After "-" alone no second
            // sign is accepted.
            bool negated = add && Peek() == '-';
            if (negated)
                Shift();
            // For sources numbered 1, 2 and 3, "1 * 2 + 3" first reads 2 as the second source,
            // then moves it to the middle and reads 3. The operation is 0xA0 + 2, so the word is
            // 0x01A203 before the scale. With "+ -" the operation would be 0xC2, and with "-"
            // 0xE2.
            middle = second;
            if (!ParseSource(&second))
                return false;
            op = (add ? (negated ? 0xC0 : 0xA0) : 0xE0) + middle;
            form = add ? (negated ? kFormMultiplyAddSigned : kFormMultiplyAdd) : kFormMultiplySubtract;
        }
        break;
    case '+':
        Shift();
        op = 2;
        form = kFormAdd;
        if (Peek() == '-')
        {
            Shift();
            op = 3;
            form = kFormAddSigned;
        }
        if (!ParseSource(&second))
            return false;
        break;
    case '-':
    case TOK_DOT3:
    case TOK_DOT3RGBA:
        // Chosen before Shift, after which Peek would return the token following the operator.
        op = Peek() == '-' ? 4 : Peek() == TOK_DOT3 ? 6 : 7;
        form = op == 4 ? kFormSubtract : op == 6 ? kFormDot3 : kFormDot3Rgba;
        Shift();
        if (!ParseSource(&second))
            return false;
        break;
    case TOK_LERP:
        Shift();
        // The interpolating source stands in brackets between the other two and must be a plain
        // one; the inverted "one -" form is accepted only for the first and second.
        if (!Expect('(') || !ExpectWord(TOK_SRC, &middle) || !Expect(')') || !ParseSource(&second))
            return false;
        op = 0x80 + middle;
        form = kFormLerp;
        break;
    default:
        break;
    }
    Completed(form);
    *word = Combiner(first, op, second);
    // The scale fills the top byte, which Combiner left at zero. Without a scale the byte is 1, so
    // 0x020103 ends up as 0x01020103.
    if (Peek() == TOK_SCALE)
    {
        *word |= UInt32(m_Value.integer) << 24;
        Shift();
        Completed(kFormCombinerScaled);
    }
    else
    {
        *word |= 0x01000000u;
        Completed(kFormCombiner);
    }
    return true;
}

// A source, or "one" "-" a source (plus 8).
bool ShaderTextParser::ParseSource(int* source)
{
    if (Peek() == TOK_SRC)
    {
        *source = m_Value.integer;
        Shift();
        Completed(kFormSource);
        return true;
    }
    // ExpectWord stores the plain source, and 8 is then added to mark it as inverted: source 2
    // becomes 10.
    if (!Expect(TOK_ONE) || !Expect('-') || !ExpectWord(TOK_SRC, source))
        return false;
    *source += 8;
    Completed(kFormOneMinusSource);
    return true;
}

// [SECTION] Programs

// A program block into the context's program; subprograms for another renderer are read and
// dropped.
bool ShaderTextParser::ParseProgram()
{
    ShaderParseContext& c = m_Context;
    Shift();
    ShaderTextView name = {};
    if (!ExpectText(TOK_STRING, &name) || !Expect('{'))
        return false;
    Completed(kFormProgramOpen);
    // Owned by the context until the caller takes it: a state command releases it to the shader,
    // and a bare program is freed in Run. If the block fails it stays with the context.
    c.program.reset(new Program());
    // One token decides between the two layouts, and they cannot be mixed: a body without a
    // subprogram heading makes up the whole program.
    if (Peek() != TOK_SUBPROGRAM)
    {
        // The body of one unnamed subprogram.
        c.BeginSubProgram(nullptr);
        if (!ParseProgramBody())
            return false;
        Completed(kFormUnnamedProgramBody);
        c.EndSubProgram();
    }
    else
    {
        do
        {
            Shift();
            bool named = Peek() == TOK_STRING;
            if (named)
            {
                // A view of the scanner's text, which lasts as long as the parse, so moving on to
                // the next token does not disturb it. The name is passed on before the body
                // because it decides whether the items are kept.
                std::string_view subName(m_Value.text.data, m_Value.text.size);
                Shift();
                c.BeginSubProgram(&subName);
                if (!Expect('{'))
                    return false;
            }
            else
            {
                if (!Expect('{'))
                    return false;
                c.BeginSubProgram(nullptr);
            }
            if (!ParseProgramBody() || !Expect('}'))
                return false;
            Completed(named ? kFormNamedSubProgram : kFormUnnamedSubProgram);
            // Follows the closing brace, so a subprogram with a broken body is never ended and
            // stays with the context.
            c.EndSubProgram();
        } while (Peek() == TOK_SUBPROGRAM);
        Completed(kFormSubPrograms);
    }
    if (!Expect('}'))
        return false;
    Completed(kFormProgram);
    return true;
}

// The items of a subprogram up to its closing "}" (not taken); an ignored subprogram's are read
// and dropped.
bool ShaderTextParser::ParseProgramBody()
{
    ShaderParseContext& c = m_Context;
    for (;;)
    {
        // Null while an ignored subprogram is read. Every item is still parsed in full and only
        // the call that stores it is skipped, so a syntax error counts there as well.
        SubProgram* sub = c.subProgram.get();
        ShaderTextView text = {};
        float number = 0;
        int word = 0;
        switch (Peek())
        {
        case TOK_STRING:
            text = m_Value.text;
            Shift();
            Completed(kFormProgramString);
            if (sub)
                sub->SetString(Str(text));
            continue;
        case TOK_BIND:
            Shift();
            if (!ExpectText(TOK_STRING, &text) || !Expect(',') || !ExpectWord(TOK_CHANNELTARGET, &word))
                return false;
            Completed(kFormProgramBind);
            if (sub)
                sub->AddBinding(GetShaderChannelFromName(Str(text).c_str()), word);
            continue;
        case TOK_LOCAL:
        {
            Shift();
            ParsedColor color;
            if (!ExpectNumber(&number) || !Expect(',') || !ParseColor(&color))
                return false;
            Completed(kFormProgramLocal);
            if (sub)
            {
                // ParseColor leaves an interned index for a reference and -1 for literal values.
                // The name is looked up only for a real index; literals are added under an empty
                // name with their values in the vec4.
                FastPropertyName name;
                name.index = color.name;
                // The number is truncated and held between -1 and 65535, so any text number gives
                // an index in that range.
                sub->GetParams().AddVectorParam(ToInt(number, -1, 65535), 4, color.name >= 0 ? name.GetName() : "",
                                                ToVec4(color));
            }
            continue;
        }
        case TOK_MATRIX:
            Shift();
            if (!ExpectNumber(&number) || !Expect(',') || !ExpectText(TOK_PROPREF, &text))
                return false;
            Completed(kFormProgramMatrix);
            if (sub)
                sub->GetParams().AddMatrixParam(ToInt(number, -1, 65535), Str(text).c_str());
            continue;
        case TOK_SETTEXTURE:
            Shift();
            if (!ExpectText(TOK_PROPREF, &text) || !Expect('{') || !ExpectWord(TOK_TEXDIM, &word) || !Expect('}'))
                return false;
            Completed(kFormProgramTexture);
            if (sub)
                sub->GetParams().AddTextureParam(Str(text).c_str(), word, -1);
            continue;
        case TOK_KEYWORDS:
        {
            Shift();
            if (!Expect('{'))
                return false;
            // Gathered first and passed on as one list after the brace. An empty block passes an
            // empty list.
            std::vector<std::string> keywords;
            while (Peek() == TOK_STRING)
            {
                keywords.push_back(Str(m_Value.text));
                Shift();
                Completed(kFormKeyword);
            }
            if (!Expect('}'))
                return false;
            Completed(kFormProgramKeywords);
            if (sub)
                sub->SetKeywords(keywords);
            continue;
        }
        default:
            // Not an error yet: the caller expects "}" next and reports whatever else stands
            // there.
            return true;
        }
    }
}

// [SECTION] Values

// "(" four values ")", "(" three values ")" (the fourth 1), or a vector property.
bool ShaderTextParser::ParseColor(ParsedColor* color)
{
    if (Peek() == TOK_PROPREF)
    {
        // A reference has no values of its own, but ToVec4 reads all four components before it
        // sets the property, so they must be defined.
        for (int i = 0; i < 4; ++i)
            color->c[i] = Literal(0);
        color->name = PropertyIndex(m_Value.text);
        Shift();
        Completed(kFormColorReference);
        return true;
    }
    // Each component goes through ParseValue and may itself be a float property, unlike a
    // reference to a whole vector, which takes the place of the brackets.
    if (!Expect('(') || !ParseValue(&color->c[0]) || !Expect(',') || !ParseValue(&color->c[1]) || !Expect(',') ||
        !ParseValue(&color->c[2]))
        return false;
    color->name = -1;
    // After three values a ")" ends the colour and any other token must be a comma before the
    // fourth. "(1, 0.5, 0)" therefore reads as 1, 0.5, 0, 1.
    if (Peek() == ')')
    {
        Shift();
        color->c[3] = Literal(1);
        Completed(kFormColor3);
        return true;
    }
    if (!Expect(',') || !ParseValue(&color->c[3]) || !Expect(')'))
        return false;
    Completed(kFormColor4);
    return true;
}

// A number, or a float property.
bool ShaderTextParser::ParseValue(ParsedValue* value)
{
    switch (Peek())
    {
    case TOK_NUMBER:
        *value = Literal(m_Value.number);
        Shift();
        Completed(kFormNumber);
        return true;
    case TOK_PROPREF:
        // The value only fills the field; with a name of 0 or more ToFloatVal uses the property.
        value->value = 0;
        value->name = PropertyIndex(m_Value.text);
        Shift();
        Completed(kFormValueReference);
        return true;
    default:
        return SyntaxError();
    }
}

// Yields 1 or 0, which the callers assign to bool fields. The off token is the one that also
// switches off culling, blending, alpha testing, the colour mask and the fallback.
bool ShaderTextParser::ParseOnOff(int* on)
{
    switch (Peek())
    {
    case TOK_ON_TRUE:
        Shift();
        *on = 1;
        Completed(kFormOn);
        return true;
    case TOK_OFF_FALSE:
        Shift();
        *on = 0;
        Completed(kFormOff);
        return true;
    default:
        return SyntaxError();
    }
}

// The parser exists for this call alone. Its destructor releases the passes of an unfinished
// subshader, while everything else half built stays with the context, which must outlive the call.
int RunShaderParser(ShaderParseContext& context)
{
    return ShaderTextParser(context).Run();
}

// Passing null ends the reporting. The hook receives the Form value as an int and runs in the
// middle of the parse, between reading a form and applying it in many cases.
void SetShaderGrammarRuleHook(void (*hook)(int rule))
{
    s_RuleHook = hook;
}

// Includes kFormNone, which is never reported, so a coverage count has to leave out entry 0.
int GetShaderGrammarRuleCount()
{
    return kFormCount;
}

} // namespace Glazewerk
