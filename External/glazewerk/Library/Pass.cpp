// Passes: options from tags, support through the device's texture sets, default channels.

#include "External/glazewerk/Library/Pass.h"

#include <strings.h>

#include <cctype>

#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/Program.h"
#include "External/glazewerk/Library/ShaderDevice.h"
#include "External/glazewerk/Library/SubProgram.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Glazewerk
{

// Prepares passes for drawing: packs their tags into option bits, has the device build a texture
// set from the stages, and works out which vertex channels they need. The set made by
// IsPassSupported is the one ApplyPass hands to the device later, so the support check must come
// first. Channel collection reads texture generation through the current shader, which must be set
// by then. The names below are matched by position, so their order has to follow PassLightMode.
const char* const kPassLightModeTypeNames[kLightModeCount] = {
    "VERTEX", "VERTEXORNONE", "VERTEXONLY", "PIXELONLY", "PIXEL",         "VERTEXORPIXEL",
    "VERTEXANDPIXEL", "PIXELORNONE", "NONE", "ALWAYS", "SHADOWCASTER", "SHADOWCOLLECTOR"};

namespace
{
Pass* s_CurrentPass = nullptr;
}

Pass* GetCurrentPass()
{
    return s_CurrentPass;
}

void SetCurrentPass(Pass* pass)
{
    s_CurrentPass = pass;
}

bool Pass::ApplyPass()
{
    // Set before the device calls, so that GetCurrentPass already answers with this pass while
    // they run.
    s_CurrentPass = this;
    const ShaderDevice& device = GetShaderDevice();
    if (device.applyShaderState != nullptr)
        device.applyShaderState(*this);
    // No programmable stages here: the texture set starts at unit 0.
    if (device.applySetTextures != nullptr)
        device.applySetTextures(m_SetTextures, 0);
    return true;
}

Pass::Pass(const Pass& other)
    : ShaderState(other), m_Stages(other.m_Stages), m_SetTextures(0), m_RefCount(1), m_Options(other.m_Options)
{
}

Pass::~Pass()
{
    if (m_SetTextures != 0)
        GetShaderDevice().deleteSetTextures(m_SetTextures);
    // Keeps GetCurrentPass from returning a destroyed pass.
    if (s_CurrentPass == this)
        s_CurrentPass = nullptr;
}

void Pass::Release()
{
    if (--m_RefCount == 0)
        delete this;
}

Pass* Pass::Clone() const
{
    return new Pass(*this);
}

void Pass::SetupPassOptions()
{
    // Light mode.
    int lightMode = kLightModeVertexOrNone;
    if (const std::string* value = FindTag(GetTags(), "LIGHTMODE"))
    {
        // -1 marks "not found yet" and ends the loop at the first match. An unknown name is
        // reported and becomes VERTEXONLY, whereas a missing tag means VERTEXORNONE.
        lightMode = -1;
        for (int i = 0; i < kLightModeCount && lightMode < 0; ++i)
            if (strcasecmp(value->c_str(), kPassLightModeTypeNames[i]) == 0)
                lightMode = i;
        if (lightMode < 0)
        {
            ErrorString("Invalid lightMode: " + *value);
            lightMode = kLightModeVertexOnly;
        }
    }
    // Soft vegetation.
    UInt32 softVegetation = 0;
    if (const std::string* value = FindTag(GetTags(), "REQUIREOPTIONS"))
    {
        std::string upper = *value;
        for (char& c : upper)
            c = char(std::toupper((unsigned char)c));
        softVegetation = upper.find("SOFTVEGETATION") != std::string::npos ? 1 : 0;
    }
    // Light-texture-count mask.
    UInt32 mask = 7;
    if (const std::string* value = FindTag(GetTags(), "LIGHTTEXCOUNT"))
    {
        // Each digit sets its own bit, so "02" gives 1 + 4 = 5. Without the tag, all three counts
        // are accepted (7).
        mask = 0;
        for (char c : *value)
        {
            if (c >= '0' && c <= '2')
                mask |= 1u << (c - '0');
            else
                ErrorString("Invalid character in LightTexCount - must be 0, 1, or 2");
        }
    }
    // Soft vegetation takes the low 16 bits, the light mode bits 16 to 23 and the count mask the
    // bits from 24 up, as the getters expect. A pass without tags gives 0x07010000.
    m_Options = softVegetation | (UInt32(lightMode) << 16) | (mask << 24);
}

bool Pass::IsPassSupported()
{
    if (!IsShaderStateSupported())
        return false;
    bool primaryColor = lighting || vertexProgram != nullptr || channels.GetChannel(kVertexCompColor) >= 0 ||
                        colorMaterial != 0;
    const ShaderDevice& device = GetShaderDevice();
    // The check may run more than once on a pass, so the previous set is released before its
    // handle is overwritten.
    if (m_SetTextures != 0)
        device.deleteSetTextures(m_SetTextures);
    // An empty vector has no first element to point at, hence the null. A returned handle of 0
    // means the device cannot run these stages.
    m_SetTextures = device.createSetTextures(int(m_Stages.size()), m_Stages.empty() ? nullptr : &m_Stages[0],
                                             primaryColor, separateSpecular);
    return m_SetTextures != 0;
}

void Pass::BuildDefaultChannels(ChannelAssigns& assigns) const
{
    assigns.Bind(kShaderChannelVertex, kVertexCompVertex);
    if (lighting)
        assigns.Bind(kShaderChannelNormal, kVertexCompNormal);
    if (colorMaterial != 0)
        assigns.Bind(kShaderChannelColor, kVertexCompColor);
    for (size_t i = 0; i < m_Stages.size(); ++i)
    {
        int dimension = -1, texGen = -1;
        FastPropertyName name;
        name.index = m_Stages[i].texEnvName;
        GetTexEnvInfoFromName(name, dimension, texGen);
        // Which channels a stage needs depends on its texture generation mode; -1 is passed on
        // when the property is unknown.
        BindTexGenChannels(assigns, int(i), texGen);
    }
    if (fragmentProgram != nullptr)
        fragmentProgram->CollectFragmentChannels(assigns);
}

void Pass::CollectChannels(ChannelAssigns& assigns, bool&)
{
    if (!channels.IsEmpty())
    {
        // A generic texture coordinate is spread over the stages that do not generate their own.
        // With two stages of which the second generates coordinates, only kVertexCompTexCoord0 is
        // bound.
        int generic = channels.GetChannel(kVertexCompTexCoord);
        if (vertexProgram == nullptr && generic >= 0)
        {
            for (size_t i = 0; i < m_Stages.size() && i < 8; ++i)
            {
                int dimension = -1, texGen = -1;
                FastPropertyName name;
                name.index = m_Stages[i].texEnvName;
                GetTexEnvInfoFromName(name, dimension, texGen);
                if (texGen <= kTexGenNone)
                    channels.Bind(generic, kVertexCompTexCoord0 + int(i));
            }
        }
        // With a vertex program the generic binding is dropped without being spread.
        channels.Unbind(kVertexCompTexCoord);
    }
    else
        BuildDefaultChannels(channels);
    assigns.MergeWith(channels);
}

} // namespace Glazewerk
