// The bindings of the retained GUI elements and the GUI layer: hit tests and screen rectangles, the
// texture element's colour, texture and pixel inset, and the text element's text, font, material (made
// the element's own on first read), pixel offset and layout values.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Shaders/Material.h"

// Only x and y of the point take part; z is dropped, so (10, 20, 5) is tested as (10, 20). The
// element is resolved inside the lambda given to InvokeBinding, not before it, and the other
// bindings of the GUI elements keep that shape.
KRELO_BINDING MonoBoolean GUIElement_CUSTOM_HitTest(MonoObject* self, Vector3f const& point, MonoObject* camera)
{
    // The camera is fetched as an optional reference, a pointer that may be null, and is handed to
    // HitTest as it is. The element itself is needed, so it comes as a reference.
    return InvokeBinding<MonoBoolean>([&] {
        return MonoBoolean(GetReference<GUIElement>(self).HitTest(Vector2f(point.x, point.y), GetOptionalReference<Camera>(camera)));
    });
}

// The rectangle is computed by the element for the camera given, and returned by value, so a
// script holds a copy that doesn't follow later changes of the element.
KRELO_BINDING Rectf GUIElement_CUSTOM_GetScreenRect(MonoObject* self, MonoObject* camera)
{
    return InvokeBinding<Rectf>([&] { return GetReference<GUIElement>(self).GetScreenRect(GetOptionalReference<Camera>(camera)); });
}

// Unlike the element's own hit test, which answers yes or no, this one asks the layer which
// element lies under the point. The native result then goes through ObjectToMonoObjectImpl to
// become the managed object scripts see. Here too z is dropped.
KRELO_BINDING MonoObject* GUILayer_CUSTOM_HitTest(MonoObject* self, Vector3f const& point)
{
    return InvokeBinding<MonoObject*>(
        [&] { return ObjectToMonoObjectImpl(GetReference<GUILayer>(self).HitTest(Vector2f(point.x, point.y))); });
}

// GUITexture. Property setters take their value types by value, as the runtime passes them.

KRELO_BINDING ColorRGBAf GUITexture_Get_Custom_PropColor(MonoObject* self)
{
    return InvokeBinding<ColorRGBAf>([&] { return GetReference<GUITexture>(self).GetColor(); });
}

// The colour goes through SetColor instead of into a field, so the element's own setter decides
// what else has to happen on a change.
KRELO_BINDING void GUITexture_Set_Custom_PropColor(MonoObject* self, ColorRGBAf color)
{
    InvokeBinding<int>([&] {
        GetReference<GUITexture>(self).SetColor(color);
        // The 0 carries no meaning. InvokeBinding is instantiated with int here, so the lambda has
        // to produce a value, and the setter discards it; the other setters follow the same
        // pattern.
        return 0;
    });
}

KRELO_BINDING MonoObject* GUITexture_Get_Custom_PropTexture(MonoObject* self)
{
    return InvokeBinding<MonoObject*>([&] { return ObjectToMonoObjectImpl(GetReference<GUITexture>(self).GetTexture()); });
}

// The texture is optional: a null pointer from GetOptionalReference is passed on to SetTexture,
// while the element must resolve to a reference.
KRELO_BINDING void GUITexture_Set_Custom_PropTexture(MonoObject* self, MonoObject* texture)
{
    InvokeBinding<int>([&] {
        GetReference<GUITexture>(self).SetTexture(GetOptionalReference<Texture>(texture));
        return 0;
    });
}

// Reads the field directly and returns a copy. Changing a member of the returned rectangle in a
// script has no effect until the whole rectangle is assigned back.
KRELO_BINDING Rectf GUITexture_Get_Custom_PropPixelInset(MonoObject* self)
{
    return InvokeBinding<Rectf>([&] { return GetReference<GUITexture>(self).m_PixelInset; });
}

KRELO_BINDING void GUITexture_Set_Custom_PropPixelInset(MonoObject* self, Rectf inset)
{
    InvokeBinding<int>([&] {
        GetReference<GUITexture>(self).m_PixelInset = inset;
        return 0;
    });
}

// GUIText.

KRELO_BINDING MonoString* GUIText_Get_Custom_PropText(MonoObject* self)
{
    // Each read builds a new managed string from the native text, so code that reads the property
    // in a loop allocates every time.
    return InvokeBinding<MonoString*>([&] { return MonoStringNew(GetReference<GUIText>(self).GetText()); });
}

// A null text is the empty text.
KRELO_BINDING void GUIText_Set_Custom_PropText(MonoObject* self, MonoString* text)
{
    // The null test comes before the conversion, so MonoStringToCpp isn't called for a null text
    // here. Both arms of the conditional give a std::string.
    InvokeBinding<int>([&] {
        GetReference<GUIText>(self).SetText(text != nullptr ? MonoStringToCpp(text) : std::string());
        return 0;
    });
}

// The text's own material: its material (else the built-in font material) instantiated for it once.
KRELO_BINDING MonoObject* GUIText_Get_Custom_PropMaterial(MonoObject* self)
{
    // Reading this property can change the element: when the instance differs from the material it
    // started with, it is stored back. Later reads then start from the stored instance.
    return InvokeBinding<MonoObject*>([&] {
        GUIText& text = GetReference<GUIText>(self);
        Krelo::Material* material = text.GetMaterialReference();
        // An element without a material falls back to the built-in font material. That one is
        // shared, which is why it is instantiated below instead of being handed to the script
        // directly.
        if (material == nullptr)
            material = GetBuiltinResourceManager().GetResource<Krelo::Material>("Font.mat");
        // With no built-in material either, the property reads as null. The cast is needed because
        // the lambda's return type is deduced: a bare nullptr would have a different type from the
        // other return, and the lambda wouldn't compile.
        if (material == nullptr)
            return static_cast<MonoObject*>(nullptr);
        // The text is passed as the owner of the instance. If the same pointer comes back, the
        // element already uses that material and nothing needs storing.
        Krelo::Material* own = Krelo::Material::GetInstantiatedMaterial(material, text);
        if (own != material)
            text.SetMaterial(own);
        return ObjectToMonoObjectImpl(own);
    });
}

// Stores the given material without instantiating it, so it stays shared with its other users at
// this point. An instance is made, where needed, only when the material getter is called.
KRELO_BINDING void GUIText_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    InvokeBinding<int>([&] {
        GetReference<GUIText>(self).SetMaterial(GetOptionalReference<Krelo::Material>(material));
        return 0;
    });
}

// Unlike the material getter, this one has no built-in fallback and stores nothing; it reports
// whatever GetFont gives.
KRELO_BINDING MonoObject* GUIText_Get_Custom_PropFont(MonoObject* self)
{
    return InvokeBinding<MonoObject*>([&] { return ObjectToMonoObjectImpl(GetReference<GUIText>(self).GetFont()); });
}

KRELO_BINDING void GUIText_Set_Custom_PropFont(MonoObject* self, MonoObject* font)
{
    InvokeBinding<int>([&] {
        GetReference<GUIText>(self).SetFont(GetOptionalReference<Font>(font));
        return 0;
    });
}

// The offset comes back through a pointer instead of as a return value. A null pointer is accepted
// and simply receives nothing.
KRELO_BINDING void GUIText_CUSTOM_Internal_GetPixelOffset(MonoObject* self, Vector2f* offset)
{
    InvokeBinding<int>([&] {
        // Taken before the null test, so the element is resolved even when the caller passes no
        // place for the result.
        Vector2f const value = GetReference<GUIText>(self).m_PixelOffset;
        if (offset != nullptr)
            *offset = value;
        return 0;
    });
}

KRELO_BINDING void GUIText_CUSTOM_Internal_SetPixelOffset(MonoObject* self, Vector2f const& offset)
{
    InvokeBinding<int>([&] {
        GUIText& text = GetReference<GUIText>(self);
        text.m_PixelOffset = offset;
        // The field is written directly, so the element has to be marked dirty by hand afterwards;
        // the layout setters below do the same.
        text.SetDirty();
        return 0;
    });
}

// The 16-bit layout values read as int; the setters keep the low 16 bits.
#define KRELO_GUITEXT_SHORT(Name, member)                                                                      \
    KRELO_BINDING int GUIText_Get_Custom_Prop##Name(MonoObject* self)                                          \
    {                                                                                                          \
        return InvokeBinding<int>([&] { return int(GetReference<GUIText>(self).member); });                   \
    }                                                                                                          \
    KRELO_BINDING void GUIText_Set_Custom_Prop##Name(MonoObject* self, int value)                              \
    {                                                                                                          \
        InvokeBinding<int>([&] {                                                                               \
            GUIText& text = GetReference<GUIText>(self);                                                       \
            text.member = SInt16(UInt16(value & 0xFFFF));                                                      \
            text.SetDirty();                                                                                   \
            return 0;                                                                                          \
        });                                                                                                    \
    }
// Each use makes a getter and a setter. The setter masks to 16 bits and reinterprets them as
// signed: 65537 becomes 1, 40000 reads back as -25536, and -1 stays -1. Values from -32768 to
// 32767 are unchanged.
KRELO_GUITEXT_SHORT(Alignment, m_Alignment)
KRELO_GUITEXT_SHORT(Anchor, m_Anchor)
#undef KRELO_GUITEXT_SHORT

#define KRELO_GUITEXT_FLOAT(Name, member)                                                                      \
    KRELO_BINDING float GUIText_Get_Custom_Prop##Name(MonoObject* self)                                        \
    {                                                                                                          \
        return InvokeBinding<float>([&] { return GetReference<GUIText>(self).member; });                      \
    }                                                                                                          \
    KRELO_BINDING void GUIText_Set_Custom_Prop##Name(MonoObject* self, float value)                            \
    {                                                                                                          \
        InvokeBinding<int>([&] {                                                                               \
            GUIText& text = GetReference<GUIText>(self);                                                       \
            text.member = value;                                                                               \
            text.SetDirty();                                                                                   \
            return 0;                                                                                          \
        });                                                                                                    \
    }
KRELO_GUITEXT_FLOAT(LineSpacing, m_LineSpacing)
KRELO_GUITEXT_FLOAT(TabSize, m_TabSize)
#undef KRELO_GUITEXT_FLOAT
