// The bindings of the immediate-mode GUI: the global tints, enabled flag and depth (GUI); the GUI
// manager's focus and mouse state, the copy buffer, the built-in skin, the native style peers and the
// clip stack (GUIUtility); the player's fixed answers of the gizmo calls and the event copies (Handles).
// Managed events are read into a native event for a clip-stack call and the mouse values written back,
// so the managed event sees the area's coordinates at once.

#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Export/Bindings/ScriptBindings.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <unordered_set>

namespace
{
// The managed style's native peer (its first field); a freed or never made peer raises.
GUIStyle& Peer(void* peer)
{
    // Null is the one state tested. That is enough for a cleaned up style because
    // GUIStyle_CUSTOM_Cleanup writes null into the field that this pointer is read from.
    if (peer == nullptr)
        RaiseNullException("The GUIStyle has no native peer (it was cleaned up)");
    return *static_cast<GUIStyle*>(peer);
}

// Every native peer that Init made and Cleanup has not freed; those still alive at exit are freed
// then (the managed styles of skins and statics live as long as the process).
std::unordered_set<GUIStyle*>& LivePeers()
{
    // The set is wrapped in a struct so that a destructor can free the leftover peers; a bare set
    // of pointers would drop the pointers and leave the styles allocated.
    struct Registry
    {
        std::unordered_set<GUIStyle*> peers;
        ~Registry()
        {
            for (GUIStyle* peer : peers)
                delete peer;
        }
    };
    // Created on the first call and shared by Init, Cleanup and CountLiveGUIStylePeers. Being
    // static, it is destroyed at normal process exit, which is when the destructor above runs.
    static Registry registry;
    return registry.peers;
}

// Finds the handle of the managed field that holds the peer. Null comes back both for a null style
// and for a class without such a field; Init raises on that, Cleanup ignores it.
MonoClassField* PeerField(MonoObject* style)
{
    return style != nullptr ? mono_class_get_field_from_name(mono_object_get_class(style), "m_Ptr") : nullptr;
}

// The managed string viewed in place as UTF-16 text (empty for null).
UTF16String TextOf(MonoString* text)
{
    if (text == nullptr)
        return UTF16String();
    // The length counts UTF-16 units, not visible characters: a letter followed by one emoji
    // outside the basic plane has length 3. The characters belong to the managed string, so the
    // view is meant for the duration of one call.
    return UTF16String(reinterpret_cast<UInt16 const*>(mono_string_chars(text)), int(mono_string_length(text)));
}

// A managed event's native record for one clip-stack call: the mouse values, all the stack reads; they go
// back when it ends.
class EventRecord
{
public:
    explicit EventRecord(MonoObject* managed) : m_Managed(managed)
    {
        // Tested before the mouse values are read, so a null event raises without a native record
        // ever being used.
        if (managed == nullptr)
            RaiseNullException("The event is null");
        ReadManagedMouseValues(managed, m_Event);
    }
    // Writing back in the destructor ties it to the end of the scope, so a clip call cannot forget
    // it and the script's event matches the clip stack as soon as the binding returns.
    ~EventRecord() { WriteManagedMouseValues(m_Managed, m_Event); }
    InputEvent& Get() { return m_Event; }

private:
    MonoObject* m_Managed;
    InputEvent m_Event;
};

// Runs one clip-stack call on a native record of the managed event. The event is read before the
// call and written back after it, while still inside InvokeBinding. Calls that change the
// coordinate area take this path, such as Push, Pop and Reapply.
template <class Call> void WithEvent(MonoObject* managed, Call&& call)
{
    InvokeBinding<int>([&] {
        // A named local on purpose: it must live until the call below has finished, because its
        // destruction is what writes the mouse values back.
        EventRecord record(managed);
        call(record.Get());
        return 0;
    });
}

// A managed style state: background texture reference, then text colour.
void ConvertStyleState(MonoObject* managed, GUIStyleState& state)
{
    if (managed == nullptr)
        RaiseNullException("A GUIStyleState of the style is null");
    MonoClass* klass = mono_object_get_class(managed);
    // These defaults stand when the class lacks the field of that name: no background and opaque
    // black text.
    MonoObject* background = nullptr;
    ColorRGBAf color(0, 0, 0, 1);
    // For a reference field mono_field_get_value stores the object pointer, for the colour below
    // it copies the whole value; in both cases it is given the address of the receiving local.
    if (MonoClassField* field = mono_class_get_field_from_name(klass, "m_Background"))
        mono_field_get_value(managed, field, &background);
    if (MonoClassField* field = mono_class_get_field_from_name(klass, "m_TextColor"))
        mono_field_get_value(managed, field, &color);
    // A state without a background texture is normal, so null is accepted here, whereas a null
    // state object raises above.
    state.m_Background = GetOptionalReference<Texture2D>(background);
    state.m_TextColor = color;
}

// A managed RectOffset: left, right, top, bottom after the object header.
RectOffset ConvertRectOffset(MonoObject* managed)
{
    if (managed == nullptr)
        RaiseNullException("A RectOffset of the style is null");
    RectOffset offset;
    // Copies four 32-bit integers, 16 bytes, in one go and starts writing at m_Left. This holds
    // while both the managed class and the native struct keep left, right, top and bottom first,
    // adjacent and in that order; no field is looked up by name, so a reordering would swap the
    // edges silently.
    std::memcpy(&offset.m_Left, static_cast<char*>(static_cast<void*>(managed)) + sizeof(MonoObject), 4 * sizeof(SInt32));
    return offset;
}
} // namespace

// GUI.

KRELO_BINDING void GUI_CUSTOM_Internal_UpdateColors(ColorRGBAf const& color, ColorRGBAf const& background, ColorRGBAf const& content)
{
    // The three tints are static state of GUIStyle, not of one style, so they apply to whichever
    // style is drawn next and stay until they are set again.
    GUIStyle::SetColor(color);
    GUIStyle::SetBackgroundColor(background);
    GUIStyle::SetContentColor(content);
}

KRELO_BINDING void GUI_CUSTOM_Internal_SetEnabled(MonoBoolean enabled)
{
    GUIStyle::SetEnabled(enabled != 0);
}

KRELO_BINDING int GUI_Get_Custom_PropDepth()
{
    // Depth is kept by the GUI manager as a current value, so what a script reads or sets belongs
    // to whatever is current at the time of the call.
    return GUIManager::GetCurrentDepth();
}

KRELO_BINDING void GUI_Set_Custom_PropDepth(int depth)
{
    GUIManager::SetCurrentDepth(depth);
}

// GUIUtility: the manager's state.

KRELO_BINDING void GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent(MonoBoolean eaten)
{
    GUIManager::SetDidGUIWindowsEatLastEvent(eaten != 0);
}

KRELO_BINDING MonoString* GUIUtility_Get_Custom_PropSystemCopyBuffer()
{
    // Makes a new managed string from the native copy buffer on each read.
    return InvokeBinding<MonoString*>([&] { return MonoStringNew(GetCopyBuffer()); });
}

KRELO_BINDING void GUIUtility_Set_Custom_PropSystemCopyBuffer(MonoString* text)
{
    InvokeBinding<int>([&] {
        // Null from the script is turned into an empty string, so assigning null empties the
        // buffer and does not raise.
        SetCopyBuffer(text != nullptr ? MonoStringToCpp(text) : std::string());
        return 0;
    });
}

// The built-in game skin's managed instance; the player has no editor skins.
KRELO_BINDING MonoObject* GUIUtility_CUSTOM_Internal_LoadSkin(int skinMode, MonoObject*)
{
    // The return type has to be written out, since one path returns nullptr and the other a
    // MonoObject pointer, which would not deduce to one type.
    return InvokeBinding<MonoObject*>([&]() -> MonoObject* {
        // Mode 0 is the game skin; every other mode asks for an editor skin and gets a log line
        // and null. The second parameter has no name because it is not used.
        if (skinMode != 0)
        {
            // The line names the binding's own source, as the look-rotation line does, not this file.
            DebugStringToFile("Asked for builtin editor skin in a player - This should NEVER happen", 0,
                              "Runtime/Export/Generated/GUIUtility", 0, kModeLog);
            return nullptr;
        }
        Object* skin = GetBuiltinResourceManager().GetResource(ClassID(MonoBehaviour), "GameSkin/GameSkin.guiskin", 9);
        // The cast gives null both for a null resource and for one that is not a MonoBehaviour, so
        // the single test below covers the two cases and the script receives null.
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(skin);
        return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    });
}

KRELO_BINDING void GUIUtility_CUSTOM_SetHasKeyboardControl(MonoBoolean has)
{
    GUIManager::SetHasKeyboardControl(has != 0);
}

KRELO_BINDING void GUIUtility_CUSTOM_SetKeyboardDirection(int direction)
{
    GUIManager::SetKeyboardDirection(direction);
}

KRELO_BINDING int GUIUtility_CUSTOM_GetKeyboardDirection()
{
    return GUIManager::GetKeyboardDirection();
}

KRELO_BINDING MonoBoolean GUIUtility_CUSTOM_CurrentScriptHasKeyboardFocus()
{
    return MonoBoolean(GUIManager::CurrentScriptHasKeyboardFocus());
}

KRELO_BINDING MonoBoolean GUIUtility_CUSTOM_GetMouseUsed()
{
    // Native flags are converted to MonoBoolean on the way out, and on the way in they are
    // compared with 0, so non-zero means true in SetMouseUsed and its neighbours.
    return MonoBoolean(GUIManager::GetMouseUsed());
}

KRELO_BINDING void GUIUtility_CUSTOM_SetMouseUsed(MonoBoolean used)
{
    GUIManager::SetMouseUsed(used != 0);
}

KRELO_BINDING void GUIUtility_CUSTOM_SetKeyboardScriptInstanceID(int instanceID)
{
    // Takes the instance number and not the object, so no reference is resolved here and a number
    // whose script is gone is passed on like another.
    GUIManager::SetKeyboardScriptInstanceID(instanceID);
}

// Tells native callers how many peers were made by Init and not yet freed. The registry itself is
// private to this translation unit, so this is the way to see its size from outside.
size_t CountLiveGUIStylePeers()
{
    return LivePeers().size();
}

// GUIStyle: the native peer lives from Init to Cleanup; Cleanup detaches it from the managed style
// before freeing it, so a second Cleanup or a late call finds no peer instead of a freed one.

KRELO_BINDING void GUIStyle_CUSTOM_Init(MonoObject* style)
{
    InvokeBinding<int>([&] {
        MonoClassField* field = PeerField(style);
        // A null style raises here, unlike in Cleanup: without a field there is nowhere to keep
        // the new peer.
        if (field == nullptr)
            RaiseNullException(style);
        void* existing = nullptr;
        mono_field_get_value(style, field, &existing);
        // The old value is erased from the registry before it is freed, and freed just when it was
        // found there. Null or a foreign value is looked up as a bare address, not followed, and
        // simply overwritten. Calling Init twice on one style frees the first peer and registers
        // the second, so the count stays at 1.
        if (LivePeers().erase(static_cast<GUIStyle*>(existing)) != 0)
            delete static_cast<GUIStyle*>(existing);
        GUIStyle* peer = new GUIStyle();
        // Registered before it is stored in the style, so the field does not hold a peer that the
        // registry does not know.
        LivePeers().insert(peer);
        // The field holds an address as a plain value, so mono_field_set_value is given the
        // address of the pointer, not the pointer itself.
        mono_field_set_value(style, field, &peer);
        return 0;
    });
}

KRELO_BINDING void GUIStyle_CUSTOM_Cleanup(MonoObject* style)
{
    InvokeBinding<int>([&] {
        MonoClassField* field = PeerField(style);
        // A null style is not an error on this side; cleaning up nothing is simply done.
        if (field == nullptr)
            return 0;
        void* peer = nullptr;
        // The old address has to be read before the null is stored, since the field is the only
        // place in the style that holds it.
        mono_field_get_value(style, field, &peer);
        void* detached = nullptr;
        mono_field_set_value(style, field, &detached);
        // Erasing first makes the delete happen once: a second Cleanup reads null, finds no entry
        // for it and frees nothing.
        if (LivePeers().erase(static_cast<GUIStyle*>(peer)) != 0)
            delete static_cast<GUIStyle*>(peer);
        return 0;
    });
}

KRELO_BINDING float GUIStyle_CUSTOM_Internal_GetLineHeight(void* peer)
{
    // The entries that work on a style take the peer itself, not the managed style; Peer raises
    // inside InvokeBinding when that pointer is null.
    return InvokeBinding<float>([&] { return Peer(peer).GetLineHeight(); });
}

// Copies the managed style's settings into its native peer, which the drawing and measuring calls
// then work from. A change to the managed style therefore shows in them after this call has run.
// The fields are written one after another, so a null state or RectOffset raises with the earlier
// ones already replaced: with a null onNormal, the font and the first four states are new and the
// rest are old.
KRELO_BINDING void GUIStyle_CUSTOM_Internal_ApplyToCache(void* peer, MonoObject* font, MonoObject* normal, MonoObject* hover,
                                                         MonoObject* active, MonoObject* focused, MonoObject* onNormal,
                                                         MonoObject* onHover, MonoObject* onActive, MonoObject* onFocused,
                                                         MonoObject* border, MonoObject* padding, MonoObject* margin,
                                                         MonoObject* overflow, MonoBoolean wordWrap, int alignment, int clipping,
                                                         Vector2f const& contentOffset, int imagePosition, float fixedWidth,
                                                         float fixedHeight)
{
    InvokeBinding<int>([&] {
        GUIStyle& style = Peer(peer);
        // A null font is accepted, so a style does not have to name one of its own.
        style.m_Font = GetOptionalReference<Font>(font);
        // The two arrays run in parallel: entry i of the managed states is converted into entry i
        // of the targets. A new state needs an entry at the same place in both, and the loop's
        // bound of 8 raised with them.
        MonoObject* states[] = {normal, hover, active, focused, onNormal, onHover, onActive, onFocused};
        GUIStyleState* targets[] = {&style.m_Normal, &style.m_Hover, &style.m_Active, &style.m_Focused,
                                    &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused};
        for (int i = 0; i < 8; ++i)
            ConvertStyleState(states[i], *targets[i]);
        // The four offsets share a type, so a mix-up between border, padding, margin and overflow
        // would still compile; keep each beside its own parameter.
        style.m_Border = ConvertRectOffset(border);
        style.m_Padding = ConvertRectOffset(padding);
        style.m_Margin = ConvertRectOffset(margin);
        style.m_Overflow = ConvertRectOffset(overflow);
        style.m_WordWrap = wordWrap != 0;
        // Alignment, clipping and image position are copied as plain integers without a range
        // test, so the managed enums and the native meanings have to use the same numbers.
        style.m_Alignment = alignment;
        style.m_Clipping = clipping;
        style.m_ContentOffset = contentOffset;
        style.m_ImagePosition = imagePosition;
        style.m_FixedWidth = fixedWidth;
        style.m_FixedHeight = fixedHeight;
        return 0;
    });
}

KRELO_BINDING void GUIStyle_CUSTOM_Internal_Draw(void* peer, Rectf const& position, MonoString* text, MonoObject* image, MonoBoolean isHover,
                                                 MonoBoolean isActive, MonoBoolean on, MonoBoolean hasKeyboardFocus)
{
    InvokeBinding<int>([&] {
        // Text and image are both optional: null text becomes empty text and a null image stays
        // null, so a style can be drawn with either, both or neither.
        Peer(peer).Draw(position, TextOf(text), GetOptionalReference<Texture>(image), isHover != 0, isActive != 0, on != 0,
                        hasKeyboardFocus != 0);
        return 0;
    });
}

KRELO_BINDING float GUIStyle_CUSTOM_Internal_GetCursorFlashOffset()
{
    // Takes no peer, because the flash time is kept by the GUI manager and not by a single style.
    return GUIManager::GetCursorFlashTime();
}

KRELO_BINDING void GUIStyle_CUSTOM_Internal_DrawWithTextSelection(void* peer, Rectf const& position, MonoString* text, MonoObject* image,
                                                                  MonoBoolean isHover, MonoBoolean isActive, MonoBoolean on,
                                                                  MonoBoolean hasKeyboardFocus, int firstSelected, int lastSelected,
                                                                  ColorRGBAf const& cursorColor, ColorRGBAf const& selectionColor)
{
    InvokeBinding<int>([&] {
        // The same arguments as Internal_Draw come first in the same order, followed by the
        // selection's two indices and its colours.
        Peer(peer).DrawWithTextSelection(position, TextOf(text), GetOptionalReference<Texture>(image), isHover != 0, isActive != 0,
                                         on != 0, hasKeyboardFocus != 0, firstSelected, lastSelected, cursorColor, selectionColor);
        return 0;
    });
}

KRELO_BINDING void GUIStyle_CUSTOM_SetDefaultFont(MonoObject* font)
{
    InvokeBinding<int>([&] {
        // Static like the tints, so it needs no peer; null is passed on as no default font.
        GUIStyle::SetDefaultFont(GetOptionalReference<Font>(font));
        return 0;
    });
}

KRELO_BINDING void GUIStyle_CUSTOM_Internal_GetCursorPixelPosition(void* peer, Rectf const& position, MonoString* text, MonoObject* image,
                                                                   int index, Vector2f* result)
{
    InvokeBinding<int>([&] {
        // Worked out before the result pointer is tested, so a missing peer raises even when the
        // caller gave no place for the answer.
        const Vector2f p = Peer(peer).GetCursorPixelPosition(position, TextOf(text), GetOptionalReference<Texture>(image), index);
        if (result != nullptr)
            *result = p;
        return 0;
    });
}

// The reverse of Internal_GetCursorPixelPosition: that one goes from an index to a point, this one
// from a point to an index. Both need the same position, text and image for their answers to fit
// together.
KRELO_BINDING int GUIStyle_CUSTOM_Internal_GetCursorStringIndex(void* peer, Rectf const& position, MonoString* text, MonoObject* image,
                                                                Vector2f const& point)
{
    return InvokeBinding<int>(
        [&] { return Peer(peer).GetCursorStringIndex(position, TextOf(text), GetOptionalReference<Texture>(image), point); });
}

KRELO_BINDING void GUIStyle_CUSTOM_Internal_CalcSize(void* peer, MonoString* text, MonoObject* image, Vector2f* result)
{
    InvokeBinding<int>([&] {
        // The vector goes back through a pointer and not as the return value; when the peer is
        // missing the raise comes first and the target keeps its old content.
        const Vector2f size = Peer(peer).CalcSize(TextOf(text), GetOptionalReference<Texture>(image));
        if (result != nullptr)
            *result = size;
        return 0;
    });
}

KRELO_BINDING float GUIStyle_CUSTOM_Internal_CalcHeight(void* peer, MonoString* text, MonoObject* image, float width)
{
    // The height depends on the width handed in, unlike CalcSize, which takes no width.
    return InvokeBinding<float>([&] { return Peer(peer).CalcHeight(TextOf(text), GetOptionalReference<Texture>(image), width); });
}

KRELO_BINDING void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(void* peer, MonoString* text, MonoObject* image, float* minWidth, float* maxWidth)
{
    InvokeBinding<int>([&] {
        // Both outputs are filled in by CalcMinMaxWidth itself through the caller's pointers.
        Peer(peer).CalcMinMaxWidth(TextOf(text), GetOptionalReference<Texture>(image), minWidth, maxWidth);
        return 0;
    });
}

// The platform's cursor flash speed: the seconds of one blink period, the cursor showing for its first
// half. The managed settings ask for it only when their own speed is negative.
constexpr float kPlatformCursorFlashSpeed = 2.0f;

// With the constant at 2.0 the cursor shows for 1 second and is hidden for the next one.
KRELO_BINDING float GUISettings_CUSTOM_Internal_GetCursorFlashSpeed()
{
    return kPlatformCursorFlashSpeed;
}

// GUIClip.

KRELO_BINDING void GUIClip_CUSTOM_Push(MonoObject* event, int type, Rectf const& rect, Vector2f const& scrollOffset, Vector2f const& renderOffset,
                                       MonoBoolean resetOffset)
{
    // The event is passed along because a new clip area changes what its mouse position means;
    // WithEvent writes the converted values back into the script's event.
    WithEvent(event, [&](InputEvent& e) { GUIClip::Push(e, type, rect, scrollOffset, renderOffset, resetOffset != 0); });
}

KRELO_BINDING void GUIClip_CUSTOM_Pop(MonoObject* event, int type)
{
    WithEvent(event, [&](InputEvent& e) { GUIClip::Pop(e, type); });
}

KRELO_BINDING MonoBoolean GUIClip_Get_Custom_PropEnabled()
{
    return MonoBoolean(GUIClip::GetEnabled());
}

KRELO_BINDING void GUIClip_Set_Custom_PropEnabled(MonoBoolean enabled)
{
    GUIClip::SetEnabled(enabled != 0);
}

KRELO_BINDING Vector2f GUIClip_CUSTOM_Unclip(Vector2f const& point)
{
    // Clip and Unclip are overloaded for points and rectangles. The managed names differ, and the
    // argument type picks the overload, so the two pairs of entries can call the same names.
    return GUIClip::Unclip(point);
}

KRELO_BINDING Rectf GUIClip_CUSTOM_UnclipRect(Rectf const& rect)
{
    return GUIClip::Unclip(rect);
}

KRELO_BINDING Vector2f GUIClip_CUSTOM_Clip(Vector2f const& point)
{
    return GUIClip::Clip(point);
}

KRELO_BINDING Rectf GUIClip_CUSTOM_ClipRect(Rectf const& rect)
{
    return GUIClip::Clip(rect);
}

KRELO_BINDING void GUIClip_CUSTOM_Reapply(MonoObject* event, int type)
{
    WithEvent(event, [&](InputEvent& e) { GUIClip::Reapply(e, type); });
}

KRELO_BINDING Matrix4x4f GUIClip_CUSTOM_GetMatrix()
{
    return GUIClip::GetMatrix();
}

KRELO_BINDING void GUIClip_CUSTOM_SetMatrix(MonoObject* event, int type, Matrix4x4f const& matrix)
{
    // A new matrix also changes the mouse coordinates, so it goes through WithEvent, whereas
    // reading the matrix above needs no event.
    WithEvent(event, [&](InputEvent& e) { GUIClip::SetMatrix(e, type, matrix); });
}

KRELO_BINDING Rectf GUIClip_Get_Custom_PropVisibleRect()
{
    return GUIClip::GetVisibleRect();
}

KRELO_BINDING void GUIClip_CUSTOM_SetGUIClipRect(Rectf const& rect)
{
    // Goes to GUIStyle and not to the clip stack, although the entry belongs to GUIClip: the
    // rectangle set here is the one kept on the style side.
    GUIStyle::SetGUIClipRect(rect);
}

KRELO_BINDING void GUIClip_CUSTOM_Begin(MonoObject* event, int type)
{
    WithEvent(event, [&](InputEvent& e) { GUIClip::Begin(e, type); });
}

KRELO_BINDING void GUIClip_CUSTOM_SetAbsoluteGUIScroll(Vector2f const& scroll)
{
    GUIClip::SetAbsoluteGUIScroll(scroll);
}

KRELO_BINDING void GUIClip_CUSTOM_SetAbsoluteMousePosition(Vector2f const& position)
{
    // Sets the stack's own position. No managed event is involved, so one that a script already
    // holds keeps its mouse values.
    GUIClip::SetAbsoluteMousePosition(position);
}

KRELO_BINDING Vector2f GUIClip_CUSTOM_GetAbsoluteMousePosition()
{
    return GUIClip::GetAbsoluteMousePosition();
}

KRELO_BINDING void GUIClip_CUSTOM_End(int type)
{
    // Takes no event, unlike Begin, so nothing is written back to a script's event when the stack
    // is closed.
    GUIClip::End(type);
}

KRELO_BINDING void GUIClip_CUSTOM_EndThroughException()
{
    GUIClip::EndThroughException();
}

// Handles: the gizmo calls draw nothing in the player and answer fixed values.

KRELO_BINDING void Gizmos_CUSTOM_DrawLine(Vector3f const&, Vector3f const&) {}
// The parameters have no names because they are ignored; their types still have to match the
// managed declarations.
KRELO_BINDING void Gizmos_CUSTOM_DrawWireSphere(Vector3f const&, float) {}
KRELO_BINDING void Gizmos_CUSTOM_DrawSphere(Vector3f const&, float) {}
KRELO_BINDING void Gizmos_CUSTOM_DrawWireCube(Vector3f const&, Vector3f const&) {}
KRELO_BINDING void Gizmos_CUSTOM_DrawCube(Vector3f const&, Vector3f const&) {}
KRELO_BINDING void Gizmos_CUSTOM_DrawIcon(Vector3f const&, MonoString*) {}
KRELO_BINDING void Gizmos_CUSTOM_DrawGUITexture(Rectf const&, MonoObject*, int, int, int, int, MonoObject*) {}
KRELO_BINDING void Gizmos_CUSTOM_DrawFrustum(Vector3f const&, float, float, float, float) {}

KRELO_BINDING ColorRGBAf Gizmos_Get_Custom_PropColor()
{
    // Opaque white whatever a script has set, because the setter below stores nothing: setting red
    // and reading back gives (1, 1, 1, 1).
    return ColorRGBAf(1, 1, 1, 1);
}

KRELO_BINDING void Gizmos_Set_Custom_PropColor(ColorRGBAf) {}

KRELO_BINDING Matrix4x4f Gizmos_Get_Custom_PropMatrix()
{
    Matrix4x4f identity;
    // Set explicitly, so the answer does not depend on how a matrix is default constructed. As
    // with the colour, a matrix assigned by a script is not remembered.
    identity.SetIdentity();
    return identity;
}

KRELO_BINDING void Gizmos_Set_Custom_PropMatrix(Matrix4x4f) {}

// Event: the record of one event copied into another, command name included.
KRELO_BINDING void Event_CUSTOM_CopyInternal(MonoObject* from, MonoObject* to)
{
    InvokeBinding<int>([&] {
        // Both sides are tested before either is read, so a null target raises without any work
        // done on the source.
        if (from == nullptr || to == nullptr)
            RaiseNullException("The event is null");
        // The copy goes through a native record: the source is read completely before the target
        // is written, so copying an event onto itself is harmless. It uses the full event
        // functions, not the mouse-only ones of EventRecord.
        InputEvent record;
        ReadManagedInputEvent(from, record);
        WriteManagedInputEvent(to, record);
        return 0;
    });
}

// A NUL-terminated UTF-8 string as a managed string; null or unconvertible text is the empty string.
KRELO_BINDING MonoString* Event_CUSTOM_ConvertCStringToString(char const* text)
{
    return InvokeBinding<MonoString*>([&] {
        MonoString* converted = text != nullptr ? MonoStringNew(text) : nullptr;
        // Null input and a failed conversion both leave null in converted, so this one test covers
        // them and a script does not have to handle a null string.
        return converted != nullptr ? converted : MonoStringNew("");
    });
}
