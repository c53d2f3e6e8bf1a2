// The material layer's answers to the render queue, the skybox and the cameras: shaders resolved
// with replacement, queues, colours, pass flags and depth state, setting a pass, the default material.

#include "Runtime/Camera/QueueMaterialHooks.h"


#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/Pass.h"
#include "External/glazewerk/Library/PropertySheet.h"
#include "External/glazewerk/Library/SubShader.h"
#include "Runtime/Camera/RenderMaterialHooks.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
Krelo::Material* AsMaterial(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(ClassID(Material)) ? static_cast<Krelo::Material*>(object)
                                                                          : nullptr;
}

// The sub-shader, or null when the shader has no parsed form or no such sub-shader.
Glazewerk::SubShader* FindSubShader(Shader* shader, int subShader)
{
    Glazewerk::IntShader* parsed = shader != nullptr ? shader->GetGlazewerkShader() : nullptr;
    if (parsed == nullptr || subShader < 0 || subShader >= parsed->GetSubShaderCount())
        return nullptr;
    return &parsed->GetSubShader(subShader);
}

Glazewerk::Pass* FindPass(Shader* shader, int subShader, int pass)
{
    Glazewerk::SubShader* sub = FindSubShader(shader, subShader);
    return sub != nullptr && pass >= 0 && pass < sub->GetPassCount() ? &sub->GetPass(pass) : nullptr;
}

Shader* ResolveShader(Object* object, Shader* replacement, std::string const& tag, int& subShader)
{
    Krelo::Material* material = AsMaterial(object);
    if (material == nullptr)
        return nullptr;
    subShader = 0;
    if (replacement == nullptr)
    {
        Shader* shader = material->GetShader();
        return FindSubShader(shader, 0) != nullptr ? shader : nullptr;
    }
    if (tag.empty())
        return FindSubShader(replacement, 0) != nullptr ? replacement : nullptr;
    // With a tag, the replacement's sub-shader whose tag value matches the material's own.
    std::string const value = material->GetTag(tag, false, "");
    if (value.empty())
        return nullptr;
    subShader = replacement->GetSubShaderWithTagValue(tag, value);
    return subShader >= 0 ? replacement : nullptr;
}

int RenderQueue(Object* object)
{
    Krelo::Material* material = AsMaterial(object);
    return material != nullptr ? material->GetRenderQueue() : 2000;
}

bool FindColor(Object* object, Glazewerk::FastPropertyName const& property, ColorRGBAf& out)
{
    Krelo::Material* material = AsMaterial(object);
    if (material == nullptr)
        return false;
    // A colour is a vector; a property of another kind under the name reads as zeros.
    const Glazewerk::PropertySheet& sheet = material->GetProperties();
    if (const Vector4f* value = sheet.FindVector(property))
    {
        out = ColorRGBAf(value->x, value->y, value->z, value->w);
        return true;
    }
    if (sheet.FindFloat(property) == nullptr && sheet.FindMatrix(property) == nullptr &&
        sheet.FindTexEnvProperty(property) == nullptr)
        return false;
    out = ColorRGBAf(0, 0, 0, 0);
    return true;
}

int PassCount(Shader* shader, int subShader)
{
    Glazewerk::SubShader* sub = FindSubShader(shader, subShader);
    return sub != nullptr ? sub->GetPassCount() : 0;
}

UInt32 PassFlags(Shader* shader, int subShader, int pass)
{
    Glazewerk::Pass* found = FindPass(shader, subShader, pass);
    return found != nullptr ? found->GetOptions() : 0;
}

// Pixel lights are classified for an object only when its shader has pixel-lit passes; otherwise every
// light reaching it is a vertex light (a pass without a light mode runs only without pixel lights).
bool HasPixelLitPasses(Shader* shader)
{
    Glazewerk::IntShader* parsed = shader != nullptr ? shader->GetGlazewerkShader() : nullptr;
    return parsed != nullptr && parsed->HasPixelLitPasses();
}

bool SetPass(Object* object, Shader* shader, int subShader, int pass)
{
    Krelo::Material* material = AsMaterial(object);
    // Mesh draws then feed the vertex channels the applied pass reads (texture coordinates among them).
    return material != nullptr && material->SetPassWithShader(pass, shader, subShader);
}

void GetPassDepth(Shader* shader, int subShader, int pass, int& compare, bool& write)
{
    if (Glazewerk::Pass* found = FindPass(shader, subShader, pass))
    {
        compare = found->depthFunc;
        write = found->depthWrite != Glazewerk::kZWriteOff;
    }
}

void SetPassDepth(Shader* shader, int subShader, int pass, int compare, bool write)
{
    if (Glazewerk::Pass* found = FindPass(shader, subShader, pass))
    {
        found->depthFunc = compare;
        found->depthWrite = write ? Glazewerk::kZWriteOn : Glazewerk::kZWriteOff;
    }
}

Object* DefaultMaterial()
{
    return Krelo::Material::GetDefault();
}
} // namespace

void InstallQueueMaterialHooks()
{
    RenderMaterialHooks hooks;
    hooks.resolveShader = &ResolveShader;
    hooks.renderQueue = &RenderQueue;
    hooks.findColor = &FindColor;
    hooks.passCount = &PassCount;
    hooks.passFlags = &PassFlags;
    hooks.hasPixelLitPasses = &HasPixelLitPasses;
    hooks.setPass = &SetPass;
    hooks.getPassDepth = &GetPassDepth;
    hooks.setPassDepth = &SetPassDepth;
    hooks.defaultMaterial = &DefaultMaterial;
    SetRenderMaterialHooks(hooks);
}
