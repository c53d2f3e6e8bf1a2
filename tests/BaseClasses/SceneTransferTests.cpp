/*
 * Checks how game objects, transforms and behaviours are stored, described and relinked. The
 * helpers run one VirtualRedirectTransfer per object with different transfer kinds: Write yields
 * native bytes, BuildTree the type tree, ReadStreamed and ReadSafe load bytes into another object,
 * and the remap transfer rewrites references in place. The tests compare those bytes with
 * hand-built ones, feed them through each reader and write them again. A copy read this way refers
 * to the original's objects, so it has to go through Unlink before it is destroyed.
 */
#include "SceneTestSupport.h"

#include "Runtime/Serialize/TransferFunctions/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/MemoryCacherRead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

using Krelo::GameObject;
using scene::NewTransform;
using scene::Scoped;

namespace
{
typedef std::vector<UInt8> Bytes;

// Serialises the object in native byte order into a fresh buffer. End closes the cached write
// before the buffer is handed out.
Bytes Write(Object& object, int flags = 0)
{
    Bytes bytes;
    MemoryCacher cache(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(flags);
    writer.GetCachedWriter().InitWrite(cache, 0);
    object.VirtualRedirectTransfer(writer);
    writer.GetCachedWriter().End();
    return bytes;
}

// The template argument and the init flag both state the byte order, so they are derived from the
// one kSwap. The expectation on End demands that the object consumed the whole buffer: a field
// read too short or too long shows up here.
template <bool kSwap> void ReadStreamed(Object& object, Bytes& bytes)
{
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    StreamedBinaryRead<kSwap> reader;
    reader.Init(kSwap ? kSwapEndianess : 0);
    reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
    object.VirtualRedirectTransfer(reader);
    EXPECT_EQ(reader.GetCachedReader().End(), static_cast<int>(bytes.size()));
}

// Runs the object's own transfer with a proxy that records fields instead of values, so the tree
// follows the same code path as Write. Pass the same flags to both if tree and bytes are to match.
TypeTree BuildTree(Object& object, int flags = 0)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, flags, &object, Object::ClassIDToRTTI(object.GetClassID())->size);
    object.VirtualRedirectTransfer(proxy);
    return tree;
}

// Reads by the given tree instead of a fixed layout, so the tree must describe these bytes. The
// byte order comes in through flags alone.
void ReadSafe(Object& object, TypeTree const& tree, Bytes& bytes, int flags)
{
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    SafeBinaryRead reader;
    reader.Init(tree, 0, static_cast<int>(bytes.size()), nullptr, flags);
    reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
    object.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}

class TableRemap : public GenerateIDFunctor
{
public:
    // Logs each visited ID with its meta flags before deciding, so seen is also filled when
    // clearAll is set. An ID missing from the table maps to itself; a null reference arrives as 0
    // and can be given an entry too.
    SInt32 GenerateInstanceID(SInt32 oldInstanceID, int metaFlags) override
    {
        seen.push_back(std::make_pair(oldInstanceID, metaFlags));
        if (clearAll)
            return 0;
        std::map<SInt32, SInt32>::const_iterator it = table.find(oldInstanceID);
        return it != table.end() ? it->second : oldInstanceID;
    }
    std::map<SInt32, SInt32> table;
    std::vector<std::pair<SInt32, int>> seen;
    bool clearAll = false;
};

// Clears every reference of a copy, so that destroying it leaves the originals alone.
void Unlink(Object& object)
{
    TableRemap functor;
    functor.clearAll = true;
    RemapPPtrTransfer remap(0);
    remap.SetGenerateIDFunctor(&functor);
    object.VirtualRedirectTransfer(remap);
}

// Appends the low byte first: 2 becomes the bytes 2, 0, 0, 0.
void Put32(Bytes& out, UInt32 value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<UInt8>(value >> (8 * i)));
}

// Mirrors the range in place: a size of 2 swaps one pair, a size of 4 two pairs.
void Swap(Bytes& bytes, size_t offset, size_t size)
{
    for (size_t i = 0; i < size / 2; ++i)
        std::swap(bytes[offset + i], bytes[offset + size - 1 - i]);
}

// The same objects as a file of the other byte order holds them: every stored number reversed.
Bytes SwapWords(Bytes bytes, size_t begin, size_t end)
{
    // Stops when fewer than four bytes remain, so a shorter tail stays as it is. The vector came
    // in by value, which leaves the caller's bytes untouched.
    for (size_t i = begin; i + 4 <= end; i += 4)
        Swap(bytes, i, 4);
    return bytes;
}

// Finds the fields behind the variable-length parts. "Child" with one component: the name length
// is at 4 + 12 + 4 = 20, the name ends at 20 + 4 + 5 = 29, and the tag sits at the next multiple
// of four, 32. The characters and the final active byte are single bytes and are not reversed.
Bytes SwapGameObject(Bytes bytes)
{
    // Count and name length are read while the bytes are still native; after the swap they would
    // give wrong offsets.
    UInt32 count;
    std::memcpy(&count, bytes.data(), 4);
    size_t nameAt = 4 + 12 * static_cast<size_t>(count) + 4;
    UInt32 nameLength;
    std::memcpy(&nameLength, bytes.data() + nameAt, 4);
    size_t tagAt = (nameAt + 4 + nameLength + 3) & ~static_cast<size_t>(3);
    bytes = SwapWords(bytes, 0, nameAt + 4);
    Swap(bytes, tagAt, 2);
    return bytes;
}

// Ball carries a transform and a disabled behaviour and has the inactive Child below it. The
// pointers are plain: the destructor destroys only the root game object and relies on the links to
// take the rest along, so a test that changes links must restore them.
struct Hierarchy
{
    Hierarchy()
    {
        rootTransform = NewTransform("Ball");
        root = rootTransform->GetGameObjectPtr();
        childTransform = NewTransform("Child");
        child = childTransform->GetGameObjectPtr();
        behaviour = static_cast<scene::AudioSource*>(Object::Produce(ClassID(AudioSource)));
        root->AddComponent(behaviour);
        behaviour->SetEnabled(false);
        childTransform->SetParent(rootTransform);
        root->SetLayer(4);
        root->SetTag(6);
        child->Deactivate(Krelo::kDeactivateNormal);
        // Local values are set after SetParent, whose default keeps the world pose and would
        // otherwise recompute the child's.
        rootTransform->SetLocalPosition(Vector3f(1, -2, 3.5f));
        rootTransform->SetLocalRotationSafe(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.75f));
        rootTransform->SetLocalScale(Vector3f(2, 1, 0.5f));
        childTransform->SetLocalPosition(Vector3f(0, 10, 0));
    }
    ~Hierarchy() { DestroyObject(root); }
    std::vector<Object*> Objects() { return {root, rootTransform, behaviour, child, childTransform}; }

    GameObject* root;
    Transform* rootTransform;
    scene::AudioSource* behaviour;
    GameObject* child;
    Transform* childTransform;
};
} // namespace

TEST(SceneTransfer, GameObjectStreamedLayout)
{
    Hierarchy scene;
    Bytes expected;
    // The component count, then twelve bytes for each component: class ID, instance ID and a zero
    // word.
    Put32(expected, 2);
    for (Object* component : std::vector<Object*>{scene.rootTransform, scene.behaviour})
    {
        Put32(expected, static_cast<UInt32>(component->GetClassID()));
        Put32(expected, static_cast<UInt32>(component->GetInstanceID()));
        Put32(expected, 0);
    }
    // The first 4 is the layer, the second the length of the name. "Ball" ends on a multiple of
    // four, so no padding precedes the tag.
    Put32(expected, 4);
    Put32(expected, 4);
    for (char c : std::string("Ball"))
        expected.push_back(static_cast<UInt8>(c));
    // The tag 6 takes two bytes and the active switch one; nothing pads the end, which makes 43
    // bytes in all.
    expected.push_back(6);
    expected.push_back(0);
    expected.push_back(1);
    EXPECT_EQ(Write(*scene.root), expected);

    // Behaviour: the link, the switch, padding to 4.
    Bytes behaviour;
    Put32(behaviour, static_cast<UInt32>(scene.root->GetInstanceID()));
    Put32(behaviour, 0);
    // The behaviour is disabled, so its switch byte and the three padding bytes are all 0.
    behaviour.insert(behaviour.end(), {0, 0, 0, 0});
    EXPECT_EQ(Write(*scene.behaviour), behaviour);

    // Transform: the link, 10 floats, the children, the father; flag 2 leaves the links out.
    EXPECT_EQ(Write(*scene.rootTransform).size(), (2 + 10 + 1 + 2 + 2) * 4u);
    EXPECT_EQ(Write(*scene.childTransform, kSkipSceneLinks).size(), 10 * 4u);
    EXPECT_EQ(Write(*scene.behaviour, kSkipSceneLinks), Bytes(4, 0));
}

TEST(SceneTransfer, TypeTreesNameTheStoredFields)
{
    Hierarchy scene;
    TypeTree tree = BuildTree(*scene.root);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_TypeName, "GameObject");
    EXPECT_EQ(tree.m_Version, 3);
    std::vector<std::string> fields;
    for (TypeTree const& child : tree.m_Children)
        fields.push_back(child.m_Name + ":" + child.m_TypeName);
    // Compares names, types and order at once, since the order of the fields is the order of the
    // stored bytes.
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Component:vector", "m_Layer:UInt32", "m_Name:string", "m_Tag:UInt16",
                                                "m_IsActive:UInt8"}));
    // Demands these bits and ignores others that may be set.
    EXPECT_EQ(tree.m_Children.front().m_MetaFlags & 0x10061, 0x10061);
    TypeTree const* first = FindAttributeInTypeTree(tree, "m_Component.Array.data.first");
    TypeTree const* second = FindAttributeInTypeTree(tree, "m_Component.Array.data.second");
    // Asserted rather than expected, because the next lines dereference both pointers.
    ASSERT_TRUE(first != nullptr && second != nullptr);
    EXPECT_EQ(first->m_TypeName, "SInt32");
    EXPECT_EQ(second->m_TypeName, "PPtr<Component>");

    TypeTree transform = BuildTree(*scene.rootTransform);
    fields.clear();
    for (TypeTree const& child : transform.m_Children)
        fields.push_back(child.m_Name + ":" + child.m_TypeName);
    EXPECT_EQ(fields, (std::vector<std::string>{"m_GameObject:PPtr<GameObject>", "m_LocalRotation:Quaternionf",
                                                "m_LocalPosition:Vector3f", "m_LocalScale:Vector3f",
                                                "m_Children:vector", "m_Father:PPtr<Transform>"}));
    EXPECT_EQ(transform.m_Children.back().m_MetaFlags & 0x10081, 0x10081);
    // Without the game object, the children and the father, only rotation, position and scale
    // remain.
    EXPECT_EQ(BuildTree(*scene.rootTransform, kSkipSceneLinks).m_Children.size(), 3u);

    TypeTree behaviour = BuildTree(*scene.behaviour);
    ASSERT_EQ(behaviour.m_Children.size(), 2u);
    EXPECT_EQ(behaviour.m_Children.back().m_Name, "m_Enabled");
    EXPECT_EQ(behaviour.m_Children.back().m_TypeName, "bool");
}

// Every object of a hierarchy, written natively and read back by each reading kind into a fresh object
// of its class, writes the same bytes again and holds the same values.
TEST(SceneTransfer, HierarchyRoundTripsUnderEveryKind)
{
    Hierarchy scene;
    struct Kind
    {
        char const* name;
        std::function<void(Object&, Object&, Bytes&)> read;
    };
    // Picks the reversal by class: a behaviour has numbers only in the eight bytes of its link,
    // while a transform consists of four-byte words throughout.
    auto swapped = [](Object& original, Bytes const& bytes) {
        if (original.GetClassID() == ClassID(GameObject))
            return SwapGameObject(bytes);
        if (original.GetClassID() == ClassID(AudioSource))
            return SwapWords(bytes, 0, 8);
        return SwapWords(bytes, 0, bytes.size());
    };
    Kind const kinds[] = {
        {"streamed", [](Object&, Object& copy, Bytes& bytes) { ReadStreamed<false>(copy, bytes); }},
        {"streamed byte-swapped",
         [&](Object& original, Object& copy, Bytes& bytes) {
             Bytes reversed = swapped(original, bytes);
             ReadStreamed<true>(copy, reversed);
         }},
        {"tolerant",
         [](Object& original, Object& copy, Bytes& bytes) { ReadSafe(copy, BuildTree(original), bytes, 0); }},
        {"tolerant byte-swapped",
         [&](Object& original, Object& copy, Bytes& bytes) {
             Bytes reversed = swapped(original, bytes);
             ReadSafe(copy, BuildTree(original), reversed, kSwapEndianess);
         }},
    };
    for (Kind const& kind : kinds)
    {
        for (Object* original : scene.Objects())
        {
            SCOPED_TRACE(std::string(kind.name) + " " + original->GetClassName());
            Bytes bytes = Write(*original);
            // The copy is not reset, so what it holds afterwards has to come from the read.
            Object* copy = Object::Produce(original->GetClassID());
            kind.read(*original, *copy, bytes);
            // Writing the copy again covers every stored field, the links included; the checks
            // below look at the values through the accessors.
            EXPECT_EQ(Write(*copy), bytes);

            if (GameObject* go = dynamic_cast<GameObject*>(copy))
            {
                GameObject& source = static_cast<GameObject&>(*original);
                EXPECT_EQ(go->GetName(), source.GetName());
                EXPECT_EQ(go->GetLayer(), source.GetLayer());
                EXPECT_EQ(go->GetTag(), source.GetTag());
                EXPECT_EQ(go->IsActive(), source.IsActive());
                ASSERT_EQ(go->GetComponentCount(), source.GetComponentCount());
                for (int i = 0; i < go->GetComponentCount(); ++i)
                {
                    EXPECT_EQ(go->GetComponentClassIDAtIndex(i), source.GetComponentClassIDAtIndex(i));
                    // The copy's entries resolve to the original's own components, which is why it
                    // is unlinked before it is destroyed.
                    EXPECT_EQ(go->GetComponentAtIndex(i), source.GetComponentAtIndex(i));
                }
            }
            if (Transform* transform = dynamic_cast<Transform*>(copy))
            {
                Transform& source = static_cast<Transform&>(*original);
                EXPECT_EQ(transform->GetLocalPosition(), source.GetLocalPosition());
                EXPECT_EQ(transform->GetLocalRotation(), source.GetLocalRotation());
                EXPECT_EQ(transform->GetLocalScale(), source.GetLocalScale());
                // The type is not among the stored fields, so the copy must have worked it out
                // from the scale it read.
                EXPECT_EQ(transform->GetTransformType(), source.GetTransformType());
                EXPECT_EQ(transform->GetParent(), source.GetParent());
                ASSERT_EQ(transform->GetChildrenCount(), source.GetChildrenCount());
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                    EXPECT_EQ(transform->GetChild(i), source.GetChild(i));
                EXPECT_EQ(transform->GetGameObjectPtr(), source.GetGameObjectPtr());
            }
            if (Behaviour* behaviour = dynamic_cast<Behaviour*>(copy))
            {
                EXPECT_EQ(behaviour->GetEnabled(), static_cast<Behaviour*>(original)->GetEnabled());
            }
            Unlink(*copy);
            DestroyObject(copy);
        }
    }
    // The originals are untouched by the copies' destruction.
    EXPECT_EQ(scene.root->GetComponentCount(), 2);
    EXPECT_EQ(scene.rootTransform->GetChild(0), scene.childTransform);
}

TEST(SceneTransfer, RemappingVisitsEverySceneLink)
{
    Hierarchy scene;
    Transform* elsewhere = NewTransform("Elsewhere");
    Scoped owner(elsewhere->GetGameObjectPtr());

    TableRemap functor;
    // Only the child's ID is replaced. The root's father is null and still counts as a visited
    // link, which gives the two entries expected below.
    functor.table[scene.childTransform->GetInstanceID()] = elsewhere->GetInstanceID();
    // Remapping ignores the skip flag for the transform's links.
    RemapPPtrTransfer remap(kSkipSceneLinks);
    remap.SetGenerateIDFunctor(&functor);
    scene.rootTransform->VirtualRedirectTransfer(remap);
    EXPECT_EQ(functor.seen.size(), 2u) << "children and father (the game-object link is skipped)";
    EXPECT_EQ(scene.rootTransform->GetChild(0), elsewhere);
    // The first visited link is the child's, and its meta flags reach the functor together with
    // the ID.
    EXPECT_EQ(functor.seen[0].second & 0x10061, 0x10061);

    functor.seen.clear();
    functor.table.clear();
    // Redirects the behaviour's entry in the component list while the class recorded beside it
    // stays AudioSource.
    functor.table[scene.behaviour->GetInstanceID()] = elsewhere->GetInstanceID();
    RemapPPtrTransfer remapGameObject(0);
    remapGameObject.SetGenerateIDFunctor(&functor);
    scene.root->VirtualRedirectTransfer(remapGameObject);
    EXPECT_EQ(functor.seen.size(), 2u);
    // The entry now names a transform recorded as a behaviour: dropped when it resolves.
    LogCapture log;
    // The lookup goes by the recorded class, meets a Transform, removes the entry with one message
    // and returns null.
    EXPECT_EQ(scene.root->QueryComponentImplementation(ClassID(AudioSource)), nullptr);
    EXPECT_EQ(log.Count("Failed to load component (AudioSource)! Removing it!"), 1);

    // Restore the links so the hierarchy is destroyed as built.
    scene.root->AddComponent(scene.behaviour);
    // The reverse mapping puts Child back into the root's list; otherwise destroying the hierarchy
    // would not reach it from there.
    functor.table.clear();
    functor.table[elsewhere->GetInstanceID()] = scene.childTransform->GetInstanceID();
    RemapPPtrTransfer back(0);
    back.SetGenerateIDFunctor(&functor);
    scene.rootTransform->VirtualRedirectTransfer(back);
    EXPECT_EQ(scene.rootTransform->GetChild(0), scene.childTransform);
}
