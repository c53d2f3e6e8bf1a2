/*
 * Checks the table of manager slots, the tag and layer names, and what plain manager classes write
 * when they are transferred. Slots and names are global state that outlives a test, so a test that
 * changes them has to undo it: ScopedSlots empties the slots it filled, and the tag tests end with
 * RegisterDefaultTagsAndLayerMasks. RegisterManagerTestClasses makes the two small manager classes
 * known, which the last test then produces by class ID.
 */
#include "BaseTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/Serialize/TransferFunctions/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <gtest/gtest.h>

namespace managers
{
// A global and a per-scene manager of other subsystems, standing in for the real ones: neither adds
// fields to its base.
class AudioManager : public GlobalGameManager
{
public:
    REGISTER_DERIVED_CLASS(AudioManager, GlobalGameManager)
    explicit AudioManager(ObjectCreationMode mode) : GlobalGameManager(mode) {}
};
IMPLEMENT_CLASS(AudioManager)

class HaloManager : public LevelGameManager
{
public:
    REGISTER_DERIVED_CLASS(HaloManager, LevelGameManager)
    explicit HaloManager(ObjectCreationMode mode) : LevelGameManager(mode) {}
};
IMPLEMENT_CLASS(HaloManager)
} // namespace managers

// The last test finds both classes by ID, through Produce and ClassIDToRTTI, so it depends on this
// having run first.
void RegisterManagerTestClasses()
{
    managers::AudioManager::RegisterClassCallbacks();
    managers::HaloManager::RegisterClassCallbacks();
}

namespace
{
// Puts a manager in slots for the test and empties them again.
class ScopedSlots
{
public:
    // Runs also when a failed ASSERT leaves the test early. It sets the slots to null rather than
    // to what they held before, so use it on empty slots, and it doesn't destroy the managers.
    ~ScopedSlots()
    {
        for (int slot : m_Slots)
            GetManagerContext().m_Managers[slot] = nullptr;
    }
    void Put(int slot, Object* manager)
    {
        // Indexed without a range check: pass one of the ManagerContext enumerators.
        GetManagerContext().m_Managers[slot] = manager;
        m_Slots.push_back(slot);
    }

private:
    std::vector<int> m_Slots;
};
} // namespace

TEST(ManagerContext, SlotClassIDsByName)
{
    // The position is the slot: slot 2 expects class ID 78, slot 12 expects 52. A value too many
    // wouldn't compile, while a missing one would shift the rest and leave a 0 at the end.
    int const expected[ManagerContext::kManagerCount] = {129, 13, 78, 11, 94, 116, 30, 5,   71, 98, 55, 141, 52,
                                                         47,  147, -1, 155, 29, 7,  46, 35, 63,  31, 104, 127, 157};
    ManagerContext const& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(context.m_ManagerClassIDs[slot], expected[slot]) << slot;
    // The one slot without a class ID, the -1 at position 15.
    EXPECT_EQ(context.m_ManagerClassIDs[ManagerContext::kNetworkManager], -1);
    EXPECT_EQ(context.m_ManagerClassIDs[ManagerContext::kNotificationManager], ClassID(NotificationManager));
    EXPECT_EQ(ManagerContext::kGlobalManagerCount, 17);
    EXPECT_TRUE(IsWorldPlaying());
}

TEST(ManagerContext, DestroyedManagerLeavesItsSlots)
{
    ScopedSlots slots;
    // The cast isn't checked, so the number has to be the class ID of the type: 52 and 78, as in
    // slots 12 and 2 of the list above.
    NotificationManager* notifications = static_cast<NotificationManager*>(Object::Produce(52));
    TagManager* tags = static_cast<TagManager*>(Object::Produce(78));
    slots.Put(ManagerContext::kNotificationManager, notifications);
    slots.Put(ManagerContext::kTagManager, tags);
    slots.Put(ManagerContext::kLightmapSettings, notifications); // a manager in two slots leaves both

    EXPECT_EQ(GetNotificationManager(), notifications);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kTagManager), tags);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kTagManager), tags);

    // An object in no slot changes nothing.
    DestroyObject(Object::Produce(ClassID(EditorExtension)));
    EXPECT_EQ(GetNotificationManager(), notifications);

    // Nothing here clears the slots by hand. Destruction has to find the object in every slot that
    // holds it, not just in the one meant for its class, and leave the tag manager's alone.
    DestroyObject(notifications);
    EXPECT_EQ(GetNotificationManager(), nullptr);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kLightmapSettings), nullptr);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kTagManager), tags);
    DestroyObject(tags);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kTagManager), nullptr);

    // One below the first slot and one past the last give null instead of a read outside the
    // array.
    EXPECT_EQ(GetManagerFromContext(-1), nullptr);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kManagerCount), nullptr);
}

TEST(Tags, BuiltInNames)
{
    struct Tag
    {
        UInt32 number;
        char const* name;
    };
    Tag const tags[] = {{0, "Untagged"}, {1, "Respawn"},    {2, "Finish"},        {3, "EditorOnly"},
                        {5, "MainCamera"}, {6, "Player"}, {7, "GameController"}};
    for (Tag const& tag : tags)
    {
        EXPECT_EQ(TagToString(tag.number), tag.name);
        EXPECT_EQ(StringToTag(tag.name), static_cast<int>(tag.number));
    }
    // 4 is the gap in the built-in numbers. A number without a name gives an empty string, not an
    // error.
    EXPECT_EQ(TagToString(4), "");
    // User tags are numbered from 20000, so this holds only while the defaults alone are
    // registered.
    EXPECT_EQ(TagToString(20000), "");
    EXPECT_EQ(TagToString(0xFFFFFFFFu), "");
    // Case matters. The empty string finds nothing either, so an unnamed number doesn't survive
    // the round trip: 4 gives "", and "" gives -1.
    EXPECT_EQ(StringToTag("player"), -1);
    EXPECT_EQ(StringToTag(""), -1);

    struct Layer
    {
        UInt32 number;
        char const* name;
    };
    Layer const layers[] = {{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}};
    for (Layer const& layer : layers)
    {
        EXPECT_EQ(LayerToString(layer.number), layer.name);
        EXPECT_EQ(StringToLayer(layer.name), static_cast<int>(layer.number));
    }
    for (UInt32 unnamed : {3u, 5u, 6u, 7u, 8u, 31u})
        EXPECT_EQ(LayerToString(unnamed), "") << unnamed;
    // Layer numbers from scripts may be anything.
    for (UInt32 outside : {32u, 1000u, 0xFFFFFFFFu})
        EXPECT_EQ(LayerToString(outside), "") << outside;
    EXPECT_EQ(StringToLayer("water"), -1);
    EXPECT_EQ(GetDefaultLayer(), 0);
}

TEST(Tags, DuplicatesAreLoggedAndTheFirstWins)
{
    ScopedSlots slots;
    TagManager* manager = static_cast<TagManager*>(Object::Produce(78));
    slots.Put(ManagerContext::kTagManager, manager);
    {
        LogCapture log;
        // Number to name and name to number are separate mappings, and a clash in one doesn't stop
        // the entry in the other. Here "Player" is taken by 6 but 40 is free; in the next call 6
        // is taken but "Hero" is free.
        RegisterTag(40, "Player");
        RegisterTag(6, "Hero");
        RegisterLayer(12, "Water");
        RegisterLayer(4, "Lake");
        RegisterLayer(32, "Beyond");
        RegisterLayer(0xFFFFFFFFu, "Beyond");

        std::vector<LogCapture::Entry> entries = log.Entries();
        // An ASSERT, since the indexing below would run past the end of a shorter list.
        ASSERT_EQ(entries.size(), 6u);
        EXPECT_EQ(entries[0].message, "Default GameObject Tag: Player already registered");
        EXPECT_EQ(entries[1].message, "Default GameObject Tag for name: Hero already registered");
        EXPECT_EQ(entries[2].message, "Default GameObject BitMask: Water already registered");
        EXPECT_EQ(entries[3].message, "Default GameObject BitMask for name: Lake already registered");
        // The four duplicates come with mode 4 and the tag manager as context, which is why the
        // test puts one in its slot. The range errors after them have mode 1.
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(entries[i].mode, 4);
            EXPECT_EQ(entries[i].context, manager);
        }
        EXPECT_EQ(entries[4].mode, 1);
        EXPECT_NE(entries[4].message.find("layers have to be in the range [0...31]"), std::string::npos);
    }
    EXPECT_EQ(StringToTag("Player"), 6);
    EXPECT_EQ(TagToString(40), "Player"); // the number was new
    EXPECT_EQ(TagToString(6), "Player");
    EXPECT_EQ(StringToTag("Hero"), 6);
    EXPECT_EQ(LayerToString(12), "Water");
    EXPECT_EQ(StringToLayer("Water"), 4);
    EXPECT_EQ(LayerToString(4), "Water");
    EXPECT_EQ(StringToLayer("Lake"), 4);
    // Refused for its number, so its name isn't entered either.
    EXPECT_EQ(StringToLayer("Beyond"), -1);

    RegisterDefaultTagsAndLayerMasks();
    EXPECT_EQ(TagToString(40), "");
    EXPECT_EQ(StringToTag("Hero"), -1);
    EXPECT_EQ(LayerToString(12), "");
}

TEST(Tags, ReadingTheTagManager)
{
    // Each entry is a case of its own: 3 isn't taken over, 8 and 31 are ordinary user layers, and
    // 9 repeats the built-in name of layer 4.
    std::string layers[kNumLayers];
    layers[3] = "Stored builtin";
    layers[8] = "Ground";
    layers[9] = "Water";
    layers[31] = "Top";
    RegisterTag(20005, "Leftover"); // replaced by the refill

    LogCapture log;
    TagManager::ApplyReadTagsAndLayers({"Enemy", "Pickup", ""}, layers);
    EXPECT_EQ(log.Count("Default GameObject BitMask: Water already registered"), 1);

    // User tags are numbered in list order from 20000, so "Enemy" is 20000, "Pickup" 20001 and the
    // empty name 20002.
    EXPECT_EQ(TagToString(20000), "Enemy");
    EXPECT_EQ(TagToString(20001), "Pickup");
    EXPECT_EQ(TagToString(20002), "");
    EXPECT_EQ(TagToString(20005), "");
    EXPECT_EQ(StringToTag("Pickup"), 20001);
    EXPECT_EQ(StringToTag("Player"), 6);
    EXPECT_EQ(LayerToString(3), "");
    EXPECT_EQ(LayerToString(8), "Ground");
    // The duplicate keeps its name under number 9, while a search by name still finds the built-in
    // 4.
    EXPECT_EQ(LayerToString(9), "Water");
    EXPECT_EQ(StringToLayer("Water"), 4);
    EXPECT_EQ(StringToLayer("Top"), 31);
    EXPECT_EQ(LayerToString(2), "Ignore Raycast");
    // Written again, the same three entries.
    EXPECT_EQ(TagManager::GetUserTagNames(), (std::vector<std::string>{"Enemy", "Pickup", ""}));

    // A list without the trailing empty name gets one when written.
    TagManager::ApplyReadTagsAndLayers({"A", "B"}, layers);
    EXPECT_EQ(TagManager::GetUserTagNames(), (std::vector<std::string>{"A", "B", ""}));

    RegisterDefaultTagsAndLayerMasks();
    // Without user tags the list still holds the one trailing empty name.
    EXPECT_EQ(TagManager::GetUserTagNames(), std::vector<std::string>{""});
    EXPECT_EQ(LayerToString(8), "");
}

TEST(Tags, HighestBit)
{
    struct Case
    {
        UInt32 value;
        int bit;
    };
    // Zero has no bit set and gives -1. 0x1234 is 1 0010 0011 0100 in binary, so its highest bit
    // is 12.
    Case const cases[] = {{0, -1}, {1, 0}, {2, 1}, {3, 1}, {0x80u, 7}, {0x1234u, 12}, {0x80000000u, 31},
                          {0xFFFFFFFFu, 31}};
    for (Case const& c : cases)
        EXPECT_EQ(HighestBit(c.value), c.bit) << c.value;
}

namespace
{
// Counts the references a transfer offers for remapping and returns each ID unchanged.
class KeepIDs : public GenerateIDFunctor
{
public:
    SInt32 GenerateInstanceID(SInt32 oldInstanceID, int) override
    {
        ++calls;
        return oldInstanceID;
    }
    int calls = 0;
};
} // namespace

TEST(ManagerContext, ManagerBasesTransferOnlyTheirRootNode)
{
    struct Case
    {
        int classID;
        char const* rootType;
    };
    // The root carries the type name of the base, although GetName gives the class's own name.
    Case const cases[] = {{ClassID(AudioManager), "GlobalGameManager"}, {ClassID(HaloManager), "LevelGameManager"}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.rootType);
        Object* manager = Object::Produce(c.classID);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetName(), Object::ClassIDToString(c.classID));

        TypeTree tree;
        ProxyTransfer proxy(tree, 0, manager, Object::ClassIDToRTTI(c.classID)->size);
        // One virtual call serves all three transfers below: the proxy fills the type tree, the
        // writer produces bytes, and the remapper visits references.
        manager->VirtualRedirectTransfer(proxy);
        EXPECT_EQ(tree.m_Name, "Base");
        EXPECT_EQ(tree.m_TypeName, c.rootType);
        EXPECT_EQ(tree.m_MetaFlags, 0);
        EXPECT_TRUE(tree.m_Children.empty());

        std::vector<UInt8> bytes;
        MemoryCacher cache(bytes);
        StreamedBinaryWrite<false> writer;
        writer.GetCachedWriter().InitWrite(cache, 0);
        manager->VirtualRedirectTransfer(writer);
        // Ends the cached write before the bytes are looked at, as data could still be waiting in
        // the cache.
        writer.GetCachedWriter().End();
        EXPECT_TRUE(bytes.empty());

        KeepIDs functor;
        RemapPPtrTransfer remap(0);
        remap.SetGenerateIDFunctor(&functor);
        // Compared again after the transfer, which has to pop every meta flag it pushed.
        size_t depth = remap.GetMetaFlagDepth();
        manager->VirtualRedirectTransfer(remap);
        EXPECT_EQ(functor.calls, 0);
        EXPECT_EQ(remap.GetMetaFlagDepth(), depth);
        DestroyObject(manager);
    }
}
