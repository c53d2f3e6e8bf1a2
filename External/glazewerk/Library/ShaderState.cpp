// Shader state defaults, tags, programs and support tests.

#include "External/glazewerk/Library/ShaderState.h"

#include <strings.h>

#include <cctype>

#include "External/glazewerk/Library/Program.h"
#include "External/glazewerk/Library/ShaderDevice.h"

namespace Glazewerk
{

// Goes by strcasecmp, so "Queue" and "QUEUE" are one key and the spelling inserted first is the
// one kept. It compares through c_str(), so a key counts only up to its first zero byte.
bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

void ShaderState::Reset()
{
    name.clear();
    depthFunc = kFuncLEqual;
    alphaFunc = kFuncDisabled;
    alphaRef.SetVal(0);
    shininess.SetVal(0);
    cullMode = kCullBack;
    depthWrite = kZWriteApp;
    lighting = false;
    alphaToMask = false;
    // One and zero write the incoming colour unchanged, the same pair the parser stores when
    // blending is switched off.
    srcBlend = kBlendOne;
    dstBlend = kBlendZero;
    colorMask = 15;
    color.set(0, 0, 0, 1);
    blendColor.set(0, 0, 0, 1);
    diffuse.set(0, 0, 0, 1);
    ambient.set(0, 0, 0, 1);
    specular.set(0, 0, 0, 1);
    emission.set(0, 0, 0, 1);
    shadeModel = 0;
    separateSpecular = false;
    fogStart.SetVal(0);
    fogEnd.SetVal(1);
    fogDensity.SetVal(1);
    fogModeValue.SetVal(0);
    fogColor.set(0, 0, 0, 0);
    fogMode = kFogDisabled;
    offsetFactor.SetVal(0);
    offsetUnits.SetVal(0);
    channels.Reset();
    vertexProgram = nullptr;
    fragmentProgram = nullptr;
    // Gives up this state's reference only; states copied from it keep their tags.
    tags.reset();
    colorMaterial = 0;
    lod = 0;
    hasUnsupportedProgram = false;
}

void ShaderState::SetName(const std::string& text)
{
    name = text;
    // toupper is undefined for negative values, so a byte above 127 must become unsigned char
    // first.
    for (char& c : name)
        c = char(std::toupper((unsigned char)c));
}

namespace
{
// The state's own tag map, copied first when other states share it.
ShaderTagMap& OwnTags(std::shared_ptr<ShaderTagMap>& tags)
{
    // A use count above one means a copied state still points at the map, and writing in place
    // would change that state's tags too.
    if (!tags)
        tags = std::make_shared<ShaderTagMap>();
    else if (tags.use_count() > 1)
        tags = std::make_shared<ShaderTagMap>(*tags);
    return *tags;
}
} // namespace

void ShaderState::AddTags(const ShaderTagMap& added)
{
    if (added.empty())
        return;
    ShaderTagMap& own = OwnTags(tags);
    for (ShaderTagMap::const_iterator i = added.begin(); i != added.end(); ++i)
        own.insert(*i);
}

void ShaderState::AddTags(ShaderTagMap&& added)
{
    if (added.empty())
        return;
    OwnTags(tags).merge(added);
}

const ShaderTagMap& ShaderState::GetTags() const
{
    // Gives states without tags something to return by reference.
    static const ShaderTagMap s_None;
    return tags ? *tags : s_None;
}

void ShaderState::AddProgram(Program* program)
{
    if (program == nullptr)
        return;
    // Stays set until Reset even if a later program takes the slot, and is copied into inner
    // blocks along with the state.
    if (!program->IsSupported())
        hasUnsupportedProgram = true;
    // One program can fill both slots. A program with parts of one kind leaves the other slot as
    // it was, so an inherited program stays there.
    if (program->HasVertexParts())
        vertexProgram = program;
    if (program->HasFragmentParts())
        fragmentProgram = program;
    if (program->GetAllTypes() != 0)
        program->CollectChannelsAndShadows(channels);
}

bool ShaderState::HasProgram(int types) const
{
    if ((types & 1) && vertexProgram == nullptr)
        return false;
    if ((types & 2) && fragmentProgram == nullptr)
        return false;
    return true;
}

bool ShaderState::IsShaderStateSupported() const
{
    if (hasUnsupportedProgram)
        return false;
    if ((vertexProgram && !vertexProgram->IsSupported()) || (fragmentProgram && !fragmentProgram->IsSupported()))
        return false;
    const ShaderDevice& device = GetShaderDevice();
    // The range test needs the four constant factors, 11 to 14 in BlendFactor, to stay next to
    // each other.
    bool constant = (srcBlend >= kBlendConstantColor && srcBlend <= kBlendOneMinusConstantAlpha) ||
                    (dstBlend >= kBlendConstantColor && dstBlend <= kBlendOneMinusConstantAlpha);
    if (constant && !device.hasBlendConstant)
        return false;
    // Only a source factor reading the source colour, or a destination factor reading the
    // destination colour, needs this capability; a source factor of kBlendDstColor does not.
    bool colorFactors = srcBlend == kBlendSrcColor || srcBlend == kBlendOneMinusSrcColor ||
                        dstBlend == kBlendDstColor || dstBlend == kBlendOneMinusDstColor;
    if (colorFactors)
        return device.hasSrcDstColorFactors;
    return true;
}

void ShaderState::CollectChannels(ChannelAssigns& assigns, bool&)
{
    assigns.MergeWith(channels);
}

int ShaderState::GetSupportsShadows() const
{
    int flags = 0;
    if (vertexProgram)
        flags |= vertexProgram->GetShadowFlags();
    if (fragmentProgram)
        flags |= fragmentProgram->GetShadowFlags();
    return flags;
}

void CopyMaterialVals(const ShaderState& from, ShaderState& to)
{
    to.ambient = from.ambient;
    to.diffuse = from.diffuse;
    to.specular = from.specular;
    to.emission = from.emission;
    to.shininess = from.shininess;
}

void CopyFogVals(const ShaderState& from, ShaderState& to)
{
    to.fogColor = from.fogColor;
    to.fogMode = from.fogMode;
    to.fogModeValue = from.fogModeValue;
    to.fogDensity = from.fogDensity;
    to.fogStart = from.fogStart;
    to.fogEnd = from.fogEnd;
}

const std::string* FindTag(const ShaderTagMap& tags, const char* key)
{
    // Builds a std::string from the key, so the key must not be null. The pointer returned is into
    // the map and lasts as long as that entry.
    ShaderTagMap::const_iterator i = tags.find(key);
    return i != tags.end() ? &i->second : nullptr;
}

} // namespace Glazewerk
