// The keyword registry and the current keyword set.

#include "External/glazewerk/Library/ShaderKeywords.h"

#include <map>

namespace Glazewerk
{
namespace keywords
{

namespace
{
std::map<std::string, int>* s_Keywords = nullptr;
KeywordSet s_Current = 0;

// The order fixes the bits: SPOT gets index 0, SHADOWS_PCF4 index 10.
const char* const kBuiltin[] = {"SPOT",           "DIRECTIONAL",    "DIRECTIONAL_COOKIE", "POINT",
                                "POINT_COOKIE",   "POINT_NOATT",    "SHADOWS_OFF",        "SHADOWS_NATIVE",
                                "SHADOWS_SCREEN", "SHADOWS_CUBE",   "SHADOWS_PCF4"};
} // namespace

void Initialize()
{
    if (s_Keywords != nullptr)
        return;
    s_Keywords = new std::map<std::string, int>();
    // The size is read before the insertion, so it equals the new name's position.
    for (const char* name : kBuiltin)
        s_Keywords->insert(std::make_pair(std::string(name), int(s_Keywords->size())));
}

int Create(const std::string& name)
{
    Initialize();
    std::map<std::string, int>::iterator found = s_Keywords->find(name);
    if (found != s_Keywords->end())
        return found->second;
    // Once 63 names hold 0 to 62, a further name gets 63 without being stored; such names share
    // one bit, so enabling one enables them all.
    if (s_Keywords->size() >= size_t(kLastKeyword))
        return kLastKeyword;
    int index = int(s_Keywords->size());
    s_Keywords->insert(std::make_pair(name, index));
    return index;
}

void Enable(int index)
{
    // Shifting by a negative count or by 64 and more is undefined, hence the range test; the cast
    // makes the shift 64 bits wide for indices above 30.
    if (index >= 0 && index < kMaxKeywords)
        s_Current |= KeywordSet(1) << index;
}

void Disable(int index)
{
    if (index >= 0 && index < kMaxKeywords)
        s_Current &= ~(KeywordSet(1) << index);
}

KeywordSet GetCurrentKeywords()
{
    return s_Current;
}

bool IsEnabled(int index)
{
    return index >= 0 && index < kMaxKeywords && (s_Current & (KeywordSet(1) << index)) != 0;
}

// Indices from Create go stale here: later registrations number names afresh after the built-in
// ones.
void Cleanup()
{
    delete s_Keywords;
    s_Keywords = nullptr;
    s_Current = 0;
}

} // namespace keywords
} // namespace Glazewerk
