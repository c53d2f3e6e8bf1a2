// The skinned mesh renderer on the real driver (headless 320×480): a cube moved by its bone drawn and
// read back, a tube bent by two bones, bind-pose mismatches, skinning only while visible, the
// animation it pauses while nothing shows, and the mesh renderer of older data taken over.

#include "Platform/EGLHeadless/HeadlessGLContext.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/DrawUtil.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "tests/Render/RenderTestSupport.h"

#include <algorithm>
#include <memory>

namespace
{
int const kWidth = 320;
int const kHeight = 480;

class SkinnedMeshRendererTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_TRUE(m_Context.Create(kWidth, kHeight)) << m_Context.GetError();
        m_Device = MakeFlatDrawingDevice(kWidth, kHeight, m_Projection);
        float const red[4] = {1, 0, 0, 1};
        m_Device->SetColor(red);
    }
    void TearDown() override
    {
        DrawUtil::SetCurrentChannels(nullptr);
        RenderTest::TearDown();
        g_GL->Finish();
        SetGfxDevice(nullptr);
        m_Device.reset();
        m_Context.Destroy();
    }

    // A game object at the position with a skinned renderer over the mesh and one bone per entry
    // of boneWorld, bound at bindWorld (the bone's world position when the mesh was made).
    SkinnedMeshRenderer& MakeSkinned(Mesh& mesh, Vector3f const& position, std::vector<Vector3f> const& bindWorld)
    {
        Krelo::GameObject* go = CreateGameObject("skinned", "Transform", "SkinnedMeshRenderer", nullptr);
        m_Objects.push_back(go);
        go->QueryComponent<Transform>()->SetPosition(position);
        std::vector<PPtr<Transform>> bones;
        std::vector<Matrix4x4f> bindPoses;
        for (Vector3f const& at : bindWorld)
        {
            Krelo::GameObject* bone = CreateGameObject("bone", "Transform", nullptr);
            m_Objects.push_back(bone);
            bone->QueryComponent<Transform>()->SetPosition(at);
            bones.push_back(bone->QueryComponent<Transform>());
            // Mesh space to bone space at bind time
            Matrix4x4f bind;
            bind.SetTranslate(position - at);
            bindPoses.push_back(bind);
        }
        mesh.SetBindposes(bindPoses.data(), bindPoses.size());
        SkinnedMeshRenderer& renderer = *go->QueryComponent<SkinnedMeshRenderer>();
        renderer.SetQuality(4);
        renderer.SetBones(bones);
        renderer.SetMesh(&mesh);
        renderer.AwakeFromLoad(kDefaultAwakeFromLoad);
        return renderer;
    }
    Transform& Bone(SkinnedMeshRenderer& renderer, int index) { return *renderer.GetBones()[static_cast<size_t>(index)]; }

    void Draw(SkinnedMeshRenderer& renderer)
    {
        float const black[4] = {0, 0, 0, 1};
        m_Device->Clear(true, true, black, 1.0f);
        Matrix4x4f objectToWorld, worldToObject;
        renderer.GetRenderData(objectToWorld, worldToObject);
        m_Device->SetMatrix(objectToWorld.GetPtr());
        renderer.Render(0);
        m_Pixels = m_Context.ReadPixels();
    }
    // The screen x of a world point.
    float ScreenX(Vector3f const& point)
    {
        Vector3f ndc;
        EXPECT_TRUE(m_Projection.PerspectiveMultiplyPoint3(point, ndc));
        return (ndc.x + 1) * 0.5f * kWidth;
    }
    // The leftmost and rightmost red columns of the middle row (a small tolerance per channel).
    std::pair<int, int> RedSpan(int row)
    {
        int first = -1, last = -1;
        for (int x = 0; x < kWidth; x++)
        {
            UInt8 const* p = &m_Pixels[(static_cast<size_t>(row) * kWidth + static_cast<size_t>(x)) * 4];
            if (p[0] > 250 && p[1] < 5 && p[2] < 5)
            {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        return {first, last};
    }
    // Every vertex bound to one bone with full weight.
    static void BindAllTo(Mesh& mesh, std::vector<int> const& boneOfVertex)
    {
        std::vector<BoneInfluence> influences(boneOfVertex.size());
        for (size_t v = 0; v < boneOfVertex.size(); v++)
        {
            influences[v].boneIndex[0] = boneOfVertex[v];
            influences[v].weight[0] = 1.0f;
        }
        mesh.SetBoneWeights(influences.data(), influences.size());
    }

    HeadlessGLContext m_Context;
    std::unique_ptr<GfxDevice> m_Device;
    Matrix4x4f m_Projection;
    std::vector<UInt8> m_Pixels;
};

TEST_F(SkinnedMeshRendererTest, ABoneMovesTheDrawnMesh)
{
    Mesh* cube = MakeCube();
    m_Objects.push_back(cube);
    BindAllTo(*cube, std::vector<int>(8, 0));
    SkinnedMeshRenderer& renderer = MakeSkinned(*cube, Vector3f(0, 0, -5), {Vector3f(0, 0, -5)});
    // Bounds at every pass
    renderer.SetUpdateWhenOffscreen(true);

    // At the bind pose the cube stands where the mesh has it; moving the bone moves it along
    for (float shift : {0.0f, 1.0f, -0.75f})
    {
        Bone(renderer, 0).SetPosition(Vector3f(shift, 0, -5));
        renderer.UpdateSkinImmediate(kMeshChannelPosition);
        Draw(renderer);
        std::pair<int, int> const span = RedSpan(kHeight / 2);
        // The outermost projected edges of the near and far faces, within a pixel
        float const left = std::min(ScreenX(Vector3f(shift - 0.5f, 0, -4.5f)), ScreenX(Vector3f(shift - 0.5f, 0, -5.5f)));
        float const right = std::max(ScreenX(Vector3f(shift + 0.5f, 0, -4.5f)), ScreenX(Vector3f(shift + 0.5f, 0, -5.5f)));
        EXPECT_NEAR(span.first, left, 1.5f) << shift;
        EXPECT_NEAR(span.second + 1, right, 1.5f) << shift;
        AABB const& bounds = renderer.GetSkinnedBounds();
        EXPECT_NEAR(bounds.m_Center.x, shift, 1e-5f);
        EXPECT_NEAR(bounds.m_Extent.x, 0.5f, 1e-5f);
    }
}

TEST_F(SkinnedMeshRendererTest, TwoBonesBendATube)
{
    // A tube along x of 3 rings; the last ring follows the second bone
    Mesh* tube = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    m_Objects.push_back(tube);
    std::vector<Vector3f> vertices;
    std::vector<int> bones;
    for (int ring = 0; ring < 3; ring++)
        for (int side = 0; side < 4; side++)
        {
            float const a = side * 1.5707963f;
            vertices.push_back(Vector3f(ring * 1.0f - 1.0f, 0.25f * std::cos(a), 0.25f * std::sin(a)));
            bones.push_back(ring < 2 ? 0 : 1);
        }
    std::vector<UInt32> triangles;
    for (UInt32 ring = 0; ring < 2; ring++)
        for (UInt32 side = 0; side < 4; side++)
        {
            UInt32 const a = ring * 4 + side, b = ring * 4 + (side + 1) % 4, c = a + 4, d = b + 4;
            triangles.insert(triangles.end(), {a, b, d, a, d, c});
        }
    tube->SetVertices(vertices.data(), vertices.size());
    tube->SetTriangles(triangles.data(), triangles.size(), 0, false);
    BindAllTo(*tube, bones);
    SkinnedMeshRenderer& renderer = MakeSkinned(*tube, Vector3f(0, 0, -6), {Vector3f(-1, 0, -6), Vector3f(0, 0, -6)});
    renderer.SetUpdateWhenOffscreen(true);

    // Raising the second bone lifts the tube's end ring and nothing else
    Bone(renderer, 1).SetPosition(Vector3f(0, 1, -6));
    renderer.UpdateSkinImmediate(kMeshChannelPosition);
    Draw(renderer);
    AABB const& bounds = renderer.GetSkinnedBounds();
    EXPECT_NEAR(bounds.m_Center.y + bounds.m_Extent.y, 1.25f, 1e-5f);
    EXPECT_NEAR(bounds.m_Center.y - bounds.m_Extent.y, -0.25f, 1e-5f);
    // At the raised end's height red shows only over the bent part, right of the straight one
    Vector3f ndc;
    ASSERT_TRUE(m_Projection.PerspectiveMultiplyPoint3(Vector3f(1, 1, -6), ndc));
    std::pair<int, int> const raised = RedSpan(static_cast<int>((ndc.y + 1) * 0.5f * kHeight));
    EXPECT_GT(raised.first, static_cast<int>(ScreenX(Vector3f(-0.2f, 1, -6))));
    EXPECT_NEAR(raised.second + 1, ScreenX(Vector3f(1, 1, -6)), 3.0f);
}

TEST_F(SkinnedMeshRendererTest, ABindPoseCountMismatchSkinsNothing)
{
    Mesh* cube = MakeCube();
    m_Objects.push_back(cube);
    BindAllTo(*cube, std::vector<int>(8, 0));
    SkinnedMeshRenderer& renderer = MakeSkinned(*cube, Vector3f(0, 0, -5), {Vector3f(0, 0, -5), Vector3f(1, 0, -5)});
    Matrix4x4f one;
    one.SetIdentity();
    cube->SetBindposes(&one, 1);
    int const passes = renderer.GetSkinPassCount();
    size_t const before = Errors().size();
    renderer.UpdateSkinImmediate(kMeshChannelPosition);
    renderer.UpdateSkinImmediate(kMeshChannelPosition);
    EXPECT_EQ(renderer.GetSkinPassCount(), passes);
    // Once per attempted pass
    std::vector<std::string> const errors = Errors();
    ASSERT_EQ(errors.size(), before + 2);
    EXPECT_EQ(errors.back(), "Number of bind poses doesn't match number of bones in skinned mesh.");
}

TEST_F(SkinnedMeshRendererTest, BoneIndicesBeyondTheBonesAreReportedAndSkinWithTheRoot)
{
    Mesh* cube = MakeCube();
    m_Objects.push_back(cube);
    BindAllTo(*cube, {0, 0, 0, 0, 5, 5, 5, 5});
    SkinnedMeshRenderer& renderer = MakeSkinned(*cube, Vector3f(0, 0, -5), {Vector3f(0, 0, -5)});
    renderer.SetUpdateWhenOffscreen(true);
    // Reported once, when the mesh was bound
    std::vector<std::string> const errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Bone index 5"), std::string::npos);
    Bone(renderer, 0).SetPosition(Vector3f(2, 0, -5));
    renderer.UpdateSkinImmediate(kMeshChannelPosition);
    EXPECT_NEAR(renderer.GetSkinnedBounds().m_Center.x, 2.0f, 1e-5f);
}

TEST_F(SkinnedMeshRendererTest, SkinsWhileVisibleAndPausesItsAnimation)
{
    Mesh* cube = MakeCube();
    m_Objects.push_back(cube);
    BindAllTo(*cube, std::vector<int>(8, 0));
    SkinnedMeshRenderer& renderer = MakeSkinned(*cube, Vector3f(0, 0, -5), {Vector3f(0, 0, -5)});
    Animation* animation = static_cast<Animation*>(AddComponent(renderer.GetGameObject(), "Animation", nullptr));
    ASSERT_NE(animation, nullptr);
    renderer.SetDisableAnimationWhenOffscreen(animation);
    renderer.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(animation->GetVisibleRendererCount(), 0);

    // Never seen: skinned once for its bounds, then left alone
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    int const afterFirst = renderer.GetSkinPassCount();
    EXPECT_GE(afterFirst, 1);
    EXPECT_FALSE(renderer.IsInActiveList());
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    EXPECT_EQ(renderer.GetSkinPassCount(), afterFirst);

    // Visible: skinned every frame and the animation counts it; invisible again: both stop
    renderer.RendererBecameVisible();
    EXPECT_EQ(animation->GetVisibleRendererCount(), 1);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    EXPECT_EQ(renderer.GetSkinPassCount(), afterFirst + 2);
    renderer.RendererBecameInvisible();
    EXPECT_EQ(animation->GetVisibleRendererCount(), 0);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    EXPECT_EQ(renderer.GetSkinPassCount(), afterFirst + 2);

    // Updated off screen: always skinned, the animation never paused by visibility
    renderer.SetUpdateWhenOffscreen(true);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    EXPECT_EQ(renderer.GetSkinPassCount(), afterFirst + 3);
    renderer.RendererBecameVisible();
    renderer.RendererBecameInvisible();
    EXPECT_EQ(animation->GetVisibleRendererCount(), 0);
}

TEST_F(SkinnedMeshRendererTest, AnOlderMeshRendererBesideItHandsOverItsMaterialsAndGoes)
{
    DelayedCallManager* calls = static_cast<DelayedCallManager*>(Object::Produce(ClassID(DelayedCallManager)));
    m_Objects.push_back(calls);
    GetManagerContext().m_Managers[ManagerContext::kDelayedCallManager] = calls;

    Krelo::GameObject* go = CreateGameObject("old skin", "Transform", "MeshRenderer", "SkinnedMeshRenderer", nullptr);
    m_Objects.push_back(go);
    MeshRenderer* old = go->QueryComponent<MeshRenderer>();
    m_Objects.push_back(old);
    std::vector<PPtr<Krelo::Material>> materials;
    for (int i = 0; i < 2; i++)
    {
        Krelo::Material* material = static_cast<Krelo::Material*>(Object::Produce(ClassID(Material)));
        m_Objects.push_back(material);
        materials.push_back(material);
    }
    old->SetMaterialArray(materials);
    SkinnedMeshRenderer& skinned = *go->QueryComponent<SkinnedMeshRenderer>();
    skinned.AwakeFromLoad(kDefaultAwakeFromLoad);

    // The materials move at once; the mesh renderer leaves at the next input-phase calls
    EXPECT_EQ(skinned.GetMaterialArray(), materials);
    EXPECT_EQ(go->QueryComponent<MeshRenderer>(), old);
    calls->Update(DelayedCallManager::kRunAfterInput);
    EXPECT_EQ(go->QueryComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(old->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(old->GetHideFlags(), 13);
    EXPECT_EQ(go->QueryComponent<SkinnedMeshRenderer>(), &skinned);

    // A skinned renderer alone keeps its own materials and schedules nothing
    Krelo::GameObject* alone = CreateGameObject("new skin", "Transform", "SkinnedMeshRenderer", nullptr);
    m_Objects.push_back(alone);
    alone->QueryComponent<SkinnedMeshRenderer>()->SetMaterialArray({materials[1]});
    alone->QueryComponent<SkinnedMeshRenderer>()->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(alone->QueryComponent<SkinnedMeshRenderer>()->GetMaterialCount(), 1);
    EXPECT_TRUE(Errors().empty());
    GetManagerContext().m_Managers[ManagerContext::kDelayedCallManager] = nullptr;
}
} // namespace
