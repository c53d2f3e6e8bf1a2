// Cameras and the render manager's camera list: rectangles, clear-mask conversion, aspect, conversions,
// stored form, depth order, deferred joins and renderables.

#include <algorithm>
#include <limits>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Render/CameraTestSupport.h"

TEST_F(CameraTest, NormalizedRectIsClampedAndPixelRectFollowsParent)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), 0);
    struct Case
    {
        // Clamping works on the edges, not on the size: -0.5 with width 1 ends at 0.5, so 0 to 0.5
        // remains, 160 of 320 pixels. 0.8 + 0.5 is cut at 1, which leaves 0.2. A rectangle wholly
        // past the right edge keeps its x of 1.5 and gets width 0.
        Rectf in, stored, pixels;
    } cases[] = {
        {{-0.5f, 0, 1, 1}, {0, 0, 0.5f, 1}, {0, 0, 160, 480}},
        {{0.8f, 0.8f, 0.5f, 0.5f}, {0.8f, 0.8f, 0.2f, 0.2f}, {256, 384, 64, 96}},
        {{1.5f, 0, 1, 1}, {1.5f, 0, 0, 1}, {480, 0, 0, 480}},
    };
    for (const Case& c : cases)
    {
        camera->SetNormalizedViewportRect(c.in);
        const Rectf& s = camera->GetNormalizedViewportRect();
        EXPECT_FLOAT_EQ(s.x, c.stored.x);
        EXPECT_FLOAT_EQ(s.width, c.stored.width);
        EXPECT_NEAR(s.height, c.stored.height, 1e-6f);
        const Rectf p = camera->GetScreenViewportRect();
        EXPECT_NEAR(p.x, c.pixels.x, 1e-3f);
        EXPECT_NEAR(p.y, c.pixels.y, 1e-3f);
        EXPECT_NEAR(p.width, c.pixels.width, 1e-3f);
        EXPECT_NEAR(p.height, c.pixels.height, 1e-3f);
    }
    // A target texture is the parent whatever the window.
    RenderTexture* target = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
    m_Objects.push_back(target);
    target->SetWidth(256);
    target->SetHeight(128);
    // With the full rectangle the pixel size must equal the parent's size, here 256 x 128 instead
    // of the window's 320 x 480.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    camera->SetTargetTexture(target);
    const Rectf p = camera->GetScreenViewportRect();
    EXPECT_EQ(p.width, 256.0f);
    EXPECT_EQ(p.height, 128.0f);
    // Screen rectangles map back to the normalized rectangle.
    camera->SetTargetTexture(nullptr);
    // The inverse mapping divides by the window size: 32 / 320 = 0.1 and 240 / 480 = 0.5.
    camera->SetScreenViewportRect(Rectf(32, 48, 160, 240));
    EXPECT_FLOAT_EQ(camera->GetNormalizedViewportRect().x, 0.1f);
    EXPECT_FLOAT_EQ(camera->GetNormalizedViewportRect().height, 0.5f);
}

TEST_F(CameraTest, OldClearMasksBecomeClearModes)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), 0);
    const struct
    {
        UInt32 stored;
        int mode;
    } cases[] = {{16640, 2}, {16384, 2}, {0, 4}, {256, 3}, {7, 1}, {3, 3}, {1, 1}};
    for (const auto& c : cases)
    {
        camera->SetClearFlags(int(c.stored));
        camera->HandleClearFlagsBackwardsCompatibility();
        EXPECT_EQ(camera->GetClearFlags(), c.mode) << c.stored;
    }
    // Shared by all rows, so the conversion has to write both flags each time: a colour flag left
    // true by mode 2 would fail the row of mode 3, and a depth flag left by mode 3 would fail mode
    // 4.
    bool color, depth;
    const struct
    {
        int mode;
        bool color, depth;
    } masks[] = {{1, false, false}, {2, true, true}, {3, false, true}, {4, false, false}};
    for (const auto& m : masks)
    {
        Camera::CalcClearFlagsFromBackgroundMode(m.mode, color, depth);
        EXPECT_EQ(color, m.color) << m.mode;
        EXPECT_EQ(depth, m.depth) << m.mode;
    }
}

TEST_F(CameraTest, ExplicitAspectSurvivesWindowChangesUntilReset)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), 0);
    EXPECT_FLOAT_EQ(camera->GetAspect(), 320.0f / 480.0f);
    camera->SetAspect(2.0f);
    // Turning the window changes the implicit aspect from 320 / 480 to 480 / 320 = 1.5, so a
    // result of 2 can only be the explicit value.
    const Rectf landscape(0, 0, 480, 320);
    GetRenderManager()->SetWindowRect(landscape, nullptr);
    EXPECT_FLOAT_EQ(camera->GetAspect(), 2.0f);
    // The reset takes the aspect of the window as it is now, not the one the camera started with.
    camera->ResetAspect();
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1.5f);
    EXPECT_TRUE(camera->IsImplicitAspect());
}

TEST_F(CameraTest, ProjectionFollowsSettingsUntilSetExplicitly)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), 0);
    // Element (1, 1) is the vertical scale, the cotangent of half the field of view, so narrowing
    // the view to 30 degrees raises it to about 3.73.
    const float before = camera->GetProjectionMatrix().Get(1, 1);
    camera->SetFov(30.0f);
    const float after = camera->GetProjectionMatrix().Get(1, 1);
    EXPECT_GT(after, before);
    // The culling mask has no part in the projection, so the element must stay exactly the same,
    // without a tolerance.
    camera->SetCullingMask(1);
    EXPECT_EQ(camera->GetProjectionMatrix().Get(1, 1), after);
    Matrix4x4f explicitMatrix;
    explicitMatrix.SetIdentity();
    camera->SetProjectionMatrix(explicitMatrix);
    camera->SetFov(90.0f);
    EXPECT_EQ(camera->GetProjectionMatrix().Get(1, 1), 1.0f);
    camera->ResetProjectionMatrix();
    EXPECT_NEAR(camera->GetProjectionMatrix().Get(1, 1), 1.0f, 1e-5f) << "cot(45 degrees)";
}

TEST_F(CameraTest, WorldScreenConversions)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, -10), 0);
    // A point in front lands in the middle of the screen at its distance; one behind has negative z.
    bool ok = false;
    const Vector3f centre = camera->WorldToScreenPoint(Vector3f(0, 0, 0), &ok);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(centre.x, 160.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 240.0f, 1e-3f);
    // For a screen point z is the distance in front of the camera: from -10 to 0 is 10. The point
    // at -20 lies 10 behind, hence the negative sign below.
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    EXPECT_LT(camera->WorldToScreenPoint(Vector3f(0, 0, -20)).z, 0.0f);
    // Back from the screen to the world.
    const Vector3f back = camera->ScreenToWorldPoint(Vector3f(160, 240, 10));
    EXPECT_NEAR(back.x, 0.0f, 1e-3f);
    EXPECT_NEAR(back.z, 0.0f, 1e-3f);
    const Vector3f viewport = camera->WorldToViewportPoint(Vector3f(0, 0, 0));
    EXPECT_NEAR(viewport.x, 0.5f, 1e-5f);
    const Ray ray = camera->ScreenPointToRay(Vector2f(160, 240));
    EXPECT_NEAR(ray.direction.z, 1.0f, 1e-4f);
    // The ray starts 0.3 in front of the camera at -10, not at the camera's own position.
    EXPECT_NEAR(ray.origin.z, -9.7f, 1e-3f);
    // An unprojection that fails gives the camera position and +z.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0, 0));
    // The viewport is empty now, so no screen point can be unprojected. The fallback values are
    // compared exactly because they are not the result of a matrix calculation.
    const Ray fallback = camera->ScreenPointToRay(Vector2f(10, 10));
    EXPECT_EQ(fallback.origin.z, -10.0f);
    EXPECT_EQ(fallback.direction.z, 1.0f);
}

TEST_F(CameraTest, StoredFormRoundTripsAndReadsOldOrthographicName)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), 0);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    camera->SetNear(1.0f);
    camera->SetFar(50.0f);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(4.0f);
    camera->SetCullingMask(0x5);
    std::vector<UInt8> bytes;
    WriteObjectToVector(*camera, &bytes);
    // The copy is a bare component without a game object, so it is registered for clean-up itself;
    // MakeCamera registers the game object instead.
    Camera* copy = static_cast<Camera*>(Object::Produce(ClassID(Camera)));
    m_Objects.push_back(copy);
    ReadObjectFromVector(copy, bytes);
    EXPECT_EQ(copy->GetClearFlags(), 2);
    EXPECT_EQ(copy->GetBackgroundColor().b, 0.75f);
    EXPECT_EQ(copy->GetFar(), 50.0f);
    EXPECT_TRUE(copy->GetOrthographic());
    EXPECT_EQ(copy->GetOrthographicSize(), 4.0f);
    EXPECT_EQ(copy->GetCullingMask(), 0x5u);
}

// Cameras are sorted by rising depth, and those of equal depth keep the order they joined in. That
// is why b with depth 0 comes before a and c, which share depth 1.
TEST_F(CameraTest, CamerasRenderInDepthOrderAndJoinAfterTheFrame)
{
    Camera* a = MakeCamera(Vector3f(0, 0, 0), 1.0f);
    Camera* b = MakeCamera(Vector3f(0, 0, 0), 0.0f);
    Camera* c = MakeCamera(Vector3f(0, 0, 0), 1.0f);
    CurrentCameraRecorder recorder;
    GetRenderManager()->AddCameraRenderable(&recorder, 2000);
    GetRenderManager()->RenderCameras();
    EXPECT_EQ(recorder.cameras, (std::vector<Camera*>{b, a, c}));
    // A depth changed while rendering takes effect in the next frame.
    recorder.onPreCull = [&](Camera* current) {
        if (current == b)
            b->SetDepth(5.0f);
    };
    recorder.cameras.clear();
    GetRenderManager()->RenderCameras();
    EXPECT_EQ(recorder.cameras, (std::vector<Camera*>{b, a, c}));
    recorder.onPreCull = nullptr;
    recorder.cameras.clear();
    // Now b's depth of 5 counts and puts it last. The callback is gone, so this frame changes
    // nothing itself.
    GetRenderManager()->RenderCameras();
    EXPECT_EQ(recorder.cameras, (std::vector<Camera*>{a, c, b}));
    // A camera with a target texture leaves the per-frame render and comes back without it.
    RenderTexture* target = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
    m_Objects.push_back(target);
    a->SetTargetTexture(target);
    EXPECT_EQ(GetRenderManager()->GetOnscreenCameras().size(), 2u);
    EXPECT_EQ(GetRenderManager()->GetOffscreenCameras().size(), 1u);
    a->SetTargetTexture(nullptr);
    // Coming back counts as a new join, so a has lost its place before c although its depth never
    // changed.
    const RenderManager::CameraContainer expected{PPtr<Camera>(c), PPtr<Camera>(a), PPtr<Camera>(b)};
    EXPECT_EQ(GetRenderManager()->GetOnscreenCameras(), expected) << "after c, of the same depth";
    // Removing the current camera makes the first on-screen camera current.
    GetRenderManager()->SetCurrentCamera(c);
    // The list is c, a, b here, so without c the first camera left is a.
    c->SetEnabled(false);
    EXPECT_EQ(GetRenderManager()->GetCurrentCameraPtr(), a);
    // b goes first while a is current; disabling a then empties the list, and no camera is
    // current.
    b->SetEnabled(false);
    a->SetEnabled(false);
    EXPECT_EQ(GetRenderManager()->GetCurrentCameraPtr(), nullptr);
    // The manager holds a plain pointer to this local recorder, so it must be removed before the
    // test returns.
    GetRenderManager()->RemoveCameraRenderable(&recorder);
}

// A camera of unknown (NaN) depth renders first, and the order of cameras does not depend on the order
// they joined in.
TEST_F(CameraTest, CameraOrderIsTheSameWhateverTheJoinOrder)
{
    // Every comparison with NaN is false, so a plain less-than would treat it as equal to each
    // depth and let the join order decide. The array is already in the expected render order.
    const float depths[] = {std::numeric_limits<float>::quiet_NaN(), -1.0f, 0.0f, 1.0f};
    // next_permutation stops after the last ordering, so starting from the sorted one covers all
    // 4! = 24 join orders.
    std::vector<int> join{0, 1, 2, 3};
    do
    {
        std::vector<Camera*> cameras(join.size());
        // The join order decides only when a camera is made. It is stored under its depth's index,
        // so the expected list is the same in each round.
        for (int i : join)
            cameras[size_t(i)] = MakeCamera(Vector3f(0, 0, 0), depths[i]);
        RenderManager::CameraContainer expected;
        for (Camera* camera : cameras)
            expected.push_back(PPtr<Camera>(camera));
        EXPECT_EQ(GetRenderManager()->GetOnscreenCameras(), expected)
            << "joined " << join[0] << join[1] << join[2] << join[3];
        // Disabling takes the cameras off the list, so the next round starts with an empty one.
        // The objects themselves stay until TearDown.
        for (Camera* camera : cameras)
            camera->SetEnabled(false);
    } while (std::next_permutation(join.begin(), join.end()));
}

TEST_F(CameraTest, RenderablesAddedTwiceAreRemovedTogether)
{
    CurrentCameraRecorder recorder;
    RenderManager* manager = GetRenderManager();
    // The same renderable may be listed once for each queue. Removal goes by pointer alone, so one
    // call drops both entries and a single queue can't be withdrawn this way.
    manager->AddCameraRenderable(&recorder, 2501);
    manager->AddCameraRenderable(&recorder, 3000);
    EXPECT_EQ(manager->GetRenderables().size(), 2u);
    manager->RemoveCameraRenderable(&recorder);
    EXPECT_TRUE(manager->GetRenderables().empty());
}

TEST_F(CameraTest, DegenerateCamerasAreSkippedSilently)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, 0), 0);
    CurrentCameraRecorder recorder;
    GetRenderManager()->AddCameraRenderable(&recorder, 2000);
    const struct
    {
        float nearClip, farClip;
        bool ortho;
    } cases[] = {{0.0f, 10.0f, false}, {5.0f, 5.0f, false}, {-1.0f, 10.0f, false}};
    for (const auto& c : cases)
    {
        camera->SetNear(c.nearClip);
        camera->SetFar(c.farClip);
        camera->SetOrthographic(c.ortho);
        recorder.cameras.clear();
        GetRenderManager()->RenderCameras();
        // The recorder is called at each cull, so an empty list means the camera was left out
        // before culling began.
        EXPECT_TRUE(recorder.cameras.empty());
    }
    // Orthographic cameras may have their near plane at 0.
    camera->SetNear(0.0f);
    camera->SetOrthographic(true);
    // The far plane is still 10 from the last row, so the range 0 to 10 is valid. The list was
    // cleared in that row too, so the one entry comes from this frame.
    GetRenderManager()->RenderCameras();
    EXPECT_EQ(recorder.cameras.size(), 1u);
    EXPECT_TRUE(Errors().empty());
    GetRenderManager()->RemoveCameraRenderable(&recorder);
}
