// Culling 10,000 mesh renderers against one camera's frustum with a KD tree and with the single-node
// scene, and loading a 65,535-vertex mesh from its stored bytes against a plain copy of those bytes.

#include "bench/BenchSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/RenderHooks.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tools/kdata/Kdata.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// Measures culling over a flat grid of cubes and the loading of a large mesh. CullWorld builds the
// grid, registers a scene that has either the tree from BuildTree() or an empty one, and fixes one
// camera, so the two culling runs differ in the tree alone. StoredBigMesh() serialises a mesh once
// before timing; one benchmark reads those bytes back into new meshes and the other copies them,
// which gives a floor for the loading time.
const int kGrid = 100; // 100 × 100 renderers, 2 units apart in x-z
const float kSpacing = 2;

void StartUp()
{
    StartRenderingOnce();
}

// A balanced tree over the grid's cells [x0, x1) × [z0, z1), split along the longer side down to
// cells of at most 4 × 4 renderers.
int BuildTree(std::vector<KDTreeNode>& tree, int x0, int x1, int z0, int z1)
{
    // Nodes are addressed by index because the recursive calls grow the vector and may move its
    // storage; a reference held across them would dangle.
    const int index = int(tree.size());
    tree.emplace_back();
    const float pad = 0.6f;
    // The range excludes x1 and z1, so the last renderer is one cell before them. Cells 0 to 3
    // span -0.6 to 6.6, which makes a centre of 3 and a half extent of 3.6.
    Vector3f lo(x0 * kSpacing - pad, -pad, z0 * kSpacing - pad), hi((x1 - 1) * kSpacing + pad, pad, (z1 - 1) * kSpacing + pad);
    tree[index].m_Bounds = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    if (x1 - x0 <= 4 && z1 - z0 <= 4)
        return index;
    int a, b;
    if (x1 - x0 >= z1 - z0)
    {
        // Halving 100 five times leaves runs of 3 or 4, so each axis ends in 32 parts: 1,024
        // leaves and 2,047 nodes in all.
        const int mid = (x0 + x1) / 2;
        a = BuildTree(tree, x0, mid, z0, z1);
        b = BuildTree(tree, mid, x1, z0, z1);
    }
    else
    {
        const int mid = (z0 + z1) / 2;
        a = BuildTree(tree, x0, x1, z0, mid);
        b = BuildTree(tree, x0, x1, mid, z1);
    }
    tree[index].m_Children[0] = a;
    tree[index].m_Children[1] = b;
    return index;
}

Mesh* MakeCube()
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    kdata::BuildPrimitiveMesh(kdata::PrimitiveMesh::kCube, *mesh);
    return mesh;
}

// A world of 10,000 renderers and a camera above one corner looking down -z over about a tenth.
struct CullWorld
{
    explicit CullWorld(bool kdTree)
    {
        StartUp();
        scene = static_cast<Krelo::Scene*>(Object::Produce(ClassID(Scene)));
        GetManagerContext().m_Managers[ManagerContext::kScene] = scene;
        std::vector<KDTreeNode> tree;
        // Without this call the vector stays empty, and the scene gets no tree to descend.
        if (kdTree)
            BuildTree(tree, 0, kGrid, 0, kGrid);
        scene->SetKDTree(tree);
        mesh = MakeCube();
        for (int x = 0; x < kGrid; ++x)
            for (int z = 0; z < kGrid; ++z)
            {
                Krelo::GameObject* go = CreateGameObject("r", "Transform", "MeshFilter", "MeshRenderer", nullptr);
                go->Activate();
                go->QueryComponent<Transform>()->SetPosition(Vector3f(x * kSpacing, 0, z * kSpacing));
                go->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
                objects.push_back(go);
            }
        Renderer::UpdateAllRenderers();
        Matrix4x4f proj, view;
        proj.SetPerspective(40, 1, 0.3f, 60);
        // Moving the world by (-30, 0, -60) puts the camera at (30, 0, 60), the position Cull()
        // passes on; change both together. The far plane at 60 then falls on z = 0, the first row
        // of the grid.
        view.SetTranslate(Vector3f(-30, 0, -60));
        worldToClip = proj * view;
    }
    ~CullWorld()
    {
        // The order matters: the culler is flushed while the renderers still exist, the shared
        // mesh outlives the objects that use it, and the context's slot is cleared before the
        // scene is destroyed so that it does not keep a dead pointer.
        culler.Flush();
        for (Krelo::GameObject* go : objects)
            DestroyObject(go);
        Renderer::UpdateAllRenderers();
        DestroyObject(mesh);
        GetManagerContext().m_Managers[ManagerContext::kScene] = nullptr;
        DestroyObject(scene);
    }

    size_t Cull()
    {
        float distances[32] = {};
        // Clearing keeps the capacity, so repeated calls with the same result need not grow the
        // vector.
        visible.clear();
        culler.Cull(Vector3f(30, 0, 60), worldToClip, ~0u, distances, nullptr, &visible, false);
        return visible.size();
    }

    Krelo::Scene* scene;
    Mesh* mesh;
    std::vector<Krelo::GameObject*> objects;
    Matrix4x4f worldToClip;
    Krelo::Culler culler;
    std::vector<SceneSlot*> visible;
};

void BM_Cull10000Renderers(benchmark::State& state)
{
    CullWorld world(state.range(0) != 0);
    // An untimed first call grows the result vector and supplies the visible count for the report.
    size_t found = world.Cull();
    for (auto _ : state)
        benchmark::DoNotOptimize(world.Cull());
    state.counters["visible"] = double(found);
    state.counters["treeNodes"] = double(world.scene->GetKDTree().size());
    state.SetLabel(state.range(0) != 0 ? "KD tree" : "single node");
}
BENCHMARK(BM_Cull10000Renderers)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The stored bytes of a 65,535-vertex mesh with normals, uv and a triangle list over a strip grid.
std::vector<UInt8> StoredBigMesh()
{
    StartUp();
    // 255 × 257 is 65,535, the largest value an unsigned 16-bit number can hold.
    const int columns = 255, rows = 257; // 65,535 vertices
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            positions.push_back(Vector3f(float(c), 0, float(r)));
            normals.push_back(Vector3f(0, 1, 0));
            uv.push_back(Vector2f(c / float(columns), r / float(rows)));
        }
    std::vector<UInt32> triangles;
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < columns; ++c)
        {
            // Vertices run along a row first, 255 to a row. For r = 1, c = 2 the quad starts at
            // 257, its neighbour in the next row is 512, and the triangles are 257, 512, 258 and
            // 258, 512, 513.
            const UInt32 i = UInt32(r * columns + c);
            triangles.insert(triangles.end(), {i, i + columns, i + 1, i + 1, i + columns, i + columns + 1});
        }
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetUV(uv.data(), uv.size());
    mesh->SetTriangles(triangles.data(), triangles.size(), 0, false);
    std::vector<UInt8> bytes;
    WriteObjectToVector(*mesh, &bytes);
    DestroyObject(mesh);
    return bytes;
}

void BM_LoadMesh65535Vertices(benchmark::State& state)
{
    std::vector<UInt8> bytes = StoredBigMesh();
    for (auto _ : state)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        ReadObjectFromVector(mesh, bytes);
        benchmark::DoNotOptimize(mesh->GetVertexCount());
        // Destroying the mesh is left out of the timing; producing it is included.
        state.PauseTiming();
        DestroyObject(mesh);
        state.ResumeTiming();
    }
    // Both mesh benchmarks report throughput over the same number of bytes, so their rates can be
    // compared directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_LoadMesh65535Vertices)->Unit(benchmark::kMicrosecond);

void BM_MemcpyMeshBytes(benchmark::State& state)
{
    std::vector<UInt8> bytes = StoredBigMesh();
    // Sizing the vector writes zeros to it, so its memory has been touched before the first timed
    // copy.
    std::vector<UInt8> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        // Makes the compiler assume that memory is read here, so the copy is not dropped as
        // unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_MemcpyMeshBytes)->Unit(benchmark::kMicrosecond);
} // namespace
