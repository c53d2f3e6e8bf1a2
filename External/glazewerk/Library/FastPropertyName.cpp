// The process-wide name table behind FastPropertyName: an ordered map from text to index, with a
// hash index of the same texts for interning and the texts by index for GetName, created on the
// first interning and freed by CleanupFastPropertyNames.

#include "External/glazewerk/Library/FastPropertyName.h"

#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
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
// The same texts (the map's copies) by hash.
typedef std::unordered_map<std::string_view, int> NameIndex;
// The same texts in index order (indices are dense).
typedef std::vector<const char*> NameTexts;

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
    length = strnlen(name, length);
    NameIndex::iterator found = gFastPropertyIndex->find(std::string_view(name, length));
    if (found != gFastPropertyIndex->end())
    {
        index = found->second;
        return;
    }
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length);
    copy[length] = '\0';
    int newIndex = static_cast<int>(gFastPropertyMap->size());
    gFastPropertyMap->insert(std::make_pair(copy, newIndex));
    gFastPropertyIndex->emplace(std::string_view(copy, length), newIndex);
    gFastPropertyTexts->push_back(copy);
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
