#pragma once

// Tags and layers. Their names live in process-wide tables: start-up fills them with the built-in names,
// and reading the TagManager (slot 2) adds the game's tags (numbers from 20000 on) and user layer names.

#include "Runtime/Utilities/BitUtility.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/Types.h"

#include <string>
#include <vector>

enum
{
    kUntagged = 0,
    kMainCameraTag = 5,
    kPlayerTag = 6,
    kFirstUserTag = 20000,
    kLastUserTag = 30000,

    kDefaultLayer = 0,
    kIgnoreRaycastLayer = 2,
    kNumLayers = 32,
    kFirstUserLayer = 8
};

// Empties the tables, then registers the built-in tags and layers.
void RegisterDefaultTagsAndLayerMasks();
// The first registration of a name or number wins; duplicates are logged.
void RegisterTag(UInt32 tag, std::string const& name);
// Layers above 31 are refused with an error.
void RegisterLayer(UInt32 layer, std::string const& name);

// The tag's name; empty when the number has none.
std::string const& TagToString(UInt32 tag);
// The tag number; -1 for an unknown name.
int StringToTag(std::string const& name);
// The layer's name; empty for an unnamed layer and for layers above 31.
std::string const& LayerToString(UInt32 layer);
// The layer number; -1 for an unknown name.
int StringToLayer(std::string const& name);
inline int GetDefaultLayer() { return kDefaultLayer; }

class TagManager : public GlobalGameManager
{
public:
    REGISTER_DERIVED_CLASS(TagManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    explicit TagManager(ObjectCreationMode mode);
    virtual ~TagManager() override;

    virtual void Update() {}

    // The stored form, for Transfer. "tags": the names of tags 20000 to 30000 in number order, followed by
    // one empty string unless the last is empty already (the list is never empty).
    static std::vector<std::string> GetUserTagNames();
    // After reading "tags" and the 32 layer names: the built-in names, then tag 20000 + j for each read
    // name j, then the names of layers 8 to 31 (the stored names of layers 0 to 7 are not used).
    static void ApplyReadTagsAndLayers(std::vector<std::string> const& tags, std::string const (&layers)[kNumLayers]);
};
