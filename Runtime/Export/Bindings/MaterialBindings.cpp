// The bindings of materials, property blocks and shaders: materials made from text, shaders or other
// materials, their properties by name, per-draw property blocks and the values every shader sees.

#include <cstring>
#include <mutex>

#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/PropertySheet.h"
#include "External/glazewerk/Library/ShaderKeywords.h"
#include "External/glazewerk/Library/TexEnv.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Mono/WrapperOwnedNatives.h"
#include "Runtime/Export/Bindings/PropertyBlockBinding.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// The property id of a managed name: short ASCII names are interned from a stack copy, others
// through UTF-8.
Glazewerk::FastPropertyName PropertyName(MonoString* name)
{
    // The null check has to come first, since the next steps read the string's length and
    // characters. Every binding that resolves a name through here therefore raises on a null name,
    // without its own test.
    if (name == nullptr)
        RaiseNullException("The property name is null");
    Glazewerk::FastPropertyName property;
    int length = mono_string_length(name);
    char buffer[256];
    // The length test guards the copy: 255 characters fill buffer[0] to buffer[254] and leave
    // buffer[255] for the terminator, while a name of 256 goes to the UTF-8 path without touching
    // the buffer. A short name with a non-ASCII character fails the second test and takes that
    // path too.
    if (length <= 255 && FastTestAndConvertUtf16ToAscii(buffer, mono_string_chars(name), length))
    {
        // The terminator is written here because SetName is given no length; an empty name ends at
        // buffer[0].
        buffer[length] = 0;
        property.SetName(buffer);
        return property;
    }
    // The temporary string lives until the end of this statement, long enough for SetName to read
    // its characters.
    property.SetName(MonoStringToCpp(name).c_str());
    return property;
}

// The receiver of a material binding. It is called inside the InvokeBinding lambda, so that a
// failure to resolve the object arises there and not in the bare entry point.
Krelo::Material& MaterialOf(MonoObject* self)
{
    return GetReference<Krelo::Material>(self);
}

// A property block shared by the managed object (first field) and queued draws, freed with its last
// owner.
struct ScriptPropertyBlock
{
    MaterialPropertyBlock block;
    // Held while the count is lowered. It is part of the block, so it must be released before the
    // block is deleted.
    std::recursive_mutex lock;
    // Starts at one for the managed object whose field receives the new block.
    int references = 1;
};

// Returns the field itself by reference, not a copy of the pointer, so that InitBlock can store a
// block in it and DestroyBlock can clear it.
ScriptPropertyBlock*& BlockField(MonoObject* self)
{
    if (self == nullptr)
        RaiseNullException(self);
    // The managed class's IntPtr field, at the offset the runtime gives.
    static MonoClassField* field = nullptr;
    // Looked up once, from the class of the first object passed in, then reused for later calls.
    // Callers must therefore pass objects that share that field layout. A failed lookup leaves the
    // static null, so the next call tries again.
    if (field == nullptr)
        field = mono_class_get_field_from_name(mono_object_get_class(self), "m_Ptr");
    if (field == nullptr)
        RaiseMonoException("MaterialPropertyBlock has no m_Ptr field");
    // Mono's field offset for a reference type counts the object header, so it is added to the
    // object's own address.
    return *reinterpret_cast<ScriptPropertyBlock**>(reinterpret_cast<char*>(self) + mono_field_get_offset(field));
}

// The block for bindings that need one to exist. InitBlock and DestroyBlock use BlockField
// directly, because for them an empty field is a normal state.
ScriptPropertyBlock& BlockOf(MonoObject* self)
{
    ScriptPropertyBlock* block = BlockField(self);
    // The field is null after DestroyBlock, and also before InitBlock has run; both cases raise
    // the same message.
    if (block == nullptr)
        RaiseNullException("The property block was destroyed");
    return *block;
}

// The creating bindings build the material as the argument of this call, so if creation raises,
// the managed object stays unbound.
void Bind(MonoObject* self, Object* object)
{
    SetWrappedPtr(self, object);
}
} // namespace

// ---- Material ----

KRELO_BINDING void Material_CUSTOM_Internal_CreateWithString(MonoObject* self, MonoString* source)
{
    // The int result is a placeholder: the lambda has to return something, and the binding itself
    // is void. The other void bindings here follow the same pattern.
    InvokeBinding<int>([&] {
        // Text brings a shader into being as well as a material, so both types must pass the check
        // before anything is made. The two bindings below start from an existing object and check
        // the material type alone.
        RequireScriptCreatable<Shader>();
        RequireScriptCreatable<Krelo::Material>();
        // A null source is treated as empty text and does not raise here.
        std::string text = source != nullptr ? MonoStringToCpp(source) : std::string();
        Bind(self, Krelo::Material::CreateMaterial(text.c_str(), 0));
        return 0;
    });
}

KRELO_BINDING void Material_CUSTOM_Internal_CreateWithShader(MonoObject* self, MonoObject* shader)
{
    InvokeBinding<int>([&] {
        // The source is resolved before the creation check, so a bad argument is reported first
        // and no material is made.
        Shader& from = GetReference<Shader>(shader);
        RequireScriptCreatable<Krelo::Material>();
        Bind(self, Krelo::Material::CreateMaterial(from, 0));
        return 0;
    });
}

KRELO_BINDING void Material_CUSTOM_Internal_CreateWithMaterial(MonoObject* self, MonoObject* source)
{
    InvokeBinding<int>([&] {
        Krelo::Material& from = GetReference<Krelo::Material>(source);
        RequireScriptCreatable<Krelo::Material>();
        Bind(self, Krelo::Material::CreateMaterial(from, 0));
        return 0;
    });
}

KRELO_BINDING MonoObject* Material_Get_Custom_PropShader(MonoObject* self)
{
    return InvokeBinding<MonoObject*>([&] { return ObjectToMonoObjectImpl(MaterialOf(self).GetShader()); });
}

KRELO_BINDING void Material_Set_Custom_PropShader(MonoObject* self, MonoObject* shader)
{
    InvokeBinding<int>([&] {
        // The shader is optional: a null managed reference is handed on as a null pointer, unlike
        // in the constructor, which requires one.
        MaterialOf(self).SetShader(GetOptionalReference<Shader>(shader));
        return 0;
    });
}

KRELO_BINDING int Material_Get_Custom_PropPassCount(MonoObject* self)
{
    return InvokeBinding<int>([&] { return MaterialOf(self).GetPassCount(); });
}

KRELO_BINDING int Material_Get_Custom_PropRenderQueue(MonoObject* self)
{
    return InvokeBinding<int>([&] { return MaterialOf(self).GetRenderQueue(); });
}

KRELO_BINDING void Material_Set_Custom_PropRenderQueue(MonoObject* self, int queue)
{
    InvokeBinding<int>([&] {
        MaterialOf(self).SetRenderQueue(queue);
        return 0;
    });
}

KRELO_BINDING MonoBoolean Material_CUSTOM_HasProperty(MonoObject* self, MonoString* name)
{
    return InvokeBinding<MonoBoolean>([&] { return MonoBoolean(MaterialOf(self).HasProperty(PropertyName(name))); });
}

KRELO_BINDING float Material_CUSTOM_GetFloat(MonoObject* self, MonoString* name)
{
    return InvokeBinding<float>([&] { return MaterialOf(self).GetFloat(PropertyName(name)); });
}

KRELO_BINDING void Material_CUSTOM_SetFloat(MonoObject* self, MonoString* name, float value)
{
    InvokeBinding<int>([&] {
        MaterialOf(self).SetFloat(PropertyName(name), value);
        return 0;
    });
}

KRELO_BINDING void Material_CUSTOM_GetColor(MonoObject* self, MonoString* name, ColorRGBAf* out)
{
    // The result is assigned after the material and the name have both been resolved, so if either
    // raises, the caller's struct keeps its old value. The matrix, scale and offset getters work
    // the same way.
    InvokeBinding<int>([&] {
        *out = MaterialOf(self).GetColor(PropertyName(name));
        return 0;
    });
}

KRELO_BINDING void Material_CUSTOM_SetColor(MonoObject* self, MonoString* name, ColorRGBAf const* color)
{
    InvokeBinding<int>([&] {
        MaterialOf(self).SetColor(PropertyName(name), *color);
        return 0;
    });
}

KRELO_BINDING void Material_CUSTOM_GetMatrix(MonoObject* self, MonoString* name, Matrix4x4f* out)
{
    InvokeBinding<int>([&] {
        *out = MaterialOf(self).GetMatrix(PropertyName(name));
        return 0;
    });
}

KRELO_BINDING void Material_CUSTOM_SetMatrix(MonoObject* self, MonoString* name, Matrix4x4f const* matrix)
{
    InvokeBinding<int>([&] {
        MaterialOf(self).SetMatrix(PropertyName(name), *matrix);
        return 0;
    });
}

KRELO_BINDING MonoObject* Material_CUSTOM_GetTexture(MonoObject* self, MonoString* name)
{
    return InvokeBinding<MonoObject*>(
        [&] { return ObjectToMonoObjectImpl(MaterialOf(self).GetTexture(PropertyName(name))); });
}

KRELO_BINDING void Material_CUSTOM_SetTexture(MonoObject* self, MonoString* name, MonoObject* texture)
{
    InvokeBinding<int>([&] {
        // Null is accepted as the texture here, whereas Shader_CUSTOM_SetGlobalTexture needs a
        // live one.
        MaterialOf(self).SetTexture(PropertyName(name), GetOptionalReference<Texture>(texture));
        return 0;
    });
}

KRELO_BINDING void Material_CUSTOM_Internal_GetTextureScale(MonoObject* self, MonoString* name, Vector2f* out)
{
    InvokeBinding<int>([&] {
        *out = MaterialOf(self).GetTextureScale(PropertyName(name));
        return 0;
    });
}

KRELO_BINDING void Material_CUSTOM_Internal_GetTextureOffset(MonoObject* self, MonoString* name, Vector2f* out)
{
    InvokeBinding<int>([&] {
        *out = MaterialOf(self).GetTextureOffset(PropertyName(name));
        return 0;
    });
}

KRELO_BINDING void Material_CUSTOM_SetTextureScale(MonoObject* self, MonoString* name, Vector2f const* scale)
{
    InvokeBinding<int>([&] {
        MaterialOf(self).SetTextureScale(PropertyName(name), *scale);
        return 0;
    });
}

KRELO_BINDING void Material_CUSTOM_SetTextureOffset(MonoObject* self, MonoString* name, Vector2f const* offset)
{
    InvokeBinding<int>([&] {
        MaterialOf(self).SetTextureOffset(PropertyName(name), *offset);
        return 0;
    });
}

KRELO_BINDING MonoString* Material_CUSTOM_GetTag(MonoObject* self, MonoString* tag, MonoBoolean searchFallbacks,
                                                 MonoString* defaultValue)
{
    return InvokeBinding<MonoString*>([&] {
        // Null strings become empty ones, both for the default and for the tag name, so neither
        // raises here.
        std::string fallback = defaultValue != nullptr ? MonoStringToCpp(defaultValue) : std::string();
        std::string name = tag != nullptr ? MonoStringToCpp(tag) : std::string();
        // The flag is inverted because the native parameter has the opposite sense:
        // searchFallbacks true is passed on as false.
        return MonoStringNew(MaterialOf(self).GetTag(name, !searchFallbacks, fallback));
    });
}

KRELO_BINDING void Material_CUSTOM_Lerp(MonoObject* self, MonoObject* start, MonoObject* end, float t)
{
    InvokeBinding<int>([&] {
        // Both ends are resolved before the receiver's properties are touched, so a bad argument
        // leaves the receiver as it was.
        Krelo::Material& a = GetReference<Krelo::Material>(start);
        Krelo::Material& b = GetReference<Krelo::Material>(end);
        // Keeps the blend between the two ends: 1.5 becomes 1 and -0.2 becomes 0. NaN fails both
        // comparisons and goes through unchanged.
        float clamped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        // Only property values are blended into the receiver's sheet; this binding does not assign
        // the receiver's shader.
        MaterialOf(self).GetProperties().LerpProperties(a.GetProperties(), b.GetProperties(), clamped);
        return 0;
    });
}

KRELO_BINDING void Material_CUSTOM_CopyPropertiesFromMaterial(MonoObject* self, MonoObject* source)
{
    InvokeBinding<int>([&] {
        Krelo::Material& from = GetReference<Krelo::Material>(source);
        Krelo::Material& to = MaterialOf(self);
        Glazewerk::PropertySheet& sheet = to.GetProperties();
        // Works on the property sheets alone, so the receiver's shader is not reassigned. Both
        // materials are resolved above, before the sheet is changed.
        sheet.AddSheet(from.GetProperties(), true);
        return 0;
    });
}

KRELO_BINDING MonoBoolean Material_CUSTOM_SetPass(MonoObject* self, int pass)
{
    return InvokeBinding<MonoBoolean>([&] { return MonoBoolean(MaterialOf(self).SetPass(pass)); });
}

// ---- MaterialPropertyBlock ----

MaterialPropertyBlock const& GetScriptPropertyBlock(MonoObject* managed)
{
    // Neither the count nor the lock is taken, so the reference is good only while something still
    // owns the block. Raises if the managed object holds none.
    return BlockOf(managed).block;
}

KRELO_BINDING void MaterialPropertyBlock_CUSTOM_InitBlock(MonoObject* self)
{
    InvokeBinding<int>([&] {
        // Adopt pairs with WrapperOwnedNatives::Delete in DestroyBlock, so the block must not be
        // freed by a plain delete. The old field value is not read, so the object should hold no
        // block when this runs.
        BlockField(self) = WrapperOwnedNatives::Adopt(new ScriptPropertyBlock());
        return 0;
    });
}

KRELO_BINDING void MaterialPropertyBlock_CUSTOM_DestroyBlock(MonoObject* self)
{
    InvokeBinding<int>([&] {
        ScriptPropertyBlock*& field = BlockField(self);
        ScriptPropertyBlock* block = field;
        // Cleared before the count is lowered, so a second destroy finds null and does nothing,
        // and later use through BlockOf raises instead of reaching a released block.
        field = nullptr;
        if (block == nullptr)
            return 0;
        // Carries the decision out of the locked scope, since the guard must unlock the mutex
        // before the memory holding it is freed.
        bool last;
        {
            std::lock_guard<std::recursive_mutex> guard(block->lock);
            // With one owner the count goes from 1 to 0 and the block is deleted below; with two
            // it goes to 1 and the block stays for the other owner.
            last = --block->references <= 0;
        }
        if (last)
            WrapperOwnedNatives::Delete(block);
        return 0;
    });
}

KRELO_BINDING void MaterialPropertyBlock_CUSTOM_Clear(MonoObject* self)
{
    InvokeBinding<int>([&] {
        // Empties the block in place; the managed object keeps the same block and its count is
        // unchanged.
        BlockOf(self).block.Clear();
        return 0;
    });
}

KRELO_BINDING void MaterialPropertyBlock_CUSTOM_AddFloat(MonoObject* self, int name, float value)
{
    InvokeBinding<int>([&] {
        // The name is already an int id, so no string is converted per call.
        // Shader_CUSTOM_PropertyToID gives the id of a managed name.
        BlockOf(self).block.AddFloat(name, value);
        return 0;
    });
}

KRELO_BINDING void MaterialPropertyBlock_CUSTOM_AddVector(MonoObject* self, int name, float const* value)
{
    InvokeBinding<int>([&] {
        // The pointer must lead to four consecutive floats, the same layout AddColor builds below.
        BlockOf(self).block.AddVector(name, value);
        return 0;
    });
}

KRELO_BINDING void MaterialPropertyBlock_CUSTOM_AddColor(MonoObject* self, int name, ColorRGBAf const* color)
{
    InvokeBinding<int>([&] {
        // A colour goes into the block as a plain vector in the order r, g, b, a, with no
        // conversion of its values here.
        const float value[4] = {color->r, color->g, color->b, color->a};
        BlockOf(self).block.AddVector(name, value);
        return 0;
    });
}

KRELO_BINDING void MaterialPropertyBlock_CUSTOM_AddMatrix(MonoObject* self, int name, Matrix4x4f const* matrix)
{
    InvokeBinding<int>([&] {
        BlockOf(self).block.AddMatrix(name, *matrix);
        return 0;
    });
}

// ---- Shader ----

KRELO_BINDING MonoObject* Shader_CUSTOM_Find(MonoString* name)
{
    // The return type is spelled out because one path returns nullptr and the other a MonoObject*,
    // which would not deduce to a single type.
    return InvokeBinding<MonoObject*>([&]() -> MonoObject* {
        ScriptMapper* mapper = GetScriptMapperPtr();
        // A null name gives a null result here, not an exception as in the property bindings.
        if (mapper == nullptr || name == nullptr)
            return nullptr;
        return ObjectToMonoObjectImpl(mapper->GetShader(MonoStringToCpp(name)));
    });
}

KRELO_BINDING void Shader_CUSTOM_ClearAll()
{
    InvokeBinding<int>([&] {
        // Despite the binding's name, what it runs is a reload of all shaders; it takes no
        // receiver.
        Shader::ReloadAllShaders();
        return 0;
    });
}

KRELO_BINDING MonoBoolean Shader_Get_Custom_PropIsSupported(MonoObject* self)
{
    return InvokeBinding<MonoBoolean>([&] { return MonoBoolean(GetReference<Shader>(self).IsSupported()); });
}

KRELO_BINDING int Shader_Get_Custom_PropMaximumLOD(MonoObject* self)
{
    return InvokeBinding<int>([&] {
        Glazewerk::IntShader* parsed = GetReference<Shader>(self).GetGlazewerkShader();
        // A shader may have no parsed form; -1 then stands for having no limit to report.
        return parsed != nullptr ? parsed->GetMaximumShaderLOD() : -1;
    });
}

KRELO_BINDING void Shader_Set_Custom_PropMaximumLOD(MonoObject* self, int lod)
{
    InvokeBinding<int>([&] {
        // Without a parsed form the value is dropped, so the getter goes on returning -1.
        if (Glazewerk::IntShader* parsed = GetReference<Shader>(self).GetGlazewerkShader())
            parsed->SetMaximumShaderLOD(lod);
        return 0;
    });
}

KRELO_BINDING int Shader_Get_Custom_PropGlobalMaximumLOD()
{
    // Called without InvokeBinding: there is no managed object or string to resolve.
    return Shader::GetGlobalMaximumShaderLOD();
}

KRELO_BINDING void Shader_Set_Custom_PropGlobalMaximumLOD(int lod)
{
    InvokeBinding<int>([&] {
        Shader::SetGLobalMaximumShaderLOD(lod);
        return 0;
    });
}

KRELO_BINDING int Shader_Get_Custom_PropRenderQueue(MonoObject* self)
{
    return InvokeBinding<int>([&] {
        Glazewerk::IntShader* parsed = GetReference<Shader>(self).GetGlazewerkShader();
        // 2000 is the queue reported when there is no parsed shader to ask.
        return parsed != nullptr ? parsed->GetQueue() : 2000;
    });
}

KRELO_BINDING int Shader_CUSTOM_PropertyToID(MonoString* name)
{
    // Uses the same interning as the by-name bindings, so the id matches the one they look up. A
    // null name raises.
    return InvokeBinding<int>([&] { return int(PropertyName(name).index); });
}

KRELO_BINDING float Shader_CUSTOM_GetStaticFloat(MonoObject* self, MonoString* name)
{
    return InvokeBinding<float>([&] { return GetReference<Shader>(self).GetStaticFloat(MonoStringToCpp(name)); });
}

KRELO_BINDING void Shader_CUSTOM_SetStaticFloat(MonoObject* self, MonoString* name, float value)
{
    InvokeBinding<int>([&] {
        // These per-shader values are addressed by the string itself, not by an interned property
        // id.
        GetReference<Shader>(self).SetStaticFloat(MonoStringToCpp(name), value);
        return 0;
    });
}

KRELO_BINDING void Shader_CUSTOM_GetStaticColor(MonoObject* self, MonoString* name, ColorRGBAf* out)
{
    InvokeBinding<int>([&] {
        *out = GetReference<Shader>(self).GetStaticColor(MonoStringToCpp(name));
        return 0;
    });
}

KRELO_BINDING void Shader_CUSTOM_SetStaticColor(MonoObject* self, MonoString* name, ColorRGBAf const* color)
{
    InvokeBinding<int>([&] {
        GetReference<Shader>(self).SetStaticColor(MonoStringToCpp(name), *color);
        return 0;
    });
}

KRELO_BINDING MonoObject* Shader_CUSTOM_GetStaticTexture(MonoObject* self, MonoString* name)
{
    return InvokeBinding<MonoObject*>(
        [&] { return ObjectToMonoObjectImpl(GetReference<Shader>(self).GetStaticTexture(MonoStringToCpp(name))); });
}

KRELO_BINDING void Shader_CUSTOM_SetStaticTexture(MonoObject* self, MonoString* name, MonoObject* texture)
{
    InvokeBinding<int>([&] {
        // Null is accepted and passed on as a null texture.
        GetReference<Shader>(self).SetStaticTexture(MonoStringToCpp(name), GetOptionalReference<Texture>(texture));
        return 0;
    });
}

KRELO_BINDING void Shader_CUSTOM_SetGlobalFloat(MonoString* name, float value)
{
    InvokeBinding<int>([&] {
        // The name is resolved only when the shared sheet exists; without one the call does
        // nothing, and even a null name goes unnoticed. The colour and matrix setters behave
        // alike.
        if (Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared))
            sheet->SetFloat(PropertyName(name), value);
        return 0;
    });
}

KRELO_BINDING void Shader_CUSTOM_SetGlobalColor(MonoString* name, ColorRGBAf const* color)
{
    InvokeBinding<int>([&] {
        // The sheet receives the colour as a four-component vector, in the order r, g, b, a.
        if (Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared))
            sheet->SetVector(PropertyName(name), color->r, color->g, color->b, color->a);
        return 0;
    });
}

KRELO_BINDING void Shader_CUSTOM_SetGlobalMatrix(MonoString* name, Matrix4x4f const* matrix)
{
    InvokeBinding<int>([&] {
        if (Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared))
            sheet->SetMatrix(PropertyName(name), *matrix);
        return 0;
    });
}

KRELO_BINDING void Shader_CUSTOM_SetGlobalTexture(MonoString* name, MonoObject* texture)
{
    InvokeBinding<int>([&] {
        // Resolved before the sheet is fetched, so a bad texture is reported even when there is no
        // sheet.
        Texture& live = GetReference<Texture>(texture);
        if (Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared))
            sheet->SetTexture(PropertyName(name), live.GetInstanceID());
        return 0;
    });
}

namespace
{
// The global texture environment of a name; null when no global value of that name exists (then
// there is nothing to change).
Glazewerk::TexEnv* GlobalTexEnv(MonoString* name)
{
    Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared);
    return sheet != nullptr ? sheet->GetTexEnv(PropertyName(name)) : nullptr;
}
} // namespace

KRELO_BINDING void Shader_CUSTOM_SetGlobalTexGenMode(MonoString* name, int mode)
{
    InvokeBinding<int>([&] {
        // Has an effect only once a texture environment of that name exists; an earlier call is
        // not remembered.
        if (Glazewerk::TexEnv* env = GlobalTexEnv(name))
            env->SetTexGen(mode);
        return 0;
    });
}

KRELO_BINDING void Shader_CUSTOM_SetGlobalTextureMatrixName(MonoString* name, MonoString* matrixName)
{
    InvokeBinding<int>([&] {
        // Converted first, so a null matrix name raises even when there is no environment to
        // change.
        Glazewerk::FastPropertyName matrix = PropertyName(matrixName);
        if (Glazewerk::TexEnv* env = GlobalTexEnv(name))
            env->SetMatrixName(matrix);
        return 0;
    });
}

KRELO_BINDING void Shader_CUSTOM_EnableKeyword(MonoString* keyword)
{
    InvokeBinding<int>([&] {
        // Keywords do not pass through PropertyName, so they need a null test of their own before
        // the conversion.
        if (keyword == nullptr)
            RaiseNullException("The keyword is null");
        Glazewerk::keywords::Enable(Glazewerk::keywords::Create(MonoStringToCpp(keyword)));
        return 0;
    });
}

KRELO_BINDING void Shader_CUSTOM_DisableKeyword(MonoString* keyword)
{
    InvokeBinding<int>([&] {
        if (keyword == nullptr)
            RaiseNullException("The keyword is null");
        // The name goes through Create here as well, so a keyword need not have been enabled
        // before it is disabled.
        Glazewerk::keywords::Disable(Glazewerk::keywords::Create(MonoStringToCpp(keyword)));
        return 0;
    });
}
