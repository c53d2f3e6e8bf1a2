#pragma once

// A parsed shader: property sheets made from its declarations, subshaders in order of preference
// (fallback subshaders appended), programs, fallback and render-queue settings; and ParseShader,
// which builds one from shader text.

#include <memory>
#include <string>
#include <vector>

#include "External/glazewerk/Library/PropertyInfoSheet.h"
#include "External/glazewerk/Library/SubShader.h"

namespace Glazewerk
{

class Program;

class IntShader
{
public:
    IntShader();
    ~IntShader();
    IntShader(const IntShader&) = delete;
    IntShader& operator=(const IntShader&) = delete;

    // Appends fallback subshaders, resolves pass references, builds the sheets and drops the
    // subshaders this device cannot run.
    bool Link();
    // Chooses the active subshader by level of detail; queue and pass options.
    void PostLoad();
    void SetMaximumShaderLOD(int lod);
    int GetMaximumShaderLOD() const { return m_MaximumLOD; }
    void MergeProperties(const PropertyInfoSheet* normal, const PropertyInfoSheet* statics);
    // The declarations moved out of the given sheets (the parser's), merged as MergeProperties
    // does; the property sheets are built from them by Link, which the parse runs at its end.
    void TakeProperties(PropertyInfoSheet& normal, PropertyInfoSheet& statics);
    void AddSubShader(SubShader* subShader)
    {
        // Room for the few subshaders a shader has, in one allocation.
        if (m_SubShaders.empty())
            m_SubShaders.reserve(4);
        m_SubShaders.emplace_back(subShader);
    }
    void AddProgram(Program* program);
    PropertySheet* MakeProperties() const;
    const std::string* GetTag(const char* name, bool firstSubShaderOnly) const;
    std::string GetTag(const char* name, bool firstSubShaderOnly, const std::string& defaultValue) const;

    const float& GetFloat(FastPropertyName name) const;
    const Vector4f& GetVector(FastPropertyName name) const;
    const Matrix4x4f& GetMatrix(FastPropertyName name) const;
    TexEnv* GetTexEnv(FastPropertyName name) const;
    void GetTexEnvInfo(FastPropertyName name, int& dimension, int& texGen) const;

    int GetSubShaderCount() const { return int(m_SubShaders.size()); }
    SubShader& GetSubShader(int i) const { return *m_SubShaders[i]; }
    int GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    SubShader& GetActiveSubShader() const { return *m_SubShaders[m_ActiveSubShader]; }
    int GetProgramCount() const { return int(m_Programs.size()); }

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetFallback() const { return m_Fallback; }
    void SetFallback(const std::string& name) { m_Fallback = name; }
    bool IsFallbackOff() const { return m_FallbackOff; }
    void SetFallbackOff() { m_FallbackOff = true; }
    int GetQueue() const { return m_Queue; }
    bool GrabsScreen() const { return m_GrabsScreen; }
    bool IgnoresProjector() const { return m_IgnoreProjector; }
    bool HasPixelLitPasses() const { return m_HasPixelLitPasses; }
    bool WantsVisibilityEvents() const { return m_WantsVisibilityEvents; }
    int GetShadowSupport() const { return m_ShadowSupport; }
    const PropertySheet& GetProperties() const { return *m_Properties; }
    // The sheet property look-ups read first (a material's runtime sheet); null: the shader's own.
    void SetCurrentSheet(PropertySheet* sheet) { m_CurrentSheet = sheet ? sheet : m_Properties.get(); }
    PropertySheet* GetCurrentSheet() const { return m_CurrentSheet; }
    const PropertySheet& GetStaticProperties() const { return *m_StaticProperties; }
    const PropertyInfoSheet* GetPropertyInfo() const { return m_PropertyInfo.get(); }
    const PropertyInfoSheet* GetStaticPropertyInfo() const { return m_StaticPropertyInfo.get(); }

private:
    void RebuildSheets();

    std::unique_ptr<PropertySheet> m_Properties;
    std::unique_ptr<PropertySheet> m_StaticProperties;
    PropertySheet* m_CurrentSheet;
    std::unique_ptr<PropertyInfoSheet> m_PropertyInfo;
    std::unique_ptr<PropertyInfoSheet> m_StaticPropertyInfo;
    std::vector<std::unique_ptr<SubShader>> m_SubShaders;
    std::string m_Name;
    std::string m_Fallback;
    std::vector<std::unique_ptr<Program>> m_Programs;
    int m_MaximumLOD;
    int m_ActiveSubShader;
    int m_ShadowSupport;
    int m_Queue;
    bool m_FallbackOff;
    bool m_GrabsScreen;
    bool m_IgnoreProjector;
    bool m_HasPixelLitPasses;
    bool m_WantsVisibilityEvents;
};

// Parses shader text; null on any parse error, with the errors recorded (GetParseErrors).
IntShader* ParseShader(const char* text, size_t length);
IntShader* ParseShader(const std::string& text);
// Whether the text names a render queue ("Transparent+1" ...), and which.
bool ParseQueueAndOffset(const std::string& text, int& queue);

IntShader* GetCurrentShader();
void SetCurrentShader(IntShader* shader);
// The parsed shader of that name, from the installed finder (the shader assets); null without one.
typedef IntShader* (*ShaderFinderFunc)(const std::string& name);
void SetShaderFinder(ShaderFinderFunc finder);
IntShader* FindGlazewerkShader(const std::string& name);
void GetTexEnvInfoFromName(FastPropertyName name, int& dimension, int& texGen);

} // namespace Glazewerk
