#pragma once

// The clip stack of one immediate-mode GUI pass: nested areas (groups, scroll views, windows) in screen
// coordinates (origin top left, y down), the GUI matrix and the mouse as the GUI sees it. Every change
// re-reads the event's mouse into the top area's coordinates; for a repaint it also loads the projection
// of the top area and hands its visible rectangle to the style drawing, which cuts everything outside.

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <vector>

class GUIClip
{
public:
    GUIClip(Rectf const& screenRect, Vector2f const& scrollOffset, Vector2f const& renderOffset, Vector2f const& globalScrollOffset)
        : screenRect(screenRect), scrollOffset(scrollOffset), globalScrollOffset(globalScrollOffset), renderOffset(renderOffset)
    {
    }

    // The mouse in this area's coordinates; for a repaint also the projection and the visible rectangle.
    void Apply(InputEvent& event, int type);
    void CalculateMouseValues(InputEvent& event, int type);

    Rectf screenRect;
    Vector2f scrollOffset;
    Vector2f globalScrollOffset;
    Vector2f renderOffset;

    // The event types the stack tells apart.
    enum
    {
        kScrollWheel = 6,
        kRepaint = 7,
        kIgnore = 11,
        kUsed = 12
    };

    static void Begin(InputEvent& event, int type);
    static void End(int type);
    static void EndThroughException();
    // An area given in the top area's coordinates, cut to it; resetOffset makes it the new render origin.
    static void Push(InputEvent& event, int type, Rectf const& rect, Vector2f scrollOffset, Vector2f const& renderOffset,
                     bool resetOffset);
    static void Pop(InputEvent& event, int type);
    static void Reapply(InputEvent& event, int type);
    // Refused (with an error) when the matrix cannot be inverted.
    static void SetMatrix(InputEvent& event, int type, Matrix4x4f const& matrix);
    static Matrix4x4f GetMatrix();
    static Rectf GetVisibleRect();
    static bool GetEnabled();
    static void SetEnabled(bool enabled);
    static Vector2f GetAbsoluteMousePosition();
    static void SetAbsoluteMousePosition(Vector2f const& position);
    static void SetAbsoluteGUIScroll(Vector2f const& scroll);
    // Screen to top-area coordinates and back (zero on an empty stack).
    static Vector2f Clip(Vector2f const& absolute);
    static Vector2f Unclip(Vector2f const& clipped);
    static Rectf Clip(Rectf const& absolute);
    static Rectf Unclip(Rectf const& clipped);
    // The stack's depth and its top entry (tests and the bindings' checks).
    static size_t GetCount();
    static GUIClip const* GetTop();
};
