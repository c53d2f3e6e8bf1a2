// Lens flares: the fade toward visibility per camera with occlusion rays (through a fake physics
// query), the viewport, far-plane and layer rules, handles, image rectangles, and sprites drawn.

#include "Runtime/Filters/Effects/Flare.h"
#include "Runtime/Filters/Effects/FlareManager.h"
#include "Runtime/Filters/Effects/FlareOcclusionQuery.h"
#include "Runtime/Filters/Effects/LensFlare.h"
#include "Runtime/Math/Quaternion.h"
#include "tests/Filters/Effects/EffectsTestSupport.h"

namespace
{
// Rays stop at any of the boxes; the masks asked for are kept.
class BoxOccluder : public FlareOcclusionQuery
{
public:
    bool RaycastTest(const Ray& ray, float distance, UInt32 layerMask) override
    {
        // Recorded before the boxes are tested, so a ray that hits nothing still leaves its mask.
        masks.push_back(layerMask);
        for (const AABB& box : boxes)
        {
            float enter = 0.0f;
            // A box that the ray enters beyond the given distance does not block it.
            if (IntersectRayAABB(ray, box, &enter) && enter <= distance)
                return true;
        }
        return false;
    }
    std::vector<AABB> boxes;
    std::vector<UInt32> masks;
};

class FlareTest : public EffectsCameraTest
{
protected:
    void SetUp() override
    {
        EffectsCameraTest::SetUp();
        // The manager is handed the address of a fixture member, so TearDown has to take it back
        // before the fixture dies.
        FlareManager::SetOcclusionQuery(&m_Occluder);
        m_Flare = static_cast<Flare*>(Object::Produce(ClassID(Flare)));
        m_Flare->Reset();
        m_Flare->GetElements()[0].m_Size = 20.0f;
        // Pushed before any lens flare is made: tear-down destroys in reverse order, so the flare
        // outlives the components that refer to it.
        m_Objects.push_back(m_Flare);
    }
    void TearDown() override
    {
        // Destroys the lens flares first; the count below then shows that none of them left an
        // entry in the manager, which outlasts the test.
        EffectsCameraTest::TearDown();
        FlareManager::SetOcclusionQuery(nullptr);
        EXPECT_EQ(FlareManager::Get().GetFlareCount(), 0u);
    }
    LensFlare* MakeLensFlare(const Vector3f& position)
    {
        LensFlare* flare = MakeWithComponent<LensFlare>(m_Objects, "LensFlare", position);
        flare->SetFlare(m_Flare);
        return flare;
    }
    void RenderFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            RenderFrame();
    }

    // Holds no boxes until a test adds one, so by default nothing hides a flare.
    BoxOccluder m_Occluder;
    Flare* m_Flare = nullptr;
};
} // namespace

TEST_F(FlareTest, AFlareFadesInOverAThirdOfASecondAndOutOverTwoThirdsWhenABoxHidesIt)
{
    Camera* camera = MakeBlackCamera("FlareLayer");
    LensFlare* flare = MakeLensFlare(Vector3f(0, 0, 10));
    FlareManager& manager = FlareManager::Get();
    // Fading in takes 3 / 60 = 0.05 a frame: 19 frames give 0.95, between the two bounds, and the
    // twentieth reaches 1.
    RenderFrames(19);
    EXPECT_GT(manager.GetFade(*camera, flare->GetHandle()), 0.9f);
    EXPECT_LT(manager.GetFade(*camera, flare->GetHandle()), 1.0f);
    RenderFrame();
    EXPECT_FLOAT_EQ(manager.GetFade(*camera, flare->GetHandle()), 1.0f);
    // The sprite shows at the screen centre, added onto black.
    EXPECT_GT(Pixel(160, 240)[0], 200);
    // Rays skip layer 1 only.
    ASSERT_FALSE(m_Occluder.masks.empty());
    EXPECT_EQ(m_Occluder.masks.back(), ~FlareManager::kIgnoredLayerBit);

    // The box lies around z = 5, between the camera at the origin and the flare at z = 10.
    m_Occluder.boxes.push_back(AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1)));
    // Fading out is half as fast, 1.5 / 60 = 0.025 a frame, so 39 frames leave 1 - 0.975 = 0.025,
    // just above the bound.
    RenderFrames(39);
    EXPECT_GT(manager.GetFade(*camera, flare->GetHandle()), 0.02f);
    // Forty steps of 1.5 / 60 leave at most a rounding residue; the next reaches 0 exactly.
    RenderFrame();
    EXPECT_LT(manager.GetFade(*camera, flare->GetHandle()), 1e-5f);
    RenderFrame();
    EXPECT_EQ(manager.GetFade(*camera, flare->GetHandle()), 0.0f);
    EXPECT_NEAR(Pixel(160, 240)[0], 0, 2);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(FlareTest, VisibilityFollowsTheViewportTheFarPlaneAndTheOwnersLayer)
{
    Camera* camera = MakeBlackCamera("FlareLayer");
    // Facing away from the camera (180 degrees about y), a directional flare lies ahead of it.
    const Quaternionf turned(0, 1, 0, 0);
    // Each row changes what decides visibility. The flares share one camera and the same frames,
    // and a hidden one is expected to stay at the 0 it starts from.
    const struct
    {
        char const* what;
        Vector3f position;
        bool directional;
        bool turn;
        int layer;
        float fade;
    } cases[] = {
        {"in view", {0, 0, 10}, false, false, 0, 1.0f},
        {"behind the camera", {0, 0, -10}, false, false, 0, 0.0f},
        {"beside the view", {100, 0, 10}, false, false, 0, 0.0f},
        {"beyond the far plane", {0, 0, 2000}, false, false, 0, 0.0f},
        {"owner on layer 1", {0, 0, 10}, false, false, 1, 0.0f},
        {"directional, facing the camera", {0, 0, 10}, true, true, 0, 1.0f},
        {"directional, facing away", {0, 0, 10}, true, false, 0, 0.0f},
    };
    // Filled in the order of the table, since the check below pairs flare i with row i.
    std::vector<LensFlare*> flares;
    for (const auto& c : cases)
    {
        LensFlare* flare = MakeLensFlare(c.position);
        flare->GetGameObject().SetLayer(c.layer);
        if (c.turn)
            flare->QueryComponent<Transform>()->SetRotation(turned);
        flare->SetDirectional(c.directional);
        // The flag reaches the manager with the next change that re-sends the flare.
        flare->SetBrightness(1.0f);
        flares.push_back(flare);
    }
    // Ten frames more than the 20 a full fade-in needs, so visible flares have settled at exactly
    // 1.
    RenderFrames(30);
    for (size_t i = 0; i < flares.size(); ++i)
        EXPECT_FLOAT_EQ(FlareManager::Get().GetFade(*camera, flares[i]->GetHandle()), cases[i].fade) << cases[i].what;
}

TEST_F(FlareTest, FadesArePerCameraAndSurviveTheDeletionOfAnotherFlare)
{
    Camera* withLayer = MakeBlackCamera("FlareLayer");
    Camera* without = MakeBlackCamera();
    LensFlare* first = MakeLensFlare(Vector3f(0, 0, 10));
    LensFlare* middle = MakeLensFlare(Vector3f(1, 0, 10));
    LensFlare* last = MakeLensFlare(Vector3f(0, 0, -10));
    // Consecutive handles put the middle flare between the other two, which the deletion below
    // relies on.
    EXPECT_EQ(middle->GetHandle(), first->GetHandle() + 1);
    EXPECT_EQ(last->GetHandle(), middle->GetHandle() + 1);
    RenderFrames(10);
    FlareManager& manager = FlareManager::Get();
    const float fade = manager.GetFade(*withLayer, first->GetHandle());
    // Ten frames of 0.05 each; the tolerance covers the rounding of the repeated sum.
    EXPECT_NEAR(fade, 0.5f, 1e-4f);
    // -1 means that there is no fade to report, here because this camera has no flare layer; 0
    // would mean a known but invisible flare.
    EXPECT_EQ(manager.GetFade(*without, first->GetHandle()), -1.0f);

    // Disabling the component removes its flare from the manager. The three handles now have
    // different answers (about 0.5, -1 and 0), so a fade that moved to a neighbour's handle would
    // show.
    middle->SetEnabled(false);
    EXPECT_EQ(manager.GetFade(*withLayer, middle->GetHandle()), -1.0f);
    // Compared exactly, as no frame was rendered since the fade was read.
    EXPECT_EQ(manager.GetFade(*withLayer, first->GetHandle()), fade);
    EXPECT_EQ(manager.GetFade(*withLayer, last->GetHandle()), 0.0f);
    // Handles go on from the last entry: with the last one gone its successor is the first's.
    last->SetEnabled(false);
    // If the first handle is h, the others were h + 1 and h + 2. With both gone the next is h + 1,
    // so a handle can be used again after its flare is deleted.
    const int next = manager.AddFlare();
    EXPECT_EQ(next, first->GetHandle() + 1);
    // No component owns this flare, so it must be deleted by hand or the count check in TearDown
    // fails.
    manager.DeleteFlare(next);
}

TEST_F(FlareTest, ImageRectanglesFollowTheTextureLayout)
{
    // Without a texture the first draw sets the half-texel inset to zero.
    Flare& flare = *m_Flare;
    flare.Render(Vector3f(0, 0, -1), 0.0f, ColorRGBAf(0, 0, 0, 0));
    // Rows give layout, image and expected corners. In layout 1, image 0 is the upper half, 1 and
    // 2 are stacked at the lower left, and 3 to 10 fill a grid of two columns and four rows at the
    // lower right: image 10 is its last cell, starting at 0.5 + 0.25 = 0.75 and 0.5 + 3 * 0.125 =
    // 0.875. Layout 4 is three by three, counted along rows, so image 5 is column 2, row 1. Layout
    // -1 yields the whole texture.
    const struct
    {
        int layout, image;
        Vector2f min, max;
    } cases[] = {
        {0, 0, {0, 0}, {1, 0.5f}},         {0, 1, {0, 0.5f}, {0.5f, 0.75f}},    {0, 4, {0.5f, 0.75f}, {1, 1}},
        {1, 0, {0, 0}, {1, 0.5f}},         {1, 2, {0, 0.75f}, {0.5f, 1}},       {1, 3, {0.5f, 0.5f}, {0.75f, 0.625f}},
        {1, 10, {0.75f, 0.875f}, {1, 1}},  {2, 0, {0, 0}, {1, 1}},              {3, 3, {0.5f, 0.5f}, {1, 1}},
        {4, 5, {2 / 3.0f, 1 / 3.0f}, {1, 2 / 3.0f}}, {-1, 0, {0, 0}, {1, 1}},
    };
    for (const auto& c : cases)
    {
        // The layout is state of the flare, so it has to be set before the rectangle is asked for.
        flare.SetTextureLayout(c.layout);
        Vector2f min, max;
        flare.GetUVCoords(c.image, min, max);
        EXPECT_NEAR(min.x, c.min.x, 1e-6f) << c.layout << " " << c.image;
        EXPECT_NEAR(min.y, c.min.y, 1e-6f) << c.layout << " " << c.image;
        EXPECT_NEAR(max.x, c.max.x, 1e-6f) << c.layout << " " << c.image;
        EXPECT_NEAR(max.y, c.max.y, 1e-6f) << c.layout << " " << c.image;
    }
}
