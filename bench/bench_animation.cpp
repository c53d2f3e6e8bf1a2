// Skinning 10,000 vertices with one, two and four bones in the plain and the SSE2 form (vertices per
// second), and 100 animation states each sampling 30 curves per frame (time per frame).

#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Deformation/SkinMesh.h"
#include "Runtime/Filters/Mesh/MeshTypes.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tools/kdata/Kdata.h"

namespace
{
// Also the item count of one iteration, which makes the reported items per second vertices per
// second.
int const kVertexCount = 10000;
int const kBoneCount = 24;

// Position, normal and uv: the common 32-byte layout with the fixed 8-byte copy.
struct Vertex
{
    // Floats 0 to 2 are the position, 3 to 5 the normal and 6 to 7 the uv. Skin states the same
    // layout as byte offsets, so change both together.
    float data[8];
};

// Input for all three bone counts. The one-bone and two-bone sets reuse the first bones of the
// four-bone set, so the runs differ in the work per vertex and not in unrelated random data.
struct SkinData
{
    std::vector<Vertex> in, out;
    std::vector<Matrix4x4f> bones, bindPoses;
    std::vector<BoneInfluence> four;
    std::vector<BoneInfluence2> two;
    std::vector<int> one;

    SkinData()
    {
        // A fixed seed gives the same vertices and bones in each run of a build, which keeps its
        // results comparable.
        std::mt19937 random(1);
        std::uniform_real_distribution<float> unit(-1, 1);
        std::uniform_int_distribution<int> bone(0, kBoneCount - 1);
        for (int b = 0; b < kBoneCount; b++)
        {
            Matrix4x4f m;
            m.SetTranslate(Vector3f(unit(random), unit(random), unit(random)));
            bones.push_back(m);
            bindPoses.push_back(m);
        }
        for (int v = 0; v < kVertexCount; v++)
        {
            Vertex vertex;
            for (float& f : vertex.data)
                f = unit(random);
            in.push_back(vertex);
            BoneInfluence influence;
            for (int k = 0; k < 4; k++)
            {
                influence.boneIndex[k] = bone(random);
                // The weights of a vertex add up to 1: four times 0.25 here, twice 0.5 in the
                // two-bone set.
                influence.weight[k] = 0.25f;
            }
            four.push_back(influence);
            two.push_back(BoneInfluence2{{0.5f, 0.5f}, {influence.boneIndex[0], influence.boneIndex[1]}});
            one.push_back(influence.boneIndex[0]);
        }
        // Gives the output its full size before the skinning writes through its raw pointer.
        out = in;
    }
};

// Runs one deform function over the shared data. The data is static, so the first benchmark to get
// here builds it, outside the timed loop, and the later ones reuse it.
void Skin(benchmark::State& state, void (*deform)(SkinMeshInfo&))
{
    static SkinData data;
    int const bonesPerVertex = static_cast<int>(state.range(0));
    SkinMeshInfo info;
    info.rootPose.SetIdentity();
    info.boneMatrices = data.bones.data();
    info.bindPoses = data.bindPoses.data();
    info.bonesPerVertex = bonesPerVertex;
    // The pointer is untyped, so bonesPerVertex alone tells the deform function which layout it
    // reads. Any value but 4 and 2 gets the one-bone list, so register only 1, 2 and 4.
    info.influences = bonesPerVertex == 4 ? static_cast<void const*>(data.four.data())
                      : bonesPerVertex == 2 ? static_cast<void const*>(data.two.data())
                                            : static_cast<void const*>(data.one.data());
    info.boneCount = kBoneCount;
    info.inVertices = data.in.data();
    info.outVertices = data.out.data();
    info.inStride = info.outStride = sizeof(Vertex);
    // Three floats of 4 bytes put the normal at byte 12 and six put the uv at byte 24. The 8 bytes
    // copied from there end at 32, the stride.
    info.normalOffset = 12;
    info.copyDataOffset = 24;
    info.copyDataSize = 8;
    info.skinNormals = true;
    info.vertexCount = kVertexCount;
    for (auto _ : state)
    {
        deform(info);
        // Makes the output count as used, so the compiler cannot drop the writes.
        benchmark::DoNotOptimize(data.out.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}

void BM_SkinPlain(benchmark::State& state)
{
    Skin(state, &DeformSkinnedMeshPlain);
}
void BM_SkinSSE2(benchmark::State& state)
{
    Skin(state, &DeformSkinnedMeshSSE2);
}
// Each Arg becomes state.range(0), the bones per vertex.
BENCHMARK(BM_SkinPlain)->Arg(1)->Arg(2)->Arg(4);
BENCHMARK(BM_SkinSSE2)->Arg(1)->Arg(2)->Arg(4);

// Nine keys a quarter of a second apart, from 0 to 2.0 s, with values sin(phase + k).
AnimationCurve Wave(float phase)
{
    AnimationCurve curve;
    for (int k = 0; k <= 8; k++)
        curve.AddKey(KeyframeTpl<float>(k * 0.25f, std::sin(phase + k), 0.0f, 0.0f));
    return curve;
}

// 100 states on 100 objects, each clip driving 10 transforms' position x, y and z (30 curves).
void BM_Sample100StatesOf30Curves(benchmark::State& state)
{
    StartEngine(EngineStart{{&kdata::RegisterWrittenClasses}, {}});
    std::vector<Animation*> animations;
    // Holds the roots and the clips only; the child objects hang below their root's transform.
    std::vector<Object*> owned;
    for (int i = 0; i < 100; i++)
    {
        Krelo::GameObject* root = CreateGameObject("root", "Transform", nullptr);
        owned.push_back(root);
        AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        clip->SetName("wave");
        owned.push_back(clip);
        for (int child = 0; child < 10; child++)
        {
            // The child's name is also the path its curves are bound to, so the two must stay
            // equal. Ten children with three axes each give the 30 curves.
            std::string const name = "c" + std::to_string(child);
            Krelo::GameObject* go = CreateGameObject(name, "Transform", nullptr);
            go->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
            for (char const* axis : {"m_LocalPosition.x", "m_LocalPosition.y", "m_LocalPosition.z"})
            {
                // The phase varies with object and child, though not uniquely: object 0 with child
                // 3 and object 3 with child 0 both get 3. The three axes of a child share one
                // curve shape.
                AnimationCurve const curve = Wave(static_cast<float>(child + i));
                clip->SetCurve(name, ClassID(Transform), ScriptAssetReference(), axis, &curve);
            }
        }
        Animation* animation = static_cast<Animation*>(AddComponent(*root, "Animation", nullptr));
        animation->SetPlayAutomatically(false);
        // The curves end at 2.0 s, which 120 iterations of 1/60 s reach, so looping keeps the
        // later iterations sampling the curves.
        animation->SetWrapMode(kWrapModeLoop);
        animation->SetClips({clip});
        // Finds the clip by the name given with SetName above, so the clip has to be named and
        // added first.
        animation->Play("wave", 0);
        animations.push_back(animation);
    }
    double time = 0.0;
    for (auto _ : state)
    {
        // One iteration is one frame of all 100 objects, so the reported time is for the whole set
        // and not for one state.
        time += 1.0 / 60;
        for (Animation* animation : animations)
            animation->UpdateAnimation(time);
    }
    // Goes backwards, so each clip is destroyed before the root whose animation plays it.
    for (auto i = owned.rbegin(); i != owned.rend(); ++i)
        DestroyObject(*i);
}
BENCHMARK(BM_Sample100StatesOf30Curves)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
