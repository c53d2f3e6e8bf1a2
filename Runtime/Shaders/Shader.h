#pragma once

// The shader asset: the source text of one shader, its parsed form kept for drawing, the saved
// default values materials start from and the saved static values it pushes into every material that
// uses it. Owns the built-in default shader every failed or missing shader is drawn with, the global
// level-of-detail maximum and the reload of all shaders.

#include <string>
#include <vector>

#include "Runtime/Serialize/NamedObject.h"
#include "Runtime/Shaders/KreloPropertySheet.h"
#include "Runtime/Utilities/LinkedList.h"

namespace Glazewerk
{
class IntShader;
class Pass;
class PropertySheet;
class ChannelAssigns;
} // namespace Glazewerk
namespace Krelo
{
class Material;
}
class Texture;

class Shader : public TextAsset
{
public:
    REGISTER_DERIVED_CLASS(Shader, TextAsset)
    DECLARE_OBJECT_SERIALIZE()

    explicit Shader(ObjectCreationMode mode);
    ~Shader() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Stores and parses the text; true when it gave a usable parsed form.
    bool SetScript(std::string const& source) override;
    std::string GetScriptClassName() const override;
    // The object name for data older than "2.1a1", else the name written in the source.
    std::string const& GetName() const override;

    void Parse(const char* source);
    void PostLoad();
    // Applies a pass of a subshader of the parsed form; what applying it returns. Indices are the
    // caller's to check (the material does).
    bool SetPass(int subshader, int pass);
    bool IsSupported() const;
    Glazewerk::IntShader* GetGlazewerkShader() const { return m_ParsedShader; }
    bool NeedsParsing() const { return m_NeedsParsing; }
    Glazewerk::PropertySheet* MakeProperties() const;
    std::string GetTag(const std::string& tag, bool firstSubShaderOnly, const std::string& defaultValue) const;
    int GetSubShaderWithTagValue(const std::string& tag, const std::string& value) const;
    // The channel assignments of the pass applied last.
    const Glazewerk::ChannelAssigns* GetChannels() const;
    int GetSourceChannelsMask(int subshader) const;
    void BecameVisible();
    void BecameInvisible();
    Glazewerk::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    Glazewerk::Pass* GetShadowCollectorPass() const { return m_ShadowCollectorPass; }

    // Builds the material's runtime sheet when needed, copies the static sheet in, links the material.
    void AddMaterialUser(Krelo::Material& material, ListNode<Krelo::Material*>& node);
    int GetMaterialUserCount() const;

    void SetStaticFloat(const std::string& name, float value);
    void SetStaticColor(const std::string& name, const ColorRGBAf& color);
    void SetStaticTexture(const std::string& name, Texture* texture);
    float GetStaticFloat(const std::string& name) const;
    ColorRGBAf GetStaticColor(const std::string& name) const;
    Texture* GetStaticTexture(const std::string& name) const;

    KreloPropertySheet& GetDefaultProperties() { return m_DefaultProperties; }
    KreloPropertySheet& GetStaticProperties() { return m_StaticProperties; }

    static Shader* GetDefault();
    static Glazewerk::IntShader* GetDefaultGlazewerkShader();
    static int GetGlobalMaximumShaderLOD();
    static void SetGLobalMaximumShaderLOD(int lod);
    static void DeleteAllShaders(std::vector<int>& ids);
    static void RecreateAllShaders(const std::vector<int>& ids);
    static void ReloadAllShaders();
    // The shader and subshader of the pass applied last through SetPass.
    static Shader* s_CurrentShader;
    static int s_CurrentSubshaderIndex;

private:
    void DeleteParsedShader();

    bool m_NeedsParsing;
    Glazewerk::IntShader* m_ParsedShader;
    Glazewerk::Pass* m_ShadowCasterPass;
    Glazewerk::Pass* m_ShadowCollectorPass;
    KreloPropertySheet m_DefaultProperties;
    KreloPropertySheet m_StaticProperties;
    List m_MaterialUsers;
};

// The shader system's start-up (engine graphics): the pass device, the shader runtime with its global
// property sheets, the base state and the built-in default shader. Shaders made earlier start it too.
void InitializeShaders();
// At engine shutdown: the built-in default parsed shader, then the shader runtime.
void CleanupShaders();
// The first pass whose "LIGHTMODE" tag names the light mode (10 shadow caster, 11 collector).
Glazewerk::Pass* FindLightModePass(Glazewerk::IntShader* shader, int type);
