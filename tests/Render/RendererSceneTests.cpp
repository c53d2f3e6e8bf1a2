// Renderers in the culling scene: enabling, layers, precomputed visibility, a transform changed while
// a cull runs, the player loop's renderer steps, one-frame renderers' property blocks and the
// materials that hear of visibility.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Misc/SubsystemHooks.h"
#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/ScriptPass.h"
#include "External/glazewerk/Library/SubShader.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Render/RenderTestSupport.h"

#include <set>

namespace
{
// A root with two children: a box around x = -3 (node 1) and one around x = +3 (node 2).
std::vector<KDTreeNode> TwoBoxTree()
{
    std::vector<KDTreeNode> tree(3);
    tree[0].m_Children[0] = 1;
    tree[0].m_Children[1] = 2;
    tree[1].m_Bounds = AABB(Vector3f(-3, 0, 0), Vector3f(2.5f, 2.5f, 2.5f));
    tree[2].m_Bounds = AABB(Vector3f(3, 0, 0), Vector3f(2.5f, 2.5f, 2.5f));
    return tree;
}

// A culler with its output list, which it keeps (and empties when flushed) between culls, as a
// camera's list.
struct TestCamera
{
    std::vector<SceneSlot*> slots;
    Krelo::Culler culler;
};

// The renderers one cull finds.
std::set<BaseRenderer*> Found(TestCamera& camera, const Vector3f& position, UInt32 mask, bool useVisibility)
{
    std::vector<SceneSlot*>& slots = camera.slots;
    slots.clear();
    float distances[32] = {};
    camera.culler.Cull(position, CameraLookingDownZ(position), mask, distances, nullptr, &slots, useVisibility);
    std::set<BaseRenderer*> found;
    for (SceneSlot* slot : slots)
        found.insert(slot->node->renderer);
    return found;
}
} // namespace

TEST_F(RenderTest, DisableReenableAndLayerChangedWhileDisabled)
{
    Mesh* mesh = MakeCube();
    m_Objects.push_back(mesh);
    Krelo::GameObject* go = MakeRendered(mesh, Vector3f(0, 0, 0));
    Renderer* renderer = go->QueryComponent<Renderer>();
    VisibilityRecorder* recorder = go->QueryComponent<VisibilityRecorder>();
    // The loop's renderer step is the scene's update.
    ASSERT_NE(GetSubsystemHooks().updateAllRenderers, nullptr);
    GetSubsystemHooks().updateAllRenderers();
    ASSERT_NE(renderer->GetSceneNode(), nullptr);

    TestCamera culler;
    const Vector3f camera(0, 0, 10);
    EXPECT_EQ(Found(culler, camera, ~0u, false).size(), 1u);
    EXPECT_EQ(recorder->events, std::vector<std::string>({"visible", "willrender"}));

    // Disabled while seen: invisible at once, out of the scene.
    renderer->SetEnabled(false);
    EXPECT_EQ(recorder->events.back(), "invisible");
    EXPECT_EQ(renderer->GetSceneNode(), nullptr);
    EXPECT_TRUE(Found(culler, camera, ~0u, false).empty());

    // A new layer while disabled reaches the scene once enabled and updated; visible only at a cull.
    go->SetLayer(5);
    renderer->SetEnabled(true);
    EXPECT_EQ(recorder->events.size(), 3u);
    Renderer::UpdateAllRenderers();
    ASSERT_NE(renderer->GetSceneNode(), nullptr);
    EXPECT_EQ(renderer->GetSceneNode()->layer, 5);
    EXPECT_EQ(renderer->GetLayerMask(), 1u << 5);
    EXPECT_TRUE(Found(culler, camera, ~(1u << 5), false).empty());
    EXPECT_EQ(Found(culler, camera, 1u << 5, false).size(), 1u);
    EXPECT_EQ(recorder->events, std::vector<std::string>({"visible", "willrender", "invisible", "visible", "willrender"}));
    go->SetLayer(31);
    EXPECT_EQ(renderer->GetLayerMask(), 0x80000000u);

    // The loop's level-change step flushes every culler: the renderer is no longer seen.
    ASSERT_NE(GetSubsystemHooks().flushCullers, nullptr);
    GetSubsystemHooks().flushCullers();
    EXPECT_EQ(recorder->events.back(), "invisible");
    EXPECT_FALSE(renderer->IsVisibleInScene());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(RenderTest, PrecomputedVisibilityNarrowsTheTree)
{
    m_Scene->SetKDTree(TwoBoxTree());
    Mesh* mesh = MakeCube();
    m_Objects.push_back(mesh);
    BaseRenderer* left = MakeRendered(mesh, Vector3f(-3, 0, 0))->QueryComponent<Renderer>();
    BaseRenderer* right = MakeRendered(mesh, Vector3f(3, 0, 0))->QueryComponent<Renderer>();
    Renderer::UpdateAllRenderers();

    // Region 0 around the camera at (0, 0, 10) with a child region around it; data lists KD nodes.
    KDTreeVisibilityNode root, inner;
    root.m_Bounds = AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1));
    inner.m_Bounds = AABB(Vector3f(0, 0, 10), Vector3f(0.5f, 0.5f, 0.5f));
    struct Case
    {
        const char* name;
        Vector3f camera;
        bool useVisibility;
        SInt32 rootIndex, rootSize; // range of the root region's list
        int innerChild;             // -1: no child region
        std::set<BaseRenderer*> expected;
    } cases[] = {
        {"root lists node 1", {0, 0, 10}, true, 0, 1, -1, {left}},
        {"visibility not used", {0, 0, 10}, false, 0, 1, -1, {left, right}},
        {"camera outside the regions", {0, 0, 12}, true, 0, 1, -1, {left, right}},
        {"nothing listed", {0, 0, 10}, true, 0, 0, -1, {left, right}},
        {"child region lists node 2", {0, 0, 10}, true, 0, 0, 1, {right}},
        {"list range outside the data", {0, 0, 10}, true, 5, 4, -1, {left, right}},
        {"node index outside the tree", {0, 0, 10}, true, 2, 1, -1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        root.m_VisibleDataIndex = c.rootIndex;
        root.m_VisibleDataSize = c.rootSize;
        root.m_Children[0] = c.innerChild;
        inner.m_VisibleDataIndex = 1;
        inner.m_VisibleDataSize = 1;
        m_Scene->SetVisibility({root, inner}, {1, 2, 9});
        TestCamera culler;
        EXPECT_EQ(Found(culler, c.camera, ~0u, c.useVisibility), c.expected);
    }
}

TEST_F(RenderTest, TransformChangedDuringACullMovesTheNodeAtTheNextUpdate)
{
    m_Scene->SetKDTree(TwoBoxTree());
    Mesh* mesh = MakeCube();
    m_Objects.push_back(mesh);
    Krelo::GameObject* seen = MakeRendered(mesh, Vector3f(3, 0, 0));
    Krelo::GameObject* moved = MakeRendered(mesh, Vector3f(-3, 0, 0));
    Renderer* movedRenderer = moved->QueryComponent<Renderer>();
    Renderer::UpdateAllRenderers();

    // A camera that sees only the right box; the renderer it finds moves the other one there.
    const Vector3f camera(3, 0, 2.6f);
    bool culling = false;
    seen->QueryComponent<VisibilityRecorder>()->whenVisible = [&](VisibilityRecorder&) {
        culling = m_Scene->IsCulling();
        moved->QueryComponent<Transform>()->SetPosition(Vector3f(3, 0, 1));
    };
    TestCamera culler;
    std::set<BaseRenderer*> found = Found(culler, camera, ~0u, false);
    EXPECT_TRUE(culling);
    EXPECT_EQ(found, std::set<BaseRenderer*>({seen->QueryComponent<Renderer>()}));
    EXPECT_TRUE(movedRenderer->IsQueued()) << "re-placed at the next update";
    EXPECT_EQ(Found(culler, camera, ~0u, false).size(), 1u) << "still in the left node";

    Renderer::UpdateAllRenderers();
    EXPECT_FALSE(movedRenderer->IsQueued());
    EXPECT_EQ(Found(culler, camera, ~0u, false).size(), 2u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(RenderTest, IntermediateRenderersCullFromTheSceneListAndClearAtTheFrameEnd)
{
    Mesh* mesh = MakeCube();
    m_Objects.push_back(mesh);
    Matrix4x4f at;
    at.SetTranslate(Vector3f(0, 0, -6));
    IntermediateRenderer* renderer = new IntermediateRenderer(at, mesh, PPtr<Krelo::Material>(), 0, false, false, 0);
    AddIntermediateRenderer(renderer, nullptr);
    ASSERT_EQ(m_Scene->GetIntermediateRenderers().size(), 1u);

    // Found by a camera looking at it, with its own slot; not by one looking away.
    TestCamera camera;
    EXPECT_EQ(Found(camera, Vector3f(0, 0, 0), ~0u, false), std::set<BaseRenderer*>({renderer}));
    ASSERT_EQ(camera.slots.size(), 1u);
    EXPECT_EQ(camera.slots[0], renderer->GetOwnSlot());
    EXPECT_TRUE(Found(camera, Vector3f(100, 0, 0), ~0u, false).empty());
    EXPECT_TRUE(Found(camera, Vector3f(0, 0, 0), 0, false).empty()) << "mask 0";

    // The loop's end-of-frame step destroys it.
    ASSERT_NE(GetSubsystemHooks().clearIntermediateRenderers, nullptr);
    GetSubsystemHooks().clearIntermediateRenderers();
    EXPECT_TRUE(m_Scene->GetIntermediateRenderers().empty());
}

TEST_F(RenderTest, IntermediateRendererOwnsACopyOfItsPropertyBlock)
{
    Krelo::Material* material = Krelo::Material::CreateMaterial(
        "Shader \"Test/Tinted\" { Properties { _Color (\"Main\", Color) = (1,1,1,1) } SubShader { Pass { Color [_Color] } } }",
        0);
    ASSERT_NE(material, nullptr);
    m_Objects.push_back(material);
    const Glazewerk::FastPropertyName color("_Color");
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    MaterialPropertyBlock block;
    ASSERT_TRUE(block.AddVector(color.index, red));
    Matrix4x4f identity;
    identity.SetIdentity();
    IntermediateRenderer* renderer =
        new IntermediateRenderer(identity, nullptr, PPtr<Krelo::Material>(material), 0, true, true, 0);
    AddIntermediateRenderer(renderer, nullptr);
    renderer->SetPropertyBlock(block);
    // The caller's block changes after the request: the request keeps its own records.
    block.Clear();
    block.AddVector(color.index, blue);
    renderer->BeforeRender(0);
    EXPECT_EQ(material->GetColor(color), ColorRGBAf(1, 0, 0, 1));
    ASSERT_NE(renderer->GetPropertyBlock(), nullptr);
    EXPECT_EQ(renderer->GetPropertyBlock()->GetUsedLength(), MaterialPropertyBlock::RecordSize(MaterialPropertyBase::kVector));
    GetSubsystemHooks().clearIntermediateRenderers();

    // Layers outside 0..31 are in no layer's mask.
    const struct
    {
        int layer;
        UInt32 mask;
    } layers[] = {{0, 1u}, {31, 0x80000000u}, {32, 0u}, {-1, 0u}};
    for (const auto& c : layers)
    {
        IntermediateRenderer r(identity, nullptr, PPtr<Krelo::Material>(), c.layer, true, true, 0);
        EXPECT_EQ(r.GetLayerMask(), c.mask) << c.layer;
    }
    EXPECT_TRUE(Errors().empty());
}

namespace
{
// A pass that asks for visibility events and writes them into a log.
class WatchingPass : public Glazewerk::Pass
{
public:
    WatchingPass(std::vector<std::string>& log, const char* name) : m_Log(log), m_Name(name) {}
    bool WantsVisibilityEvents() const override { return true; }
    void BecameVisible() override { m_Log.push_back(m_Name + " visible"); }
    void BecameInvisible() override { m_Log.push_back(m_Name + " invisible"); }

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
};

// A script host that makes an object of any class.
int s_ScriptObject;
const Glazewerk::ScriptPassHost kAnyScriptHost = {
    [](const std::string&) -> void* { return &s_ScriptObject; }, [](void*) {},
    [](void*, const char*, bool answerWhenMissing, bool) { return answerWhenMissing; }};
} // namespace

TEST_F(RenderTest, MaterialsThatAskForVisibilityHearOfItAroundTheMessages)
{
    Mesh* mesh = MakeCube();
    m_Objects.push_back(mesh);
    Krelo::GameObject* go = MakeRendered(mesh, Vector3f(0, 0, 0));
    VisibilityRecorder* recorder = go->QueryComponent<VisibilityRecorder>();
    // A material whose shader has a script pass asks for the events; a plain one does not.
    Glazewerk::SetScriptPassHost(&kAnyScriptHost);
    Krelo::Material* watched = Krelo::Material::CreateMaterial(
        "Shader \"Test/Watched\" { SubShader { ScriptPass { ScriptName \"Watcher\" } } }", 0);
    Krelo::Material* plain = Krelo::Material::CreateMaterial("Shader \"Test/Plain\" { SubShader { Pass { } } }", 0);
    Glazewerk::SetScriptPassHost(nullptr);
    ASSERT_NE(watched, nullptr);
    ASSERT_NE(plain, nullptr);
    m_Objects.push_back(watched);
    m_Objects.push_back(plain);
    // Materials take the shader's wish when they load.
    watched->AwakeFromLoad(kDefaultAwakeFromLoad);
    plain->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(watched->WantsVisibilityEvents());
    ASSERT_FALSE(plain->WantsVisibilityEvents());
    // Both shaders' passes log what reaches them.
    for (Krelo::Material* m : {watched, plain})
        m->GetShader()->GetGlazewerkShader()->GetSubShader(0).SetPasses(
            {new WatchingPass(recorder->events, m == watched ? "watched" : "plain")});
    Renderer* renderer = go->QueryComponent<Renderer>();
    renderer->SetMaterialArray({PPtr<Krelo::Material>(watched), PPtr<Krelo::Material>(plain), PPtr<Krelo::Material>()});
    Renderer::UpdateAllRenderers();

    TestCamera camera;
    EXPECT_EQ(Found(camera, Vector3f(0, 0, 10), ~0u, false).size(), 1u);
    renderer->SetEnabled(false);
    EXPECT_EQ(recorder->events,
              std::vector<std::string>({"watched visible", "visible", "willrender", "invisible", "watched invisible"}));
    EXPECT_TRUE(Errors().empty());
}
