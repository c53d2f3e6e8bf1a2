// Physics: 100 spheres and 100 boxes settling on a plane, through the engine's fixed step (sync, kit step,
// reports, poses out) against a plain Bullet world with the same bodies stepped directly, with the heap
// allocations of a steady-state engine step; 10,000 raycasts against 1,000 static boxes through the
// physics manager against the same rays on a plain Bullet world; cooking a 20,000-triangle mesh (time, and
// the cooked bytes against the mesh's own); 1,000 character controller moves over a 20,000-triangle level.

#include "bench/PhysicsBenchSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/MeshCollisionData.h"
#include "Runtime/Dynamics/DynamicsClassRegistration.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{
// Measures the engine's physics beside plain Bullet on matching scenes, then mesh cooking and
// character moves on the engine alone. EngineScene and PlainScene place their bodies through the
// same DropPosition(), and both raycast benchmarks share RayOrigin() and BoxPosition(), so each
// pair does comparable work. The replaced operator new adds to gAllocations, which the settling
// benchmark reads before and after a step. Scenes that settle are built anew for each iteration
// with the timer paused; the raycast, cooking and controller scenes are built once and destroyed
// at the end of their benchmark.
std::atomic<long> gAllocations{0};
} // namespace

// Kept out of line: inlined, the compiler pairs malloc and free with the operators and warns.
__attribute__((noinline)) void* operator new(std::size_t size)
{
    // Relaxed order is enough: the value is a plain tally, and no other data is published through
    // it.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request takes
    // one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both forms of delete must hand it to
// free; the sized form ignores its size.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace
{
int const kSide = 10; // 10 × 10 spheres and as many boxes
int const kSettleSteps = 150;

Vector3f DropPosition(int i, bool box)
{
    // The index runs along x first, ten to a row, from -7 to 6.5 on both axes. For i = 23 the
    // column is 3 and the row 2, giving x = -2.5 and z = -4. Boxes start 2 units above the spheres
    // in the same places, so each box drops onto a sphere's column.
    return Vector3f((i % kSide) * 1.5f - 7.0f, box ? 4.0f : 2.0f, (i / kSide) * 1.5f - 7.0f);
}

// The engine's scene: a ground box and the bodies; destroyed with it.
struct EngineScene
{
    // Instance IDs, not pointers; the destructor looks each object up again before it destroys it.
    std::vector<SInt32> objects;
    EngineScene()
    {
        Krelo::GameObject* ground = CreateGameObject("Ground", "Transform", nullptr);
        ground->QueryComponent<Transform>()->SetPosition(Vector3f(0, -0.5f, 0));
        // One unit thick and centred at y = -0.5, so the top face lies at y = 0.
        AddBenchComponent<BoxCollider>(*ground).SetSize(Vector3f(100, 1, 100));
        objects.push_back(ground->GetInstanceID());
        for (int i = 0; i < kSide * kSide * 2; ++i)
        {
            // Indices 0 to 99 are spheres and 100 to 199 boxes; the remainder below maps box 123
            // to grid place 23, above sphere 23.
            bool const box = i >= kSide * kSide;
            Krelo::GameObject* body = CreateGameObject("Body", "Transform", nullptr);
            body->QueryComponent<Transform>()->SetPosition(DropPosition(i % (kSide * kSide), box));
            AddBenchComponent<Rigidbody>(*body);
            if (box)
                AddBenchComponent<BoxCollider>(*body).SetSize(Vector3f(1, 1, 1));
            else
                AddBenchComponent<SphereCollider>(*body).SetRadius(0.5f);
            objects.push_back(body->GetInstanceID());
        }
    }
    ~EngineScene()
    {
        for (SInt32 id : objects)
            DestroyObject(Object::IDToPointer(id));
    }
};

// The same bodies in a plain Bullet world.
struct PlainScene
{
    // Members are built in this order and destroyed in reverse. The dispatcher and the world keep
    // pointers to what is declared above them, so moving the world up would hand it parts that are
    // not yet built.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    // Bullet takes half extents, so these are the same 100 × 1 × 100 ground and, below, the same
    // unit boxes as in the engine's scene.
    btBoxShape groundShape{btVector3(50, 0.5f, 50)};
    btSphereShape sphere{0.5f};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    // The world does not own its bodies; these pointers do, and they are released before the world
    // because they are declared after it.
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::unique_ptr<btCollisionObject> ground;

    // Without bodies, the world is empty: no ground either.
    explicit PlainScene(bool dynamic = true)
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        if (!dynamic)
            return;
        ground.reset(new btCollisionObject());
        ground->setCollisionShape(&groundShape);
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addCollisionObject(ground.get());
        for (int i = 0; i < kSide * kSide * 2; ++i)
        {
            bool const isBox = i >= kSide * kSide;
            // All spheres share one shape and all boxes another, so the shapes have to outlive the
            // bodies.
            btCollisionShape* shape = isBox ? static_cast<btCollisionShape*>(&box) : &sphere;
            btVector3 inertia;
            shape->calculateLocalInertia(1.0f, inertia);
            Vector3f const p = DropPosition(i % (kSide * kSide), isBox);
            // With no motion state, the body takes its starting pose from m_startWorldTransform,
            // which therefore has to be set before the body is constructed.
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape, inertia);
            info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
            bodies.emplace_back(new btRigidBody(info));
            world.addRigidBody(bodies.back().get());
        }
    }
    // Everything is taken out of the world before the owning pointers free it; otherwise the
    // world's destructor would walk over freed objects.
    ~PlainScene()
    {
        for (std::unique_ptr<btRigidBody>& body : bodies)
            world.removeRigidBody(body.get());
        if (ground != nullptr)
            world.removeCollisionObject(ground.get());
    }
};

void BM_EngineFixedStepSettling(benchmark::State& state)
{
    StartPhysicsEngine();
    long allocations = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Bodies that have come to rest cannot settle again, so each iteration needs a new scene.
        std::unique_ptr<EngineScene> scene(new EngineScene());
        state.ResumeTiming();
        for (int step = 0; step < kSettleSteps; ++step)
        {
            long const before = gAllocations.load();
            GetPhysicsManager()->FixedUpdate();
            // Earlier steps are measured but discarded: the reported count is that of step 150 in
            // the last iteration, when the pile has had the longest time to settle.
            if (step == kSettleSteps - 1)
                allocations = gAllocations.load() - before;
        }
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    // The rate multiplies 150 by the iterations and divides by the time, which gives steps per
    // second.
    state.counters["steps"] = benchmark::Counter(kSettleSteps, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["allocs_per_steady_step"] = static_cast<double>(allocations);
}
BENCHMARK(BM_EngineFixedStepSettling)->Unit(benchmark::kMillisecond);

void BM_PlainBulletStepSettling(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<PlainScene> scene(new PlainScene());
        state.ResumeTiming();
        // With zero substeps allowed, Bullet advances by exactly the time passed in, without
        // splitting or interpolating, so each call is one 0.02 s step and 150 of them make 3 s.
        for (int step = 0; step < kSettleSteps; ++step)
            scene->world.stepSimulation(0.02f, 0, 0.02f);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["steps"] = benchmark::Counter(kSettleSteps, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainBulletStepSettling)->Unit(benchmark::kMillisecond);

int const kRays = 10000;

Vector3f RayOrigin(int i)
{
    // A 100 × 100 grid at height 10, with 0.33 between rays, from -16 to 16.67. For i = 250 this
    // gives x = 0.5 and z = -15.34.
    return Vector3f((i % 100) * 0.33f - 16.0f, 10.0f, ((i / 100) % 100) * 0.33f - 16.0f);
}

Vector3f BoxPosition(int i)
{
    // Rows of 32, one unit apart, with the height cycling through 0, 0.5 and 1. Box 100 sits at x
    // = -12, y = 0.5, z = -13. The boxes are 0.8 wide, so gaps of 0.2 remain and some rays pass
    // between them.
    return Vector3f((i % 32) * 1.0f - 16.0f, 0.5f * (i % 3), (i / 32) * 1.0f - 16.0f);
}

void BM_EngineRaycastsAgainstStaticBoxes(benchmark::State& state)
{
    StartPhysicsEngine();
    std::vector<SInt32> objects;
    for (int i = 0; i < 1000; ++i)
    {
        Krelo::GameObject* box = CreateGameObject("Box", "Transform", nullptr);
        box->QueryComponent<Transform>()->SetPosition(BoxPosition(i));
        AddBenchComponent<BoxCollider>(*box).SetSize(Vector3f(0.8f, 0.8f, 0.8f));
        objects.push_back(box->GetInstanceID());
    }
    // One untimed step, so that its sync with the new boxes does not fall into the first timed
    // ray.
    GetPhysicsManager()->FixedUpdate();
    int hits = 0;
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            RaycastHit hit;
            hits += GetPhysicsManager()->Raycast(Ray(RayOrigin(i), Vector3f(0, -1, 0)), 100.0f, hit, -1) ? 1 : 0;
        }
    // Inverted, the counter holds seconds per ray: 10,000 rays in 2 ms give 2e-7, which is 200 ns.
    state.counters["ns_per_ray"] =
        benchmark::Counter(static_cast<double>(kRays), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Hits per batch of 10,000 rays, to be compared with the other raycast benchmark as a check
    // that both scenes match.
    state.counters["hits"] = hits / static_cast<double>(state.iterations());
    for (SInt32 id : objects)
        DestroyObject(Object::IDToPointer(id));
}
BENCHMARK(BM_EngineRaycastsAgainstStaticBoxes)->Unit(benchmark::kMillisecond);

void BM_PlainBulletRaycastsAgainstStaticBoxes(benchmark::State& state)
{
    PlainScene scene(false);
    btBoxShape shape(btVector3(0.4f, 0.4f, 0.4f));
    std::vector<std::unique_ptr<btCollisionObject>> boxes;
    for (int i = 0; i < 1000; ++i)
    {
        boxes.emplace_back(new btCollisionObject());
        Vector3f const p = BoxPosition(i);
        boxes.back()->setCollisionShape(&shape);
        // The pose must be set before the object is added, because adding it computes the bounds
        // that enter the broadphase.
        boxes.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        scene.world.addCollisionObject(boxes.back().get());
    }
    scene.world.updateAabbs();
    int hits = 0;
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            Vector3f const o = RayOrigin(i);
            btVector3 const from(o.x, o.y, o.z), to(o.x, o.y - 100.0f, o.z);
            // Made anew for each ray: the callback remembers its closest hit fraction, and a
            // reused one would reject farther hits of the next ray.
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            scene.world.rayTest(from, to, result);
            hits += result.hasHit() ? 1 : 0;
        }
    state.counters["ns_per_ray"] =
        benchmark::Counter(static_cast<double>(kRays), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["hits"] = hits / static_cast<double>(state.iterations());
    // The boxes are declared after the scene and so are freed before its world, which must let go
    // of them first.
    for (std::unique_ptr<btCollisionObject>& box : boxes)
        scene.world.removeCollisionObject(box.get());
}
BENCHMARK(BM_PlainBulletRaycastsAgainstStaticBoxes)->Unit(benchmark::kMillisecond);

// A bumpy 100 × 100 quad terrain of 20,000 triangles, 50 units on a side.
Mesh& MakeTerrain()
{
    int const quads = 100;
    std::vector<Vector3f> vertices;
    // 101 vertices a side, 10,201 in all, because 100 quads need one more row and column than
    // their number.
    for (int z = 0; z <= quads; ++z)
        for (int x = 0; x <= quads; ++x)
            vertices.push_back(Vector3f(x * 0.5f - 25.0f, 0.3f * std::sin(x * 0.3f) * std::cos(z * 0.2f), z * 0.5f - 25.0f));
    std::vector<UInt32> indices;
    for (int z = 0; z < quads; ++z)
        for (int x = 0; x < quads; ++x)
        {
            // Corner a has b beside it in x and c one row on in z. For x = 2, z = 1 they are 103,
            // 104, 204 and 205. Both triangles wind the same way, so the surface faces up
            // throughout.
            UInt32 const a = UInt32(z * (quads + 1) + x), b = a + 1, c = a + UInt32(quads + 1), d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->SetVertices(vertices.data(), vertices.size());
    mesh->SetTriangles(indices.data(), indices.size(), 0, false);
    return *mesh;
}

void BM_CookTriangleMesh20k(benchmark::State& state)
{
    StartPhysicsEngine();
    Mesh& mesh = MakeTerrain();
    Matrix4x4f identity;
    identity.SetIdentity();
    unsigned cooked = 0;
    for (auto _ : state)
    {
        MemoryStream stream(nullptr, 0);
        bool const ok = CreateTriangleMeshStream(mesh, state.range(0) != 0, identity, kNoScaleTransform, stream);
        benchmark::DoNotOptimize(ok);
        cooked = stream.GetWritePosition();
    }
    // Counts positions and collision indices alone, each index as 32 bits, so a ratio above 1
    // means the cooked form is larger than this data.
    double const meshBytes =
        double(mesh.GetVertices().size() * sizeof(Vector3f) + mesh.GetCollisionTriangles().size() * sizeof(UInt32));
    state.counters["triangles"] = double(mesh.GetCollisionTriangles().size() / 3);
    state.counters["cooked_bytes"] = cooked;
    state.counters["mesh_bytes"] = meshBytes;
    state.counters["cooked_over_mesh"] = cooked / meshBytes;
    DestroyObject(&mesh);
}
BENCHMARK(BM_CookTriangleMesh20k)->Arg(0)->Arg(1)->ArgName("convex")->Unit(benchmark::kMillisecond);

// Cooking and reading the kit mesh back (the collision structure is built there).
void BM_CookAndCreateTriangleMesh20k(benchmark::State& state)
{
    StartPhysicsEngine();
    Mesh& mesh = MakeTerrain();
    Matrix4x4f identity;
    identity.SetIdentity();
    for (auto _ : state)
        benchmark::DoNotOptimize(CreateTriangleMesh(mesh, false, identity, kNoScaleTransform).triangles.get());
    DestroyObject(&mesh);
}
BENCHMARK(BM_CookAndCreateTriangleMesh20k)->Unit(benchmark::kMillisecond);

void BM_ControllerMovesOverLevel20k(benchmark::State& state)
{
    StartPhysicsEngine();
    Mesh& mesh = MakeTerrain();
    Krelo::GameObject* level = CreateGameObject("Level", "Transform", nullptr);
    AddBenchComponent<MeshCollider>(*level).SetSharedMesh(&mesh);
    Krelo::GameObject* player = CreateGameObject("Player", "Transform", nullptr);
    Transform& transform = *player->QueryComponent<Transform>();
    transform.SetPosition(Vector3f(-20, 1.5f, -20));
    CharacterController& controller = AddBenchComponent<CharacterController>(*player);
    int const moves = 1000;
    for (auto _ : state)
    {
        for (int i = 0; i < moves; ++i)
        {
            // The small downward part presses the controller onto the terrain. Unhindered, 1,000
            // moves cover 40 units in x and 30 in z.
            controller.Move(Vector3f(0.04f, -0.05f, 0.03f));
            // Puts the player back at the start before it can walk off the terrain, which ends at
            // 25; its position carries over between iterations.
            if (transform.GetPosition().x > 20.0f)
                transform.SetPosition(Vector3f(-20, 1.5f, -20));
        }
    }
    // Counting in millions of moves makes the inverted rate microseconds per move: 5 ms for 1,000
    // moves is 0.005 / 0.001 = 5.
    state.counters["us_per_move"] =
        benchmark::Counter(double(moves) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["grounded"] = controller.IsGrounded() ? 1 : 0;
    DestroyObject(player);
    DestroyObject(level);
    // The mesh goes last because the level's collider was given a pointer to it.
    DestroyObject(&mesh);
}
BENCHMARK(BM_ControllerMovesOverLevel20k)->Unit(benchmark::kMillisecond);
} // namespace
