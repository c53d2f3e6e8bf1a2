// The mesh asset: channels, sub-meshes, skin, bounds, its stored forms and change notification.
//
// Sections (each marked "[SECTION] name" below):
//   Helpers
//   Life cycle and change notification
//   Setters
//   Derived data
//   Readers
//   Copies
//   Stored form
//   Vertex data

#include "Runtime/Filters/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VBO.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/TriStripper.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/EndianHelper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Holds a mesh's vertex channels and a single byte buffer of indices that the sub-meshes share as
// consecutive ranges. Setters check counts and indices against the vertices, change the arrays and
// finish in SetChannelsDirty, which raises the upload flags and messages the linked users.
// GetSharedVBO acts on those flags at the next draw, uploading through GetVertexBufferData.
// Loading fills the same arrays through Transfer, which validates them and falls back on the
// previous triangles, before AwakeFromLoad notifies users. The one- and two-bone skins are caches
// of m_Skin and must be emptied whenever it changes.
char const* const Mesh::kSourcePath = "Runtime/Filters/Mesh/LodMesh";

// [SECTION] Helpers

namespace
{
// With this many vertices the largest index is 65534, so every valid index fits in 16 bits, also
// when the buffer stores 32-bit entries.
const size_t kMaxVertexCount = 65535;

void MeshError(char const* message, Object const* context)
{
    DebugStringToFile(message, 0, Mesh::kSourcePath, __LINE__, kModeError, context, 0);
}

// Reads entry i of an index array of 2- or 4-byte entries.
inline UInt32 ReadIndex(const void* data, size_t i, int size)
{
    // The buffers are plain bytes, so entries are copied out with memcpy, which needs no alignment
    // and breaks no aliasing rule.
    if (size == 2)
    {
        UInt16 v;
        std::memcpy(&v, static_cast<const UInt8*>(data) + i * 2, 2);
        return v;
    }
    UInt32 v;
    std::memcpy(&v, static_cast<const UInt8*>(data) + i * 4, 4);
    return v;
}

// True only for the streamed reader whose template argument is true; SafeBinaryRead is asked at
// run time instead.
template <class T> struct IsSwappingReader : std::false_type {};
template <> struct IsSwappingReader<StreamedBinaryRead<true>> : std::true_type {};

// The index buffer is transferred as an array of bytes, which has no byte order of its own. A
// reader that swaps therefore leaves the 2- or 4-byte entries unswapped, and Transfer uses this
// answer to swap them itself.
template <class TransferFunction> bool SwapsIndices(TransferFunction& transfer)
{
    if (IsSwappingReader<TransferFunction>::value)
        return true;
    if constexpr (std::is_same<TransferFunction, SafeBinaryRead>::value)
        return transfer.IsSwapping();
    return false;
}
} // namespace

// [SECTION] Life cycle and change notification

Mesh::Mesh(ObjectCreationMode mode)
    : NamedObject(mode), m_Use16BitIndices(1), m_LocalAABB(Vector3f::zero, Vector3f::zero),
      m_CollisionVertexCount(0), m_MeshUsageFlags(0), m_VerticesDirty(1), m_IndicesDirty(1), m_ChannelsInVBO(0),
      m_UnavailableInVBO(0), m_VBO(nullptr), m_Owner(0)
{
    // One empty sub-mesh exists from the start, so triangles can be set on sub-mesh 0 without
    // calling SetSubMeshCount first.
    m_SubMeshes.resize(1);
}

Mesh::~Mesh()
{
    // Users are told first, while the channels and the vertex buffer still exist for them to look
    // at.
    SendToUsers(kDidDeleteMesh);
    NotifyIntermediateUsers(kMeshDeleted);
    // The device may already be gone at shutdown; then the pointer is simply dropped.
    if (m_VBO != nullptr && IsGfxDeviceCreated())
        GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = nullptr;
    m_ObjectUsers.clear();
    m_IntermediateUsers.clear();
}

namespace
{
// One hook shared by all meshes, null until SetLoadCooking is called.
Mesh::LoadCooking gLoadCooking = nullptr;
// Either bit is enough: usage flags of 5 share bit 4 with this mask and cook, flags of 1 share
// nothing and do not.
int const kCookAtLoad = 4 | 2;
} // namespace

void Mesh::SetLoadCooking(LoadCooking cooking)
{
    gLoadCooking = cooking;
}

// First half of cooking at load: the hook is called with true here and with false from
// AwakeFromLoad. Only this half looks at the usage flags, so the hook must cope with a second call
// for a mesh that had no first one.
void Mesh::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    if (gLoadCooking != nullptr && (m_MeshUsageFlags & kCookAtLoad) != 0)
        gLoadCooking(*this, true);
}

void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Both reduced skins were computed from the previous m_Skin; GetSkinInfluence builds them
    // again on demand.
    m_TwoBoneSkin.clear();
    m_OneBoneSkin.clear();
    SetChannelsDirty(true, true);
    // The streams of the threaded step become kit meshes.
    if (gLoadCooking != nullptr && (mode & kDidLoadThreaded) != 0)
        gLoadCooking(*this, false);
}

void Mesh::SendToUsers(MessageIdentifier const& message)
{
    // A receiver may unlink itself while it handles the message.
    for (List::iterator i = m_ObjectUsers.begin(); i != m_ObjectUsers.end();)
    {
        // The iterator moves on before the message goes out, so a receiver may unlink its own
        // node. Unlinking the node that follows would leave the iterator on a removed one.
        Object* user = static_cast<ListNode<Object*>&>(*i++).GetData();
        MessageData data;
        Krelo::SendMessageDirect(*user, message, data);
    }
}

void Mesh::NotifyIntermediateUsers(int kind)
{
    // Any other kind has to stop here, as the loop below treats everything except deletion as a
    // change of bounds.
    if (kind != kMeshDeleted && kind != kMeshBoundsChanged)
        return;
    for (List::iterator i = m_IntermediateUsers.begin(); i != m_IntermediateUsers.end();)
    {
        IntermediateRenderer* user = static_cast<ListNode<IntermediateRenderer*>&>(*i++).GetData();
        if (kind == kMeshDeleted)
            user->OnMeshDeleted();
        else
            user->OnMeshBoundsChanged();
    }
}

// The flags are only ever raised here, so an upload still pending from an earlier change is kept.
// Passing false twice is useful too: it uploads nothing but still marks the object dirty and
// messages the users.
void Mesh::SetChannelsDirty(bool vertices, bool indices)
{
    SetDirty();
    m_VerticesDirty |= vertices ? 1 : 0;
    m_IndicesDirty |= indices ? 1 : 0;
    SendToUsers(kDidModifyMesh);
}

// Here i counts entries from the start of the whole buffer, not of a sub-mesh, and must lie below
// GetTotalndexCount.
UInt32 Mesh::GetIndex(size_t i) const
{
    return ReadIndex(m_IndexBuffer.data(), i, GetIndexSize());
}

// [SECTION] Setters

bool Mesh::SetVertices(const Vector3f* data, size_t count)
{
    // An unchanged count keeps every index and every other channel valid, so only the positions
    // are copied. The bounds stay as they were until RecalculateBounds or SetBounds is called.
    if (count == m_Vertices.size())
    {
        if (count != 0)
            std::copy(data, data + count, m_Vertices.begin());
        SetChannelsDirty(true, false);
        return true;
    }
    if (count > kMaxVertexCount)
    {
        MeshError("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", this);
        return false;
    }
    // Null makes the check run over the mesh's own indices: shrinking from 10 vertices to 8 is
    // refused while some triangle still uses vertex 9.
    if (!ValidateVertexCount(count, nullptr, 0, 0))
    {
        MeshError("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by "
                  "the triangles array.",
                  this);
        return false;
    }
    // Other channels follow the new count.
    if (!m_UV.empty())
        m_UV.resize(count, Vector2f(0, 0));
    if (!m_UV1.empty())
        m_UV1.resize(count, Vector2f(0, 0));
    if (!m_Colors.empty())
        m_Colors.resize(count, ColorRGBA32(255, 255, 255, 255));
    // Added vertices repeat the last influence, so they follow real bones instead of having no
    // weights. Tangent entries are extended the same way.
    if (!m_Skin.empty())
        m_Skin.resize(count, m_Skin.back());
    if (!m_TangentSpace.empty())
        m_TangentSpace.resize(count, m_TangentSpace.back());
    m_TwoBoneSkin.clear();
    m_OneBoneSkin.clear();
    // Has to be read before the assignment; bounds are computed automatically only when an empty
    // mesh receives its first vertices.
    const bool wasEmpty = m_Vertices.empty();
    m_Vertices.assign(data, data + count);
    if (wasEmpty)
        RecalculateBounds();
    SetChannelsDirty(true, true);
    return true;
}

// Normals and tangents share one array of entries. Resizing to the size it already has keeps both,
// so setting one of them leaves the other in place.
bool Mesh::ResizeTangentSpace(size_t count, char const* error)
{
    if (count != m_Vertices.size())
    {
        MeshError(error, this);
        return false;
    }
    m_TangentSpace.resize(count);
    return true;
}

bool Mesh::SetNormals(const Vector3f* data, size_t count)
{
    // Clearing the normals drops the tangents with them, since both live in the same entries.
    if (data == nullptr || count == 0)
    {
        m_TangentSpace.clear();
        SetChannelsDirty(true, false);
        return true;
    }
    if (!ResizeTangentSpace(count, "Mesh.normals is out of bounds. The supplied array needs to be the same size as "
                                   "the Mesh.vertices array."))
        return false;
    for (size_t i = 0; i < count; ++i)
        m_TangentSpace[i].normal = data[i];
    SetChannelsDirty(true, false);
    return true;
}

bool Mesh::SetTangents(const float* xyzw, size_t count)
{
    if (xyzw == nullptr || count == 0)
    {
        m_TangentSpace.clear();
        SetChannelsDirty(true, false);
        return true;
    }
    if (!ResizeTangentSpace(count, "Mesh.tangents is out of bounds. The supplied array needs to be the same size "
                                   "as the Mesh.vertices array."))
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        // Four floats per vertex: vertex 2 reads floats 8 to 10 as its tangent and float 11 as its
        // handedness.
        m_TangentSpace[i].tangent = Vector3f(xyzw[i * 4], xyzw[i * 4 + 1], xyzw[i * 4 + 2]);
        m_TangentSpace[i].handedness = xyzw[i * 4 + 3];
    }
    SetChannelsDirty(true, false);
    return true;
}

// Shared by the texture coordinate and colour setters. Null or a count of 0 removes the channel
// and succeeds; a wrong count logs the error and leaves the old channel untouched.
template <class T>
bool Mesh::SetChannel(std::vector<T>& channel, const T* data, size_t count, char const* error)
{
    if (data == nullptr || count == 0)
    {
        channel.clear();
        SetChannelsDirty(true, false);
        return true;
    }
    if (count != m_Vertices.size())
    {
        MeshError(error, this);
        return false;
    }
    channel.assign(data, data + count);
    SetChannelsDirty(true, false);
    return true;
}

bool Mesh::SetUV(const Vector2f* data, size_t count)
{
    return SetChannel(m_UV, data, count,
                      "Mesh.uv is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
                      "array.");
}

bool Mesh::SetUV1(const Vector2f* data, size_t count)
{
    return SetChannel(m_UV1, data, count,
                      "Mesh.uv1 is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
                      "array.");
}

bool Mesh::SetColors32(const ColorRGBA32* data, size_t count)
{
    return SetChannel(m_Colors, data, count,
                      "Mesh.colors is out of bounds. The supplied array needs to be the same size as the "
                      "Mesh.vertices array.");
}

bool Mesh::SetColors(const ColorRGBAf* data, size_t count)
{
    std::vector<ColorRGBA32> colors;
    if (data != nullptr)
        for (size_t i = 0; i < count; ++i)
            colors.push_back(ColorRGBA32(data[i]));
    // Null input is passed on as a count of 0, which removes the channel.
    return SetColors32(colors.data(), data != nullptr ? count : 0);
}

bool Mesh::SetBoneWeights(const BoneInfluence* data, size_t count)
{
    if (data == nullptr || count == 0)
        m_Skin.clear();
    else if (count != m_Vertices.size())
    {
        MeshError("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                  "Mesh.vertices array.",
                  this);
        return false;
    }
    else
        m_Skin.assign(data, data + count);
    // The reduced skins must go with either outcome, or GetSkinInfluence would keep returning the
    // old weights.
    m_TwoBoneSkin.clear();
    m_OneBoneSkin.clear();
    // No vertex buffer channel carries bone weights, so neither upload flag is raised, but users
    // still hear of the change.
    SetChannelsDirty(false, false);
    return true;
}

void Mesh::SetBindposes(const Matrix4x4f* data, size_t count)
{
    if (data == nullptr)
        m_BindPose.clear();
    else
        m_BindPose.assign(data, data + count);
    SetDirty();
}

bool Mesh::SetTriangles(const UInt32* indices, size_t count, unsigned subMesh, bool strip)
{
    // The flags are a sum: 4 rebuilds the collision triangles, 2 marks a strip, 1 marks 16-bit
    // input. A 32-bit strip is thus 4 + 2 = 6 and a 32-bit list 4.
    return SetTrianglesComplex(indices, count, subMesh, strip ? 6 : 4);
}

bool Mesh::SetTriangles(const UInt16* indices, size_t count, unsigned subMesh, bool strip)
{
    // Same values as for 32-bit input, plus 1 for the entry size.
    return SetTrianglesComplex(indices, count, subMesh, strip ? 7 : 5);
}

// Checks that every index is below vertexCount. With indices null it ignores count and flags and
// checks the mesh's own buffer instead.
bool Mesh::ValidateVertexCount(size_t vertexCount, const void* indices, size_t count, int flags) const
{
    if (indices == nullptr)
    {
        const size_t total = GetTotalndexCount();
        for (size_t i = 0; i < total; ++i)
            if (GetIndex(i) >= vertexCount)
                return false;
        return true;
    }
    const int size = (flags & 1) != 0 ? 2 : 4;
    for (size_t i = 0; i < count; ++i)
        if (ReadIndex(indices, i, size) >= vertexCount)
            return false;
    return true;
}

// Replaces one sub-mesh's range in the shared buffer and shifts the ranges after it. Everything is
// checked before the first change, so a refused call leaves the mesh as it was. The input must not
// point into m_IndexBuffer, which may be reallocated before it is read.
bool Mesh::SetTrianglesComplex(const void* indices, size_t count, unsigned subMeshIndex, int flags)
{
    const bool strip = (flags & 2) != 0;
    if (subMeshIndex >= m_SubMeshes.size())
    {
        MeshError("Failed setting triangles. Submesh index is out of bounds.", this);
        return false;
    }
    // Strips may have any length, because each index after the second adds a triangle.
    if (!strip && count % 3 != 0)
    {
        MeshError("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.", this);
        return false;
    }
    // Null with a nonzero count must be caught first, as ValidateVertexCount would take null to
    // mean the mesh's own indices. Null with a count of 0 goes on and empties the sub-mesh.
    if ((indices == nullptr && count != 0) || !ValidateVertexCount(m_Vertices.size(), indices, count, flags))
    {
        MeshError("Failed setting triangles. Some indices are referencing out of bounds vertices.", this);
        return false;
    }

    // Make room at the sub-mesh's place and move the following sub-meshes.
    const int size = GetIndexSize();
    SubMesh& sub = m_SubMeshes[subMeshIndex];
    const size_t oldBytes = size_t(sub.indexCount) * size;
    const size_t newBytes = count * size;
    // Both ends are clamped to the buffer, so a range that reaches past it cannot produce an
    // iterator beyond the end.
    const size_t first = std::min<size_t>(sub.firstByte, m_IndexBuffer.size());
    const size_t oldEnd = std::min(first + oldBytes, m_IndexBuffer.size());
    // Only the difference is inserted or erased. A 16-bit range of 6 indices at byte 0 ends at
    // byte 12: 9 new indices insert 6 bytes there, 3 new ones erase bytes 6 to 11.
    if (newBytes > oldEnd - first)
        m_IndexBuffer.insert(m_IndexBuffer.begin() + oldEnd, newBytes - (oldEnd - first), 0);
    else
        m_IndexBuffer.erase(m_IndexBuffer.begin() + first + newBytes, m_IndexBuffer.begin() + oldEnd);
    sub.firstByte = UInt32(first);
    sub.indexCount = UInt32(count);
    sub.isTriStrip = strip ? 1 : 0;
    // Later sub-meshes are laid end to end again, each starting where the previous one stops.
    // After 9 indices of 2 bytes at byte 0, the next starts at byte 18.
    for (size_t i = subMeshIndex + 1; i < m_SubMeshes.size(); ++i)
        m_SubMeshes[i].firstByte = m_SubMeshes[i - 1].firstByte + m_SubMeshes[i - 1].indexCount * size;

    // Write the indices in the buffer's size.
    const int inSize = (flags & 1) != 0 ? 2 : 4;
    // Taken only now, since the insertion above may have moved the storage.
    UInt8* out = m_IndexBuffer.data() + first;
    for (size_t i = 0; i < count; ++i)
    {
        const UInt32 v = ReadIndex(indices, i, inSize);
        if (size == 2)
        {
            // Nothing is lost in the narrowing: the index was checked against the vertex count,
            // which SetVertices limits to 65535.
            const UInt16 s = UInt16(v);
            std::memcpy(out + i * 2, &s, 2);
        }
        else
            std::memcpy(out + i * 4, &v, 4);
    }

    if (strip)
    {
        // The copy just written is counted, in the buffer's entry size and not the input's.
        if (size == 2)
            sub.triangleCount = UInt32(CountTrianglesInStrip(reinterpret_cast<const UInt16*>(out), int(count)));
        else
            sub.triangleCount = UInt32(CountTrianglesInStrip(reinterpret_cast<const UInt32*>(out), int(count)));
    }
    else
        sub.triangleCount = UInt32(count / 3);

    // The collision list covers all sub-meshes, so it can only be rebuilt once the ranges and the
    // new indices are in place.
    if ((flags & 4) != 0)
        RebuildCollisionTriangles();
    SetChannelsDirty(false, true);
    return true;
}

void Mesh::SetSubMeshCount(unsigned count)
{
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
    }
    else if (count < m_SubMeshes.size())
    {
        // Ranges lie in order, so cutting the buffer at the first dropped sub-mesh removes the
        // indices of all the dropped ones and no others.
        m_IndexBuffer.resize(std::min<size_t>(m_SubMeshes[count].firstByte, m_IndexBuffer.size()));
        m_SubMeshes.resize(count);
    }
    else
    {
        while (m_SubMeshes.size() < count)
        {
            SubMesh sub;
            // An added sub-mesh is an empty range at the end of the buffer, ready for
            // SetTrianglesComplex to insert its indices there.
            sub.firstByte = UInt32(m_IndexBuffer.size());
            m_SubMeshes.push_back(sub);
        }
    }
}

bool Mesh::SetUse16BitIndices(bool use16)
{
    // Existing entries are never converted, so the size can change only while the buffer is empty.
    // Otherwise the result says whether the buffer already has the requested size.
    if (!m_IndexBuffer.empty())
        return (m_Use16BitIndices != 0) == use16;
    m_Use16BitIndices = use16 ? 1 : 0;
    return true;
}

void Mesh::SetBounds(const AABB& bounds)
{
    // The box is stored before anyone is notified, so receivers that ask for it get the new one.
    m_LocalAABB = bounds;
    SetDirty();
    SendToUsers(kDidModifyBounds);
    NotifyIntermediateUsers(kMeshBoundsChanged);
}

void Mesh::ReserveRoom(size_t vertices, size_t indices)
{
    // The room is remembered as well as reserved: GetVertexBufferData passes it to the vertex
    // buffer as roomVertexCount.
    m_VertexRoom = vertices;
    m_Vertices.reserve(vertices);
    m_UV.reserve(vertices);
    m_Colors.reserve(vertices);
    // Room is counted for 16-bit entries: 1000 indices reserve 2000 bytes.
    m_IndexBuffer.reserve(indices * sizeof(UInt16));
    m_CollisionTriangles.reserve(indices);
}

// Returns to one empty sub-mesh and 16-bit indices. Bind poses, bounds and reserved room stay; the
// next nonempty SetVertices recomputes the bounds because it finds no vertices.
void Mesh::Clear()
{
    m_SubMeshes.assign(1, SubMesh());
    m_IndexBuffer.clear();
    m_Use16BitIndices = 1;
    m_Vertices.clear();
    m_UV.clear();
    m_UV1.clear();
    m_Colors.clear();
    m_TangentSpace.clear();
    m_Skin.clear();
    m_TwoBoneSkin.clear();
    m_OneBoneSkin.clear();
    m_CollisionTriangles.clear();
    m_CollisionVertexCount = 0;
    SetChannelsDirty(true, true);
}

// [SECTION] Derived data

void Mesh::RecalculateBounds()
{
    // A mesh without vertices gets a zero-sized box at the origin.
    AABB bounds(Vector3f::zero, Vector3f::zero);
    if (!m_Vertices.empty())
    {
        MinMaxAABB minMax;
        for (const Vector3f& v : m_Vertices)
            minMax.Encapsulate(v);
        bounds.FromMinMaxAABB(minMax);
    }
    SetBounds(bounds);
}

// Adds each triangle's cross product to its three corners and normalises the sums. Vertices are
// told apart by index, so two at the same place but with different indices keep a hard edge
// between them.
void Mesh::RecalculateNormals()
{
    m_TangentSpace.resize(m_Vertices.size());
    if (!m_Vertices.empty())
    {
        std::vector<UInt32> triangles;
        GetTriangles(triangles);
        // The sums must start at zero. Tangents and handedness are cleared too, so tangents have
        // to be set after the normals are recalculated.
        for (Tangent& t : m_TangentSpace)
        {
            t.normal = Vector3f::zero;
            t.tangent = Vector3f::zero;
            t.handedness = 0;
        }
        for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        {
            const UInt32 a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
            // The length of this product is twice the triangle's area, so large triangles weigh
            // more in the sum. Corners (0,0,0), (1,0,0) and (0,1,0) give (0,0,1).
            const Vector3f n = Cross(m_Vertices[b] - m_Vertices[a], m_Vertices[c] - m_Vertices[a]);
            m_TangentSpace[a].normal += n;
            m_TangentSpace[b].normal += n;
            m_TangentSpace[c].normal += n;
        }
        for (Tangent& t : m_TangentSpace)
        {
            const float sqr = Dot(t.normal, t.normal);
            // A vertex that no triangle uses, or whose sums cancel out, keeps a zero normal
            // instead of dividing by zero.
            t.normal *= sqr > 0.0f ? 1.0f / std::sqrt(sqr) : 0.0f;
        }
    }
    SetChannelsDirty(true, false);
}

void Mesh::RebuildCollisionTriangles()
{
    GetTriangles(m_CollisionTriangles);
    UInt32 largest = 0;
    for (UInt32 i : m_CollisionTriangles)
        largest = std::max(largest, i);
    // One more than the highest index used, not the number of distinct vertices: indices 0, 1, 2,
    // 2, 1, 5 give 6.
    m_CollisionVertexCount = m_CollisionTriangles.empty() ? 0 : int(largest) + 1;
}

// Turns each triangle list into a strip where Stripify succeeds and leaves the others as lists.
void Mesh::Optimize()
{
    RecalculateBounds();
    for (unsigned i = 0; i < m_SubMeshes.size(); ++i)
    {
        // Strips are already in the wanted form, and an empty range has nothing to convert.
        if (m_SubMeshes[i].isTriStrip != 0 || m_SubMeshes[i].indexCount == 0)
            continue;
        std::vector<UInt32> triangles, strip;
        GetTriangles(triangles, i);
        // Rewriting sub-mesh i moves the ranges behind it, which is why each turn reads its range
        // afresh. The 6 means a 32-bit strip with the collision triangles rebuilt.
        if (Stripify(triangles.data(), int(triangles.size()), &strip))
            SetTrianglesComplex(strip.data(), strip.size(), i, 6);
    }
    SetChannelsDirty(false, true);
}

// [SECTION] Readers

bool Mesh::AppendTriangles(std::vector<UInt32>& out, unsigned subMeshIndex) const
{
    if (subMeshIndex >= m_SubMeshes.size())
    {
        MeshError("Failed getting triangles. Submesh index is out of bounds.", this);
        return false;
    }
    const SubMesh& sub = m_SubMeshes[subMeshIndex];
    const int size = GetIndexSize();
    // Only what the index buffer holds is read, whatever the sub-mesh's range says (ranges of other
    // sub-meshes move when one is rewritten).
    const size_t start = std::min<size_t>(sub.firstByte, m_IndexBuffer.size());
    // For example, with 20 bytes in the buffer, a 16-bit range of 6 indices from byte 12 is cut to
    // (20 - 12) / 2 = 4.
    const UInt32 count = UInt32(std::min<size_t>(sub.indexCount, (m_IndexBuffer.size() - start) / size));
    const UInt8* first = m_IndexBuffer.data() + start;
    // Callers always receive plain triangles; strips are expanded on the way out.
    if (sub.isTriStrip != 0)
    {
        if (size == 2)
            Destripify(reinterpret_cast<const UInt16*>(first), int(count), &out);
        else
            Destripify(reinterpret_cast<const UInt32*>(first), int(count), &out);
    }
    else
    {
        out.reserve(out.size() + count);
        for (UInt32 i = 0; i < count; ++i)
            out.push_back(ReadIndex(first, i, size));
    }
    return true;
}

void Mesh::GetTriangles(std::vector<UInt32>& out, unsigned subMesh) const
{
    // Cleared before the range check, so a bad sub-mesh number gives an empty list along with the
    // error.
    out.clear();
    AppendTriangles(out, subMesh);
}

void Mesh::GetTriangles(std::vector<UInt32>& out) const
{
    out.clear();
    // Room for the triangle lists at once (a hint: counts are capped by what the buffer holds).
    size_t indices = 0;
    for (SubMesh const& sub : m_SubMeshes)
        indices += std::min<size_t>(sub.indexCount, m_IndexBuffer.size() / GetIndexSize());
    out.reserve(std::min(indices, m_IndexBuffer.size() / GetIndexSize()));
    for (unsigned i = 0; i < m_SubMeshes.size(); ++i)
        AppendTriangles(out, i);
}

void Mesh::GetStrips(std::vector<UInt32>& out, unsigned subMeshIndex) const
{
    out.clear();
    if (subMeshIndex >= m_SubMeshes.size())
    {
        MeshError("Failed getting triangles. Submesh index is out of bounds.", this);
        return;
    }
    const SubMesh& sub = m_SubMeshes[subMeshIndex];
    // Strips are returned as stored, so a sub-mesh kept as a list is an error here, while
    // AppendTriangles accepts both forms.
    if (sub.isTriStrip == 0)
    {
        MeshError("Failed getting triangle strip, triangle indices are not stripified. use Optimize to stripify "
                  "them.",
                  this);
        return;
    }
    // The sub-mesh stores a byte offset but GetIndex wants an entry number: byte 12 of a 16-bit
    // buffer is entry 6.
    const size_t first = sub.firstByte / GetIndexSize();
    out.reserve(std::min<size_t>(sub.indexCount, m_IndexBuffer.size() / GetIndexSize()));
    for (UInt32 i = 0; i < sub.indexCount; ++i)
        out.push_back(GetIndex(first + i));
}

// Numbers triangles through all sub-meshes in order, with strips expanded. The complete list is
// rebuilt on each call, so loops over many triangles should fetch it once through GetTriangles.
bool Mesh::ExtractTriangle(UInt32 triangle, UInt32* out) const
{
    std::vector<UInt32> triangles;
    GetTriangles(triangles);
    // The 64-bit product matters: for triangle 1431655765 the sum is 4294967298, which would wrap
    // to 2 in 32 bits and pass the test.
    if (UInt64(triangle) * 3 + 3 > triangles.size())
        return false;
    std::copy(triangles.begin() + size_t(triangle) * 3, triangles.begin() + size_t(triangle) * 3 + 3, out);
    return true;
}

// The element type behind the result depends on the argument: full influences for 4, two-bone
// entries for 2, bare bone indices for anything else. The mesh owns the memory, and a change of
// skin ends its validity.
const void* Mesh::GetSkinInfluence(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    if (bonesPerVertex == 4)
        return m_Skin.data();
    if (bonesPerVertex == 2)
    {
        if (m_TwoBoneSkin.empty())
        {
            m_TwoBoneSkin.resize(m_Skin.size());
            for (size_t i = 0; i < m_Skin.size(); ++i)
            {
                const BoneInfluence& in = m_Skin[i];
                BoneInfluence2& out = m_TwoBoneSkin[i];
                // The two kept weights are rescaled to add up to 1: 0.6 and 0.2 become 0.75 and
                // 0.25.
                const float sum = in.weight[0] + in.weight[1];
                // Two zero weights would divide by zero: the first bone takes it all.
                out.weight[0] = sum != 0.0f ? in.weight[0] / sum : 1.0f;
                out.weight[1] = sum != 0.0f ? in.weight[1] / sum : 0.0f;
                out.boneIndex[0] = in.boneIndex[0];
                out.boneIndex[1] = in.boneIndex[1];
            }
        }
        return m_TwoBoneSkin.data();
    }
    if (m_OneBoneSkin.empty())
    {
        m_OneBoneSkin.resize(m_Skin.size());
        // The first listed bone is taken whatever its weight, so the order of the bones in m_Skin
        // matters.
        for (size_t i = 0; i < m_Skin.size(); ++i)
            m_OneBoneSkin[i] = m_Skin[i].boneIndex[0];
    }
    return m_OneBoneSkin.data();
}

// [SECTION] Copies

Mesh* Mesh::GetInstantiatedMesh(Mesh* mesh, Object& owner)
{
    // A mesh that already belongs to this owner comes back as it is, so repeated calls make only
    // one copy.
    if (mesh != nullptr && mesh->m_Owner == owner.GetInstanceID())
        return mesh;
    // Outside play the call only logs the error; the copy is still made and returned.
    if (!IsWorldPlaying())
        DebugStringToFile("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. "
                          "Please use MeshFilter.sharedMesh instead.",
                          0, kSourcePath, __LINE__, kModeError, &owner, 0);
    Mesh* copy = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    if (mesh != nullptr)
    {
        CopySerialized(*mesh, *copy);
        copy->SetName(mesh->GetName() + " Instance");
    }
    else
        copy->SetName(owner.GetName());
    // The owner is not among the transferred fields, so CopySerialized cannot carry it over and it
    // has to be set here.
    copy->m_Owner = owner.GetInstanceID();
    return copy;
}

// Writes the source's geometry into destination, with positions, normals and tangents taken
// through the matrix and indices, texture coordinates, colours and skin copied unchanged.
void Mesh::CopyMesh(const Mesh& source, const Matrix4x4f& matrix, Mesh& destination)
{
    destination.m_Vertices.resize(source.m_Vertices.size());
    if (!source.m_Vertices.empty())
        TransformPoints3x4(matrix, source.m_Vertices.data(), destination.m_Vertices.data(),
                           int(source.m_Vertices.size()));
    // The inverse transpose keeps normals perpendicular under uneven scale. Scaling x by 2 turns
    // the normal (1,1,0) into (0.5,1,0), still at right angles to the edge (1,-1,0), which becomes
    // (2,-1,0).
    Matrix3x3f normalMatrix(matrix);
    normalMatrix.InvertTranspose();
    destination.m_TangentSpace.resize(source.m_TangentSpace.size());
    for (size_t i = 0; i < source.m_TangentSpace.size(); ++i)
    {
        const Tangent& in = source.m_TangentSpace[i];
        Tangent& out = destination.m_TangentSpace[i];
        // The inverse transpose changes lengths, so the result is brought back to unit length.
        out.normal = NormalizeSafe(normalMatrix.MultiplyVector3(in.normal));
        out.tangent = NormalizeSafe(normalMatrix.MultiplyVector3(in.tangent));
        out.handedness = in.handedness;
    }
    destination.m_Use16BitIndices = source.m_Use16BitIndices;
    destination.m_IndexBuffer = source.m_IndexBuffer;
    destination.m_SubMeshes = source.m_SubMeshes;
    destination.m_Skin = source.m_Skin;
    destination.m_UV = source.m_UV;
    destination.m_UV1 = source.m_UV1;
    destination.m_Colors = source.m_Colors;
    destination.m_LocalAABB = source.m_LocalAABB;
    destination.m_CollisionVertexCount = source.m_CollisionVertexCount;
    destination.m_CollisionTriangles = source.m_CollisionTriangles;
    destination.m_TwoBoneSkin.clear();
    destination.m_OneBoneSkin.clear();
    destination.SetChannelsDirty(true, true);
}

// [SECTION] Stored form

bool Mesh::ValidateLoaded(const std::vector<UInt8>& indexBuffer, const std::vector<SubMesh>& subMeshes, int use16,
                          size_t vertexCount) const
{
    const size_t size = use16 != 0 ? 2 : 4;
    // A buffer that ends in the middle of an entry is refused as a whole.
    if (indexBuffer.size() % size != 0)
        return false;
    const size_t count = indexBuffer.size() / size;
    // Every entry is checked, including those that no sub-mesh covers.
    for (size_t i = 0; i < count; ++i)
        if (ReadIndex(indexBuffer.data(), i, int(size)) >= vertexCount)
            return false;
    // Each range must start on a whole entry and end inside the buffer. The sum is made in 64 bits
    // so that a huge stored count cannot wrap round to a small end offset.
    for (const SubMesh& sub : subMeshes)
        if (sub.firstByte % size != 0 || UInt64(sub.firstByte) + UInt64(sub.indexCount) * size > indexBuffer.size())
            return false;
    return true;
}

void Mesh::ValidateLoadedChannels()
{
    const size_t n = m_Vertices.size();
    if (n > kMaxVertexCount)
    {
        MeshError("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", this);
        m_Vertices.clear();
    }
    // A channel whose size differs from the vertex count is dropped on its own, and the mesh keeps
    // loading without it. An empty channel simply means there is none.
    auto check = [&](auto& channel, char const* message) {
        if (!channel.empty() && channel.size() != n)
        {
            MeshError(message, this);
            channel.clear();
        }
    };
    check(m_UV, "Mesh.uv is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
    check(m_UV1,
          "Mesh.uv1 is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
    check(m_Colors,
          "Mesh.colors is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
    check(m_TangentSpace,
          "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
    check(m_Skin, "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                  "Mesh.vertices array.");
    for (UInt32 i : m_CollisionTriangles)
        if (i >= n)
        {
            // One bad index discards the whole collision list. The loop must then stop, because
            // clearing the list invalidates the iteration.
            m_CollisionTriangles.clear();
            m_CollisionVertexCount = 0;
            break;
        }
}

void Mesh::TrimPartialTriangles()
{
    for (size_t i = 0; i < m_SubMeshes.size(); ++i)
    {
        SubMesh& sub = m_SubMeshes[i];
        // Strips have no such rule. A list of 8 indices has 2 left over and becomes 6 indices and
        // 2 triangles.
        const UInt32 partial = sub.isTriStrip == 0 ? sub.indexCount % 3 : 0;
        if (partial == 0)
            continue;
        MeshError(Format("Mesh sub-mesh %zu holds %u triangle indices, not a multiple of 3; the last %u are dropped.", i,
                         sub.indexCount, partial)
                      .c_str(),
                  this);
        // Only the count shrinks; the leftover indices stay in the buffer, so the other sub-meshes
        // keep their offsets.
        sub.indexCount -= partial;
        sub.triangleCount = sub.indexCount / 3;
    }
}

// Converts the older stored form, one sub-mesh per record, using the first level of detail only.
// The vertices must have been read already, since SetTrianglesComplex checks each index against
// them.
void Mesh::LoadDeprecatedMeshData(std::vector<DeprecatedLOD>& lods)
{
    m_Use16BitIndices = 1;
    m_IndexBuffer.clear();
    m_SubMeshes.clear();
    if (lods.empty())
        return;
    std::vector<DeprecatedMeshData>& records = lods[0].m_MeshData;
    // The sub-meshes must exist first, as SetTrianglesComplex refuses a number past the end.
    SetSubMeshCount(unsigned(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
    {
        const DeprecatedMeshData& record = records[i];
        if (!record.faces.empty())
        {
            std::vector<UInt16> faces;
            faces.reserve(record.faces.size() * 3);
            for (const DeprecatedFace& f : record.faces)
            {
                faces.push_back(f.v1);
                faces.push_back(f.v2);
                faces.push_back(f.v3);
            }
            // Flag 1 is a 16-bit list, and 3 below is a 16-bit strip. Without the 4, the collision
            // triangles read by TransferGeometry are kept.
            SetTrianglesComplex(faces.data(), faces.size(), unsigned(i), 1);
        }
        else
            SetTrianglesComplex(record.strips.data(), record.strips.size(), unsigned(i), 3);
    }
}

template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Data of version 1 keeps its triangles in m_LODData, which is read below and converted.
    transfer.SetVersion(2);
    if constexpr (TransferFunction::ReadsData())
    {
        // Read into the fields, then keep the old triangles when the stored ones are unsound.
        std::vector<UInt8> oldIndices = m_IndexBuffer;
        std::vector<SubMesh> oldSubMeshes = m_SubMeshes;
        const int oldUse16 = m_Use16BitIndices;
        TransferGeometry(transfer);
        // Must come before validation: an unswapped 16-bit index 1 would read as 256. A buffer
        // with a partial entry is left alone, and ValidateLoaded then refuses it.
        if (SwapsIndices(transfer) && m_IndexBuffer.size() % GetIndexSize() == 0)
            SwapEndianArray(m_IndexBuffer.data(), GetIndexSize(), int(m_IndexBuffer.size() / GetIndexSize()));
        if (transfer.IsOldVersion(1))
        {
            std::vector<DeprecatedLOD> lods;
            transfer.Transfer(lods, "m_LODData", kHideInEditorMask);
            LoadDeprecatedMeshData(lods);
        }
        // Comes first because it can empty the vertex array, whose size the index check below
        // relies on.
        ValidateLoadedChannels();
        if (!ValidateLoaded(m_IndexBuffer, m_SubMeshes, m_Use16BitIndices, m_Vertices.size()))
        {
            MeshError("Failed setting triangles. Some indices are referencing out of bounds vertices.", this);
            m_IndexBuffer.swap(oldIndices);
            m_SubMeshes.swap(oldSubMeshes);
            m_Use16BitIndices = oldUse16;
            // The old triangles are checked in turn, since they now face newly read vertices. If
            // they do not fit either, the mesh ends up with one empty sub-mesh.
            if (!ValidateLoaded(m_IndexBuffer, m_SubMeshes, m_Use16BitIndices, m_Vertices.size()))
            {
                m_IndexBuffer.clear();
                m_SubMeshes.assign(1, SubMesh());
                m_Use16BitIndices = 1;
            }
        }
        TrimPartialTriangles();
        // The flags are set directly, without messages; AwakeFromLoad tells the users later
        // through SetChannelsDirty.
        m_VerticesDirty = m_IndicesDirty = 1;
    }
    else
        TransferGeometry(transfer);
}

template <class TransferFunction>
void Mesh::TransferGeometry(TransferFunction& transfer)
{
    // Both directions run through this one list, so its order is the order of the stored stream.
    // Fields must not be moved or renamed without a new version in Transfer.
    transfer.Transfer(m_Use16BitIndices, "m_Use16BitIndices", kHideInEditorMask);
    transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", kHideInEditorMask);
    // The byte array before it can have any length, so the stream is aligned again before the next
    // fields.
    transfer.Align();
    transfer.Transfer(m_SubMeshes, "m_SubMeshes", kHideInEditorMask);
    transfer.Transfer(m_Vertices, "m_Vertices", kHideInEditorMask);
    transfer.Transfer(m_Skin, "m_Skin", kHideInEditorMask);
    transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
    transfer.Transfer(m_UV, "m_UV", kHideInEditorMask);
    transfer.Transfer(m_UV1, "m_UV1", kHideInEditorMask);
    transfer.Transfer(m_TangentSpace, "m_TangentSpace", kHideInEditorMask);
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kHideInEditorMask);
    transfer.Transfer(m_Colors, "m_Colors", kHideInEditorMask);
    transfer.Transfer(m_CollisionTriangles, "m_CollisionTriangles", kHideInEditorMask);
    transfer.Transfer(m_CollisionVertexCount, "m_CollisionVertexCount", kHideInEditorMask);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kHideInEditorMask);
}

// [SECTION] Vertex data

int Mesh::GetVertexBufferData(VertexBufferData& out, unsigned wanted, unsigned* outUnavailable)
{
    // Fills out with pointers into the mesh's own arrays, not copies, so they hold only until the
    // mesh changes. Wanted channels with no data are collected as a mask.
    unsigned unavailable = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        out.channel[i] = nullptr;
        out.channelStrides[i] = 0;
    }
    // The device takes 16-bit indices; a 32-bit buffer (every index below 65536) is narrowed once.
    if (m_Use16BitIndices != 0)
        out.indices = reinterpret_cast<UInt16*>(m_IndexBuffer.data());
    else
    {
        const size_t count = GetTotalndexCount();
        // A member holds the narrowed copy because the pointer placed in out has to outlive this
        // call.
        m_DrawIndices16.resize(count);
        for (size_t i = 0; i < count; ++i)
            m_DrawIndices16[i] = UInt16(GetIndex(i));
        out.indices = m_DrawIndices16.data();
    }
    out.indexKind = kIndexKindTriangles;
    out.indexCount = unsigned(GetTotalndexCount());

    if ((wanted & kMeshChannelPosition) != 0 && !m_Vertices.empty())
        out.channel[kShaderChannelVertex] = m_Vertices.data();
    if ((wanted & kMeshChannelTangent) != 0)
    {
        if (m_TangentSpace.empty())
            unavailable |= kMeshChannelTangent;
        else
        {
            out.channel[kShaderChannelTangent] = &m_TangentSpace[0].tangent;
            // Tangents and normals are interleaved in one array, so each needs the full entry size
            // as its stride. Positions and texture coordinates have their own arrays and keep
            // stride 0.
            out.channelStrides[kShaderChannelTangent] = sizeof(Tangent);
        }
    }
    if ((wanted & kMeshChannelNormal) != 0)
    {
        if (m_TangentSpace.empty())
            unavailable |= kMeshChannelNormal;
        else
        {
            out.channel[kShaderChannelNormal] = &m_TangentSpace[0].normal;
            out.channelStrides[kShaderChannelNormal] = sizeof(Tangent);
        }
    }
    if ((wanted & kMeshChannelUV) != 0)
    {
        if (m_UV.empty())
            unavailable |= kMeshChannelUV;
        else
            out.channel[kShaderChannelTexCoord0] = m_UV.data();
    }
    if ((wanted & kMeshChannelUV1) != 0)
    {
        // A missing second set of texture coordinates is replaced by the first; the channel counts
        // as unavailable only when both are empty.
        if (!m_UV1.empty())
            out.channel[kShaderChannelTexCoord1] = m_UV1.data();
        else if (!m_UV.empty())
            out.channel[kShaderChannelTexCoord1] = m_UV.data();
        else
            unavailable |= kMeshChannelUV1;
    }
    if ((wanted & kMeshChannelColor) != 0)
    {
        // Missing colours are filled in as opaque white and stay in the mesh, so from then on they
        // are stored, copied and resized like colours that were set.
        if (m_Colors.empty())
            m_Colors.assign(m_Vertices.size(), ColorRGBA32(255, 255, 255, 255));
        // Still empty only when the mesh has no vertices.
        if (m_Colors.empty())
            unavailable |= kMeshChannelColor;
        else
        {
            out.channel[kShaderChannelColor] = m_Colors.data();
            out.channelStrides[kShaderChannelColor] = 4;
        }
    }
    out.vertexCount = unsigned(m_Vertices.size());
    out.roomVertexCount = unsigned(std::min<size_t>(m_VertexRoom, std::numeric_limits<unsigned>::max()));
    if (outUnavailable != nullptr)
        *outUnavailable = unavailable;
    return int(m_Vertices.size());
}

// Uploads everything into a buffer of the caller's, without looking at the dirty flags or changing
// them, so the shared buffer's state is unaffected.
bool Mesh::CopyToVBO(unsigned wanted, unsigned* outUnavailable, VBO& vbo)
{
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData data;
    GetVertexBufferData(data, wanted, outUnavailable);
    vbo.UpdateVertexData(data);
    vbo.UpdateIndexData(data);
    return true;
}

VBO* Mesh::GetSharedVBO(unsigned wanted, unsigned* outUnavailable)
{
    if (m_IndexBuffer.empty())
        return nullptr;
    // Made on first use: data tools load meshes without a device.
    if (m_VBO == nullptr)
    {
        if (!IsGfxDeviceCreated())
            return nullptr;
        m_VBO = GetGfxDevice().CreateVBO();
        // A new buffer holds nothing, so both uploads are due whatever happened before.
        m_VerticesDirty = m_IndicesDirty = 1;
        m_ChannelsInVBO = 0;
    }
    // The set of channels only grows: with channel 1 uploaded and 8 wanted, the mask is 9. Passes
    // that read different channels then share one buffer instead of forcing an upload each time
    // they alternate.
    const unsigned mask = wanted | m_ChannelsInVBO;
    unsigned unavailable = m_UnavailableInVBO;
    if (m_VerticesDirty != 0 || m_IndicesDirty != 0 || mask != m_ChannelsInVBO)
    {
        VertexBufferData data;
        GetVertexBufferData(data, mask, &unavailable);
        if (m_VerticesDirty != 0 || mask != m_ChannelsInVBO)
            m_VBO->UpdateVertexData(data);
        // With 32-bit indices the narrowed copy was just rebuilt by GetVertexBufferData and may
        // have moved, so it is handed over again even if no index changed.
        if (m_IndicesDirty != 0 || m_Use16BitIndices == 0)
            m_VBO->UpdateIndexData(data);
        m_VerticesDirty = m_IndicesDirty = 0;
        m_ChannelsInVBO = mask;
        // Kept for later calls that upload nothing and still have to report which channels are
        // missing.
        m_UnavailableInVBO = unavailable;
    }
    // Only the caller's own channels are reported, not gaps in channels that an earlier caller
    // asked for.
    if (outUnavailable != nullptr)
        *outUnavailable = unavailable & wanted;
    return m_VBO;
}

IMPLEMENT_CLASS(Mesh)
IMPLEMENT_OBJECT_SERIALIZE(Mesh)
