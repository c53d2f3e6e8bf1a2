/*
 * Lays out the pieces of a mesh as small records which, except for BoneInfluence2, pass their
 * fields to a transfer object under fixed names. The same template serves reading and writing, so
 * the order of the calls and the name strings together define the stored form. The old layout
 * nests: a DeprecatedLOD holds mesh data entries, and each of those holds faces, strips and a
 * triangle count.
 */
#pragma once

// The stored records of a mesh: sub-mesh ranges, bone influences, tangent frames and the faces of the
// old level-of-detail layout.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Utilities/Types.h"

#include <vector>

// Channel bits of a mesh.
enum MeshChannelBits
{
    // Each channel has its own bit, so sets combine with a bitwise or: position and UV give 9, and
    // all six give 0x3F.
    kMeshChannelPosition = 1,
    kMeshChannelNormal = 2,
    kMeshChannelColor = 4,
    kMeshChannelUV = 8,
    kMeshChannelUV1 = 0x10,
    kMeshChannelTangent = 0x20
};

// A 32-bit field stored under the type name "UInt32".
template <class TransferFunction>
void TransferUInt32(TransferFunction& transfer, UInt32& field, char const* name)
{
    // The value travels through an unsigned long, whose type selects the stored name. It is copied
    // back only when reading, so writing leaves the field untouched, and the cast narrows it where
    // unsigned long has 64 bits.
    unsigned long value = field;
    transfer.Transfer(value, name);
    if (TransferFunction::ReadsData())
        field = static_cast<UInt32>(value);
}

// A new record describes an empty range, since all fields start at 0.
struct SubMesh
{
    UInt32 firstByte = 0;
    UInt32 indexCount = 0;
    UInt32 isTriStrip = 0;
    UInt32 triangleCount = 0;

    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferUInt32(transfer, firstByte, "firstByte");
        TransferUInt32(transfer, indexCount, "indexCount");
        TransferUInt32(transfer, isTriStrip, "isTriStrip");
        TransferUInt32(transfer, triangleCount, "triangleCount");
    }
};

struct BoneInfluence
{
    float weight[4] = {0, 0, 0, 0};
    int boneIndex[4] = {0, 0, 0, 0};

    DECLARE_SERIALIZE_NO_PPTR
    static constexpr bool kAllowTransferOptimization = true;
    static char const* GetTypeString() { return "BoneInfluence"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Each array element is stored as a separate field with its own name, not as an array.
        static char const* const weights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static char const* const bones[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
        // All four weights come before the four indices, as in memory. Merging the two loops would
        // interleave them and change the stored order.
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(weight[i], weights[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(boneIndex[i], bones[i]);
    }
};

// Unlike BoneInfluence, this two-slot form has no initial values and no Transfer, so whoever
// creates one must fill it before reading it.
struct BoneInfluence2
{
    float weight[2];
    int boneIndex[2];
};

// The defaults form a valid frame: two perpendicular unit vectors, with a handedness of 1.
struct Tangent
{
    Vector3f normal{0, 1, 0};
    Vector3f tangent{1, 0, 0};
    float handedness = 1;

    DECLARE_SERIALIZE_NO_PPTR
    static constexpr bool kAllowTransferOptimization = true;
    static char const* GetTypeString() { return "Tangent"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(handedness, "handedness");
    }
};

// The old layout's per-sub-mesh geometry: a face list or one strip.
struct DeprecatedFace
{
    // Three 16-bit numbers, so a face can refer to nothing above 65535.
    UInt16 v1 = 0, v2 = 0, v3 = 0;

    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "Face"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(v1, "v1");
        transfer.Transfer(v2, "v2");
        transfer.Transfer(v3, "v3");
    }
};

struct DeprecatedMeshData
{
    std::vector<DeprecatedFace> faces;
    std::vector<UInt16> strips;
    int triangleCount = 0;

    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "MeshData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(faces, "faces");
        // Faces take 6 bytes each, so an odd count, say 3 for 18 bytes, ends off a four-byte
        // boundary. Strips of 16-bit values can do the same. Both Align calls are part of the
        // stored layout and must stay.
        transfer.Align();
        transfer.Transfer(strips, "strips");
        transfer.Align();
        transfer.Transfer(triangleCount, "triangleCount");
    }
};

// The stored type name is "LOD", without the prefix of the C++ name, as with "Face" and
// "MeshData". The struct can be renamed freely, but the strings belong to the data.
struct DeprecatedLOD
{
    std::vector<DeprecatedMeshData> m_MeshData;

    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "LOD"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_MeshData, "m_MeshData");
    }
};
