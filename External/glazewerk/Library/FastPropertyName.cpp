// The process-wide name table behind FastPropertyName: an ordered map from text to index, with a
// hash index of the same texts for interning and the texts by index for GetName, created on the
// first interning and freed by CleanupFastPropertyNames. Shader parses intern every property
// reference, so the hash index is an open-addressed table of our own rather than a node map.

#include "External/glazewerk/Library/FastPropertyName.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace Glazewerk
{

namespace
{
struct CStringCompare
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
typedef std::map<const char*, int, CStringCompare> NameMap;
// The same texts in index order (indices are dense).
typedef std::vector<const char*> NameTexts;

// The same texts (the map's copies) by hash: linear probing over a power-of-two table kept at most
// half full; a slot holds a text's hash, length and index (-1: empty).
class NameIndex
{
public:
    NameIndex() : m_Slots(64, Slot{0, 0, -1}) {}

    // A hash of the text up to `length` bytes or its first NUL, whose length goes to *used. Names
    // of 4 to 16 bytes (most of them) are read as two overlapping blocks; others byte by byte.
    static uint32_t Hash(const char* text, size_t length, size_t* used)
    {
        uint64_t first, last;
        if (length >= 4 && length <= 16 && Blocks(text, length, &first, &last))
        {
            *used = length;
            return BlockHash(first, last, length);
        }
        size_t i = 0;
        while (i < length && text[i] != '\0')
            ++i;
        *used = i;
        if (i >= 4 && i <= 16)
        {
            Blocks(text, i, &first, &last);
            return BlockHash(first, last, i);
        }
        uint32_t h = 2166136261u;
        for (size_t j = 0; j < i; ++j)
            h = (h ^ uint8_t(text[j])) * 16777619u;
        return h;
    }

    // The index of the text (length bytes, no NUL among them), or -1.
    int Find(const NameTexts& texts, const char* text, size_t length, uint32_t hash) const
    {
        for (size_t slot = hash & Mask();; slot = (slot + 1) & Mask())
        {
            const Slot& s = m_Slots[slot];
            if (s.index < 0)
                return -1;
            if (s.hash == hash && s.length == length && std::memcmp(texts[size_t(s.index)], text, length) == 0)
                return s.index;
        }
    }

    void Add(uint32_t hash, size_t length, int index)
    {
        if ((m_Count + 1) * 2 > m_Slots.size())
            Grow();
        Place(Slot{hash, length, index});
        ++m_Count;
    }

private:
    // The first and last blocks of a text of 4 to 16 bytes; false when they hold a NUL.
    static bool Blocks(const char* text, size_t length, uint64_t* first, uint64_t* last)
    {
        if (length >= 8)
        {
            std::memcpy(first, text, 8);
            std::memcpy(last, text + length - 8, 8);
            const uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
            return ((((*first - kOnes) & ~*first) | ((*last - kOnes) & ~*last)) & kHighs) == 0;
        }
        uint32_t a, b;
        std::memcpy(&a, text, 4);
        std::memcpy(&b, text + length - 4, 4);
        *first = a;
        *last = b;
        return ((((a - 0x01010101u) & ~a) | ((b - 0x01010101u) & ~b)) & 0x80808080u) == 0;
    }

    static uint32_t BlockHash(uint64_t first, uint64_t last, size_t length)
    {
        uint64_t h = (first ^ length) * 0x9e3779b97f4a7c15ull;
        h = (h ^ (h >> 29) ^ last) * 0xbf58476d1ce4e5b9ull;
        return uint32_t(h ^ (h >> 32));
    }

    struct Slot
    {
        uint32_t hash;
        size_t length;
        int index;
    };

    size_t Mask() const { return m_Slots.size() - 1; }

    void Place(const Slot& entry)
    {
        size_t slot = entry.hash & Mask();
        while (m_Slots[slot].index >= 0)
            slot = (slot + 1) & Mask();
        m_Slots[slot] = entry;
    }

    void Grow()
    {
        std::vector<Slot> old(m_Slots.size() * 2, Slot{0, 0, -1});
        old.swap(m_Slots);
        for (const Slot& s : old)
            if (s.index >= 0)
                Place(s);
    }

    std::vector<Slot> m_Slots;
    size_t m_Count = 0;
};

NameMap* gFastPropertyMap = nullptr;
NameIndex* gFastPropertyIndex = nullptr;
NameTexts* gFastPropertyTexts = nullptr;
} // namespace

void FastPropertyName::Init(const char* name)
{
    Init(name, std::strlen(name));
}

void FastPropertyName::Init(const char* name, size_t length)
{
    if (gFastPropertyMap == nullptr)
    {
        gFastPropertyMap = new NameMap();
        gFastPropertyIndex = new NameIndex();
        gFastPropertyTexts = new NameTexts();
    }
    // A text holding a NUL is interned as its part before the NUL, as its C-string form would be.
    uint32_t hash = NameIndex::Hash(name, length, &length);
    int found = gFastPropertyIndex->Find(*gFastPropertyTexts, name, length, hash);
    if (found >= 0)
    {
        index = found;
        return;
    }
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length);
    copy[length] = '\0';
    int newIndex = static_cast<int>(gFastPropertyMap->size());
    gFastPropertyMap->insert(std::make_pair(copy, newIndex));
    gFastPropertyTexts->push_back(copy);
    gFastPropertyIndex->Add(hash, length, newIndex);
    index = newIndex;
}

const char* FastPropertyName::GetName() const
{
    if (gFastPropertyTexts != nullptr && index >= 0 && size_t(index) < gFastPropertyTexts->size())
        return (*gFastPropertyTexts)[size_t(index)];
    return "<noninit>";
}

int GetFastPropertyNameCount()
{
    return gFastPropertyMap ? static_cast<int>(gFastPropertyMap->size()) : 0;
}

void CleanupFastPropertyNames()
{
    if (gFastPropertyMap == nullptr)
        return;
    for (NameMap::iterator i = gFastPropertyMap->begin(); i != gFastPropertyMap->end(); ++i)
        delete[] i->first;
    delete gFastPropertyMap;
    gFastPropertyMap = nullptr;
    delete gFastPropertyIndex;
    gFastPropertyIndex = nullptr;
    delete gFastPropertyTexts;
    gFastPropertyTexts = nullptr;
}

} // namespace Glazewerk
