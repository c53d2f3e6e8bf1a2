#pragma once

// The GUI's text mesh cache: a UTF-16 text laid out once into a mesh (word wrap, tab stops, per-line
// alignment) in screen pixels with y growing down, with the pen position before every character for text
// cursors. Entries are kept in a process-wide cache keyed by text, font, anchor, wrap width and tab size;
// entries unused for more than 5 frames are dropped once per frame (a few kept, with their meshes, for
// the next texts), all of them after a level load; once the loaded level has drawn a text, a few spare
// entries are made ready for the texts to come.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/UTF8.h"

#include <vector>

class Font;
class Mesh;

class TextMeshGenerator2
{
public:
    // 16-bit indices address 65536 vertices and a mesh takes at most 65535: longer texts are laid out up to
    // this many code units (a warning says so) and the rest is not drawn.
    static constexpr int kMaxCharacters = 16383;
    // Matches an entry of any anchor in Get.
    static constexpr int kAnyAnchor = 9;

    // The cached entry for the keys, made and laid out when missing; a null font is the default font.
    static TextMeshGenerator2& Get(UTF16String const& text, Font* font, int anchor, float wrapWidth, float tabSize);
    // Drops the entries not used for more than 5 frames (once per frame); the first time after a level
    // load that a text has been drawn, makes the spare entries ready.
    static void GarbageCollect();
    // Drops every entry (after a level load).
    static void Flush();
    static size_t GetCacheSize();
    // Lookups by Get since the last reset: found in the cache, or made.
    struct CacheCounts
    {
        unsigned long long hits = 0, misses = 0;
    };
    static CacheCounts GetCacheCounts();
    static void ResetCacheCounts();

    ~TextMeshGenerator2();

    // Where the text origin goes inside rect for this entry's anchor (whole pixels).
    Vector2f GetTextOffset(Rectf const& rect) const;
    // Draws the mesh with the current device state and stamps the entry used.
    void RenderRaw();
    int GetCursorIndexAtPosition(Rectf const& rect, Vector2f const& position) const;
    Vector2f GetCursorPosition(Rectf const& rect, int index) const;
    // The laid-out block around the text origin: its width and height are the text's size.
    Rectf const& GetRect() const { return m_Rect; }
    // The entry's font, else the default font.
    Font* GetFont() const;
    Mesh* GetMesh() const;
    std::vector<Vector2f> const& GetCursorPositions() const { return m_CursorPositions; }
    int GetLastUsedFrame() const { return m_LastUsedFrame; }
    int GetAnchor() const { return m_Anchor; }

    // Orders cursor slot index against a position on lines of height lineHeight: -1 before, 0 at, 1 after.
    static int ComparePositions2(Vector2f const* cursors, int last, int index, Vector2f const& position, float lineHeight);

private:
    TextMeshGenerator2(UTF16String const& text, Font* font, int anchor, float wrapWidth, float tabSize);
    // A retired entry taken for new keys: its mesh and buffers are kept.
    void Reset(UTF16String const& text, Font* font, int anchor, float wrapWidth, float tabSize);
    // Fills the spare entries: each laid out and uploaded for the channels text draws read.
    static void Prewarm();
    static TextMeshGenerator2* MakeRoomyEntry();
    TextMeshGenerator2(TextMeshGenerator2 const&) = delete;
    TextMeshGenerator2& operator=(TextMeshGenerator2 const&) = delete;

    // Lays the text out into the mesh, the cursor positions and the block (m_Rect).
    void Generate();
    struct Layout;
    void UploadMesh(std::vector<Vector3f> const& vertices, std::vector<Vector2f> const& uvs, std::vector<UInt16> const& indices,
                    int length);
    void FixLineOffset(float lineWidth, Vector3f* vertices, Vector2f* cursors, int count) const;
    static void OffsetCharacters(Vector2f offset, Vector3f* vertices, Vector2f* cursors, int count);
    bool Matches(UTF16String const& text, SInt32 fontID, int anchor, float wrapWidth, float tabSize) const;

    float m_WrapWidth;
    int m_Anchor;
    float m_TabSize;
    PPtr<Font> m_Font;
    Rectf m_Rect;
    std::vector<UInt16> m_Text;
    PPtr<Mesh> m_Mesh;
    std::vector<Vector2f> m_CursorPositions;
    int m_LastUsedFrame;
};
