// The transform API from scripts: the parent link (a dead parent detaches), children walks and
// lookups, conversions between spaces, Euler angles and the axes of the world rotation, LookAt.

#include "tests/Math/MathTestUtils.h"
#include "tests/Mono/ManagedCalls.h"
#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
const float kDegToRad = 0.0174532924f;

class TransformApiTest : public ScriptHostTest
{
protected:
    // A game object with a Transform, optionally under a parent.
    Transform* Make(char const* name, Transform* parent = nullptr)
    {
        Krelo::GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(gameObject);
        Transform* t = gameObject->QueryComponent<Transform>();
        if (parent != nullptr)
            t->SetParent(parent);
        return t;
    }
    static MonoObject* W(Object* object) { return ObjectToMonoObjectImpl(object); }
    // A wrapper whose object is destroyed.
    MonoObject* Dead()
    {
        Krelo::GameObject* gameObject = CreateGameObject("Gone", "Transform", nullptr);
        MonoObject* wrapper = W(gameObject->QueryComponent<Transform>());
        DestroyObject(gameObject);
        return wrapper;
    }
};

bool Bool(MonoObject* boxed)
{
    return As<MonoBoolean>(boxed) != 0;
}
} // namespace

TEST_F(TransformApiTest, ParentRootAndChildren)
{
    Transform* root = Make("Root");
    Transform* a = Make("A", root);
    Transform* b = Make("B");
    EXPECT_EQ(Text(RunManaged("TransformProbes", "SetParent", {W(b), W(a)})), "A Root 1");
    EXPECT_EQ(b->GetParent(), a);
    // Null, or a destroyed parent, makes a root instead of raising
    EXPECT_EQ(Text(RunManaged("TransformProbes", "SetParent", {W(b), nullptr})), "null B -1");
    b->SetParent(a);
    EXPECT_EQ(Text(RunManaged("TransformProbes", "SetParent", {W(b), Dead()})), "null B -1");
    EXPECT_EQ(b->GetParent(), nullptr);

    b->SetParent(a);
    Make("C", root);
    bool keep = false, detach = true;
    EXPECT_EQ(Text(RunManaged("TransformProbes", "Walk", {W(root), &keep})), "A;C;");
    // Children detached inside the loop end the walk early: A goes, C moves to index 0 and is skipped
    EXPECT_EQ(Text(RunManaged("TransformProbes", "Walk", {W(root), &detach})), "A;");
    EXPECT_EQ(root->GetChildrenCount(), 1);

    struct ChildCase
    {
        int index;
        char const* expected;
    };
    ChildCase const children[] = {{0, "C"}, {-1, "Transform child out of bounds"}, {1, "Transform child out of bounds"}};
    for (ChildCase c : children)
        EXPECT_EQ(Text(RunManaged("TransformProbes", "ChildAt", {W(root), &c.index})), c.expected) << c.index;
}

TEST_F(TransformApiTest, CallsWithoutManagedCallers)
{
    Transform* root = Make("Root");
    Transform* arm = Make("Arm", root);
    Transform* hand = Make("Hand", arm);
    Transform* other = Make("Other");
    struct ChildOfCase
    {
        Transform* t;
        Transform* parent;
        bool expected;
    };
    ChildOfCase const cases[] = {{hand, root, true}, {hand, hand, true}, {root, hand, false}, {other, root, false}};
    for (ChildOfCase c : cases)
        EXPECT_EQ(Bool(RunManaged("NativeOnlyProbes", "IsChildOf", {W(c.t), W(c.parent)})), c.expected);
    // The parent argument is required
    EXPECT_EQ(ThrownBy("NativeOnlyProbes", "IsChildOf", {W(hand), nullptr}), "NullReferenceException");
    EXPECT_EQ(ThrownBy("NativeOnlyProbes", "IsChildOf", {W(hand), Dead()}), "NullReferenceException");
    EXPECT_EQ(ThrownBy("NativeOnlyProbes", "DetachChildren", {Dead()}), "NullReferenceException");

    // Find walks a path of child names
    struct FindCase
    {
        char const* path;
        Transform* expected;
    };
    FindCase const finds[] = {{"Arm", arm}, {"Arm/Hand", hand}, {"Hand", nullptr}, {"Arm/Nothing", nullptr}};
    for (FindCase f : finds)
    {
        MonoObject* found = RunManaged("NativeOnlyProbes", "Find", {W(root), MonoStringNew(f.path)});
        EXPECT_EQ(found, f.expected != nullptr ? W(f.expected) : nullptr) << f.path;
    }

    // Inverse conversions undo the forward ones
    root->SetPosition(Vector3f(1, 2, 3));
    root->SetRotationSafe(EulerToQuaternion(Vector3f(0, 90, 0) * kDegToRad));
    root->SetLocalScale(Vector3f(2, 2, 2));
    Vector3f point(1, 0, 0);
    Vector3f world = As<Vector3f>(RunManaged("TransformProbes", "TransformPoint", {W(root), &point}));
    EXPECT_TRUE(VectorNear(world, Vector3f(1, 2, 1), 1e-5f));
    EXPECT_TRUE(VectorNear(As<Vector3f>(RunManaged("NativeOnlyProbes", "InverseTransformPoint", {W(root), &world})), point, 1e-5f));
    Vector3f direction(1, 0, 0);
    Vector3f turned = As<Vector3f>(RunManaged("TransformProbes", "TransformDirection", {W(root), &direction}));
    EXPECT_TRUE(VectorNear(turned, Vector3f(0, 0, -1), 1e-6f)); // rotation only, no scale
    EXPECT_TRUE(VectorNear(As<Vector3f>(RunManaged("NativeOnlyProbes", "InverseTransformDirection", {W(root), &turned})),
                           direction, 1e-6f));

    // DetachChildren keeps world positions; on a transform without children it does nothing
    const Vector3f handWorld = hand->GetPosition();
    RunManaged("NativeOnlyProbes", "DetachChildren", {W(root)});
    EXPECT_EQ(root->GetChildrenCount(), 0);
    EXPECT_EQ(arm->GetParent(), nullptr);
    EXPECT_EQ(hand->GetParent(), arm);
    EXPECT_TRUE(VectorNear(hand->GetPosition(), handWorld, 1e-5f));
    RunManaged("NativeOnlyProbes", "DetachChildren", {W(root)});
    EXPECT_EQ(root->GetChildrenCount(), 0);
}

TEST_F(TransformApiTest, MatricesScaleAndEulerAngles)
{
    Transform* parent = Make("Parent");
    Transform* child = Make("Child", parent);
    parent->SetLocalScale(Vector3f(2, 3, 4));
    parent->SetPosition(Vector3f(0, 1, 0));
    child->SetLocalPosition(Vector3f(1, 1, 1));
    child->SetLocalScale(Vector3f(0.5f, 1, 1));
    EXPECT_TRUE(VectorNear(As<Vector3f>(RunManaged("TransformProbes", "LossyScale", {W(child)})), Vector3f(1, 3, 4), 1e-6f));
    const Matrix4x4f localToWorld = As<Matrix4x4f>(RunManaged("TransformProbes", "LocalToWorld", {W(child)}));
    const Matrix4x4f worldToLocal = As<Matrix4x4f>(RunManaged("TransformProbes", "WorldToLocal", {W(child)}));
    const Vector3f p(0.25f, -1, 2);
    EXPECT_TRUE(VectorNear(localToWorld.MultiplyPoint3(p), child->TransformPoint(p), 1e-5f));
    EXPECT_TRUE(VectorNear(worldToLocal.MultiplyPoint3(localToWorld.MultiplyPoint3(p)), p, 1e-5f));

    // Euler angles of the world and local rotation; setting them sets the world rotation
    parent->SetLocalScale(Vector3f(1, 1, 1));
    parent->SetRotationSafe(EulerToQuaternion(Vector3f(0, 90, 0) * kDegToRad));
    Vector3f degrees(0, 0, 90);
    RunManaged("TransformProbes", "SetEulerAngles", {W(child), &degrees});
    EXPECT_TRUE(QuaternionNear(child->GetRotation(), EulerToQuaternion(degrees * kDegToRad), 1e-6f));
    bool world = false, local = true;
    EXPECT_TRUE(VectorNear(As<Vector3f>(RunManaged("TransformProbes", "EulerAngles", {W(child), &world})), degrees, 1e-3f));
    EXPECT_TRUE(VectorNear(As<Vector3f>(RunManaged("TransformProbes", "EulerAngles", {W(child), &local})), Vector3f(0, 270, 90), 1e-3f));
    // up and forward are the world rotation applied to y and z
    EXPECT_EQ(Text(RunManaged("TransformProbes", "Axes", {W(parent)})), "0,1,0 1,0,0");
    EXPECT_EQ(Text(RunManaged("TransformProbes", "Axes", {W(child)})), "-1,0,0 0,0,1");
}

TEST_F(TransformApiTest, LookAtTurnsTowardsTheTarget)
{
    Transform* t = Make("Looker");
    t->SetPosition(Vector3f(1, 1, 1));
    const Quaternionf start = EulerToQuaternion(Vector3f(10, 20, 30) * kDegToRad);
    t->SetRotationSafe(start);
    // At its own position: nothing changes
    Vector3f target(1, 1, 1), up(0, 1, 0);
    RunManaged("TransformProbes", "LookAt", {W(t), &target, &up});
    EXPECT_TRUE(QuaternionNear(t->GetRotation(), start, 1e-6f));
    // Straight along the up vector: still turned towards the target
    target = Vector3f(1, 5, 1);
    RunManaged("TransformProbes", "LookAt", {W(t), &target, &up});
    EXPECT_TRUE(VectorNear(t->GetRotation() * Vector3f(0, 0, 1), Vector3f(0, 1, 0), 1e-5f));
    target = Vector3f(4, 1, 5);
    RunManaged("TransformProbes", "LookAt", {W(t), &target, &up});
    EXPECT_TRUE(VectorNear(t->GetRotation() * Vector3f(0, 0, 1), Vector3f(0.6f, 0, 0.8f), 1e-5f));
    EXPECT_TRUE(VectorNear(t->GetRotation() * Vector3f(0, 1, 0), Vector3f(0, 1, 0), 1e-5f));
}
