%{
// Grammar of shader text (LALR(1)). Semantic actions build the shader in the parse context: every
// category, subshader and pass pushes a copy of the state on top, so state commands written in an
// outer block are inherited by the inner ones. Values still on the parser's stack when a parse
// fails are freed by the destructors below; objects being built are freed with the context.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/R2TPass.h"
#include "External/glazewerk/Library/ScriptPass.h"
#include "External/glazewerk/Library/ShaderParseContext.h"
#include "Runtime/Utilities/Word.h"

using namespace Glazewerk;

// Reductions are reported to an installed hook (the grammar-coverage count of the tests): every
// action starts with REDUCED(), yyn being the number of the rule the parser reduces by.
namespace
{
void (*s_RuleHook)(int rule) = nullptr;
}
#define REDUCED()                                                                                          \
    do                                                                                                     \
    {                                                                                                      \
        if (s_RuleHook != nullptr)                                                                         \
            s_RuleHook(yyn - 1);                                                                           \
    } while (0)
%}

%code requires {
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>
#include "External/glazewerk/Library/ChannelAssigns.h"
#include "External/glazewerk/Library/ShaderState.h"
#include "External/glazewerk/Library/TexEnv.h"
#include "External/glazewerk/Library/ShaderParseContext.h"
namespace Glazewerk { class Pass; }

// The text of an identifier, string or property reference, in the text being parsed.
struct ShaderTextView { const char* data; size_t size; };
}

%code provides {
namespace Glazewerk
{
int NextShaderToken(ShaderParseContext& context, GLAZEWERK_YYSTYPE* value);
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
T& Back(std::vector<ShaderState*>& stack)
{
    return static_cast<T&>(*stack.back());
}

const int kMaxTextureSize = 8192;

// The parser's description of a texture property: declared and used dimension, then the options.
TexEnvProperty* MakeTexture(int dimension, const ShaderTextView& defaultName, TexEnvProperty* options)
{
    TexEnvProperty* t = options ? options : new TexEnvProperty();
    t->declaredDimension = dimension;
    if (options == nullptr || t->usedDimension < 0)
        t->usedDimension = dimension;
    t->defaultTextureName.Init(Str(defaultName).c_str());
    return t;
}
}
}

%define api.pure full
%define api.prefix {glazewerk_yy}
%define api.token.prefix {TOK_}
%define parse.error simple
%parse-param {Glazewerk::ShaderParseContext* ctx}
%lex-param {Glazewerk::ShaderParseContext* ctx}
%expect 2
%token-table

%union {
    int integer;
    float number;
    ShaderTextView text;
    Glazewerk::ParsedValue value;
    UInt32 word;
    Glazewerk::ShaderTagMap* tags;
    Glazewerk::ChannelAssigns* channels;
    std::vector<Glazewerk::Pass*>* passes;
    Glazewerk::Pass* pass;
    Glazewerk::TexEnvProperty* texprop;
    std::vector<std::string>* strings;
}

%destructor { delete $$; } <tags> <channels> <texprop> <strings>
%destructor { if ($$) $$->Release(); } <pass>
%destructor { if ($$) { for (Glazewerk::Pass* p : *$$) p->Release(); delete $$; } } <passes>

%token <text> IDENTIFIER STRING PROPREF
%token <number> NUMBER
%token <integer> CMPFUNC CMASKVAL ZWRITEMODE CMATMODE SRC SCALE TEXGENMODE FOGMODE CHANNELTARGET TEXDIM BLENDFACTOR
%token BIND SETTEXTURE CONSTANTCOLOR COMBINE ONE LERP DOT3 DOT3RGBA LIGHTMAPMODE TEXGENKW COLOR MODE DENSITY RANGE
%token SCALEOP TRANSLATE MATRIX PROPERTIES FLOAT VECTOR STATIC BINDCHANNELS TAGS LOD SHADER SUBSHADER CATEGORY
%token FALLBACK ON_TRUE OFF_FALSE SHADEMODEL FLAT SMOOTH SEPARATESPECULAR OFFSET NAME ZWRITE ZTEST FOG COLORMASK
%token ALPHATEST ALPHATOMASK CULL FRONT BACK TEXCOUNT MATERIAL AMBIENT DIFFUSE SPECULAR EMISSION SHININESS BLEND
%token COLORMATERIAL BLENDCOLOR LIGHTING PASS GRABPASS OFFSCREENPASS SCRIPTPASS SCRIPTNAME USEPASS TEXTURESIZE
%token TEXTURESCALE BORDERSCALE TEXTURENAME CLEARCOLOR CLEARDEPTH PROGRAM SUBPROGRAM LOCAL KEYWORDS BADCHAR

%type <value> value
%type <integer> onoff source plainsource
%type <word> combexpr combterm
%type <tags> tags
%type <channels> binds
%type <passes> passes
%type <pass> pass
%type <texprop> texopts
%type <strings> strings

%%

top
    : shader { REDUCED(); }
    | program { REDUCED(); delete ctx->program.release(); }
    ;

shader
    : SHADER STRING { REDUCED(); ctx->shaderName = Str($2); ctx->shader->SetName(ctx->shaderName); }
      '{' optproperties body '}' { REDUCED(); }
    ;

optproperties
    : %empty { REDUCED(); }
    | PROPERTIES '{' { REDUCED(); ctx->properties.reset(new PropertyInfoSheet()); ctx->staticProperties.reset(new PropertyInfoSheet()); }
      propertylist '}'
      { REDUCED();
          ctx->shader->TakeProperties(*ctx->properties, *ctx->staticProperties);
          ctx->properties.reset();
          ctx->staticProperties.reset();
      }
    ;

propertylist
    : %empty { REDUCED(); }
    | propertylist property { REDUCED(); }
    ;

property
    : propertyhead COLOR ')' '=' color { REDUCED(); ctx->properties_->AddColorProperty(ctx->propertyName, ctx->propertyDescription, Evaluate(ctx, ctx->color)); }
    | propertyhead FLOAT ')' '=' color { REDUCED(); ctx->properties_->AddVectorProperty(ctx->propertyName, ctx->propertyDescription, Evaluate(ctx, ctx->color)); }
    | propertyhead FLOAT ')' '=' NUMBER { REDUCED(); ctx->properties_->AddFloatProperty(ctx->propertyName, ctx->propertyDescription, $5); }
    | propertyhead VECTOR ')' '=' color { REDUCED(); ctx->properties_->AddVectorProperty(ctx->propertyName, ctx->propertyDescription, Evaluate(ctx, ctx->color)); }
    | propertyhead RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER
      { REDUCED(); ctx->properties_->AddRangeProperty(ctx->propertyName, ctx->propertyDescription, $10, $4, $6); }
    | propertyhead TEXDIM ')' '=' STRING
      { REDUCED(); ctx->properties_->AddTexEnvProperty(ctx->propertyName, ctx->propertyDescription, MakeTexture($2, $5, nullptr)); }
    | propertyhead TEXDIM ')' '=' STRING '{' texopts '}'
      { REDUCED(); ctx->properties_->AddTexEnvProperty(ctx->propertyName, ctx->propertyDescription, MakeTexture($2, $5, $7)); }
    ;

propertyhead
    : IDENTIFIER '(' STRING ',' propertysheet
      { REDUCED(); ctx->propertyName.Init($1.data, $1.size); ctx->propertyDescription.assign($3.data, $3.size); }
    ;

propertysheet
    : %empty { REDUCED(); ctx->properties_ = ctx->properties.get(); }
    | STATIC { REDUCED(); ctx->properties_ = ctx->staticProperties.get(); }
    ;

texopts
    : %empty { REDUCED(); $$ = new TexEnvProperty(); $$->usedDimension = -1; }
    | texopts TEXDIM { REDUCED(); $$ = $1; $$->usedDimension = $2; }
    | texopts TEXGENKW TEXGENMODE { REDUCED(); $$ = $1; $$->texGen = $3; }
    | texopts MATRIX '{' { REDUCED(); ctx->matrix.SetIdentity(); } matrixops '}'
      { REDUCED(); $$ = $1; $$->matrix = ctx->matrix; $$->matrixName = FastPropertyName(); $$->hasMatrix = true; }
    | texopts MATRIX PROPREF { REDUCED(); $$ = $1; $$->matrixName.Init($3.data, $3.size); $$->hasMatrix = true; }
    | texopts LIGHTMAPMODE { REDUCED(); $$ = $1; $$->lightmapMode = true; }
    ;

matrixops
    : %empty { REDUCED(); }
    | matrixops SCALEOP '(' NUMBER ',' NUMBER ',' NUMBER ')'
      { REDUCED(); ctx->matrix.Get(0, 0) = $4; ctx->matrix.Get(1, 1) = $6; ctx->matrix.Get(2, 2) = $8; }
    | matrixops TRANSLATE '(' NUMBER ',' NUMBER ',' NUMBER ')'
      { REDUCED(); ctx->matrix.Get(0, 3) = $4; ctx->matrix.Get(1, 3) = $6; ctx->matrix.Get(2, 3) = $8; }
    ;

body
    : %empty { REDUCED(); }
    | body category { REDUCED(); }
    | body subshader { REDUCED(); }
    | body fallback { REDUCED(); }
    ;

category
    : CATEGORY '{' { REDUCED(); ctx->PushState(new ShaderState(ctx->Top())); } statecmds body '}'
      { REDUCED(); delete ctx->PopState(); }
    ;

subshader
    : SUBSHADER '{' { REDUCED(); ctx->PushState(new SubShader(ctx->Top())); } statecmds passes '}'
      { REDUCED();
          SubShader* sub = static_cast<SubShader*>(ctx->PopState());
          sub->SetPasses(*$5);
          delete $5;
          ctx->shader->AddSubShader(sub);
      }
    ;

fallback
    : FALLBACK STRING { REDUCED(); ctx->shader->SetFallback(Str($2)); }
    | FALLBACK STRING ',' NUMBER { REDUCED(); ctx->shader->SetFallback(Str($2)); }
    | FALLBACK OFF_FALSE { REDUCED(); ctx->shader->SetFallbackOff(); }
    ;

passes
    : pass { REDUCED(); $$ = new std::vector<Pass*>(); $$->reserve(4); $$->push_back($1); }
    | passes pass { REDUCED(); $$ = $1; $$->push_back($2); }
    ;

pass
    : PASS '{' { REDUCED(); ctx->PushState(new Pass(ctx->Top())); } statecmds texstages '}'
      { REDUCED(); $$ = static_cast<Pass*>(ctx->PopState()); $$->SetTexEnvs(ctx->stages); }
    | OFFSCREENPASS '{' { REDUCED(); ctx->PushState(new OffScreenPass(ctx->Top())); } offscreenopts statecmds texstages '}'
      { REDUCED(); $$ = static_cast<Pass*>(ctx->PopState()); $$->SetTexEnvs(ctx->stages); }
    | SCRIPTPASS '{' { REDUCED(); ctx->PushState(new ScriptPass(ctx->Top())); } scriptnames
      { REDUCED(); if (Back<ScriptPass>(ctx->stateStack).scriptClassName.empty()) ctx->SyntaxError("No ScriptName given in ScriptPass"); }
      statecmds texstages '}'
      { REDUCED(); $$ = static_cast<Pass*>(ctx->PopState()); $$->SetTexEnvs(ctx->stages); }
    | GRABPASS '{' { REDUCED(); ctx->PushState(new GrabPass(ctx->Top())); } captureopts '}'
      { REDUCED(); $$ = static_cast<Pass*>(ctx->PopState()); }
    | USEPASS STRING { REDUCED(); $$ = new UsePass(Str($2)); }
    ;

scriptnames
    : %empty { REDUCED(); }
    | scriptnames SCRIPTNAME STRING { REDUCED(); Back<ScriptPass>(ctx->stateStack).scriptClassName = Str($3); }
    ;

captureopts
    : %empty { REDUCED(); }
    | captureopts captureopt { REDUCED(); }
    ;

captureopt
    : TEXTURESIZE NUMBER
      { REDUCED();
          if (!($2 >= 0 && $2 <= float(kMaxTextureSize)))
          {
              ctx->SyntaxError(Format("TextureSize %g out of range (0 to %d)", double($2), kMaxTextureSize));
              YYABORT;
          }
          Back<R2TPass>(ctx->stateStack).textureSize = ToInt($2, 0, kMaxTextureSize);
      }
    | TEXTURESCALE NUMBER { REDUCED(); R2TPass& p = Back<R2TPass>(ctx->stateStack); p.textureScale = $2; p.textureSize = 0; }
    | BORDERSCALE value { REDUCED(); Back<R2TPass>(ctx->stateStack).borderScale = ToFloatVal($2); }
    | TAGS '{' tags '}' { REDUCED(); ctx->Top().AddTags(std::move(*$3)); delete $3; }
    | NAME STRING { REDUCED(); ctx->Top().SetName(Str($2)); }
    | TEXTURENAME STRING { REDUCED(); Back<R2TPass>(ctx->stateStack).textureName.Init(Str($2).c_str()); }
    ;

/* "tags" and "name" read right after the capture options are taken as capture options; both
   forms set the pass's tags and name alike. */
offscreenopts
    : %empty { REDUCED(); }
    | offscreenopts captureopt { REDUCED(); }
    | offscreenopts CLEARCOLOR color { REDUCED(); Back<OffScreenPass>(ctx->stateStack).SetClearColor(ToVec4(ctx->color)); }
    | offscreenopts CLEARDEPTH { REDUCED(); Back<OffScreenPass>(ctx->stateStack).SetClearDepth(true); }
    ;

statecmds
    : %empty { REDUCED(); }
    | statecmds statecmd { REDUCED(); }
    ;

statecmd
    : TEXCOUNT NUMBER { REDUCED(); }
    | LOD NUMBER { REDUCED(); ctx->Top().lod = ToInt($2, -2147483647, 2147483647); }
    | NAME STRING { REDUCED(); ctx->Top().SetName(Str($2)); }
    | TAGS '{' tags '}' { REDUCED(); ctx->Top().AddTags(std::move(*$3)); delete $3; }
    | BINDCHANNELS '{' binds '}' { REDUCED(); ctx->Top().AddChannels(*$3); delete $3; }
    | MATERIAL '{' materialcmds '}' { REDUCED(); }
    | FOG '{' fogcmds '}' { REDUCED(); }
    | COLOR color { REDUCED(); ctx->Top().color = ToVec4(ctx->color); }
    | BLENDCOLOR color { REDUCED(); ctx->Top().blendColor = ToVec4(ctx->color); }
    | LIGHTING onoff { REDUCED(); ctx->Top().lighting = $2; }
    | ALPHATOMASK onoff { REDUCED(); ctx->Top().alphaToMask = $2; }
    | SEPARATESPECULAR onoff { REDUCED(); ctx->Top().separateSpecular = $2; }
    | ZTEST CMPFUNC { REDUCED(); ctx->Top().depthFunc = $2; }
    | ZWRITE ZWRITEMODE { REDUCED(); ctx->Top().depthWrite = $2; }
    | COLORMATERIAL CMATMODE { REDUCED(); ctx->Top().colorMaterial = $2; }
    | COLORMASK CMASKVAL { REDUCED(); ctx->Top().colorMask = $2; }
    | COLORMASK OFF_FALSE { REDUCED(); ctx->Top().colorMask = 0; }
    | ALPHATEST CMPFUNC value { REDUCED(); ctx->Top().alphaFunc = $2; ctx->Top().alphaRef = ToFloatVal($3); }
    | ALPHATEST OFF_FALSE { REDUCED(); ctx->Top().alphaFunc = kFuncDisabled; }
    | CULL FRONT { REDUCED(); ctx->Top().cullMode = kCullFront; }
    | CULL BACK { REDUCED(); ctx->Top().cullMode = kCullBack; }
    | CULL OFF_FALSE { REDUCED(); ctx->Top().cullMode = kCullOff; }
    | BLEND BLENDFACTOR BLENDFACTOR { REDUCED(); ctx->Top().srcBlend = $2; ctx->Top().dstBlend = $3; }
    | BLEND OFF_FALSE { REDUCED(); ctx->Top().srcBlend = kBlendOne; ctx->Top().dstBlend = kBlendZero; }
    | SHADEMODEL FLAT { REDUCED(); ctx->Top().shadeModel = 1; }
    | SHADEMODEL SMOOTH { REDUCED(); ctx->Top().shadeModel = 0; }
    | OFFSET value ',' value { REDUCED(); ctx->Top().offsetFactor = ToFloatVal($2); ctx->Top().offsetUnits = ToFloatVal($4); }
    | program
      { REDUCED();
          Program* program = ctx->program.release();
          ctx->shader->AddProgram(program);
          ctx->Top().AddProgram(program);
      }
    ;

/* Material and fog commands set the values of the enclosing block's state. */
materialcmds
    : %empty { REDUCED(); }
    | materialcmds AMBIENT color { REDUCED(); ctx->Top().ambient = ToVec4(ctx->color); }
    | materialcmds DIFFUSE color { REDUCED(); ctx->Top().diffuse = ToVec4(ctx->color); }
    | materialcmds SPECULAR color { REDUCED(); ctx->Top().specular = ToVec4(ctx->color); }
    | materialcmds EMISSION color { REDUCED(); ctx->Top().emission = ToVec4(ctx->color); }
    | materialcmds SHININESS value { REDUCED(); ctx->Top().shininess = ToFloatVal($3); }
    ;

fogcmds
    : %empty { REDUCED(); }
    | fogcmds COLOR color { REDUCED(); ctx->Top().fogColor = ToVec4(ctx->color); }
    | fogcmds MODE FOGMODE { REDUCED(); ctx->Top().fogMode = $3; }
    | fogcmds MODE value { REDUCED(); ctx->Top().fogMode = kFogFromProperty; ctx->Top().fogModeValue = ToFloatVal($3); }
    | fogcmds DENSITY value { REDUCED(); ctx->Top().fogDensity = ToFloatVal($3); }
    | fogcmds RANGE value ',' value
      { REDUCED(); ctx->Top().fogStart = ToFloatVal($3); ctx->Top().fogEnd = ToFloatVal($5); }
    ;

tags
    : %empty { REDUCED(); $$ = new ShaderTagMap(); }
    | tags IDENTIFIER '=' IDENTIFIER { REDUCED(); $$ = $1; (*$$)[Str($2)] = Str($4); }
    | tags STRING '=' STRING { REDUCED(); $$ = $1; (*$$)[Str($2)] = Str($4); }
    ;

binds
    : BIND STRING ',' CHANNELTARGET
      { REDUCED(); $$ = new ChannelAssigns(); $$->Bind(GetShaderChannelFromName(Str($2).c_str()), $4); }
    | binds BIND STRING ',' CHANNELTARGET
      { REDUCED(); $$ = $1; $$->Bind(GetShaderChannelFromName(Str($3).c_str()), $5); }
    ;

/* The stages are collected in the context (passes do not nest), so a pass's list needs no block of
   its own while it grows. */
texstages
    : %empty { REDUCED(); ctx->stages.clear(); }
    | texstages SETTEXTURE PROPREF
      { REDUCED();
          TextureBinding stage;
          stage.texEnvName = PropertyIndex($3);
          ctx->stages.push_back(stage);
      }
    | texstages SETTEXTURE PROPREF '{'
      { REDUCED(); ctx->stage = TextureBinding(); ctx->stage.texEnvName = PropertyIndex($3); }
      stagecmds '}'
      { REDUCED(); ctx->stages.push_back(ctx->stage); }
    ;

stagecmds
    : %empty { REDUCED(); }
    | stagecmds CONSTANTCOLOR color { REDUCED(); ctx->stage.constantColor = ToVec4(ctx->color); ctx->stage.hasConstantColor = true; }
    | stagecmds COMBINE combexpr { REDUCED(); ctx->stage.combColor = $3; ctx->stage.combAlpha = $3; }
    | stagecmds COMBINE combexpr ',' combexpr { REDUCED(); ctx->stage.combColor = $3; ctx->stage.combAlpha = $5 | 0x40004u; }
    | stagecmds MATRIX PROPREF { REDUCED(); ctx->stage.matrixName = PropertyIndex($3); }
    ;

combexpr
    : combterm { REDUCED(); $$ = $1 | 0x01000000u; }
    | combterm SCALE { REDUCED(); $$ = $1 | (UInt32($2) << 24); }
    ;

combterm
    : source { REDUCED(); $$ = Combiner($1, 0, 0); }
    | source '*' source { REDUCED(); $$ = Combiner($1, 1, $3); }
    | source '+' source { REDUCED(); $$ = Combiner($1, 2, $3); }
    | source '+' '-' source { REDUCED(); $$ = Combiner($1, 3, $4); }
    | source '-' source { REDUCED(); $$ = Combiner($1, 4, $3); }
    | source DOT3 source { REDUCED(); $$ = Combiner($1, 6, $3); }
    | source DOT3RGBA source { REDUCED(); $$ = Combiner($1, 7, $3); }
    | source LERP '(' plainsource ')' source { REDUCED(); $$ = Combiner($1, 0x80 + $4, $6); }
    | source '*' source '+' source { REDUCED(); $$ = Combiner($1, 0xA0 + $3, $5); }
    | source '*' source '+' '-' source { REDUCED(); $$ = Combiner($1, 0xC0 + $3, $6); }
    | source '*' source '-' source { REDUCED(); $$ = Combiner($1, 0xE0 + $3, $5); }
    ;

source
    : plainsource { REDUCED(); $$ = $1; }
    | ONE '-' plainsource { REDUCED(); $$ = $3 + 8; }
    ;

plainsource
    : SRC { REDUCED(); $$ = $1; }
    ;

program
    : PROGRAM STRING '{' { REDUCED(); ctx->program.reset(new Program()); } programinner '}' { REDUCED(); }
    ;

programinner
    : subprograms { REDUCED(); }
    | { REDUCED(); ctx->BeginSubProgram(nullptr); } programbody { REDUCED(); ctx->EndSubProgram(); }
    ;

subprograms
    : subprogram { REDUCED(); }
    | subprograms subprogram { REDUCED(); }
    ;

subprogram
    : SUBPROGRAM STRING { REDUCED(); std::string_view name($2.data, $2.size); ctx->BeginSubProgram(&name); } '{' programbody '}' { REDUCED(); ctx->EndSubProgram(); }
    | SUBPROGRAM '{' { REDUCED(); ctx->BeginSubProgram(nullptr); } programbody '}' { REDUCED(); ctx->EndSubProgram(); }
    ;

programbody
    : %empty { REDUCED(); }
    | programbody STRING { REDUCED(); if (ctx->subProgram) ctx->subProgram->SetString(Str($2)); }
    | programbody BIND STRING ',' CHANNELTARGET
      { REDUCED(); if (ctx->subProgram) ctx->subProgram->AddBinding(GetShaderChannelFromName(Str($3).c_str()), $5); }
    | programbody LOCAL NUMBER ',' color
      { REDUCED();
          if (ctx->subProgram)
          {
              FastPropertyName name;
              name.index = ctx->color.name;
              ctx->subProgram->GetParams().AddVectorParam(ToInt($3, -1, 65535), 4, ctx->color.name >= 0 ? name.GetName() : "",
                                                           ToVec4(ctx->color));
          }
      }
    | programbody MATRIX NUMBER ',' PROPREF
      { REDUCED(); if (ctx->subProgram) ctx->subProgram->GetParams().AddMatrixParam(ToInt($3, -1, 65535), Str($5).c_str()); }
    | programbody SETTEXTURE PROPREF '{' TEXDIM '}'
      { REDUCED();
          if (ctx->subProgram)
          {
              GpuProgramParameters& params = ctx->subProgram->GetParams();
              params.AddTextureParam(Str($3).c_str(), $5, -1);
          }
      }
    | programbody KEYWORDS '{' strings '}' { REDUCED(); if (ctx->subProgram) ctx->subProgram->SetKeywords(*$4); delete $4; }
    ;

strings
    : %empty { REDUCED(); $$ = new std::vector<std::string>(); }
    | strings STRING { REDUCED(); $$ = $1; $$->push_back(Str($2)); }
    ;

/* A colour is read into the context: the rule it ends takes it before another colour starts. */
color
    : '(' value ',' value ',' value ',' value ')'
      { REDUCED(); ParsedColor& c = ctx->color; c.c[0] = $2; c.c[1] = $4; c.c[2] = $6; c.c[3] = $8; c.name = -1; }
    | '(' value ',' value ',' value ')'
      { REDUCED(); ParsedColor& c = ctx->color; c.c[0] = $2; c.c[1] = $4; c.c[2] = $6; c.c[3] = Literal(1); c.name = -1; }
    | PROPREF
      { REDUCED();
          for (int i = 0; i < 4; ++i)
              ctx->color.c[i] = Literal(0);
          ctx->color.name = PropertyIndex($1);
      }
    ;

value
    : NUMBER { REDUCED(); $$ = Literal($1); }
    | PROPREF { REDUCED(); $$.value = 0; $$.name = PropertyIndex($1); }
    ;

onoff
    : ON_TRUE { REDUCED(); $$ = 1; }
    | OFF_FALSE { REDUCED(); $$ = 0; }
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

bool ShaderTokenHasText(int token)
{
    return token == TOK_IDENTIFIER || token == TOK_STRING || token == TOK_PROPREF;
}

bool ShaderTokenHasNumber(int token)
{
    return token == TOK_NUMBER;
}

} // namespace Glazewerk
