%{
// Grammar of shader text (LALR(1)). Semantic actions build the shader in the parse context: every
// category, subshader and pass pushes a copy of the state on top, so state commands written in an
// outer block are inherited by the inner ones. Values still on the parser's stack when a parse
// fails are freed by the destructors below; objects being built are freed with the context.

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/R2TPass.h"
#include "External/glazewerk/Library/ScriptPass.h"
#include "External/glazewerk/Library/ShaderParseContext.h"
#include "Runtime/Utilities/Word.h"

using namespace Glazewerk;

// Reductions are reported to an installed hook (the grammar-coverage count of the tests); the rest
// of the parser's trace is dropped.
namespace
{
void (*s_RuleHook)(int rule) = nullptr;

void TraceReduction(FILE*, const char* format, ...)
{
    static const char kReducing[] = "Reducing stack by rule ";
    if (s_RuleHook == nullptr || std::strncmp(format, kReducing, sizeof(kReducing) - 1) != 0)
        return;
    va_list args;
    va_start(args, format);
    int rule = va_arg(args, int);
    va_end(args);
    s_RuleHook(rule);
}
}
#define YYFPRINTF TraceReduction
%}

%code requires {
#include <string>
#include <vector>
#include "External/glazewerk/Library/ChannelAssigns.h"
#include "External/glazewerk/Library/ShaderState.h"
#include "External/glazewerk/Library/TexEnv.h"
namespace Glazewerk { class Pass; class ShaderParseContext; }

// Literal or float property (name -1: literal).
struct ParsedValue { float value; int name; };
// Four values, or a vector property (name -1: the four values).
struct ParsedColor { ParsedValue c[4]; int name; };
}

%code provides {
namespace Glazewerk
{
int NextShaderToken(ShaderParseContext& context, GLAZEWERK_YYSTYPE* value);
void FreeShaderTokenValue(int token, GLAZEWERK_YYSTYPE& value);
bool ShaderTokenHasText(int token);
bool ShaderTokenHasNumber(int token);
}
}

%code {
namespace
{
int glazewerk_yylex(GLAZEWERK_YYSTYPE* value, ShaderParseContext* ctx)
{
    return NextShaderToken(*ctx, value);
}

void glazewerk_yyerror(ShaderParseContext* ctx, const char*)
{
    ctx->SyntaxError(ctx->tokenText.empty() ? std::string("end of text") : std::string(ctx->tokenText));
}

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

ParsedValue Literal(float f)
{
    ParsedValue v = {f, -1};
    return v;
}

// A number truncated to an integer, clamped to the given range.
int ToInt(float f, int low, int high)
{
    if (std::isnan(f))
        return 0;
    if (f <= float(low))
        return low;
    if (f >= float(high))
        return high;
    return int(f);
}

// The colour value converted now, looking properties up in the shader being built.
Vector4f Evaluate(ShaderParseContext* ctx, const ParsedColor& c)
{
    IntShader* saved = GetCurrentShader();
    SetCurrentShader(ctx->shader);
    float out[4];
    ToVec4(c).get(out);
    SetCurrentShader(saved);
    return Vector4f(out[0], out[1], out[2], out[3]);
}

UInt32 Combiner(int first, int op, int second)
{
    return (UInt32(first & 0xFF) << 16) | (UInt32(op & 0xFF) << 8) | UInt32(second & 0xFF);
}

template<class T>
T& Back(std::deque<ShaderState*>& stack)
{
    return static_cast<T&>(*stack.back());
}

const int kMaxTextureSize = 8192;

// The parser's description of a texture property: declared and used dimension, then the options.
TexEnvProperty* MakeTexture(int dimension, const std::string& defaultName, TexEnvProperty* options)
{
    TexEnvProperty* t = options ? options : new TexEnvProperty();
    t->declaredDimension = dimension;
    if (options == nullptr || t->usedDimension < 0)
        t->usedDimension = dimension;
    t->defaultTextureName.Init(defaultName.c_str());
    return t;
}
}
}

%define api.pure full
%define api.prefix {glazewerk_yy}
%define api.token.prefix {TOK_}
%define parse.error simple
%define parse.trace
%parse-param {Glazewerk::ShaderParseContext* ctx}
%lex-param {Glazewerk::ShaderParseContext* ctx}
%expect 2
%token-table

%union {
    int integer;
    float number;
    std::string* str;
    ParsedValue value;
    ParsedColor color;
    UInt32 word;
    Glazewerk::ShaderTagMap* tags;
    Glazewerk::ChannelAssigns* channels;
    std::vector<Glazewerk::TextureBinding>* stages;
    std::vector<Glazewerk::Pass*>* passes;
    Glazewerk::Pass* pass;
    Glazewerk::TexEnvProperty* texprop;
    std::vector<std::string>* strings;
}

%destructor { delete $$; } <str> <tags> <channels> <stages> <texprop> <strings>
%destructor { if ($$) $$->Release(); } <pass>
%destructor { if ($$) { for (Glazewerk::Pass* p : *$$) p->Release(); delete $$; } } <passes>

%token <str> IDENTIFIER STRING PROPREF
%token <number> NUMBER
%token <integer> CMPFUNC CMASKVAL ZWRITEMODE CMATMODE SRC SCALE TEXGENMODE FOGMODE CHANNELTARGET TEXDIM BLENDFACTOR
%token BIND SETTEXTURE CONSTANTCOLOR COMBINE ONE LERP DOT3 DOT3RGBA LIGHTMAPMODE TEXGENKW COLOR MODE DENSITY RANGE
%token SCALEOP TRANSLATE MATRIX PROPERTIES FLOAT VECTOR STATIC BINDCHANNELS TAGS LOD SHADER SUBSHADER CATEGORY
%token FALLBACK ON_TRUE OFF_FALSE SHADEMODEL FLAT SMOOTH SEPARATESPECULAR OFFSET NAME ZWRITE ZTEST FOG COLORMASK
%token ALPHATEST ALPHATOMASK CULL FRONT BACK TEXCOUNT MATERIAL AMBIENT DIFFUSE SPECULAR EMISSION SHININESS BLEND
%token COLORMATERIAL BLENDCOLOR LIGHTING PASS GRABPASS OFFSCREENPASS SCRIPTPASS SCRIPTNAME USEPASS TEXTURESIZE
%token TEXTURESCALE BORDERSCALE TEXTURENAME CLEARCOLOR CLEARDEPTH PROGRAM SUBPROGRAM LOCAL KEYWORDS BADCHAR

%type <value> value
%type <color> color
%type <integer> onoff source plainsource
%type <word> combexpr combterm
%type <tags> tags
%type <channels> binds
%type <stages> texstages
%type <passes> passes
%type <pass> pass
%type <texprop> texopts
%type <strings> strings

%%

top
    : shader
    | program { delete ctx->program.release(); }
    ;

shader
    : SHADER STRING { ctx->shader->SetName(*$2); ctx->shaderName = *$2; delete $2; $2 = nullptr; }
      '{' optproperties body '}'
    ;

optproperties
    : %empty
    | PROPERTIES '{' { ctx->properties.reset(new PropertyInfoSheet()); ctx->staticProperties.reset(new PropertyInfoSheet()); }
      propertylist '}'
      {
          ctx->shader->MergeProperties(ctx->properties.get(), ctx->staticProperties.get());
          ctx->properties.reset();
          ctx->staticProperties.reset();
      }
    ;

propertylist
    : %empty
    | propertylist property
    ;

property
    : propertyhead COLOR ')' '=' color { ctx->properties_->AddColorProperty(ctx->propertyName, ctx->propertyDescription, Evaluate(ctx, $5)); }
    | propertyhead FLOAT ')' '=' color { ctx->properties_->AddVectorProperty(ctx->propertyName, ctx->propertyDescription, Evaluate(ctx, $5)); }
    | propertyhead FLOAT ')' '=' NUMBER { ctx->properties_->AddFloatProperty(ctx->propertyName, ctx->propertyDescription, $5); }
    | propertyhead VECTOR ')' '=' color { ctx->properties_->AddVectorProperty(ctx->propertyName, ctx->propertyDescription, Evaluate(ctx, $5)); }
    | propertyhead RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER
      { ctx->properties_->AddRangeProperty(ctx->propertyName, ctx->propertyDescription, $10, $4, $6); }
    | propertyhead TEXDIM ')' '=' STRING
      { ctx->properties_->AddTexEnvProperty(ctx->propertyName, ctx->propertyDescription, MakeTexture($2, *$5, nullptr)); delete $5; }
    | propertyhead TEXDIM ')' '=' STRING '{' texopts '}'
      { ctx->properties_->AddTexEnvProperty(ctx->propertyName, ctx->propertyDescription, MakeTexture($2, *$5, $7)); delete $5; }
    ;

propertyhead
    : IDENTIFIER '(' STRING ',' propertysheet
      { ctx->propertyName.Init($1->c_str()); ctx->propertyDescription = *$3; delete $1; delete $3; }
    ;

propertysheet
    : %empty { ctx->properties_ = ctx->properties.get(); }
    | STATIC { ctx->properties_ = ctx->staticProperties.get(); }
    ;

texopts
    : %empty { $$ = new TexEnvProperty(); $$->usedDimension = -1; }
    | texopts TEXDIM { $$ = $1; $$->usedDimension = $2; }
    | texopts TEXGENKW TEXGENMODE { $$ = $1; $$->texGen = $3; }
    | texopts MATRIX '{' { ctx->matrix.SetIdentity(); } matrixops '}'
      { $$ = $1; $$->matrix = ctx->matrix; $$->matrixName = FastPropertyName(); $$->hasMatrix = true; }
    | texopts MATRIX PROPREF { $$ = $1; $$->matrixName.Init($3->c_str()); $$->hasMatrix = true; delete $3; }
    | texopts LIGHTMAPMODE { $$ = $1; $$->lightmapMode = true; }
    ;

matrixops
    : %empty
    | matrixops SCALEOP '(' NUMBER ',' NUMBER ',' NUMBER ')'
      { ctx->matrix.Get(0, 0) = $4; ctx->matrix.Get(1, 1) = $6; ctx->matrix.Get(2, 2) = $8; }
    | matrixops TRANSLATE '(' NUMBER ',' NUMBER ',' NUMBER ')'
      { ctx->matrix.Get(0, 3) = $4; ctx->matrix.Get(1, 3) = $6; ctx->matrix.Get(2, 3) = $8; }
    ;

body
    : %empty
    | body category
    | body subshader
    | body fallback
    ;

category
    : CATEGORY '{' { ctx->PushState(new ShaderState(ctx->Top())); } statecmds body '}'
      { delete ctx->PopState(); }
    ;

subshader
    : SUBSHADER '{' { ctx->PushState(new SubShader(ctx->Top())); } statecmds passes '}'
      {
          SubShader* sub = static_cast<SubShader*>(ctx->PopState());
          sub->SetPasses(*$5);
          delete $5;
          ctx->shader->AddSubShader(sub);
      }
    ;

fallback
    : FALLBACK STRING { ctx->shader->SetFallback(*$2); delete $2; }
    | FALLBACK STRING ',' NUMBER { ctx->shader->SetFallback(*$2); delete $2; }
    | FALLBACK OFF_FALSE { ctx->shader->SetFallbackOff(); }
    ;

passes
    : pass { $$ = new std::vector<Pass*>(1, $1); }
    | passes pass { $$ = $1; $$->push_back($2); }
    ;

pass
    : PASS '{' { ctx->PushState(new Pass(ctx->Top())); } statecmds texstages '}'
      { $$ = static_cast<Pass*>(ctx->PopState()); $$->SetTexEnvs(*$5); delete $5; }
    | OFFSCREENPASS '{' { ctx->PushState(new OffScreenPass(ctx->Top())); } offscreenopts statecmds texstages '}'
      { $$ = static_cast<Pass*>(ctx->PopState()); $$->SetTexEnvs(*$6); delete $6; }
    | SCRIPTPASS '{' { ctx->PushState(new ScriptPass(ctx->Top())); } scriptnames
      { if (Back<ScriptPass>(ctx->stateStack).scriptClassName.empty()) ctx->SyntaxError("No ScriptName given in ScriptPass"); }
      statecmds texstages '}'
      { $$ = static_cast<Pass*>(ctx->PopState()); $$->SetTexEnvs(*$7); delete $7; }
    | GRABPASS '{' { ctx->PushState(new GrabPass(ctx->Top())); } captureopts '}'
      { $$ = static_cast<Pass*>(ctx->PopState()); }
    | USEPASS STRING { $$ = new UsePass(*$2); delete $2; }
    ;

scriptnames
    : %empty
    | scriptnames SCRIPTNAME STRING { Back<ScriptPass>(ctx->stateStack).scriptClassName = *$3; delete $3; }
    ;

captureopts
    : %empty
    | captureopts captureopt
    ;

captureopt
    : TEXTURESIZE NUMBER
      {
          if (!($2 >= 0 && $2 <= float(kMaxTextureSize)))
          {
              ctx->SyntaxError(Format("TextureSize %g out of range (0 to %d)", double($2), kMaxTextureSize));
              YYABORT;
          }
          Back<R2TPass>(ctx->stateStack).textureSize = ToInt($2, 0, kMaxTextureSize);
      }
    | TEXTURESCALE NUMBER { R2TPass& p = Back<R2TPass>(ctx->stateStack); p.textureScale = $2; p.textureSize = 0; }
    | BORDERSCALE value { Back<R2TPass>(ctx->stateStack).borderScale = ToFloatVal($2); }
    | TAGS '{' tags '}' { ctx->Top().AddTags(*$3); delete $3; }
    | NAME STRING { ctx->Top().SetName(*$2); delete $2; }
    | TEXTURENAME STRING { Back<R2TPass>(ctx->stateStack).textureName.Init($2->c_str()); delete $2; }
    ;

/* "tags" and "name" read right after the capture options are taken as capture options; both
   forms set the pass's tags and name alike. */
offscreenopts
    : %empty
    | offscreenopts captureopt
    | offscreenopts CLEARCOLOR color { Back<OffScreenPass>(ctx->stateStack).SetClearColor(ToVec4($3)); }
    | offscreenopts CLEARDEPTH { Back<OffScreenPass>(ctx->stateStack).SetClearDepth(true); }
    ;

statecmds
    : %empty
    | statecmds statecmd
    ;

statecmd
    : TEXCOUNT NUMBER
    | LOD NUMBER { ctx->Top().lod = ToInt($2, -2147483647, 2147483647); }
    | NAME STRING { ctx->Top().SetName(*$2); delete $2; }
    | TAGS '{' tags '}' { ctx->Top().AddTags(*$3); delete $3; }
    | BINDCHANNELS '{' binds '}' { ctx->Top().AddChannels(*$3); delete $3; }
    | MATERIAL '{' { ctx->blockState.reset(new ShaderState(ctx->Top())); } materialcmds '}'
      { CopyMaterialVals(*ctx->blockState, ctx->Top()); ctx->blockState.reset(); }
    | FOG '{' { ctx->blockState.reset(new ShaderState(ctx->Top())); } fogcmds '}'
      { CopyFogVals(*ctx->blockState, ctx->Top()); ctx->blockState.reset(); }
    | COLOR color { ctx->Top().color = ToVec4($2); }
    | BLENDCOLOR color { ctx->Top().blendColor = ToVec4($2); }
    | LIGHTING onoff { ctx->Top().lighting = $2; }
    | ALPHATOMASK onoff { ctx->Top().alphaToMask = $2; }
    | SEPARATESPECULAR onoff { ctx->Top().separateSpecular = $2; }
    | ZTEST CMPFUNC { ctx->Top().depthFunc = $2; }
    | ZWRITE ZWRITEMODE { ctx->Top().depthWrite = $2; }
    | COLORMATERIAL CMATMODE { ctx->Top().colorMaterial = $2; }
    | COLORMASK CMASKVAL { ctx->Top().colorMask = $2; }
    | COLORMASK OFF_FALSE { ctx->Top().colorMask = 0; }
    | ALPHATEST CMPFUNC value { ctx->Top().alphaFunc = $2; ctx->Top().alphaRef = ToFloatVal($3); }
    | ALPHATEST OFF_FALSE { ctx->Top().alphaFunc = kFuncDisabled; }
    | CULL FRONT { ctx->Top().cullMode = kCullFront; }
    | CULL BACK { ctx->Top().cullMode = kCullBack; }
    | CULL OFF_FALSE { ctx->Top().cullMode = kCullOff; }
    | BLEND BLENDFACTOR BLENDFACTOR { ctx->Top().srcBlend = $2; ctx->Top().dstBlend = $3; }
    | BLEND OFF_FALSE { ctx->Top().srcBlend = kBlendOne; ctx->Top().dstBlend = kBlendZero; }
    | SHADEMODEL FLAT { ctx->Top().shadeModel = 1; }
    | SHADEMODEL SMOOTH { ctx->Top().shadeModel = 0; }
    | OFFSET value ',' value { ctx->Top().offsetFactor = ToFloatVal($2); ctx->Top().offsetUnits = ToFloatVal($4); }
    | program
      {
          Program* program = ctx->program.release();
          ctx->shader->AddProgram(program);
          ctx->Top().AddProgram(program);
      }
    ;

materialcmds
    : %empty
    | materialcmds AMBIENT color { ctx->blockState->ambient = ToVec4($3); }
    | materialcmds DIFFUSE color { ctx->blockState->diffuse = ToVec4($3); }
    | materialcmds SPECULAR color { ctx->blockState->specular = ToVec4($3); }
    | materialcmds EMISSION color { ctx->blockState->emission = ToVec4($3); }
    | materialcmds SHININESS value { ctx->blockState->shininess = ToFloatVal($3); }
    ;

fogcmds
    : %empty
    | fogcmds COLOR color { ctx->blockState->fogColor = ToVec4($3); }
    | fogcmds MODE FOGMODE { ctx->blockState->fogMode = $3; }
    | fogcmds MODE value { ctx->blockState->fogMode = kFogFromProperty; ctx->blockState->fogModeValue = ToFloatVal($3); }
    | fogcmds DENSITY value { ctx->blockState->fogDensity = ToFloatVal($3); }
    | fogcmds RANGE value ',' value
      { ctx->blockState->fogStart = ToFloatVal($3); ctx->blockState->fogEnd = ToFloatVal($5); }
    ;

tags
    : %empty { $$ = new ShaderTagMap(); }
    | tags IDENTIFIER '=' IDENTIFIER { $$ = $1; (*$$)[*$2] = *$4; delete $2; delete $4; }
    | tags STRING '=' STRING { $$ = $1; (*$$)[*$2] = *$4; delete $2; delete $4; }
    ;

binds
    : BIND STRING ',' CHANNELTARGET
      { $$ = new ChannelAssigns(); $$->Bind(GetShaderChannelFromName($2->c_str()), $4); delete $2; }
    | binds BIND STRING ',' CHANNELTARGET
      { $$ = $1; $$->Bind(GetShaderChannelFromName($3->c_str()), $5); delete $3; }
    ;

texstages
    : %empty { $$ = new std::vector<TextureBinding>(); }
    | texstages SETTEXTURE PROPREF
      {
          $$ = $1;
          TextureBinding stage;
          stage.texEnvName = FastPropertyName($3->c_str()).index;
          delete $3;
          $$->push_back(stage);
      }
    | texstages SETTEXTURE PROPREF '{'
      { ctx->stage = TextureBinding(); ctx->stage.texEnvName = FastPropertyName($3->c_str()).index; delete $3; $3 = nullptr; }
      stagecmds '}'
      { $$ = $1; $$->push_back(ctx->stage); }
    ;

stagecmds
    : %empty
    | stagecmds CONSTANTCOLOR color { ctx->stage.constantColor = ToVec4($3); ctx->stage.hasConstantColor = true; }
    | stagecmds COMBINE combexpr { ctx->stage.combColor = $3; ctx->stage.combAlpha = $3; }
    | stagecmds COMBINE combexpr ',' combexpr { ctx->stage.combColor = $3; ctx->stage.combAlpha = $5 | 0x40004u; }
    | stagecmds MATRIX PROPREF { ctx->stage.matrixName = FastPropertyName($3->c_str()).index; delete $3; }
    ;

combexpr
    : combterm { $$ = $1 | 0x01000000u; }
    | combterm SCALE { $$ = $1 | (UInt32($2) << 24); }
    ;

combterm
    : source { $$ = Combiner($1, 0, 0); }
    | source '*' source { $$ = Combiner($1, 1, $3); }
    | source '+' source { $$ = Combiner($1, 2, $3); }
    | source '+' '-' source { $$ = Combiner($1, 3, $4); }
    | source '-' source { $$ = Combiner($1, 4, $3); }
    | source DOT3 source { $$ = Combiner($1, 6, $3); }
    | source DOT3RGBA source { $$ = Combiner($1, 7, $3); }
    | source LERP '(' plainsource ')' source { $$ = Combiner($1, 0x80 + $4, $6); }
    | source '*' source '+' source { $$ = Combiner($1, 0xA0 + $3, $5); }
    | source '*' source '+' '-' source { $$ = Combiner($1, 0xC0 + $3, $6); }
    | source '*' source '-' source { $$ = Combiner($1, 0xE0 + $3, $5); }
    ;

source
    : plainsource { $$ = $1; }
    | ONE '-' plainsource { $$ = $3 + 8; }
    ;

plainsource
    : SRC { $$ = $1; }
    ;

program
    : PROGRAM STRING '{' { delete $2; $2 = nullptr; ctx->program.reset(new Program()); } programinner '}'
    ;

programinner
    : subprograms
    | { ctx->BeginSubProgram(nullptr); } programbody { ctx->EndSubProgram(); }
    ;

subprograms
    : subprogram
    | subprograms subprogram
    ;

subprogram
    : SUBPROGRAM STRING { ctx->BeginSubProgram($2); delete $2; $2 = nullptr; } '{' programbody '}' { ctx->EndSubProgram(); }
    | SUBPROGRAM '{' { ctx->BeginSubProgram(nullptr); } programbody '}' { ctx->EndSubProgram(); }
    ;

programbody
    : %empty
    | programbody STRING { if (ctx->subProgram) ctx->subProgram->SetString(*$2); delete $2; }
    | programbody BIND STRING ',' CHANNELTARGET
      { if (ctx->subProgram) ctx->subProgram->AddBinding(GetShaderChannelFromName($3->c_str()), $5); delete $3; }
    | programbody LOCAL NUMBER ',' color
      {
          if (ctx->subProgram)
          {
              FastPropertyName name;
              name.index = $5.name;
              ctx->subProgram->GetParams().AddVectorParam(ToInt($3, -1, 65535), 4, $5.name >= 0 ? name.GetName() : "",
                                                           ToVec4($5));
          }
      }
    | programbody MATRIX NUMBER ',' PROPREF
      { if (ctx->subProgram) ctx->subProgram->GetParams().AddMatrixParam(ToInt($3, -1, 65535), $5->c_str()); delete $5; }
    | programbody SETTEXTURE PROPREF '{' TEXDIM '}'
      {
          if (ctx->subProgram)
          {
              GpuProgramParameters& params = ctx->subProgram->GetParams();
              params.AddTextureParam($3->c_str(), $5, -1);
          }
          delete $3;
      }
    | programbody KEYWORDS '{' strings '}' { if (ctx->subProgram) ctx->subProgram->SetKeywords(*$4); delete $4; }
    ;

strings
    : %empty { $$ = new std::vector<std::string>(); }
    | strings STRING { $$ = $1; $$->push_back(*$2); delete $2; }
    ;

color
    : '(' value ',' value ',' value ',' value ')' { $$.c[0] = $2; $$.c[1] = $4; $$.c[2] = $6; $$.c[3] = $8; $$.name = -1; }
    | '(' value ',' value ',' value ')' { $$.c[0] = $2; $$.c[1] = $4; $$.c[2] = $6; $$.c[3] = Literal(1); $$.name = -1; }
    | PROPREF
      {
          for (int i = 0; i < 4; ++i)
              $$.c[i] = Literal(0);
          $$.name = FastPropertyName($1->c_str()).index;
          delete $1;
      }
    ;

value
    : NUMBER { $$ = Literal($1); }
    | PROPREF { $$.value = 0; $$.name = FastPropertyName($1->c_str()).index; delete $1; }
    ;

onoff
    : ON_TRUE { $$ = 1; }
    | OFF_FALSE { $$ = 0; }
    ;

%%

namespace Glazewerk
{

int RunShaderParser(ShaderParseContext& context)
{
    return glazewerk_yyparse(&context);
}

void SetShaderGrammarRuleHook(void (*hook)(int rule))
{
    s_RuleHook = hook;
    glazewerk_yydebug = hook != nullptr;
}

int GetShaderGrammarRuleCount()
{
    return YYNRULES;
}

const char* GetShaderTokenName(int token)
{
    static char s_Single[4] = {'\'', 0, '\'', 0};
    if (token == 0)
        return "end of text";
    if (token > 0 && token < 256)
    {
        s_Single[1] = char(token);
        return s_Single;
    }
    return yytname[YYTRANSLATE(token)];
}

void FreeShaderTokenValue(int token, GLAZEWERK_YYSTYPE& value)
{
    if (token == TOK_IDENTIFIER || token == TOK_STRING || token == TOK_PROPREF)
    {
        delete value.str;
        value.str = nullptr;
    }
}

bool ShaderTokenHasText(int token)
{
    return token == TOK_IDENTIFIER || token == TOK_STRING || token == TOK_PROPREF;
}

bool ShaderTokenHasNumber(int token)
{
    return token == TOK_NUMBER;
}

} // namespace Glazewerk
