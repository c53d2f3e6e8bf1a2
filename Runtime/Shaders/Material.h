#pragma once

// The material: a shader, the property values saved for it, and the runtime property sheet built from
// both that the shader's passes read while one of them is applied. Making a pass of a material current
// (SetPass, SetPassWithShader) is how everything that draws selects what the device draws with.

#include <string>

#include "External/glazewerk/Library/FastPropertyName.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/NamedObject.h"
#include "Runtime/Shaders/KreloPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LinkedList.h"

namespace Glazewerk
{
class PropertySheet;
}
class Texture;

// What the material needs of rendering, installed by the render library at start-up; unset entries
// do nothing.
struct MaterialRenderHooks
{
    // Whether a renderer of the culling scene draws with the material.
    bool (*isMaterialUsed)(SInt32 materialInstanceID) = nullptr;
    // Flushes every camera culler's cached results.
    void (*flushCullers)() = nullptr;
    // Camera rendering must go through a render texture (a material grabs the screen).
    void (*setRender2TextureRequired)(bool required) = nullptr;
};
void SetMaterialRenderHooks(const MaterialRenderHooks& hooks);

namespace Krelo
{

class Material : public NamedObject
{
public:
    REGISTER_DERIVED_CLASS(Material, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    explicit Material(ObjectCreationMode mode);
    ~Material() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    static Material* CreateMaterial(Shader& shader, int hideFlags);
    static Material* CreateMaterial(const char* source, int hideFlags);
    static Material* CreateMaterial(const Material& other, int hideFlags);
    static Material* GetDefault();
    // The material that belongs to owner: material itself when owner owns it, else an owned copy.
    static Material* GetInstantiatedMaterial(Material* material, Object& owner);

    Shader* GetShader() const;
    // The stored reference, null when none or unresolvable.
    Shader* GetShaderReference() const;
    void SetShader(Shader* shader);

    // Makes a pass of subshader 0 current; true when the caller is to draw with it. An index outside
    // the subshader's passes logs an error and draws nothing.
    bool SetPass(int pass);
    bool SetPassWithShader(int pass, Shader* shader, int subshader);
    static void GetCurrentState(Material*& material, Shader*& shader, int& subshader, int& pass);
    int GetPassCount() const;
    std::string GetTag(const std::string& tag, bool firstSubShaderOnly, const std::string& defaultValue) const;
    bool GetRequiresRenderToTexture() const;
    void BecameVisible();
    void BecameInvisible();
    bool WantsVisibilityEvents() const { return m_WantsVisibilityEvents != 0; }

    // Render queue: bit 31 marks a queue set explicitly.
    int GetRenderQueue() const { return m_RenderQueue & 0x7FFFFFFF; }
    void SetRenderQueue(int queue) { m_RenderQueue = int(UInt32(queue) | 0x80000000u); }
    SInt32 GetOwner() const { return m_Owner; }

    float GetFloat(Glazewerk::FastPropertyName name);
    ColorRGBAf GetColor(Glazewerk::FastPropertyName name);
    const Matrix4x4f& GetMatrix(Glazewerk::FastPropertyName name);
    bool HasProperty(Glazewerk::FastPropertyName name);
    Texture* GetTexture(Glazewerk::FastPropertyName name) const;
    Vector2f GetTextureScale(Glazewerk::FastPropertyName name) const;
    Vector2f GetTextureOffset(Glazewerk::FastPropertyName name) const;
    void SetFloat(Glazewerk::FastPropertyName name, float value);
    void SetColor(Glazewerk::FastPropertyName name, const ColorRGBAf& color);
    void SetColorIndexed(Glazewerk::FastPropertyName name, int index, float value);
    void SetTexture(Glazewerk::FastPropertyName name, Texture* texture);
    void SetTextureScale(Glazewerk::FastPropertyName name, const Vector2f& scale);
    void SetTextureOffset(Glazewerk::FastPropertyName name, const Vector2f& offset);
    void SetTextureScaleAndOffsetIndexed(Glazewerk::FastPropertyName name, int index, float value);
    void SetMatrix(Glazewerk::FastPropertyName name, const Matrix4x4f& matrix);
    void SetTextureRotation(Glazewerk::FastPropertyName name, float degrees);

    void BuildProperties();
    void ClearProperties();
    // The runtime sheet, built first when needed.
    Glazewerk::PropertySheet& GetProperties();
    bool HasRuntimeProperties() const { return m_Properties != nullptr; }
    KreloPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const KreloPropertySheet& GetSavedProperties() const { return m_SavedProperties; }

private:
    void UnlinkFromShader() { m_ShaderUserNode.RemoveFromList(); }

    PPtr<Shader> m_Shader;
    Glazewerk::PropertySheet* m_Properties;
    SInt32 m_RenderQueue;
    SInt32 m_Owner;
    KreloPropertySheet m_SavedProperties;
    UInt8 m_WantsVisibilityEvents;
    ListNode<Material*> m_ShaderUserNode;
};

} // namespace Krelo
