#pragma once

// The geometry asset: per-vertex channels, an index buffer cut into sub-meshes, skin data, local
// bounds and the collision triangle list. Users (renderers, colliders) hear of every change through
// mesh messages; one-frame renderers through direct calls.

#include <memory>
#include <vector>

#include "Runtime/Filters/Mesh/MeshTypes.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/NamedObject.h"
#include "Runtime/Utilities/LinkedList.h"

class VBO;
struct VertexBufferData;
class IntermediateRenderer;
struct MessageIdentifier;

// What physics derives from a mesh and keeps with it (its cooked collision meshes); freed with the mesh,
// after its users heard of the deletion.
class MeshCollisionCache
{
public:
    virtual ~MeshCollisionCache() {}
};

class Mesh : public NamedObject
{
public:
    REGISTER_DERIVED_CLASS(Mesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    // Physics cooks the kit meshes m_MeshUsageFlags asks for at load (bit value 4 triangles, 2 convex):
    // the threaded step into byte streams, an awake with kDidLoadThreaded into kit meshes. Installed by
    // physics; without it nothing is cooked at load.
    typedef void (*LoadCooking)(Mesh& mesh, bool threaded);
    static void SetLoadCooking(LoadCooking cooking);
    void AwakeFromLoadThreaded() override;

    explicit Mesh(ObjectCreationMode mode);
    ~Mesh() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    enum IntermediateNotify
    {
        kMeshDeleted = 0,
        kMeshBoundsChanged = 1
    };

    // Setters: true on success, else false after an error and the mesh unchanged.
    bool SetVertices(const Vector3f* data, size_t count);
    bool SetNormals(const Vector3f* data, size_t count);
    bool SetTangents(const float* xyzw, size_t count);
    bool SetUV(const Vector2f* data, size_t count);
    bool SetUV1(const Vector2f* data, size_t count);
    bool SetColors(const ColorRGBAf* data, size_t count);
    bool SetColors32(const ColorRGBA32* data, size_t count);
    bool SetBoneWeights(const BoneInfluence* data, size_t count);
    void SetBindposes(const Matrix4x4f* data, size_t count);
    bool SetTriangles(const UInt32* indices, size_t count, unsigned subMesh, bool strip);
    bool SetTriangles(const UInt16* indices, size_t count, unsigned subMesh, bool strip);
    // flags: 1 16-bit input, 2 a strip, 4 rebuild the collision triangles.
    bool SetTrianglesComplex(const void* indices, size_t count, unsigned subMesh, int flags);
    void SetSubMeshCount(unsigned count);
    void SetBounds(const AABB& bounds);
    // 0 writes 32-bit indices from then on; only while the index buffer is empty.
    bool SetUse16BitIndices(bool use16);
    void Clear();
    // Room in the mesh's own buffers for this many vertices (positions, UVs, colours) and 16-bit indices,
    // kept through Clear, and in its vertex buffer's block: a mesh rebuilt at varying sizes (a GUI text's)
    // then rebuilds in place.
    void ReserveRoom(size_t vertices, size_t indices);

    void RecalculateBounds();
    void RecalculateNormals();
    void RebuildCollisionTriangles();
    void Optimize();

    // Readers.
    size_t GetVertexCount() const { return m_Vertices.size(); }
    unsigned GetSubMeshCount() const { return unsigned(m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(unsigned i) const { return m_SubMeshes[i]; }
    int GetIndexSize() const { return m_Use16BitIndices != 0 ? 2 : 4; }
    size_t GetTotalndexCount() const { return m_IndexBuffer.size() / GetIndexSize(); }
    const std::vector<UInt8>& GetIndexBuffer() const { return m_IndexBuffer; }
    // Index i of the whole buffer in the stored index size.
    UInt32 GetIndex(size_t i) const;
    const std::vector<Vector3f>& GetVertices() const { return m_Vertices; }
    const std::vector<Vector2f>& GetUV() const { return m_UV; }
    const std::vector<Vector2f>& GetUV1() const { return m_UV1; }
    const std::vector<Tangent>& GetTangentSpace() const { return m_TangentSpace; }
    const std::vector<ColorRGBA32>& GetColors() const { return m_Colors; }
    const std::vector<BoneInfluence>& GetSkin() const { return m_Skin; }
    const std::vector<Matrix4x4f>& GetBindposes() const { return m_BindPose; }
    const std::vector<UInt32>& GetCollisionTriangles() const { return m_CollisionTriangles; }
    int GetCollisionVertexCount() const { return m_CollisionVertexCount; }
    int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int flags)
    {
        m_MeshUsageFlags = flags;
        SetDirty();
    }
    const AABB& GetBounds() const { return m_LocalAABB; }
    bool AppendTriangles(std::vector<UInt32>& out, unsigned subMesh) const;
    void GetTriangles(std::vector<UInt32>& out, unsigned subMesh) const;
    void GetTriangles(std::vector<UInt32>& out) const;
    void GetStrips(std::vector<UInt32>& out, unsigned subMesh) const;
    bool ExtractTriangle(UInt32 triangle, UInt32* out) const;
    // bonesPerVertex 4: the stored influences; 2: two-bone weights; else the first bone index (int).
    const void* GetSkinInfluence(int bonesPerVertex);

    // Copies of a mesh.
    static Mesh* GetInstantiatedMesh(Mesh* mesh, Object& owner);
    static void CopyMesh(const Mesh& source, const Matrix4x4f& matrix, Mesh& destination);
    SInt32 GetOwner() const { return m_Owner; }

    // Vertex data and the shared vertex buffer.
    int GetVertexBufferData(VertexBufferData& out, unsigned wanted, unsigned* outUnavailable);
    bool CopyToVBO(unsigned wanted, unsigned* outUnavailable, VBO& vbo);
    VBO* GetSharedVBO(unsigned wanted, unsigned* outUnavailable);
    // Byte offset of a sub-mesh in the 16-bit indices handed to the device.
    UInt32 GetDrawFirstByte(const SubMesh& subMesh) const { return subMesh.firstByte / GetIndexSize() * 2; }
    bool AreVerticesDirty() const { return m_VerticesDirty != 0; }
    bool AreIndicesDirty() const { return m_IndicesDirty != 0; }
    unsigned GetChannelsInVBO() const { return m_ChannelsInVBO; }

    // Users.
    void AddObjectUser(ListNode<Object*>& node) { m_ObjectUsers.push_back(node); }
    void AddIntermediateUser(ListNode<IntermediateRenderer*>& node) { m_IntermediateUsers.push_back(node); }
    void NotifyIntermediateUsers(int kind);
    void SetChannelsDirty(bool vertices, bool indices);
    MeshCollisionCache* GetCollisionCache() const { return m_CollisionCache.get(); }
    void SetCollisionCache(std::unique_ptr<MeshCollisionCache> cache) { m_CollisionCache = std::move(cache); }

    static char const* const kSourcePath;

private:
    template <class TransferFunction> void TransferGeometry(TransferFunction& transfer);
    bool ValidateVertexCount(size_t vertexCount, const void* indices, size_t count, int flags) const;
    bool ValidateLoaded(const std::vector<UInt8>& indexBuffer, const std::vector<SubMesh>& subMeshes,
                        int use16, size_t vertexCount) const;
    void ValidateLoadedChannels();
    // Loaded list sub-meshes end on a whole triangle: a partial one is dropped with a message.
    void TrimPartialTriangles();
    void LoadDeprecatedMeshData(std::vector<DeprecatedLOD>& lods);
    void SendToUsers(MessageIdentifier const& message);
    template <class T> bool SetChannel(std::vector<T>& channel, const T* data, size_t count, char const* error);
    bool ResizeTangentSpace(size_t count, char const* error);

    int m_Use16BitIndices;
    std::vector<UInt8> m_IndexBuffer;
    std::vector<SubMesh> m_SubMeshes;
    std::vector<Vector3f> m_Vertices;
    std::vector<BoneInfluence> m_Skin;
    std::vector<Matrix4x4f> m_BindPose;
    std::vector<Vector2f> m_UV;
    std::vector<Vector2f> m_UV1;
    std::vector<Tangent> m_TangentSpace;
    AABB m_LocalAABB;
    std::vector<ColorRGBA32> m_Colors;
    std::vector<UInt32> m_CollisionTriangles;
    int m_CollisionVertexCount;
    int m_MeshUsageFlags;

    UInt8 m_VerticesDirty;
    UInt8 m_IndicesDirty;
    unsigned m_ChannelsInVBO;
    unsigned m_UnavailableInVBO;
    VBO* m_VBO;
    SInt32 m_Owner;
    List m_ObjectUsers;
    List m_IntermediateUsers;
    std::vector<BoneInfluence2> m_TwoBoneSkin;
    std::vector<int> m_OneBoneSkin;
    // The indices as 16-bit entries for the device, kept for 32-bit index buffers.
    std::vector<UInt16> m_DrawIndices16;
    std::unique_ptr<MeshCollisionCache> m_CollisionCache;
    // The vertices ReserveRoom made room for.
    size_t m_VertexRoom = 0;
};
