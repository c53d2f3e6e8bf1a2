// The process-wide name table behind FastPropertyName: an ordered map from text to index, created
// on the first interning and freed by CleanupFastPropertyNames.

#include "External/glazewerk/Library/FastPropertyName.h"

#include <cstring>
#include <map>

namespace Glazewerk
{

namespace
{
struct CStringCompare
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
typedef std::map<const char*, int, CStringCompare> NameMap;

NameMap* gFastPropertyMap = nullptr;
} // namespace

void FastPropertyName::Init(const char* name)
{
    if (gFastPropertyMap == nullptr)
        gFastPropertyMap = new NameMap();
    NameMap::iterator found = gFastPropertyMap->find(name);
    if (found != gFastPropertyMap->end())
    {
        index = found->second;
        return;
    }
    size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    int newIndex = static_cast<int>(gFastPropertyMap->size());
    gFastPropertyMap->insert(std::make_pair(copy, newIndex));
    index = newIndex;
}

const char* FastPropertyName::GetName() const
{
    if (gFastPropertyMap != nullptr && index >= 0)
    {
        for (NameMap::const_iterator i = gFastPropertyMap->begin(); i != gFastPropertyMap->end(); ++i)
            if (i->second == index)
                return i->first;
    }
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
}

} // namespace Glazewerk
