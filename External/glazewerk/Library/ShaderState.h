#pragma once

// The fixed-function render state that the language's state commands set. Categories, subshaders
// and passes are shader states; inner blocks start from a copy of the enclosing block's state.

#include <map>
#include <memory>
#include <string>

#include "External/glazewerk/Library/ChannelAssigns.h"
#include "External/glazewerk/Library/FloatVal.h"

namespace Glazewerk
{

class Program;

// Keys compared without regard to case.
struct CaseInsensitiveLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};
typedef std::map<std::string, std::string, CaseInsensitiveLess> ShaderTagMap;

enum CompareFunction
{
    kFuncDisabled = 0, kFuncNever, kFuncLess, kFuncEqual, kFuncLEqual, kFuncGreater, kFuncNotEqual, kFuncGEqual,
    kFuncAlways
};
enum CullMode { kCullOff = 0, kCullFront = 1, kCullBack = 2 };
enum DepthWrite { kZWriteOff = 0, kZWriteOn = 1, kZWriteApp = 2 };
enum FogMode { kFogFromProperty = -1, kFogDisabled = 0, kFogLinear, kFogExp, kFogExp2 };
enum BlendFactor
{
    kBlendZero = 0, kBlendOne, kBlendDstColor, kBlendSrcColor, kBlendOneMinusDstColor, kBlendSrcAlpha,
    kBlendOneMinusSrcColor, kBlendDstAlpha, kBlendOneMinusDstAlpha, kBlendSrcAlphaSaturate, kBlendOneMinusSrcAlpha,
    kBlendConstantColor, kBlendOneMinusConstantColor, kBlendConstantAlpha, kBlendOneMinusConstantAlpha,
    kBlendAppSrcAdd, kBlendAppDstAdd, kBlendFactorCount
};

class ShaderState
{
public:
    ShaderState() { Reset(); }
    ShaderState(const ShaderState&) = default;
    ShaderState& operator=(const ShaderState&) = default;
    virtual ~ShaderState() {}

    void Reset();
    void SetName(const std::string& name); // stored upper-cased
    // Adds tags; a key already present keeps its value.
    void AddTags(const ShaderTagMap& tags);
    // The same, moving the entries out of the given map (those whose key is present stay there).
    void AddTags(ShaderTagMap&& tags);
    void AddChannels(const ChannelAssigns& assigns) { channels.MergeWith(assigns); }
    void ResetChannels() { channels.Reset(); }
    // Ignores null; the state does not own the program.
    void AddProgram(Program* program);
    // Bit 0 a vertex program, bit 1 a fragment program: true when every asked one is present.
    bool HasProgram(int types) const;
    bool IsShaderStateSupported() const;

    virtual const ShaderTagMap& GetTags() const;
    virtual void CollectChannels(ChannelAssigns& assigns, bool& grabs);
    virtual const ChannelAssigns& GetChannels() const { return channels; }
    virtual int GetSupportsShadows() const;

    std::string name;
    int depthFunc;
    int alphaFunc;
    FloatVal alphaRef;
    FloatVal shininess;
    int cullMode;
    int depthWrite;
    bool lighting;
    bool alphaToMask;
    int srcBlend;
    int dstBlend;
    int colorMask;
    vec4 color;
    vec4 blendColor;
    vec4 diffuse;
    vec4 ambient;
    vec4 specular;
    vec4 emission;
    int shadeModel;
    bool separateSpecular;
    FloatVal fogStart;
    FloatVal fogEnd;
    FloatVal fogDensity;
    FloatVal fogModeValue;
    vec4 fogColor;
    int fogMode;
    FloatVal offsetFactor;
    FloatVal offsetUnits;
    ChannelAssigns channels;
    Program* vertexProgram;
    Program* fragmentProgram;
    // Shared by the copies of a state (every inner block copies the state around it) until one adds
    // tags; null when there are none.
    std::shared_ptr<ShaderTagMap> tags;
    int colorMaterial;
    int lod;
    bool hasUnsupportedProgram;
};

void CopyMaterialVals(const ShaderState& from, ShaderState& to);
void CopyFogVals(const ShaderState& from, ShaderState& to);
// The tag's value, or null.
const std::string* FindTag(const ShaderTagMap& tags, const char* key);

} // namespace Glazewerk
