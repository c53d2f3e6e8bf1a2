// The stored form of the tag manager: the game's tags, then the 32 layer names.

#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <cstdio>

namespace
{
struct LayerFieldNames
{
    char names[kNumLayers][24];
    LayerFieldNames()
    {
        for (int i = 0; i < kNumLayers; i++)
            std::snprintf(names[i], sizeof(names[i]), i < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", i);
    }
};

LayerFieldNames const& GetLayerFieldNames()
{
    static LayerFieldNames const names;
    return names;
}
} // namespace

template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    std::vector<std::string> tags;
    std::string layers[kNumLayers];
    // Writers, builders and the tolerant reader start from the current tables, so that fields that old
    // data lacks keep them; the streamed readers start empty.
    bool streamedRead = TransferFunction::ReadsData() && !std::is_same<TransferFunction, SafeBinaryRead>::value;
    if (!streamedRead)
    {
        tags = GetUserTagNames();
        for (int i = 0; i < kNumLayers; i++)
            layers[i] = LayerToString(static_cast<UInt32>(i));
    }
    transfer.Transfer(tags, "tags", kSimpleEditorMask);
    for (int i = 0; i < kNumLayers; i++)
        transfer.Transfer(layers[i], GetLayerFieldNames().names[i], i < kFirstUserLayer ? 0x810 : kSimpleEditorMask);
    if (TransferFunction::ReadsData())
        ApplyReadTagsAndLayers(tags, layers);
}

IMPLEMENT_OBJECT_SERIALIZE(TagManager)
