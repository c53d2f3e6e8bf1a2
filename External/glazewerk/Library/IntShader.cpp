// Parsed shaders: linking (fallback, pass references, support), level-of-detail selection, render
// queues and property look-ups through the current sheet and the global sheets.

#include "External/glazewerk/Library/IntShader.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "External/glazewerk/Library/Program.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Glazewerk
{

namespace
{
// Links parsed shaders, picks the subshader to draw with and answers property look-ups. Link must
// come before PostLoad, because it appends fallback subshaders, builds the sheets and removes what
// the device cannot run, while PostLoad chooses among those left and derives queue and pass flags
// from the choice. Look-ups read the current sheet first, then the global sheets, then a constant
// default. The current shader is shared state: passes reach texture declarations through it while
// their channels are collected, so Link sets it and leaves it set.
IntShader* s_CurrentShader = nullptr;
ShaderFinderFunc s_ShaderFinder = nullptr;

struct QueueName
{
    const char* name;
    int value;
};
const QueueName kQueueNames[] = {{"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};

// Global sheets in look-up order: the light's before the shared one.
template<class Found>
bool FindInGlobals(Found find)
{
    const GlobalSheetIndex order[] = {kGlobalSheetLight, kGlobalSheetShared};
    for (GlobalSheetIndex i : order)
        if (GlobalPropertySheet* sheet = GetGlobalProperties(i))
            if (find(*sheet))
                return true;
    return false;
}

// A value as the current sheet remembers finding it; else found in that sheet or the global sheets
// (the fallback when none holds it), and remembered.
template<class T>
const T& LookUpValue(const PropertySheet& current, PropertySheet::LookupKind kind, FastPropertyName name,
                     const T* (PropertySheet::*find)(FastPropertyName) const, const T& fallback)
{
    // A remembered result skips the search entirely, including the one through the global sheets.
    if (const void* known = current.RecallLookup(kind, name))
        return *static_cast<const T*>(known);
    const T* result = (current.*find)(name);
    if (result == nullptr)
        FindInGlobals([&](const PropertySheet& sheet) {
            result = (sheet.*find)(name);
            return result != nullptr;
        });
    if (result == nullptr)
        result = &fallback;
    // The fallback is remembered by address like any other result, so it has to outlive the sheet;
    // the getters pass function-level statics for that reason.
    current.RememberLookup(kind, name, result);
    return *result;
}
} // namespace

IntShader* GetCurrentShader()
{
    return s_CurrentShader;
}

void SetCurrentShader(IntShader* shader)
{
    s_CurrentShader = shader;
}

void SetShaderFinder(ShaderFinderFunc finder)
{
    s_ShaderFinder = finder;
}

IntShader* FindGlazewerkShader(const std::string& name)
{
    return s_ShaderFinder ? s_ShaderFinder(name) : nullptr;
}

void GetTexEnvInfoFromName(FastPropertyName name, int& dimension, int& texGen)
{
    // Both outputs are set even without a current shader, so callers can read -1 as unknown.
    dimension = texGen = -1;
    if (s_CurrentShader != nullptr)
        s_CurrentShader->GetTexEnvInfo(name, dimension, texGen);
}

IntShader::IntShader()
    : m_Properties(new PropertySheet()), m_StaticProperties(new PropertySheet()), m_MaximumLOD(-1),
      m_ActiveSubShader(0), m_ShadowSupport(0), m_Queue(2000), m_FallbackOff(false), m_GrabsScreen(false),
      m_IgnoreProjector(false), m_HasPixelLitPasses(false), m_WantsVisibilityEvents(false)
{
    m_CurrentSheet = m_Properties.get();
}

IntShader::~IntShader()
{
    if (s_CurrentShader == this)
        s_CurrentShader = nullptr;
    // Left to themselves, members are destroyed in reverse order of declaration, which would take
    // the programs first. Clearing here makes the subshaders and their passes go while the
    // programs still exist.
    m_SubShaders.clear();
    m_Programs.clear();
}

void IntShader::AddProgram(Program* program)
{
    // The shader takes ownership of the program; null is ignored.
    if (program != nullptr)
        m_Programs.emplace_back(program);
}

void IntShader::RebuildSheets()
{
    if (!m_PropertyInfo)
        m_PropertyInfo.reset(new PropertyInfoSheet());
    if (!m_StaticPropertyInfo)
        m_StaticPropertyInfo.reset(new PropertyInfoSheet());
    m_Properties.reset(m_PropertyInfo->MakeSheet());
    m_StaticProperties.reset(m_StaticPropertyInfo->MakeSheet());
    // The old sheet has just been destroyed, so the pointer must move to the new one. This also
    // drops a sheet set through SetCurrentSheet, which has to be set again after a rebuild.
    m_CurrentSheet = m_Properties.get();
}

void IntShader::MergeProperties(const PropertyInfoSheet* normal, const PropertyInfoSheet* statics)
{
    if (!m_PropertyInfo)
        m_PropertyInfo.reset(new PropertyInfoSheet());
    if (!m_StaticPropertyInfo)
        m_StaticPropertyInfo.reset(new PropertyInfoSheet());
    m_PropertyInfo->MergeProperties(normal);
    m_StaticPropertyInfo->MergeProperties(statics);
    // Unlike TakeProperties, which leaves this to Link, the sheets are rebuilt at once, so
    // references into the old ones end here.
    RebuildSheets();
}

bool IntShader::Link()
{
    // Fallback subshaders, copied.
    if (!m_Fallback.empty())
    {
        IntShader* fallback = FindGlazewerkShader(m_Fallback);
        // A shader naming itself is refused: the loop below would append to the very list it is
        // counting and never reach its end.
        if (fallback != nullptr && fallback != this)
        {
            // Copies go behind the shader's own subshaders, which therefore stay preferred. This
            // runs before pass references are resolved, so the copied ones are resolved too.
            for (int i = 0; i < fallback->GetSubShaderCount(); ++i)
                m_SubShaders.emplace_back(new SubShader(fallback->GetSubShader(i)));
        }
        else
            printf_console("Shader '%s': fallback shader '%s' not found\n", m_Name.c_str(), m_Fallback.c_str());
    }
    // Pass references.
    for (std::unique_ptr<SubShader>& sub : m_SubShaders)
        sub->ResolveUsePasses();
    // Property sheets from the declarations.
    SetCurrentShader(this);
    // The sheets must exist before channels are collected, since each texture stage asks the
    // current shader's sheet for its texture generation mode.
    RebuildSheets();
    // Subshaders this device cannot run.
    for (size_t i = m_SubShaders.size(); i-- > 0;)
        if (!m_SubShaders[i]->IsSubShaderSupported())
            m_SubShaders.erase(m_SubShaders.begin() + i);
    // Channels and the grab flag.
    m_GrabsScreen = false;
    // Only the merged grab flag is kept from this loop; the channels gathered here are thrown
    // away, while each pass keeps its own. Unsupported subshaders are already gone and cannot set
    // the flag.
    ChannelAssigns scratch;
    for (std::unique_ptr<SubShader>& sub : m_SubShaders)
        sub->CollectChannels(scratch, m_GrabsScreen);
    return true;
}

void IntShader::PostLoad()
{
    // Link can leave no subshader at all; the earlier index, queue and flags then stay as they
    // were.
    if (m_SubShaders.empty())
        return;
    // Active subshader by level of detail.
    int lod = m_MaximumLOD == -1 ? g_GlobalMaximumShaderLOD : m_MaximumLOD;
    // The first subshader within the limit wins, and the last one serves when none fits. With
    // levels 600, 300 and 100, a limit of 400 picks index 1, and a limit of 50 picks index 2
    // although 100 exceeds it.
    m_ActiveSubShader = int(m_SubShaders.size()) - 1;
    for (size_t i = 0; i < m_SubShaders.size(); ++i)
        if (m_SubShaders[i]->lod <= lod)
        {
            m_ActiveSubShader = int(i);
            break;
        }
    SubShader& active = *m_SubShaders[m_ActiveSubShader];
    // Queue and projector.
    m_Queue = 2000;
    if (const std::string* queue = FindTag(active.GetTags(), "QUEUE"))
    {
        if (!ParseQueueAndOffset(*queue, m_Queue))
        {
            m_Queue = 2000;
            ErrorString("Undefined Queue: '" + *queue + "'");
        }
    }
    const std::string* ignore = FindTag(active.GetTags(), "IGNOREPROJECTOR");
    m_IgnoreProjector = ignore && strcasecmp(ignore->c_str(), "true") == 0;
    // Pass options of every subshader: replacement by tag draws with other subshaders than the active
    // one, whose passes would otherwise carry no light mode and never run.
    for (std::unique_ptr<SubShader>& sub : m_SubShaders)
        for (int i = 0; i < sub->GetPassCount(); ++i)
            sub->GetPass(i).SetupPassOptions();
    // What the active subshader's passes want.
    m_WantsVisibilityEvents = false;
    // These flags are cleared first because PostLoad runs again whenever the level-of-detail limit
    // changes, and another subshader may become active.
    m_ShadowSupport = 0;
    m_HasPixelLitPasses = false;
    for (int i = 0; i < active.GetPassCount(); ++i)
    {
        Pass& pass = active.GetPass(i);
        if (pass.WantsVisibilityEvents())
            m_WantsVisibilityEvents = true;
        int mode = pass.GetLightMode();
        if (mode == kLightModePixelOnly || mode == kLightModePixel)
            m_HasPixelLitPasses = true;
        m_ShadowSupport |= pass.GetSupportsShadows();
    }
}

void IntShader::SetMaximumShaderLOD(int lod)
{
    if (lod == m_MaximumLOD)
        return;
    m_MaximumLOD = lod;
    // A new limit can change the active subshader, so everything derived from it is worked out
    // again.
    PostLoad();
}

PropertySheet* IntShader::MakeProperties() const
{
    // The caller owns the copy and can change it without touching the shader's defaults.
    return new PropertySheet(*m_Properties);
}

const std::string* IntShader::GetTag(const char* name, bool firstSubShaderOnly) const
{
    for (size_t i = 0; i < m_SubShaders.size(); ++i)
    {
        // The pointer refers to the subshader's own tag storage, so it must not be kept beyond
        // that subshader.
        if (const std::string* value = FindTag(m_SubShaders[i]->GetTags(), name))
            return value;
        if (firstSubShaderOnly)
            break;
    }
    return nullptr;
}

std::string IntShader::GetTag(const char* name, bool firstSubShaderOnly, const std::string& defaultValue) const
{
    const std::string* value = GetTag(name, firstSubShaderOnly);
    return value ? *value : defaultValue;
}

const float& IntShader::GetFloat(FastPropertyName name) const
{
    static const float kZero = 0.0f;
    return LookUpValue(*m_CurrentSheet, PropertySheet::kLookupFloat, name, &PropertySheet::FindFloat, kZero);
}

const Vector4f& IntShader::GetVector(FastPropertyName name) const
{
    static const Vector4f kZero(0, 0, 0, 0);
    return LookUpValue(*m_CurrentSheet, PropertySheet::kLookupVector, name, &PropertySheet::FindVector, kZero);
}

const Matrix4x4f& IntShader::GetMatrix(FastPropertyName name) const
{
    // Built once on first use; a missing matrix thus reads as identity, where floats and vectors
    // read as zero.
    static const Matrix4x4f kIdentity = [] {
        Matrix4x4f identity;
        identity.SetIdentity();
        return identity;
    }();
    return LookUpValue(*m_CurrentSheet, PropertySheet::kLookupMatrix, name, &PropertySheet::FindMatrix, kIdentity);
}

// Tries in turn the current sheet's environment if it has a texture, the shared global sheet under
// the property's default texture name, the global sheets under the property's own name, then the
// textureless environment, and last the default.
TexEnv* IntShader::GetTexEnv(FastPropertyName name) const
{
    // One object serves every missing property and is never deleted, so a change made through the
    // returned pointer would show up for all of them.
    static TexEnv* s_Default = new TexEnv();
    TexEnv* own = nullptr;
    if (const PropertySheet::TexEnvProperty* property = m_CurrentSheet->FindTexEnvProperty(name))
    {
        own = property->texEnv;
        if (own->GetTextureInstanceID() != 0)
            return own;
        GlobalPropertySheet* shared = GetGlobalProperties(kGlobalSheetShared);
        if (shared && own->GetDefaultTextureName().IsValid())
            if (TexEnv* global = shared->GetTexEnv(own->GetDefaultTextureName()))
                return global;
    }
    TexEnv* result = nullptr;
    FindInGlobals([&](const PropertySheet& sheet) {
        result = sheet.GetTexEnv(name);
        return result != nullptr;
    });
    if (result)
        return result;
    // A declared property without a texture keeps its own environment (dimension, texture
    // generation, matrix); only a missing property gets the shared default.
    return own ? own : s_Default;
}

void IntShader::GetTexEnvInfo(FastPropertyName name, int& dimension, int& texGen) const
{
    dimension = texGen = -1;
    // A declared environment is enough here even without a texture, because only its dimension and
    // texture generation are wanted.
    const TexEnv* env = m_CurrentSheet->GetTexEnv(name);
    if (env == nullptr)
        FindInGlobals([&](const PropertySheet& sheet) {
            env = sheet.GetTexEnv(name);
            return env != nullptr;
        });
    if (env != nullptr)
    {
        dimension = env->GetUsedDimension();
        texGen = env->GetTexGen();
    }
}

// Matches a queue name without regard to case, then adds an optional signed offset:
// "Transparent+1" gives 3000 + 1 = 3001. The output is written only on success, so a failing
// caller keeps its old value.
bool ParseQueueAndOffset(const std::string& text, int& queue)
{
    std::string upper = text;
    for (char& c : upper)
        c = char(std::toupper((unsigned char)c));
    for (const QueueName& q : kQueueNames)
    {
        size_t length = std::strlen(q.name);
        if (upper.compare(0, length, q.name) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = q.value;
            return true;
        }
        const char* start = upper.c_str() + length;
        // strtol skips leading blanks by itself, so "Geometry +1" has to be turned away here.
        if (std::isspace((unsigned char)*start))
            continue;
        char* end = nullptr;
        long offset = std::strtol(start, &end, 10);
        // No digits were read, so the text merely begins with a queue name, as "GeometryX" does.
        if (end == start)
            continue;
        // Offsets beyond a queue's range are clamped so the sum stays a 32-bit integer.
        if (offset > 1000000)
            offset = 1000000;
        if (offset < -1000000)
            offset = -1000000;
        queue = q.value + int(offset);
        return true;
    }
    return false;
}

void IntShader::TakeProperties(PropertyInfoSheet& normal, PropertyInfoSheet& statics)
{
    if (!m_PropertyInfo)
        m_PropertyInfo.reset(new PropertyInfoSheet());
    if (!m_StaticPropertyInfo)
        m_StaticPropertyInfo.reset(new PropertyInfoSheet());
    // The property sheets still reflect the old declarations until RebuildSheets runs.
    m_PropertyInfo->TakeProperties(normal);
    m_StaticPropertyInfo->TakeProperties(statics);
}

} // namespace Glazewerk
