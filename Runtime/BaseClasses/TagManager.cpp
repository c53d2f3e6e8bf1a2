/*
 * Keeps tag and layer names in process-wide tables and answers lookups in both directions.
 * Registration fills a name-to-number and a number-to-name table side by side, and the lookups
 * only read them. Applying stored data first resets the tables to the built-in names, then adds
 * the user tags and user layers, so built-in names win any clash.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"

#include <map>

namespace
{
// Made on first use and never destroyed: the tables live for the whole process.
struct TagTables
{
    std::map<std::string, UInt32> stringToTag;
    std::map<UInt32, std::string> tagToString;
    std::map<std::string, UInt32> stringToMask;
    std::string maskToString[kNumLayers];
};

TagTables& GetTagTables()
{
    static TagTables* tables = new TagTables;
    return *tables;
}

// The lookups return references, so a miss needs an empty string that outlives every caller.
std::string const& EmptyName()
{
    static std::string const* empty = new std::string;
    return *empty;
}

void LogDuplicate(std::string const& message)
{
    DebugStringToFile(message, 0, __FILE__, __LINE__, kModeLog, GetManagerFromContext(ManagerContext::kTagManager));
}
} // namespace

void RegisterDefaultTagsAndLayerMasks()
{
    TagTables& tables = GetTagTables();
    tables.stringToTag.clear();
    tables.tagToString.clear();
    tables.stringToMask.clear();
    // The array has a fixed size, so its entries are emptied one by one; an empty entry marks a
    // layer that can still be named.
    for (int i = 0; i < kNumLayers; ++i)
        tables.maskToString[i].clear();

    RegisterTag(0, "Untagged");
    RegisterTag(1, "Respawn");
    RegisterTag(2, "Finish");
    RegisterTag(3, "EditorOnly");
    RegisterTag(5, "MainCamera");
    RegisterTag(7, "GameController");
    RegisterTag(6, "Player");

    RegisterLayer(0, "Default");
    RegisterLayer(1, "TransparentFX");
    RegisterLayer(2, "Ignore Raycast");
    RegisterLayer(4, "Water");
}

void RegisterTag(UInt32 tag, std::string const& name)
{
    // The two inserts are independent. Registering 20000 as "Player" after the built-in 6 logs a
    // duplicate, yet 20000 still gets its name: StringToTag("Player") stays 6 while
    // TagToString(20000) gives "Player". A repeated empty name is not logged, since unused slots
    // share it.
    TagTables& tables = GetTagTables();
    if (!tables.stringToTag.insert(std::make_pair(name, tag)).second && !name.empty())
        LogDuplicate("Default GameObject Tag: " + name + " already registered");
    if (!tables.tagToString.insert(std::make_pair(tag, name)).second)
        LogDuplicate("Default GameObject Tag for name: " + name + " already registered");
}

void RegisterLayer(UInt32 layer, std::string const& name)
{
    // Without this check the number would index past the 32 entries of maskToString; a negative
    // int converted to UInt32 is refused here too.
    if (layer >= static_cast<UInt32>(kNumLayers))
    {
        ErrorString("Can't register layer " + std::to_string(layer) + " (" + name +
                    "): layers have to be in the range [0...31]");
        return;
    }
    TagTables& tables = GetTagTables();
    if (!tables.stringToMask.insert(std::make_pair(name, layer)).second && !name.empty())
        LogDuplicate("Default GameObject BitMask: " + name + " already registered");
    if (tables.maskToString[layer].empty())
        tables.maskToString[layer] = name;
    else
        LogDuplicate("Default GameObject BitMask for name: " + name + " already registered");
}

std::string const& TagToString(UInt32 tag)
{
    std::map<UInt32, std::string> const& map = GetTagTables().tagToString;
    std::map<UInt32, std::string>::const_iterator it = map.find(tag);
    return it != map.end() ? it->second : EmptyName();
}

int StringToTag(std::string const& name)
{
    std::map<std::string, UInt32> const& map = GetTagTables().stringToTag;
    std::map<std::string, UInt32>::const_iterator it = map.find(name);
    return it != map.end() ? static_cast<int>(it->second) : -1;
}

std::string const& LayerToString(UInt32 layer)
{
    if (layer >= static_cast<UInt32>(kNumLayers))
        return EmptyName();
    return GetTagTables().maskToString[layer];
}

int StringToLayer(std::string const& name)
{
    std::map<std::string, UInt32> const& map = GetTagTables().stringToMask;
    std::map<std::string, UInt32>::const_iterator it = map.find(name);
    return it != map.end() ? static_cast<int>(it->second) : -1;
}

std::vector<std::string> TagManager::GetUserTagNames()
{
    std::map<UInt32, std::string> const& map = GetTagTables().tagToString;
    std::vector<std::string> names;
    // Starts at the first number not below 20000, which skips the built-in tags; the map's order
    // gives the names in number order.
    for (std::map<UInt32, std::string>::const_iterator it = map.lower_bound(kFirstUserTag);
         it != map.end() && it->first <= static_cast<UInt32>(kLastUserTag); ++it)
        names.push_back(it->second);
    // With "Enemy" as the only user tag the result is {"Enemy", ""}. Reading that back registers
    // 20001 with an empty name, so the next call finds the last name empty and adds nothing.
    if (names.empty() || !names.back().empty())
        names.push_back(std::string());
    return names;
}

void TagManager::ApplyReadTagsAndLayers(std::vector<std::string> const& tags,
                                        std::string const (&layers)[kNumLayers])
{
    // Has to come first: it empties the tables, so names from an earlier read don't linger and the
    // built-in ones are registered before the user's.
    RegisterDefaultTagsAndLayerMasks();
    for (size_t j = 0; j < tags.size(); ++j)
        RegisterTag(static_cast<UInt32>(kFirstUserTag + j), tags[j]);
    for (int layer = kFirstUserLayer; layer < kNumLayers; ++layer)
        RegisterLayer(static_cast<UInt32>(layer), layers[layer]);
}

TagManager::TagManager(ObjectCreationMode mode) : GlobalGameManager(mode) {}
TagManager::~TagManager() {}

IMPLEMENT_CLASS(TagManager)
