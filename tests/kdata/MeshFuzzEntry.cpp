// The mesh reader under arbitrary bytes, and the valid meshes the fuzzer starts from.

#include "tests/kdata/MeshFuzzEntry.h"

#include "Platform/PhysicsKit/PhysicsMesh.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Dynamics/MeshCollisionData.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/opengles/VBO.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Serialize/SerializeTestUtility.h"
#include "tools/kdata/Kdata.h"

#include <memory>
#include <string>

namespace
{
// Turns arbitrary bytes into a mesh through one of several readers, then runs the operations that
// walk its channels and indices. FuzzMeshReader picks the reader from the low three bits of byte 0
// and hands it the bytes that follow; a mesh that was read goes on to Exercise, while cooked
// streams end after their two readers. MakeMeshSeeds puts the same kind of leading byte before its
// data, so a seed enters the branch it was made for. Meshes are engine objects, so FuzzMeshPtr
// releases them through DestroyObject instead of delete.
struct FuzzObjectDeleter
{
    void operator()(Object* object) const { DestroyObject(object); }
};
typedef std::unique_ptr<Mesh, FuzzObjectDeleter> FuzzMeshPtr;

FuzzMeshPtr NewFuzzMesh()
{
    kdata::EnsureEngineClasses();
    return FuzzMeshPtr(static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kObjectCreationDefault)));
}

// Everything that reads a loaded mesh's channels and indices.
void Exercise(Mesh& mesh)
{
    mesh.AwakeFromLoad(kDefaultAwakeFromLoad);
    std::vector<UInt32> out;
    // The bound is inclusive: with two sub-meshes s takes 0, 1 and 2, so the getters also meet an
    // index one past the last.
    for (unsigned s = 0; s <= mesh.GetSubMeshCount(); ++s)
    {
        mesh.GetTriangles(out, s);
        mesh.GetStrips(out, s);
    }
    mesh.GetTriangles(out);
    UInt32 triangle[3];
    // The call is the whole work, hence the empty body; it ends at the first refused triangle, or
    // after 64 to bound the time.
    for (UInt32 t = 0; t < 64 && mesh.ExtractTriangle(t, triangle); ++t)
    {
    }
    mesh.GetSkinInfluence(1);
    mesh.GetSkinInfluence(2);
    VertexBufferData data;
    unsigned unavailable = 0;
    mesh.GetVertexBufferData(data, 0x3f, &unavailable);
    mesh.RebuildCollisionTriangles();
    FuzzMeshPtr copy = NewFuzzMesh();
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 3, 4));
    Mesh::CopyMesh(mesh, scale, *copy);
    // These rewrite the mesh itself, so they follow the getters and the copy, which thereby meet
    // the channels before normals are recomputed.
    mesh.RecalculateNormals();
    mesh.RecalculateBounds();
    mesh.Optimize();

    // Collision cooking as a load does it (the threaded step, then the awake), and a scaled user's own
    // kit meshes. Large meshes only cost time.
    if (mesh.GetCollisionTriangles().size() <= 3 * 2048)
    {
        mesh.SetMeshUsageFlags(6);
        CookMeshAtLoad(mesh, true);
        CookMeshAtLoad(mesh, false);
        CreateTriangleMesh(mesh, false, scale, kNonUniformScaleTransform);
        CreateTriangleMesh(mesh, true, scale, kNonUniformScaleTransform);
    }
}

// Cooked kit meshes from outside bytes, through both readers.
void ReadCookedStreams(Bytes& bytes)
{
    std::string reason;
    MemoryStream triangles(bytes.data(), static_cast<unsigned>(bytes.size()));
    kit::CreateTriangleMesh(triangles, &reason);
    // A second stream over the same bytes lets the convex reader start at the beginning, wherever
    // the triangle reader stopped.
    MemoryStream convex(bytes.data(), static_cast<unsigned>(bytes.size()));
    kit::CreateConvexMesh(convex, &reason);
}
} // namespace

void FuzzMeshReader(uint8_t const* data, size_t size)
{
    if (size < 1)
        return;
    const uint8_t mode = data[0] & 3;
    FuzzMeshPtr mesh = NewFuzzMesh();
    // Mode 3 is tested before bit 2, so a leading byte of 7 still means OBJ text, not a cooked
    // mesh.
    if (mode == 3)
    {
        // Warnings of one input, not of every input the fuzzer has run
        kdata::TakeWarnings();
        try
        {
            kdata::BuildMeshFromObj(std::string(data + 1, data + size), "fuzz.obj", *mesh);
        }
        catch (kdata::Error const&)
        {
            // A kdata::Error is the reader refusing bad text, an ordinary end for an input; other
            // exception types pass through. A mesh whose build was refused does not reach
            // Exercise.
            return;
        }
        Exercise(*mesh);
        return;
    }
    Bytes bytes(data + 1, data + size);
    // Bit 2: the bytes are a cooked mesh.
    if ((data[0] & 4) != 0)
    {
        ReadCookedStreams(bytes);
        return;
    }
    if (mode == 2)
    {
        FuzzMeshPtr fresh = NewFuzzMesh();
        ReadSafe(BuildTypeTree(*fresh), bytes, *mesh);
    }
    else if (mode == 1)
        ReadStreamed<true>(bytes, *mesh);
    else
        ReadStreamed<false>(bytes, *mesh);
    Exercise(*mesh);
}

std::vector<std::vector<uint8_t>> MakeMeshSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    auto add = [&seeds](uint8_t mode, Bytes const& bytes) {
        std::vector<uint8_t> seed(1, mode);
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        seeds.push_back(seed);
    };

    // Every channel, two sub-meshes (a list and a strip), skin and bind poses.
    FuzzMeshPtr mesh = NewFuzzMesh();
    kdata::BuildPrimitiveMesh(kdata::PrimitiveMesh::kCube, *mesh);
    size_t n = mesh->GetVertexCount();
    std::vector<Vector2f> uv1(n, Vector2f(0.25f, 0.75f));
    std::vector<ColorRGBA32> colors(n, ColorRGBA32(10, 20, 30, 40));
    // The two weights add up to 1 and the second names bone 1, which is why two bind poses are set
    // below.
    std::vector<BoneInfluence> skin(n);
    for (size_t i = 0; i < n; ++i)
    {
        skin[i].weight[0] = 0.75f;
        skin[i].weight[1] = 0.25f;
        skin[i].boneIndex[1] = 1;
    }
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetTranslate(Vector3f(0, 1, 0));
    mesh->SetUV1(uv1.data(), n);
    mesh->SetColors32(colors.data(), n);
    mesh->SetBoneWeights(skin.data(), n);
    mesh->SetBindposes(poses, 2);
    mesh->SetSubMeshCount(2);
    // Five strip indices give three triangles, 0 1 2, 1 2 3 and 2 3 0, leaving winding aside. The
    // sub-mesh count is raised first so that index 1 exists.
    const UInt16 strip[5] = {0, 1, 2, 3, 0};
    mesh->SetTriangles(strip, 5, 1, true);
    mesh->RebuildCollisionTriangles();
    Bytes full;
    WriteObjectToVector(*mesh, &full);
    add(0, full);
    add(1, SwapStreamedBytes(BuildTypeTree(*mesh), full));
    add(2, full);

    // 32-bit indices.
    FuzzMeshPtr wide = NewFuzzMesh();
    // The index size is chosen before the plane is built, so its indices are stored wide from the
    // start.
    wide->SetUse16BitIndices(false);
    kdata::BuildPrimitiveMesh(kdata::PrimitiveMesh::kPlane, *wide);
    Bytes narrow;
    WriteObjectToVector(*wide, &narrow);
    add(0, narrow);

    // Covers a four-cornered face, two materials and relative indices: with four vertices, -1 -2
    // -3 names vertices 4, 3 and 2.
    std::string obj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\nusemtl a\n"
                      "f 1/1/1 2/2/1 3/2/1 4/1/1\nusemtl b\nf -1 -2 -3\n";
    add(3, Bytes(obj.begin(), obj.end()));

    // The cube cooked as triangles and as a hull.
    Matrix4x4f identity;
    identity.SetIdentity();
    for (bool convex : {false, true})
    {
        MemoryStream cooked(nullptr, 0);
        // A failed cook adds no seed, and the regression test expects seven: three from the cube,
        // one each from the plane and the OBJ text, two from here.
        if (CreateTriangleMeshStream(*mesh, convex, identity, kNoScaleTransform, cooked))
            add(4, Bytes(cooked.GetBuffer(), cooked.GetBuffer() + cooked.GetWritePosition()));
    }
    return seeds;
}
