// The GUI text mesh cache: lookup by key, the layout of a text into a mesh (wrapping, tabs, alignment,
// kerning), text offsets inside rectangles, cursor positions and hit tests, and the per-frame ageing.

#include "Runtime/GUI/TextMeshGenerator2.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/DrawUtil.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
const UInt16 kTab = 9, kLineFeed = 10, kSpace = 32;
const int kFramesKept = 5;
TextMeshGenerator2::CacheCounts gCacheCounts;

// Room in the list of entries in use, so that the entries of a busy screen are listed without growing it.
const size_t kGeneratorsReserved = 64;
std::vector<TextMeshGenerator2*>& Generators()
{
    static std::vector<TextMeshGenerator2*>* generators = [] {
        auto* list = new std::vector<TextMeshGenerator2*>();
        list->reserve(kGeneratorsReserved);
        return list;
    }();
    return *generators;
}

// Entries dropped by the ageing, kept with their mesh and buffers for the next texts: a text that
// changes every frame (a running clock, a score counting up) then lays out without heap allocations, and
// so do the texts of a screen shown for a moment (a picture's, a section's tally).
const size_t kRetiredKept = 32;
// Every entry's buffers and mesh have room for a text this long, so that an entry taken again for a
// text a little longer than its last (a score gaining a digit) keeps its storage.
const size_t kRoomCharacters = 32;
// After a level load, once a text has been drawn (so the channels its draws read are known), the pool is
// filled with this many entries, laid out and uploaded for a text of kRoomCharacters: the texts a level
// shows later take them without allocating.
const size_t kPrewarmed = 16;
bool gPrewarmPending = true;
unsigned gDrawnChannels = 0;

std::vector<TextMeshGenerator2*>& Retired()
{
    static std::vector<TextMeshGenerator2*>* retired = [] {
        auto* list = new std::vector<TextMeshGenerator2*>();
        list->reserve(kRetiredKept);
        return list;
    }();
    return *retired;
}

// The layout's scratch buffers, kept between layouts (the GUI runs on the main thread).
struct LayoutScratch
{
    std::vector<Vector3f> vertices;
    std::vector<Vector2f> uvs;
    std::vector<UInt16> indices;
};
LayoutScratch& Scratch()
{
    static LayoutScratch* scratch = new LayoutScratch();
    return *scratch;
}

int FrameCount()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

Font* DefaultFont()
{
    return TextMeshGenerator().GetFont();
}

float LineHeight(Font const* font)
{
    return font != nullptr ? std::round(font->m_LineSpacing) : 0.0f;
}
} // namespace

TextMeshGenerator2::TextMeshGenerator2(UTF16String const& text, Font* font, int anchor, float wrapWidth, float tabSize)
    : m_WrapWidth(wrapWidth), m_Anchor(anchor), m_TabSize(tabSize), m_Font(font), m_Rect(0, 0, 0, 0),
      m_Text(text.text, text.text + text.length), m_LastUsedFrame(0)
{
    m_Text.reserve(kRoomCharacters);
    m_CursorPositions.reserve(kRoomCharacters + 1);
}

TextMeshGenerator2::~TextMeshGenerator2()
{
    DestroyObject(GetMesh());
}

Font* TextMeshGenerator2::GetFont() const
{
    Font* font = m_Font;
    return font != nullptr ? font : DefaultFont();
}

Mesh* TextMeshGenerator2::GetMesh() const
{
    return m_Mesh;
}

bool TextMeshGenerator2::Matches(UTF16String const& text, SInt32 fontID, int anchor, float wrapWidth, float tabSize) const
{
    // Cheap keys first, then the code units.
    return m_Font.GetInstanceID() == fontID && (anchor == kAnyAnchor || anchor == m_Anchor) && m_WrapWidth == wrapWidth &&
           m_TabSize == tabSize && int(m_Text.size()) == text.length &&
           (text.length == 0 || std::memcmp(m_Text.data(), text.text, size_t(text.length) * sizeof(UInt16)) == 0);
}

TextMeshGenerator2& TextMeshGenerator2::Get(UTF16String const& text, Font* font, int anchor, float wrapWidth, float tabSize)
{
    if (font == nullptr)
        font = DefaultFont();
    const SInt32 fontID = font != nullptr ? font->GetInstanceID() : 0;
    for (TextMeshGenerator2* entry : Generators())
        if (entry->Matches(text, fontID, anchor, wrapWidth, tabSize))
        {
            ++gCacheCounts.hits;
            entry->m_LastUsedFrame = FrameCount();
            return *entry;
        }
    ++gCacheCounts.misses;
    std::vector<TextMeshGenerator2*>& retired = Retired();
    std::unique_ptr<TextMeshGenerator2> entry;
    if (!retired.empty())
    {
        entry.reset(retired.back());
        retired.pop_back();
        entry->Reset(text, font, anchor == kAnyAnchor ? 0 : anchor, wrapWidth, tabSize);
    }
    else
    {
        entry.reset(MakeRoomyEntry());
        entry->Reset(text, font, anchor == kAnyAnchor ? 0 : anchor, wrapWidth, tabSize);
    }
    entry->Generate();
    Generators().push_back(entry.get());
    return *entry.release();
}

void TextMeshGenerator2::Reset(UTF16String const& text, Font* font, int anchor, float wrapWidth, float tabSize)
{
    m_WrapWidth = wrapWidth;
    m_Anchor = anchor;
    m_TabSize = tabSize;
    m_Font = font;
    m_Rect = Rectf(0, 0, 0, 0);
    m_Text.assign(text.text, text.text + text.length);
    m_CursorPositions.clear();
    m_LastUsedFrame = 0;
}

TextMeshGenerator2::CacheCounts TextMeshGenerator2::GetCacheCounts()
{
    return gCacheCounts;
}

void TextMeshGenerator2::ResetCacheCounts()
{
    gCacheCounts = CacheCounts();
}

void TextMeshGenerator2::GarbageCollect()
{
    std::vector<TextMeshGenerator2*>& generators = Generators();
    std::vector<TextMeshGenerator2*>& retired = Retired();
    const int frame = FrameCount();
    for (size_t i = generators.size(); i-- > 0;)
        if (frame - generators[i]->m_LastUsedFrame > kFramesKept)
        {
            // Once texts are drawn only entries with a vertex buffer are kept: one made before the first
            // text was drawn and only measured would make its buffer when taken again for a drawn text.
            Mesh const* mesh = generators[i]->GetMesh();
            const bool buffered = gDrawnChannels == 0 || (mesh != nullptr && mesh->GetChannelsInVBO() != 0);
            if (retired.size() < kRetiredKept && buffered)
                retired.push_back(generators[i]);
            else
                delete generators[i];
            generators.erase(generators.begin() + long(i));
        }
    if (gPrewarmPending && gDrawnChannels != 0)
        Prewarm();
}

void TextMeshGenerator2::Prewarm()
{
    gPrewarmPending = false;
    std::vector<TextMeshGenerator2*>& retired = Retired();
    while (retired.size() < kPrewarmed)
        retired.push_back(MakeRoomyEntry());
}

TextMeshGenerator2* TextMeshGenerator2::MakeRoomyEntry()
{
    // Laid out and uploaded for a text of kRoomCharacters (once the drawn channels are known): its mesh
    // and vertex buffer then have room for the texts it takes later, and one taken first for an empty
    // text (which has nothing to upload) draws the next without making its buffer.
    static UInt16 digits[kRoomCharacters];
    std::fill(digits, digits + kRoomCharacters, UInt16('0'));
    std::unique_ptr<TextMeshGenerator2> entry(
        new TextMeshGenerator2(UTF16String(digits, int(kRoomCharacters)), nullptr, 0, 0.0f, 0.0f));
    entry->Generate();
    if (Mesh* mesh = entry->GetMesh(); mesh != nullptr && gDrawnChannels != 0)
        mesh->GetSharedVBO(gDrawnChannels, nullptr);
    return entry.release();
}

void TextMeshGenerator2::Flush()
{
    for (std::vector<TextMeshGenerator2*>* list : {&Generators(), &Retired()})
        while (!list->empty())
        {
            delete list->back();
            list->pop_back();
        }
    gPrewarmPending = true;
}

size_t TextMeshGenerator2::GetCacheSize()
{
    return Generators().size();
}

void TextMeshGenerator2::FixLineOffset(float lineWidth, Vector3f* vertices, Vector2f* cursors, int count) const
{
    const int alignment = m_Anchor % 3;
    if (alignment == 0 || count <= 0)
        return;
    const float shift = alignment == 1 ? std::round(-lineWidth * 0.5f) : -lineWidth;
    for (int i = 0; i < 4 * count; ++i)
        vertices[i].x += shift;
    for (int i = 0; i < count; ++i)
        cursors[i].x += shift;
}

void TextMeshGenerator2::OffsetCharacters(Vector2f offset, Vector3f* vertices, Vector2f* cursors, int count)
{
    for (int i = 0; i < 4 * count; ++i)
    {
        vertices[i].x += offset.x;
        vertices[i].y += offset.y;
    }
    for (int i = 0; i < count; ++i)
        cursors[i] += offset;
}

// One layout of a text: the pen, the line and the word being laid out, and the buffers it writes. Each
// character kind moves the pen its own way; a line that ends has its characters aligned.
struct TextMeshGenerator2::Layout
{
    Layout(TextMeshGenerator2& owner, int length)
        : owner(owner), font(owner.GetFont()), lh(LineHeight(font)), wrap(owner.m_WrapWidth != 0.0f), vertices(Scratch().vertices),
          uvs(Scratch().uvs), indices(Scratch().indices)
    {
        vertices.assign(4 * size_t(length + 1), Vector3f(0, 0, 0));
        uvs.assign(4 * size_t(length + 1), Vector2f(0, 0));
        indices.clear();
        indices.reserve(6 * size_t(length));
        owner.m_CursorPositions.assign(size_t(length + 1), Vector2f(0, 0));
        cursors = owner.m_CursorPositions.data();
    }

    void Character(int i, UInt16 c)
    {
        cursors[i] = Vector2f(penX, penY);
        if (c == kSpace)
            Space(i, c);
        else if (c == kLineFeed)
            LineFeed(i);
        else if (c == kTab)
            Tab(i);
        else
            Glyph(i, c);
    }

    // The block around the text origin for the alignment (0 left, 1 centre, 2 right).
    Rectf Block(int alignment) const
    {
        const float width = std::round(maxWidth);
        const float x = alignment == 0 ? 0.0f : alignment == 1 ? -std::round(maxWidth * 0.5f) : -width;
        return Rectf(x, 0.0f, width, penY);
    }

    void QuadAtPen(int i)
    {
        for (int k = 0; k < 4; ++k)
            vertices[4 * size_t(i) + size_t(k)] = Vector3f(penX, penY, 0.0f);
    }

    void EndLine(float width, int count)
    {
        owner.FixLineOffset(width, &vertices[4 * size_t(lineStart)], &cursors[lineStart], count);
    }

    void Space(int i, UInt16 c)
    {
        QuadAtPen(i);
        wordWidth = 0;
        wordStart = i + 1;
        if (pending == 0)
            whitespaceStartX = penX;
        const float width = font != nullptr ? font->GetCharacterWidth(c) : 0.0f;
        penX += width;
        pending += width;
        wordStartX = penX;
    }

    void LineFeed(int i)
    {
        QuadAtPen(i);
        penY += lh;
        EndLine(lineWidth, i - lineStart + 1);
        maxWidth = std::max(maxWidth, lineWidth);
        lineWidth = pending = penX = 0;
        wordStart = lineStart = i + 1;
    }

    void Tab(int i)
    {
        if (pending == 0)
            whitespaceStartX = penX;
        const float tabSize = owner.m_TabSize;
        const float stop = tabSize > 0 ? float(int(std::floor(penX / tabSize)) + 1) * tabSize : penX;
        if (wrap && stop > owner.m_WrapWidth)
        {
            // The line ends before the tab, which stands at the first stop of the new line.
            penY += lh;
            EndLine(lineWidth, i - lineStart);
            maxWidth = std::max(maxWidth, lineWidth);
            lineStart = i + 1;
            penX = lineWidth = tabSize;
        }
        else
            penX = lineWidth = stop;
        QuadAtPen(i);
        wordStartX = penX;
        pending = wordWidth = 0;
        wordStart = i + 1;
    }

    // A glyph: its quad at the pen, kerned against the character before; past the wrap width its word
    // goes to a new line.
    void Glyph(int i, UInt16 c)
    {
        Rectf r, t;
        float advance = 0;
        if (font != nullptr)
        {
            font->GetCharacterRenderInfo(c, r, t);
            advance = std::round(font->GetCharacterWidth(c));
            if (!font->m_KerningValues.empty() && i > 0)
            {
                Font::KerningValues::const_iterator kerning = font->m_KerningValues.find(std::make_pair(owner.m_Text[size_t(i - 1)], c));
                if (kerning != font->m_KerningValues.end())
                    penX += kerning->second;
            }
        }
        GlyphQuad(i, Rectf(std::round(r.x), std::round(r.y), std::round(r.width), std::round(r.height)), t);
        if (wrap && penX + advance > owner.m_WrapWidth)
            WrapWord(i);
        penX += advance;
        lineWidth += pending + advance;
        wordWidth += advance;
        pending = 0;
    }

    void GlyphQuad(int i, Rectf const& r, Rectf const& t)
    {
        Vector3f* v = &vertices[4 * size_t(i)];
        Vector2f* uv = &uvs[4 * size_t(i)];
        v[0] = Vector3f(penX + r.x, penY - r.y, 0);
        uv[0] = Vector2f(t.x, t.y + t.height);
        v[1] = Vector3f(penX + r.x + r.width, penY - r.y, 0);
        uv[1] = Vector2f(t.x + t.width, t.y + t.height);
        v[2] = Vector3f(penX + r.x + r.width, penY - (r.y + r.height), 0);
        uv[2] = Vector2f(t.x + t.width, t.y);
        v[3] = Vector3f(penX + r.x, penY - (r.y + r.height), 0);
        uv[3] = Vector2f(t.x, t.y);
        const UInt16 k = UInt16(4 * i);
        for (UInt16 index : {UInt16(k + 1), UInt16(k + 2), k, UInt16(k + 2), UInt16(k + 3), k})
            indices.push_back(index);
    }

    // The word up to glyph i moves to a new line; a line of one word that does not fit breaks the word
    // before the glyph.
    void WrapWord(int i)
    {
        if (lineStart == wordStart)
        {
            wordWidth = 0;
            wordStart = i;
            wordStartX = whitespaceStartX = penX;
        }
        penY += lh;
        pending = 0;
        penX -= wordStartX;
        EndLine(whitespaceStartX, wordStart - lineStart);
        OffsetCharacters(Vector2f(-wordStartX, lh), &vertices[4 * size_t(wordStart)], &cursors[wordStart], i - wordStart + 1);
        wordStartX = 0;
        maxWidth = std::max(maxWidth, lineWidth);
        lineWidth = wordWidth;
        lineStart = wordStart;
    }

    TextMeshGenerator2& owner;
    Font* font;
    const float lh;
    const bool wrap;
    std::vector<Vector3f>& vertices;
    std::vector<Vector2f>& uvs;
    std::vector<UInt16>& indices;
    Vector2f* cursors = nullptr;
    float penX = 0, penY = 0, lineWidth = 0, maxWidth = 0, pending = 0, whitespaceStartX = 0, wordStartX = 0, wordWidth = 0;
    int lineStart = 0, wordStart = 0;
};

void TextMeshGenerator2::Generate()
{
    // The laid-out part of the text.
    const int length = std::min(int(m_Text.size()), kMaxCharacters);
    if (int(m_Text.size()) > kMaxCharacters)
        WarningString(Format("Text of %d characters is too long for one GUI text mesh: only the first %d are drawn",
                             int(m_Text.size()), kMaxCharacters));
    // One quad per character and one for the closing line feed (left out of the mesh).
    Layout layout(*this, length);
    // Every character at the pen, then the closing line feed that ends the last line.
    for (int i = 0; i <= length; ++i)
        layout.Character(i, i == length ? kLineFeed : m_Text[size_t(i)]);
    // The block around the text origin.
    m_Rect = layout.Block(m_Anchor % 3);
    // The mesh of the characters' quads.
    UploadMesh(layout.vertices, layout.uvs, layout.indices, length);
}

void TextMeshGenerator2::UploadMesh(std::vector<Vector3f> const& vertices, std::vector<Vector2f> const& uvs,
                                    std::vector<UInt16> const& indices, int length)
{
    // Made on first generation, with room for the texts of most entries.
    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
    {
        mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        if (mesh == nullptr)
            return;
        mesh->SetHideFlags(13);
        mesh->ReserveRoom(4 * kRoomCharacters, 6 * kRoomCharacters);
        m_Mesh = mesh;
    }
    else
        mesh->Clear();
    mesh->SetVertices(vertices.data(), 4 * size_t(length));
    mesh->SetUV(uvs.data(), 4 * size_t(length));
    mesh->SetTriangles(indices.data(), indices.size(), 0, false);
}

Vector2f TextMeshGenerator2::GetTextOffset(Rectf const& rect) const
{
    const float h = m_Rect.height;
    const int column = m_Anchor % 3, row = m_Anchor / 3;
    float x = rect.x, y = rect.y;
    if (column == 1)
        x = row == 2 ? (2 * rect.x + rect.width) * 0.5f : rect.x + rect.width * 0.5f;
    else if (column == 2)
        x = rect.x + rect.width;
    if (row == 1)
        y = (2 * rect.y + rect.height - h) * 0.5f;
    else if (row == 2)
        y = rect.y + rect.height - h;
    return Vector2f(std::round(x), std::round(y));
}

void TextMeshGenerator2::RenderRaw()
{
    // A mesh destroyed behind the cache's back is made again.
    if (GetMesh() == nullptr)
        Generate();
    m_LastUsedFrame = FrameCount();
    gDrawnChannels = DrawUtil::GetCurrentChannels().GetSourceMap();
    if (Mesh* mesh = GetMesh())
        DrawUtil::DrawMeshRaw(*mesh, 0);
}

Vector2f TextMeshGenerator2::GetCursorPosition(Rectf const& rect, int index) const
{
    const int last = int(m_CursorPositions.size()) - 1;
    index = std::max(0, std::min(index, last));
    return m_CursorPositions[size_t(index)] + GetTextOffset(rect);
}

int TextMeshGenerator2::ComparePositions2(Vector2f const* cursors, int last, int index, Vector2f const& q, float lineHeight)
{
    const Vector2f c = cursors[index];
    if (c.y <= q.y - lineHeight)
        return -1;
    if (q.y < c.y)
        return 1;
    const Vector2f next = cursors[index == last ? index : index + 1];
    const float nextX = next.y == c.y ? next.x : 10000.0f;
    if ((nextX + c.x) * 0.5f < q.x)
        return -1;
    const Vector2f previous = cursors[index == 0 ? 0 : index - 1];
    const float previousX = previous.y == c.y ? previous.x : -10000.0f;
    return q.x >= (previousX + c.x) * 0.5f ? 0 : 1;
}

int TextMeshGenerator2::GetCursorIndexAtPosition(Rectf const& rect, Vector2f const& position) const
{
    const Vector2f offset = GetTextOffset(rect);
    const Vector2f q(position.x - offset.x, position.y - offset.y);
    const float lh = LineHeight(GetFont());
    const int last = int(m_CursorPositions.size()) - 1;
    int lo = 0, hi = last;
    while (lo <= hi)
    {
        const int mid = (lo + hi) / 2;
        const int order = ComparePositions2(m_CursorPositions.data(), last, mid, q, lh);
        if (order == 0)
            return mid;
        if (order == 1)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return std::max(hi, 0);
}
