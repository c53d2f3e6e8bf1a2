// Stored forms of the primitive colliders: the byte layout of each record and the conversion of old
// box records that stored half extents.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Dynamics/DynamicsTestSupport.h"
#include "tests/Serialize/StoredFormTestUtility.h"

#include <cstring>

namespace
{
// Offset of the named top-level field in a record without arrays, from the tree's fixed sizes and the
// alignment after flagged fields.
int FieldOffset(TypeTree const& tree, char const* name)
{
    int offset = 0;
    for (TypeTree const& child : tree.m_Children)
    {
        // The name is compared before the child's size is added, so the result is where the field
        // starts, not where it ends.
        if (child.m_Name == name)
            return offset;
        offset += child.m_ByteSize;
        // Rounds up to the next multiple of four: 13 becomes 16, while 16 stays 16.
        if (child.m_MetaFlags & kAlignBytesFlag)
            offset = (offset + 3) & ~3;
    }
    // An unknown name fails the test without stopping it, so a caller has to check for -1 before
    // using the result as an index.
    ADD_FAILURE() << "no field " << name;
    return -1;
}

float FloatAt(std::vector<UInt8> const& bytes, int offset)
{
    float value = 0.0f;
    EXPECT_LE(offset + 4, static_cast<int>(bytes.size()));
    // EXPECT_LE records a failure but carries on, so this condition is what keeps the copy inside
    // the vector. An offset out of range reads as 0.
    if (offset >= 0 && offset + 4 <= static_cast<int>(bytes.size()))
        std::memcpy(&value, &bytes[offset], 4);
    return value;
}

TEST_F(PhysicsTest, SphereRecordHasNoPaddingAfterTheTriggerFlagWhereBoxAndCapsuleHaveThree)
{
    Krelo::GameObject& holder = Make("Holder", Vector3f(0, 0, 0));
    SphereCollider& sphere = AddSphere(holder, 1.25f);
    BoxCollider& box = AddBox(holder, Vector3f(2.5f, 3, 4));
    std::string error;
    CapsuleCollider& capsule =
        *static_cast<CapsuleCollider*>(AddComponent(holder, ClassID(CapsuleCollider), nullptr, &error));
    capsule.SetRadius(0.75f);
    struct Case
    {
        char const* name;
        Collider* collider;
        char const* firstField;
        int padding;
        float firstValue;
        size_t tail; // bytes after the trigger flag and its padding
    };
    // The tails add up to 16 bytes for the sphere (radius, then a centre of three floats) and 24
    // each for the box and the capsule.
    Case const cases[] = {
        {"sphere", &sphere, "m_Radius", 0, 1.25f, 4 + 12},
        {"box", &box, "m_Size", 3, 2.5f, 12 + 12},
        {"capsule", &capsule, "m_Radius", 3, 0.75f, 4 + 4 + 4 + 12},
    };
    for (Case const& c : cases)
    {
        c.collider->SetIsTrigger(true);
        TypeTree const tree = StoredTreeOf(*c.collider);
        std::vector<UInt8> bytes;
        WriteObjectToVector(*c.collider, &bytes);
        int const trigger = FieldOffset(tree, "m_IsTrigger");
        // Ends the test on the -1 of a missing field, which would otherwise index in front of the
        // vector below.
        ASSERT_GT(trigger, 0) << c.name;
        EXPECT_EQ(1, bytes[trigger]) << c.name;
        // For a flag at offset t the sphere's radius starts at t + 1, the box's size and the
        // capsule's radius at t + 4.
        EXPECT_EQ(trigger + 1 + c.padding, FieldOffset(tree, c.firstField)) << c.name;
        // The total length is compared too, so a field added or lost behind the first one fails
        // even when that first one is in place.
        EXPECT_EQ(trigger + 1 + c.padding + c.tail, bytes.size()) << c.name;
        EXPECT_EQ(c.firstValue, FloatAt(bytes, trigger + 1 + c.padding)) << c.name;
    }

    // A sphere stream laid out by hand, radius straight after the flag, reads back.
    std::vector<UInt8> bytes;
    // The flag is still true from the loop above, which is why the read at the end expects a
    // trigger.
    WriteObjectToVector(sphere, &bytes);
    int const radiusAt = FieldOffset(StoredTreeOf(sphere), "m_Radius");
    float const radius = 2.5f;
    float const centre[3] = {0.5f, -1.0f, 2.0f};
    std::memcpy(&bytes[radiusAt], &radius, 4);
    std::memcpy(&bytes[radiusAt + 4], centre, 12);
    ReadObjectFromVector(&sphere, bytes);
    EXPECT_EQ(2.5f, sphere.GetRadius());
    EXPECT_EQ(Vector3f(0.5f, -1.0f, 2.0f), sphere.GetCenter());
    EXPECT_TRUE(sphere.GetIsTrigger());
}

TEST_F(PhysicsTest, VersionOneBoxRecordDoublesItsStoredExtentsIntoTheSize)
{
    struct Case
    {
        Vector3f extents;
        Vector3f size;
    };
    Case const cases[] = {
        {Vector3f(1, 2, 3), Vector3f(2, 4, 6)},
        {Vector3f(0.25f, 0.5f, 10), Vector3f(0.5f, 1, 20)},
    };
    for (Case const& c : cases)
    {
        Krelo::GameObject& holder = Make("Holder", Vector3f(0, 0, 0));
        BoxCollider& source = AddBox(holder, Vector3f(1, 1, 1));
        source.SetCenter(Vector3f(0, 1, 0));
        TypeTree stored;
        // The old form needs both halves changed: the tree gets the field's former name, and the
        // value gets an entry under that name. Copying m_Size first gives the entry its x, y and z
        // members, which are then overwritten with the half extents.
        std::vector<UInt8> oldBytes = StoredFormAsVersion(source, 1, stored, [&](kdata::Json& tree, kdata::Json& value) {
            for (kdata::Json& child : tree["children"])
                if (child["name"] == "m_Size")
                    child["name"] = "m_Extents";
            value["m_Extents"] = value["m_Size"];
            value["m_Extents"]["x"] = c.extents.x;
            value["m_Extents"]["y"] = c.extents.y;
            value["m_Extents"]["z"] = c.extents.z;
        });

        // The target starts at size (1, 1, 1), which matches neither expected size, so a read that
        // skipped the field would fail.
        BoxCollider& loaded = AddBox(Make("Loaded", Vector3f(0, 0, 0)), Vector3f(1, 1, 1));
        ReadThroughStoredTree(loaded, stored, oldBytes, false);
        loaded.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(c.size, loaded.GetSize());
        EXPECT_EQ(Vector3f(0, 1, 0), loaded.GetCenter());
        // The kit shape follows the converted size.
        Vector3f min, max;
        ASSERT_NE(nullptr, loaded.GetShape());
        // The object sits unrotated at the origin, so the world bounds are as wide as the size;
        // the centre's offset cancels in max - min.
        loaded.GetShape()->GetWorldBounds(min, max);
        EXPECT_NEAR(c.size.x, max.x - min.x, 1e-4f);
        EXPECT_NEAR(c.size.z, max.z - min.z, 1e-4f);
    }

    // The current version reads its size unchanged through the same tolerant reader.
    Krelo::GameObject& holder = Make("Current", Vector3f(0, 0, 0));
    BoxCollider& source = AddBox(holder, Vector3f(1, 2, 3));
    TypeTree stored;
    // No edit is passed for version 2, and the size must come back as (1, 2, 3), not doubled to
    // (2, 4, 6).
    std::vector<UInt8> bytes = StoredFormAsVersion(source, 2, stored);
    BoxCollider& loaded = AddBox(Make("Loaded", Vector3f(0, 0, 0)), Vector3f(1, 1, 1));
    ReadThroughStoredTree(loaded, stored, bytes, false);
    EXPECT_EQ(Vector3f(1, 2, 3), loaded.GetSize());
}
} // namespace
