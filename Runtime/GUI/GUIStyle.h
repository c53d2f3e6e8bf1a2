#pragma once

// The native GUI style: how a control looks in its eight states (background image and text colour each),
// its spacing (border, margin, padding, overflow), font, anchor, wrapping, clipping and image placement.
// It draws a control's background as a nine-slice image and its image and text inside the padding,
// measures content for the layout, and finds characters under points and the pixel positions of
// characters for text editing. The process-wide tints, enabled flag and clip rectangle of a GUI pass live
// here too; everything the GUI draws is cut to the clip rectangle through a small clip texture.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/UTF8.h"

#include <string>

class Font;
class Texture;
class Texture2D;
class TextMeshGenerator2;

struct GUIStyleState
{
    PPtr<Texture2D> m_Background;
    ColorRGBAf m_TextColor{0, 0, 0, 1};
    bool HasBackground() const;
};

struct RectOffset
{
    SInt32 m_Left = 0, m_Right = 0, m_Top = 0, m_Bottom = 0;
    Rectf Add(Rectf const& r) const
    {
        return Rectf(r.x - float(m_Left), r.y - float(m_Top), r.width + float(m_Left + m_Right), r.height + float(m_Top + m_Bottom));
    }
    Rectf Remove(Rectf const& r) const
    {
        return Rectf(r.x + float(m_Left), r.y + float(m_Top), r.width - float(m_Left + m_Right), r.height - float(m_Top + m_Bottom));
    }
};

class GUIStyle
{
public:
    GUIStyle();

    void Draw(Rectf const& rect, UTF16String const& text, Texture* image, bool isHover, bool isActive, bool isOn, bool hasKeyboardFocus);
    void DrawWithTextSelection(Rectf const& rect, UTF16String const& text, Texture* image, bool isHover, bool isActive, bool isOn,
                               bool hasKeyboardFocus, int cursorIndex, int selectIndex, ColorRGBAf const& cursorColor,
                               ColorRGBAf const& selectionColor);
    Vector2f CalcSize(UTF16String const& text, Texture* image);
    float CalcHeight(UTF16String const& text, Texture* image, float width);
    void CalcMinMaxWidth(UTF16String const& text, Texture* image, float* minWidth, float* maxWidth);
    float GetLineHeight() const;
    int GetCursorStringIndex(Rectf const& rect, UTF16String const& text, Texture* image, Vector2f const& point);
    Vector2f GetCursorPixelPosition(Rectf const& rect, UTF16String const& text, Texture* image, int index);
    GUIStyleState* GetGuiStyleState(bool isHover, bool isActive, bool isOn, bool hasKeyboardFocus);
    // Fixed sizes applied.
    Rectf ClampRect(Rectf const& rect) const;

    // Where a control's content goes inside a (rounded) rectangle: the text's and the image's rectangles
    // (empty when not drawn), the content's size and the text's generator (null for none).
    struct ContentLayout
    {
        Rectf textRect, imageRect;
        Vector2f size;
        TextMeshGenerator2* generator;
    };
    ContentLayout LayoutContent(Rectf const& rect, UTF16String const& text, Texture* image);

    static void SetColor(ColorRGBAf const& color);
    static void SetBackgroundColor(ColorRGBAf const& color);
    static void SetContentColor(ColorRGBAf const& color);
    static void SetEnabled(bool enabled);
    static ColorRGBAf GetColor();
    static bool GetEnabled();
    // A font becomes the default; null makes the built-in font the default (none when missing).
    static void SetDefaultFont(Font* font);
    static Font* GetDefaultFont();
    // The clip rectangle in GUI coordinates, and the clip texture's matrix that cuts to it.
    static void SetGUIClipRect(Rectf const& rect);
    static Rectf GetGUIClipRect();
    // While kept, setting the same rectangle again sets nothing: the sheet still holds its matrix.
    // Either way the next rectangle is set (the sheets may have been made again since).
    static void SetKeepGUIClipRectMatrix(bool keep);
    // The materials and the clip texture (made on first use).
    static Texture2D* GetGUIClipTexture();

    GUIStyleState m_Normal, m_Hover, m_Active, m_Focused;
    GUIStyleState m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    RectOffset m_Border, m_Margin, m_Padding, m_Overflow;
    PPtr<Font> m_Font;
    int m_Alignment;
    bool m_WordWrap;
    int m_Clipping;
    int m_ImagePosition;
    Vector2f m_ContentOffset;
    float m_FixedWidth, m_FixedHeight;

private:
    void DrawBackground(Rectf const& rect, GUIStyleState const& state) const;
    void DrawContent(Rectf const& rect, UTF16String const& text, Texture* image, GUIStyleState const& state);
    void DrawTextSelection(Rectf const& rect, UTF16String const& text, Texture* image, int cursorIndex, int selectIndex,
                           ColorRGBAf const& cursorColor, ColorRGBAf const& selectionColor);
    void RenderText(Rectf const& rect, TextMeshGenerator2& generator, ColorRGBAf const& color);
    TextMeshGenerator2* GetGenerator(Rectf const& rect, UTF16String const& text, Texture* image);
    Font* GetCurrentFont() const;
};

// Draws a texture as a nine-slice image (borders truncated to whole pixels) with the clipping GUI material.
void DrawClippedTexture(Rectf const& rect, Texture* texture, float left, float right, float top, float bottom, ColorRGBAf const& color);

// The copy buffer of the GUI's text fields (not connected to any system pasteboard).
std::string GetCopyBuffer();
void SetCopyBuffer(std::string const& text);
