/*
 * Tests which box a game object answers with: an enabled renderer's own, else the bounds of its
 * mesh filter's mesh, else a zero box and a false result. FakeBoundsHooks feeds the functions
 * under test from public fields of the scene test classes, so a test sets a box by writing a
 * field. The hooks must be installed before a bounds call meets a renderer or a mesh filter.
 */
#include "SceneTestSupport.h"

#include "Runtime/BaseClasses/GameObjectBounds.h"

#include <gtest/gtest.h>

using Krelo::GameObject;
using scene::AddNew;
using scene::NewTransform;
using scene::Scoped;

namespace
{
// The rendering layer's part, played by the test classes.
class FakeBoundsHooks : public GameObjectBoundsHooks
{
public:
    FakeBoundsHooks() { SetGameObjectBoundsHooks(this); }
    // The hooks live on a test's stack, so the global pointer is cleared here; left set, it would
    // point at a dead object afterwards.
    ~FakeBoundsHooks() override { SetGameObjectBoundsHooks(nullptr); }
    bool IsRendererEnabled(Krelo::Component& renderer) override
    {
        // Unchecked cast: the component must really be a scene::Renderer or derive from it.
        return static_cast<scene::Renderer&>(renderer).enabled;
    }
    void GetRendererLocalAABB(Krelo::Component& renderer, AABB& out) override
    {
        out = static_cast<scene::Renderer&>(renderer).localBox;
    }
    void GetRendererWorldAABB(Krelo::Component& renderer, AABB& out) override
    {
        out = static_cast<scene::Renderer&>(renderer).worldBox;
    }
    bool GetMeshFilterBounds(Krelo::Component& meshFilter, AABB& out) override
    {
        scene::MeshFilter& filter = static_cast<scene::MeshFilter&>(meshFilter);
        // Without a mesh the box stays unwritten, and only the false result tells the caller so.
        if (filter.hasMesh)
            out = filter.meshBounds;
        return filter.hasMesh;
    }
};

void ExpectBox(AABB const& box, Vector3f const& center, Vector3f const& extent)
{
    EXPECT_NEAR(box.m_Center.x, center.x, 1e-5f);
    EXPECT_NEAR(box.m_Center.y, center.y, 1e-5f);
    EXPECT_NEAR(box.m_Center.z, center.z, 1e-5f);
    EXPECT_NEAR(box.m_Extent.x, extent.x, 1e-5f);
    EXPECT_NEAR(box.m_Extent.y, extent.y, 1e-5f);
    EXPECT_NEAR(box.m_Extent.z, extent.z, 1e-5f);
}
} // namespace

TEST(GameObjectBounds, RendererFirstThenMeshThenNothing)
{
    FakeBoundsHooks hooks;
    Transform* transform = NewTransform("Bounded");
    GameObject& gameObject = transform->GetGameObject();
    Scoped owner(&gameObject);
    transform->SetPosition(Vector3f(10, 0, 0));
    transform->SetLocalScale(Vector3f(2, 2, 2));

    AABB box;
    EXPECT_FALSE(CalculateLocalAABB(gameObject, &box));
    ExpectBox(box, Vector3f::zero, Vector3f::zero);
    EXPECT_FALSE(CalculateWorldAABB(gameObject, &box));
    ExpectBox(CalculateWorldAABB(gameObject), Vector3f::zero, Vector3f::zero);

    scene::MeshFilter* filter = AddNew<scene::MeshFilter>(gameObject);
    EXPECT_FALSE(CalculateLocalAABB(gameObject, &box)) << "a mesh filter without a mesh";
    filter->hasMesh = true;
    filter->meshBounds = AABB(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    EXPECT_TRUE(CalculateLocalAABB(gameObject, &box));
    ExpectBox(box, Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    // The mesh's box through the transform's matrix (uniform scale: the eight-corner method).
    EXPECT_TRUE(CalculateWorldAABB(gameObject, &box));
    // On x the centre is 1 * 2 + 10 = 12, and the extents double from (1, 2, 3) to (2, 4, 6).
    ExpectBox(box, Vector3f(12, 0, 0), Vector3f(2, 4, 6));

    // A disabled renderer gives way to the mesh; an enabled one wins.
    scene::MeshRenderer* renderer = AddNew<scene::MeshRenderer>(gameObject);
    renderer->localBox = AABB(Vector3f(0, 5, 0), Vector3f(1, 1, 1));
    renderer->worldBox = AABB(Vector3f(0, 7, 0), Vector3f(3, 3, 3));
    renderer->enabled = false;
    EXPECT_FALSE(HasAABB(*renderer));
    EXPECT_TRUE(CalculateLocalAABB(gameObject, &box));
    ExpectBox(box, Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    renderer->enabled = true;
    EXPECT_TRUE(HasAABB(*renderer));
    EXPECT_TRUE(CalculateLocalAABB(gameObject, &box));
    ExpectBox(box, Vector3f(0, 5, 0), Vector3f(1, 1, 1));
    // The world box is taken as it is: the local box put through the transform would be centred at
    // (10, 10, 0).
    ExpectBox(CalculateWorldAABB(gameObject), Vector3f(0, 7, 0), Vector3f(3, 3, 3));

    // An inactive game object's renderer has no box.
    gameObject.Deactivate(Krelo::kDeactivateNormal);
    // The enabled field is still true, so inactivity alone takes the renderer's box away.
    EXPECT_FALSE(HasAABB(*renderer));
    EXPECT_TRUE(CalculateLocalAABB(gameObject, &box));
    ExpectBox(box, Vector3f(1, 0, 0), Vector3f(1, 2, 3));
}
