// The bindings of text meshes: the text (set through the component, which rebuilds its mesh for a new
// text) and the font reference (stored only: a new font shows at the next rebuild).

#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Mono/MonoManager.h"

KRELO_BINDING MonoString* TextMesh_Get_Custom_PropText(MonoObject* self)
{
    return InvokeBinding<MonoString*>([&] { return MonoStringNew(GetReference<TextMesh>(self).GetText()); });
}

// A null text is the empty text.
KRELO_BINDING void TextMesh_Set_Custom_PropText(MonoObject* self, MonoString* value)
{
    InvokeBinding<int>([&] {
        GetReference<TextMesh>(self).SetText(MonoStringToCpp(value));
        return 0;
    });
}

// The text's font, else the built-in default font.
KRELO_BINDING MonoObject* TextMesh_Get_Custom_PropFont(MonoObject* self)
{
    return InvokeBinding<MonoObject*>([&] { return ObjectToMonoObjectImpl(GetReference<TextMesh>(self).GetFont()); });
}

KRELO_BINDING void TextMesh_Set_Custom_PropFont(MonoObject* self, MonoObject* font)
{
    InvokeBinding<int>([&] {
        TextMesh& text = GetReference<TextMesh>(self);
        text.SetFont(GetOptionalReference<Font>(font));
        text.SetDirty();
        return 0;
    });
}
