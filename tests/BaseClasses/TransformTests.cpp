/*
 * Exercises Transform: scale types, world queries, parenting, change messages, destruction, repair
 * of loaded links, path lookup and broadcasting. Most tests build a small hierarchy with
 * NewTransform, hold its game objects in Scoped and attach TextMesh recorders that collect change
 * masks or events. Attaching and parenting can themselves be recorded, so the recorders or Events
 * are cleared right before the step under test. Remap writes references without SetParent's
 * bookkeeping, which is how the repair tests get links that only one side knows.
 */
#include "SceneTestSupport.h"

#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <limits>
#include <map>

using Krelo::GameObject;
using scene::Events;
using scene::NewTransform;
using scene::Scoped;

namespace
{
// An absolute bound per component, for results that pass through rotations and divisions. Tests
// that demand exact results compare bytes with memcmp instead.
const float kTolerance = 1e-4f;

// The label is set before the component is attached, so that events raised by attaching already
// carry it. The game object owns the recorder from then on.
scene::TextMesh* AddRecorder(Transform& transform, std::string const& label)
{
    scene::TextMesh* recorder = static_cast<scene::TextMesh*>(Object::Produce(ClassID(TextMesh)));
    recorder->label = label;
    transform.GetGameObject().AddComponent(recorder);
    return recorder;
}

void ExpectNear(Vector3f const& a, Vector3f const& b)
{
    EXPECT_NEAR(a.x, b.x, kTolerance);
    EXPECT_NEAR(a.y, b.y, kTolerance);
    EXPECT_NEAR(a.z, b.z, kTolerance);
}

// Same rotation: q or -q.
void ExpectSameRotation(Quaternionf const& a, Quaternionf const& b)
{
    // For unit quaternions the dot product is 1 when they are equal and -1 when they are opposite,
    // hence the absolute value.
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, kTolerance);
}

// Normalises the axis, so callers may write (0, 1, 1); its length must not be zero.
Quaternionf Rotation(Vector3f axis, float angle)
{
    return AxisAngleToQuaternion(Normalize(axis), angle);
}

// Replaces references through a table of old to new instance IDs.
class TransformTableRemap : public GenerateIDFunctor
{
public:
    SInt32 GenerateInstanceID(SInt32 oldInstanceID, int) override
    {
        // An ID without an entry stays as it is. A null reference is looked up as 0, so an entry
        // for 0 fills empty links.
        std::map<SInt32, SInt32>::const_iterator it = table.find(oldInstanceID);
        return it != table.end() ? it->second : oldInstanceID;
    }
    std::map<SInt32, SInt32> table;
};

// Rewrites only the references held by this object. The transforms at the other end are not told,
// so a father given here does not list the child.
void Remap(Object& object, std::map<SInt32, SInt32> const& table)
{
    TransformTableRemap functor;
    functor.table = table;
    RemapPPtrTransfer remap(0);
    remap.SetGenerateIDFunctor(&functor);
    object.VirtualRedirectTransfer(remap);
}
} // namespace

TEST(Transform, TypeFollowsTheLocalScale)
{
    struct Case
    {
        Vector3f scale;
        int type;
    };
    // The type is a set of bits: 0 for no scale, 2 for a uniform one, 4 for a non-uniform one,
    // plus 8 when the scale mirrors. So (-1, -1, -1) gives 2 + 8 = 10 and (1, -2, 1) gives 4 + 8 =
    // 12. The second case differs from 1 by so little that it still counts as unscaled.
    Case const cases[] = {{Vector3f(1, 1, 1), 0},  {Vector3f(1, 1, 1.0000005f), 0}, {Vector3f(2, 2, 2), 2},
                          {Vector3f(-1, -1, -1), 10}, {Vector3f(1, 2, 1), 4},       {Vector3f(1, -2, 1), 12}};
    Transform* transform = NewTransform("Typed");
    Scoped owner(transform->GetGameObjectPtr());
    for (Case const& c : cases)
    {
        // One transform goes through all the cases, so bits left over from the previous scale
        // would show: the step from 10 to 4 has to clear two of them.
        transform->SetLocalScale(c.scale);
        EXPECT_EQ(transform->GetTransformType(), c.type) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST(Transform, NegativeScalesOfAChainCancelInPairs)
{
    Transform* parent = NewTransform("Parent");
    Transform* child = NewTransform("Child");
    // Array elements are destroyed last to first, so the child goes before its parent. Scoped
    // keeps an instance ID, not a pointer, and so copes with an object that went earlier.
    Scoped owners[] = {Scoped(parent->GetGameObjectPtr()), Scoped(child->GetGameObjectPtr())};
    // Option 0 keeps the local values instead of the world pose.
    ASSERT_TRUE(child->SetParent(parent, 0));

    Matrix4x4f matrix;
    // One mirrored axis in the chain makes the child's matrix mirror.
    child->SetLocalScale(Vector3f(1, -1, 1));
    EXPECT_EQ(child->CalculateTransformMatrix(matrix), kNonUniformScaleTransform | kNegativeScaleTransform);
    parent->SetLocalScale(Vector3f(-1, 1, 1));
    // The parent adds a second mirrored axis. Two reflections make a proper rotation, so the child
    // loses the negative bit, while the parent on its own still has it.
    EXPECT_EQ(child->CalculateTransformMatrix(matrix), kNonUniformScaleTransform);
    EXPECT_EQ(parent->CalculateTransformMatrix(matrix), kNonUniformScaleTransform | kNegativeScaleTransform);
}

namespace
{
// Root > Middle > First, Second, and Other apart: the hierarchy whose world values a change made while
// they are shared must leave current.
struct SharingHierarchy
{
    // The transforms are declared before the owners because members are initialised in that order
    // and the owners read their game objects.
    Transform* root = NewTransform("Root");
    Transform* middle = NewTransform("Middle");
    Transform* first = NewTransform("First");
    Transform* second = NewTransform("Second");
    Transform* other = NewTransform("Other");
    Scoped owners[5] = {Scoped(root->GetGameObjectPtr()), Scoped(middle->GetGameObjectPtr()),
                        Scoped(first->GetGameObjectPtr()), Scoped(second->GetGameObjectPtr()),
                        Scoped(other->GetGameObjectPtr())};

    SharingHierarchy()
    {
        // Parented with option 0 before the poses are set, so the values below are exactly the
        // local ones.
        EXPECT_TRUE(middle->SetParent(root, 0));
        EXPECT_TRUE(first->SetParent(middle, 0));
        EXPECT_TRUE(second->SetParent(middle, 0));
        root->SetLocalScale(Vector3f(1.5f, 1.5f, 1.5f));
        middle->SetLocalPosition(Vector3f(1, 2, 3));
        middle->SetLocalRotationSafe(Rotation(Vector3f(0, 1, 1), 0.7f));
        // A non-uniform scale above the rotated Second: its world scale cannot be had by
        // multiplying the scales component by component, so a stale father value would change the
        // result.
        middle->SetLocalScale(Vector3f(0.5f, 2, 1));
        second->SetLocalPosition(Vector3f(0, 1, 0));
        second->SetLocalRotationSafe(Rotation(Vector3f(1, 1, 0), 0.4f));
        second->SetLocalScale(Vector3f(2, 3, 2));
        other->SetLocalPosition(Vector3f(-5, 0, 0));
        other->SetLocalRotationSafe(Rotation(Vector3f(0, 0, 1), 1.1f));
        other->SetLocalScale(Vector3f(1, 3, 1));
    }
};

// One way to alter the hierarchy, with the label shown when a check fails. It runs on a hierarchy
// built afresh for each case, so the changes do not add up.
struct HierarchyChange
{
    char const* what;
    std::function<void(SharingHierarchy& h)> change;
};

// The list is shared by the matrix test and the world-scale test, so a case added here is tried in
// both.
std::vector<HierarchyChange> const& HierarchyChanges()
{
    static std::vector<HierarchyChange> const changes = {
        {"nothing", [](SharingHierarchy&) {}},
        {"father moved", [](SharingHierarchy& h) { h.middle->SetLocalPosition(Vector3f(0, 4, 0)); }},
        {"father moved silently", [](SharingHierarchy& h) { h.middle->SetPositionWithoutNotification(Vector3f(7, 0, 1)); }},
        {"father rotated", [](SharingHierarchy& h) { h.middle->SetLocalRotationSafe(Rotation(Vector3f(1, 0, 0), 0.3f)); }},
        {"root moved silently",
         [](SharingHierarchy& h) {
             h.root->SetPositionAndRotationSafeWithoutNotification(Vector3f(0, 0, 9), Rotation(Vector3f(1, 0, 0), 1));
         }},
        {"father scaled", [](SharingHierarchy& h) { h.middle->SetLocalScale(Vector3f(1, -2, 3)); }},
        {"root's scale written and announced",
         [](SharingHierarchy& h) {
             // Writes the field directly, past SetLocalScale. The type then has to be recalculated
             // by hand before the change is announced, since the handlers read matrices at once.
             h.root->m_LocalScale = Vector3f(4, 1, 2);
             h.root->RecalculateTransformType();
             h.root->SendTransformChanged(Transform::kScaleChanged);
         }},
        {"re-parented", [](SharingHierarchy& h) { h.second->SetParent(h.other, 0); }},
        {"father's father changed", [](SharingHierarchy& h) { h.middle->SetParent(h.other, 0); }},
    };
    return changes;
}
} // namespace

TEST(Transform, MatricesReadWhileAChangeIsAnnouncedAreCurrent)
{
    // The handler of First reads its world matrix (the fathers' are then known) and changes the
    // hierarchy; the handler of Second, told next, must read its current matrix.
    for (HierarchyChange const& c : HierarchyChanges())
    {
        SCOPED_TRACE(c.what);
        SharingHierarchy h;
        scene::TextMesh* firstRecorder = AddRecorder(*h.first, "first");
        scene::TextMesh* secondRecorder = AddRecorder(*h.second, "second");
        // Some changes announce themselves to First again and re-enter its handler. The flag is
        // raised before the change is made, otherwise that handler would start the change over and
        // over.
        bool changed = false;
        Matrix4x4f read;
        firstRecorder->onTransformChanged = [&] {
            Matrix4x4f ignored;
            // The result is dropped: the call is there to have the world values of the fathers
            // worked out before they change.
            h.first->CalculateTransformMatrix(ignored);
            if (!changed)
            {
                changed = true;
                c.change(h);
            }
        };
        // Each message overwrites the matrix, so the last reading counts. After a silent change
        // that reading comes from the announcement still under way.
        secondRecorder->onTransformChanged = [&] { h.second->CalculateTransformMatrix(read); };
        // Moving Root starts the announcement that reaches First and then Second.
        h.root->SetLocalPosition(Vector3f(0.5f, 0, 0));

        Matrix4x4f expected;
        // Read again once the announcement is over, as the value to compare with.
        h.second->CalculateTransformMatrix(expected);
        // Compared byte by byte, so a reading that is merely close does not pass.
        EXPECT_EQ(std::memcmp(read.GetPtr(), expected.GetPtr(), sizeof(float) * 16), 0);
        // The hooks refer to locals that are gone before the hierarchy is, as locals die in
        // reverse order. Without the reset, a change announced during its destruction would call
        // into them.
        firstRecorder->onTransformChanged = nullptr;
        secondRecorder->onTransformChanged = nullptr;
    }
}

TEST(Transform, WorldScalesSharedInAQueryScopeAreCurrent)
{
    // Inside a query scope First's world scale is read (the fathers' are then known), the hierarchy
    // changes, and Second's must be what it is outside any scope, bit for bit.
    for (HierarchyChange const& c : HierarchyChanges())
    {
        SCOPED_TRACE(c.what);
        SharingHierarchy h;
        Vector3f read;
        {
            TransformQueryScope scope;
            // The returned scale is not needed; asking for it makes the scope work out the values
            // of Middle and Root.
            h.first->GetWorldScaleLossy();
            c.change(h);
            // Second shares both fathers with First, so a value remembered from before the change
            // would surface here.
            read = h.second->GetWorldScaleLossy();
        }
        // The scope has ended, so nothing kept within it can take part in this reading.
        const Vector3f expected = h.second->GetWorldScaleLossy();
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof(Vector3f)), 0);
    }
}

TEST(Transform, WorldQueriesAgreeWithTheMatrices)
{
    Transform* a = NewTransform("A");
    Transform* b = NewTransform("B");
    Transform* c = NewTransform("C");
    Scoped owners[] = {Scoped(a->GetGameObjectPtr()), Scoped(b->GetGameObjectPtr()), Scoped(c->GetGameObjectPtr())};
    b->SetParent(a, 0);
    c->SetParent(b, 0);
    a->SetLocalPosition(Vector3f(1, 2, 3));
    a->SetLocalRotationSafe(Rotation(Vector3f(0, 1, 0), 0.7f));
    a->SetLocalScale(Vector3f(2, 2, 2));
    b->SetLocalPosition(Vector3f(0, 1, 0));
    b->SetLocalRotationSafe(Rotation(Vector3f(1, 0, 1), -0.4f));
    b->SetLocalScale(Vector3f(1, 3, 0.5f));
    c->SetLocalPosition(Vector3f(4, 0, -1));

    Matrix4x4f matrix;
    c->CalculateTransformMatrix(matrix);
    // The world position is where the matrix takes the local origin.
    ExpectNear(c->GetPosition(), matrix.MultiplyPoint3(Vector3f::zero));
    Vector3f point(0.5f, -2, 7);
    ExpectNear(c->TransformPoint(point), matrix.MultiplyPoint3(point));
    // There and back again: the inverse has to undo rotation, the non-uniform scale and
    // translation in the reverse order.
    ExpectNear(c->InverseTransformPoint(c->TransformPoint(point)), point);
    ExpectNear(c->GetWorldToLocalMatrix().MultiplyPoint3(matrix.MultiplyPoint3(point)), point);
    // C's own rotation was never set, so the fathers' two rotations, outermost first, are the
    // whole product.
    ExpectSameRotation(c->GetRotation(), a->GetLocalRotation() * b->GetLocalRotation());
    ExpectNear(c->InverseTransformDirection(c->TransformDirection(Vector3f(1, 2, 3))), Vector3f(1, 2, 3));
    // Both unscaled matrices from one walk are exactly the two of their own walks (renderers take them so).
    Matrix4x4f localToWorld, worldToLocal;
    c->GetLocalToWorldAndWorldToLocalMatrixNoScale(localToWorld, worldToLocal);
    Matrix4x4f const separateToWorld = c->GetLocalToWorldMatrixNoScale(), separateToLocal = c->GetWorldToLocalMatrixNoScale();
    EXPECT_EQ(std::memcmp(localToWorld.GetPtr(), separateToWorld.GetPtr(), sizeof(float) * 16), 0);
    EXPECT_EQ(std::memcmp(worldToLocal.GetPtr(), separateToLocal.GetPtr(), sizeof(float) * 16), 0);
    ExpectNear(worldToLocal.MultiplyPoint3(localToWorld.MultiplyPoint3(point)), point);
    // Depth counts the fathers above: B and A for C, none for a root.
    EXPECT_EQ(GetTransformDepth(*c), 2);
    EXPECT_EQ(&c->GetRoot(), a);
    // The first argument is the possible child, the second the possible ancestor, so exchanging
    // them gives the opposite answer.
    EXPECT_TRUE(IsChildOrSameTransform(*c, *a));
    EXPECT_FALSE(IsChildOrSameTransform(*a, *c));

    // The scale part alone: applied to a local direction it gives the world-scaled, unrotated vector.
    Transform* d = NewTransform("D");
    Scoped dOwner(d->GetGameObjectPtr());
    d->SetLocalRotationSafe(Rotation(Vector3f(0, 0, 1), 1.0f));
    d->SetLocalScale(Vector3f(2, 3, 4));
    Matrix4x4f scaleOnly;
    // D is rotated as well, yet (1, 1, 1) must come out as plain (2, 3, 4): the rotation cancels
    // out of this matrix.
    EXPECT_EQ(CalculateScaleOnlyTransform(*d, scaleOnly), kNonUniformScaleTransform);
    ExpectNear(scaleOnly.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(2, 3, 4));
    d->SetLocalScale(Vector3f::one);
    // With the scale back at one, only an identity matrix may remain although the rotation is
    // still set.
    EXPECT_TRUE(CalculateScaleOnlyTransform(*d, scaleOnly) == kNoScaleTransform && scaleOnly.IsIdentity(1e-6f));

    // A zero scale maps to 0 instead of dividing by it.
    d->SetLocalRotationSafe(Quaternionf::identity());
    d->SetLocalScale(Vector3f(0, 1, 1));
    ExpectNear(d->InverseTransformPoint(Vector3f(5, 6, 7)), Vector3f(0, 6, 7));
}

TEST(Transform, SetParentKeepsTheWorldPose)
{
    Transform* parent = NewTransform("Parent");
    Transform* child = NewTransform("Child");
    Scoped owners[] = {Scoped(parent->GetGameObjectPtr()), Scoped(child->GetGameObjectPtr())};
    parent->SetPosition(Vector3f(1, 2, 3));
    parent->SetRotation(Rotation(Vector3f(1, 1, 0), 0.5f));
    // A uniform parent scale causes no skew, so the child's scale can be kept under a rotated
    // parent.
    parent->SetLocalScale(Vector3f(2, 2, 2));
    child->SetPosition(Vector3f(-3, 4, 0.5f));
    child->SetRotation(Rotation(Vector3f(0, 1, 2), 1.2f));
    child->SetLocalScale(Vector3f(1, 3, 2));

    Vector3f position = child->GetPosition();
    Quaternionf rotation = child->GetRotation();
    Vector3f scale = child->GetWorldScaleLossy();
    // The default option keeps position, rotation and scale in the world, so the local values have
    // to be recomputed.
    ASSERT_TRUE(child->SetParent(parent));
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(parent->GetChildrenCount(), 1);
    ExpectNear(child->GetPosition(), position);
    ExpectSameRotation(child->GetRotation(), rotation);
    ExpectNear(child->GetWorldScaleLossy(), scale);
    // World scale (1, 3, 2) divided by the parent's 2.
    ExpectNear(child->GetLocalScale(), Vector3f(0.5f, 1.5f, 1));

    // Back to a root, again in place.
    ASSERT_TRUE(child->SetParent(nullptr));
    EXPECT_EQ(parent->GetChildrenCount(), 0);
    // For a root the local values are the world values, so the pose noted at the start must be
    // back.
    ExpectNear(child->GetLocalPosition(), position);
    ExpectNear(child->GetLocalScale(), Vector3f(1, 3, 2));

    // Without the option the local values stay and the new pose is announced.
    scene::TextMesh* recorder = AddRecorder(*child, "child");
    // Drops whatever attaching the recorder may have reported, leaving the list to the call below.
    recorder->masks.clear();
    Vector3f local = child->GetLocalPosition();
    ASSERT_TRUE(child->SetParent(parent, 0));
    ExpectNear(child->GetLocalPosition(), local);
    // Exactly one message, with mask 11 = 8 + 2 + 1. The child now stands elsewhere in the world
    // because its local values were kept.
    EXPECT_EQ(recorder->masks, std::vector<int>{11});
}

TEST(Transform, SetParentRefusesCycles)
{
    Transform* root = NewTransform("Root");
    Transform* child = NewTransform("Child");
    Transform* grandchild = NewTransform("Grandchild");
    Scoped owners[] = {Scoped(root->GetGameObjectPtr()), Scoped(child->GetGameObjectPtr()),
                       Scoped(grandchild->GetGameObjectPtr())};
    child->SetParent(root);
    grandchild->SetParent(child);
    scene::TextMesh* recorder = AddRecorder(*root, "root");
    recorder->masks.clear();

    // Root is already an ancestor of Grandchild, so accepting it would close a loop. Being one's
    // own parent is the shortest loop.
    EXPECT_FALSE(root->SetParent(grandchild));
    EXPECT_FALSE(root->SetParent(root));
    // A refusal must leave no trace: neither link nor child list has changed, and nobody was told.
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(grandchild->GetChildrenCount(), 0);
    EXPECT_EQ(root->GetChildrenCount(), 1);
    EXPECT_TRUE(recorder->masks.empty());
}

TEST(Transform, ChangeMasksReachTheChildren)
{
    Transform* root = NewTransform("Root");
    Transform* left = NewTransform("Left");
    Transform* right = NewTransform("Right");
    Scoped owners[] = {Scoped(root->GetGameObjectPtr()), Scoped(left->GetGameObjectPtr()),
                       Scoped(right->GetGameObjectPtr())};
    left->SetParent(root);
    right->SetParent(root);
    scene::TextMesh* rootRecorder = AddRecorder(*root, "root");
    scene::TextMesh* leftRecorder = AddRecorder(*left, "left");
    scene::TextMesh* rightRecorder = AddRecorder(*right, "right");
    // The recorder's own CalculateSupportedMessages returns 0 here, so the bit has to come from
    // the handler its class registered.
    EXPECT_EQ(root->GetGameObject().GetSupportedMessages() & Krelo::kSupportsTransformChanged,
              Krelo::kSupportsTransformChanged);

    // The change, the mask Root itself gets and the mask its children get. They differ for
    // rotations: turning the parent also moves the children, so their 2 becomes 2 + 1 = 3.
    struct Case
    {
        char const* what;
        std::function<void()> change;
        int own;
        int children;
    };
    // The cases run in this order on the same Root and build on each other's state. The if-changed
    // case works only because (3, 0, 0) differs from the position set just before it; its rotation
    // is the same, and the mask is still 3.
    Case const cases[] = {
        {"local position", [&] { root->SetLocalPosition(Vector3f(1, 0, 0)); }, 1, 1},
        {"world position", [&] { root->SetPosition(Vector3f(2, 0, 0)); }, 1, 1},
        {"rotation", [&] { root->SetRotationSafe(Rotation(Vector3f(0, 1, 0), 1)); }, 2, 3},
        {"local rotation", [&] { root->SetLocalRotationSafe(Rotation(Vector3f(0, 1, 0), 2)); }, 2, 3},
        {"rotate around", [&] { root->RotateAroundSafe(Vector3f(1, 0, 0), 0.5f); }, 2, 3},
        {"rotate around local", [&] { root->RotateAroundLocalSafe(Vector3f(1, 0, 0), 0.5f); }, 2, 3},
        {"position and rotation", [&] { root->SetPositionAndRotationSafe(Vector3f::one, Quaternionf::identity()); }, 3,
         3},
        {"position and rotation if changed", [&] { root->SetPositionAndRotationSafeIfChanged(Vector3f(3, 0, 0), Quaternionf::identity()); },
         3, 3},
        {"scale", [&] { root->SetLocalScale(Vector3f(2, 2, 2)); }, 11, 11},
        {"activation", [&] {
             // The pair has to yield a single message: deactivating sends none, activating one
             // with the full mask 11.
             root->GetGameObject().Deactivate(Krelo::kDeactivateNormal);
             root->GetGameObject().Activate();
         },
         11, 11},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        rootRecorder->masks.clear();
        leftRecorder->masks.clear();
        rightRecorder->masks.clear();
        c.change();
        // Comparing the whole list also rejects a second message, not just a wrong mask.
        EXPECT_EQ(rootRecorder->masks, std::vector<int>{c.own});
        EXPECT_EQ(leftRecorder->masks, std::vector<int>{c.children});
        EXPECT_EQ(rightRecorder->masks, std::vector<int>{c.children});
    }

    // Silent changes and axes too short to rotate about.
    rootRecorder->masks.clear();
    // The two silent setters must still store the pose, which the position check below confirms,
    // and the two rotations must be dropped for want of a usable axis.
    root->SetPositionWithoutNotification(Vector3f(5, 5, 5));
    root->SetPositionAndRotationSafeWithoutNotification(Vector3f(6, 6, 6), Quaternionf::identity());
    root->RotateAroundLocalSafe(Vector3f(0.001f, 0, 0), 1);
    root->RotateAroundSafe(Vector3f::zero, 1);
    EXPECT_TRUE(rootRecorder->masks.empty());
    ExpectNear(root->GetPosition(), Vector3f(6, 6, 6));

    // The same pose again tells nobody, on a root or under a parent; a zero that changed its sign is a change.
    Quaternionf const turn = Rotation(Vector3f(0, 1, 0), 0.3f);
    // Left's world pose is converted through Root's rotation and its scale of 2 from the cases
    // above, so recognising an unchanged pose is harder there than on a root.
    for (Transform* t : {root, left})
    {
        Vector3f const at = t == root ? Vector3f(0, 2, 1) : Vector3f(1, 2, 3);
        // The pose differs from what the transform had, so this call reports a change. It is the
        // baseline for the repeat below.
        EXPECT_TRUE(t->SetPositionAndRotationSafeIfChanged(at, turn));
        rootRecorder->masks.clear();
        leftRecorder->masks.clear();
        rightRecorder->masks.clear();
        EXPECT_FALSE(t->SetPositionAndRotationSafeIfChanged(at, turn));
        EXPECT_TRUE(rootRecorder->masks.empty() && leftRecorder->masks.empty() && rightRecorder->masks.empty());
        ExpectNear(t->GetPosition(), at);
    }
    // Sets a positive zero as the starting point; the mask it causes is cleared before the check.
    root->SetPositionAndRotationSafe(Vector3f(0, 0, 0), Quaternionf::identity());
    rootRecorder->masks.clear();
    // -0.0f == 0.0f holds for floats, so an ordinary comparison would call this pose unchanged.
    EXPECT_TRUE(root->SetPositionAndRotationSafeIfChanged(Vector3f(-0.0f, 0, 0), Quaternionf::identity()));
    EXPECT_EQ(rootRecorder->masks, std::vector<int>{3});
}

TEST(Transform, DestroyingAHierarchyDestroysTheChildrenLastToFirst)
{
    Transform* root = NewTransform("Root");
    Transform* first = NewTransform("First");
    Transform* grandchild = NewTransform("Grandchild");
    Transform* second = NewTransform("Second");
    first->SetParent(root);
    grandchild->SetParent(first);
    second->SetParent(root);
    AddRecorder(*root, "root");
    AddRecorder(*first, "first");
    AddRecorder(*grandchild, "grandchild");
    AddRecorder(*second, "second");
    // The objects are gone after the call, so only their IDs are kept: game object for First,
    // transforms for the others.
    int ids[] = {first->GetGameObject().GetInstanceID(), grandchild->GetInstanceID(), second->GetInstanceID()};

    Events().clear();
    // No Scoped holds these objects, because destroying the root game object must take the whole
    // hierarchy along.
    DestroyObject(root->GetGameObjectPtr());
    // A parent's own components go before its children. The children go last to first, each
    // followed by its own subtree, so Grandchild comes right after First. Each recorder is
    // deactivated before it is destroyed.
    EXPECT_EQ(Events(), (std::vector<std::string>{"deactivate root", "destroy root", "deactivate second",
                                                  "destroy second", "deactivate first", "destroy first",
                                                  "deactivate grandchild", "destroy grandchild"}));
    for (int id : ids)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);

    // A destroyed child leaves its parent's list.
    Transform* parent = NewTransform("Parent");
    Scoped owner(parent->GetGameObjectPtr());
    Transform* child = NewTransform("Child");
    child->SetParent(parent);
    DestroyObject(child->GetGameObjectPtr());
    EXPECT_EQ(parent->GetChildrenCount(), 0);
}

TEST(Transform, DestructionDetachesAChildWithoutGameObject)
{
    Transform* root = NewTransform("Root");
    // Produced directly, without NewTransform, so that it has no game object.
    Transform* orphan = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
    orphan->Reset();
    ASSERT_TRUE(orphan->SetParent(root));
    int orphanID = orphan->GetInstanceID();

    DestroyObject(root->GetGameObjectPtr());
    // The orphan outlives its parent. Its father link must be null by now, since it would
    // otherwise point to a destroyed transform, and the test has to destroy it itself.
    ASSERT_EQ(Object::IDToPointer(orphanID), orphan);
    EXPECT_EQ(orphan->GetParent(), nullptr);
    DestroyObject(orphan);
}

// A data file's transforms are destroyed one by one: the one destroyed leaves its father's list and its
// children's links, so moving or reading those left never meets it.
TEST(Transform, APersistentTransformLeavesTheHierarchyInMemory)
{
    // The values also serve as indices into the chain, so destroyed - 1 is the father and
    // destroyed + 1 the child.
    enum Which { kRoot, kMiddle, kLeaf };
    for (int destroyed : {kRoot, kMiddle, kLeaf})
    {
        SCOPED_TRACE(destroyed);
        Transform* chain[3] = {NewTransform("Root"), NewTransform("Middle"), NewTransform("Leaf")};
        chain[1]->SetParent(chain[0]);
        chain[2]->SetParent(chain[1]);
        chain[1]->SetLocalPosition(Vector3f(1, 0, 0));
        chain[2]->SetLocalPosition(Vector3f(0, 1, 0));
        // Kept apart because the chain's pointer to the destroyed transform must not be used
        // afterwards, not even to ask for its game object.
        std::vector<GameObject*> gameObjects;
        for (Transform* transform : chain)
        {
            gameObjects.push_back(transform->GetGameObjectPtr());
            // Both the transform and its game object are marked, after the hierarchy has been
            // built and posed.
            transform->SetIsPersistent(true);
            transform->GetGameObject().SetIsPersistent(true);
        }
        Scoped owners[3] = {Scoped(gameObjects[0]), Scoped(gameObjects[1]), Scoped(gameObjects[2])};

        // Destroys the transform alone. Its game object stays and must have dropped the entry.
        DestroyObject(chain[destroyed]);
        EXPECT_EQ(gameObjects[destroyed]->GetComponentCount(), 0);
        if (destroyed == kRoot)
        {
            EXPECT_EQ(chain[1]->GetParent(), nullptr);
        }
        else
        {
            // The root has no father, so the child list above is checked only for the other two;
            // likewise a leaf has no child to look at below.
            EXPECT_EQ(chain[destroyed - 1]->GetChildrenCount(), 0);
        }
        if (destroyed != kLeaf)
        {
            EXPECT_EQ(chain[destroyed + 1]->GetParent(), nullptr);
        }
        for (int i = 0; i < 3; i++)
        {
            if (i == destroyed)
                continue;
            // Reading a world position climbs the fathers and setting one announces the change, so
            // both directions of the remaining links get used.
            chain[i]->SetPosition(chain[i]->GetPosition() + Vector3f(0, 0, 1));
            // Without a father, local and world position must agree; a leftover of the destroyed
            // transform would separate them.
            if (chain[i]->GetParent() == nullptr)
                ExpectNear(chain[i]->GetPosition(), chain[i]->GetLocalPosition());
        }
        // Clears the mark before the owners run, so that what is left is destroyed in the ordinary
        // way.
        for (int i = 0; i < 3; i++)
        {
            gameObjects[i]->SetIsPersistent(false);
            if (i != destroyed)
                chain[i]->SetIsPersistent(false);
        }
    }
}

TEST(Transform, CheckConsistencyRepairsLoadedData)
{
    Transform* transform = NewTransform("Loaded");
    Transform* kept = NewTransform("Kept");
    Transform* lost = NewTransform("Lost");
    Transform* elsewhere = NewTransform("Elsewhere");
    Transform* otherFather = NewTransform("OtherFather");
    Transform* newFather = NewTransform("NewFather");
    Scoped owners[] = {Scoped(transform->GetGameObjectPtr()), Scoped(kept->GetGameObjectPtr()),
                       Scoped(lost->GetGameObjectPtr()),      Scoped(elsewhere->GetGameObjectPtr()),
                       Scoped(otherFather->GetGameObjectPtr()), Scoped(newFather->GetGameObjectPtr())};
    kept->SetParent(transform);
    lost->SetParent(transform);
    elsewhere->SetParent(otherFather);
    Transform* wrong = NewTransform("Wrong");
    Scoped wrongOwner(wrong->GetGameObjectPtr());
    wrong->SetParent(transform);

    // As if read from data: one child cannot be loaded, one names another father, the father does not
    // list this transform, and some numbers are not finite.
    Remap(*transform, {{lost->GetInstanceID(), -999996},
                       {wrong->GetInstanceID(), elsewhere->GetInstanceID()},
                       {0, newFather->GetInstanceID()}});
    // Written straight into the fields, as a setter might refuse or adjust such values.
    transform->m_LocalPosition.y = std::numeric_limits<float>::quiet_NaN();
    transform->m_LocalScale.z = std::numeric_limits<float>::infinity();
    transform->m_LocalRotation = Quaternionf(0, 0, 0, 2);

    LogCapture log;
    transform->CheckConsistency();
    EXPECT_EQ(log.Count("CheckConsistency: Transform child cant be loaded"), 1);
    EXPECT_EQ(log.Count("CheckConsistency: Transform child has another father"), 1);
    std::vector<LogCapture::Entry> entries = log.Entries();
    // Exactly two messages: adding the transform to its father's list and mending the numbers are
    // done without one.
    ASSERT_EQ(entries.size(), 2u);
    // A child that cannot be loaded is reported against the transform listing it, a child with
    // another father against that child.
    EXPECT_EQ(entries[0].context, transform);
    EXPECT_EQ(entries[1].context, elsewhere);

    // Both bad entries are gone and the intact one stays.
    ASSERT_EQ(transform->GetChildrenCount(), 1);
    EXPECT_EQ(transform->GetChild(0), kept);
    EXPECT_EQ(transform->GetParent(), newFather);
    // The father link is believed, so the father's list gains the missing entry.
    EXPECT_EQ(newFather->GetChildrenCount(), 1);
    // Only y was not finite, and it becomes 0, as does the infinite z of the scale. The rotation
    // (0, 0, 0, 2) is brought back to length one.
    ExpectNear(transform->GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(transform->GetLocalScale().z, 0.0f);
    ExpectSameRotation(transform->GetLocalRotation(), Quaternionf::identity());
    EXPECT_EQ(transform->GetLocalRotation().w, 1.0f);
    // Both still name the transform as their father although its list no longer holds them. They
    // are detached before the owners destroy anything.
    lost->SetParent(nullptr);
    wrong->SetParent(nullptr);
}

// A father chain from data that leads back to the transform would make every world query loop. The
// consistency check cuts it; so does awakening from a file, where no consistency check is asked for (the
// loop's last transform to awake leaves it, so a component awoken after it, a camera taking its position,
// can walk). A chain without a loop is left as it is.
TEST(Transform, AFatherLoopFromDataIsCutByTheCheckAndByAwakeningFromAFile)
{
    struct Repair
    {
        char const* name;
        // A plain function pointer is enough because neither lambda captures anything.
        void (*run)(Transform&);
    };
    Repair const repairs[] = {{"CheckConsistency", [](Transform& t) { t.CheckConsistency(); }},
                              {"AwakeFromLoad", [](Transform& t) { t.AwakeFromLoad(kDidLoadFromDisk); }}};
    for (Repair const& repair : repairs)
    {
        SCOPED_TRACE(repair.name);
        Transform* a = NewTransform("A");
        Transform* b = NewTransform("B");
        Scoped owners[] = {Scoped(a->GetGameObjectPtr()), Scoped(b->GetGameObjectPtr())};
        a->SetParent(b);
        // B is a root, so its father is stored as 0 and becomes A. Together with A's father B this
        // closes the loop, though A does not list B.
        Remap(*b, {{0, a->GetInstanceID()}});

        LogCapture log;
        repair.run(*b);
        EXPECT_EQ(log.Count("CheckConsistency: Transform parent chain loops back to itself"), 1);
        // The loop is cut at the transform being checked: B loses its father, while A keeps B as
        // its own.
        EXPECT_EQ(b->GetParent(), nullptr);
        EXPECT_EQ(a->GetParent(), b);
        EXPECT_EQ(b->GetChildrenCount(), 1);
        // The cut has to come before B could be entered into its supposed father's list.
        EXPECT_EQ(a->GetChildrenCount(), 0);
        // The walk over the fathers ends again, which a remaining loop would prevent.
        ExpectNear(a->GetPosition(), Vector3f::zero);
        // A now has an intact chain, so a second run changes nothing and the message count stays
        // at 1.
        repair.run(*a);
        EXPECT_EQ(a->GetParent(), b);
        EXPECT_EQ(log.Count("CheckConsistency: Transform parent chain loops back to itself"), 1);
    }
}

TEST(Transform, PathLookups)
{
    Transform* root = NewTransform("PathRoot");
    // Two children share a name, and only the second has a child, which tells following the first
    // match apart from searching all of them.
    Transform* firstA = NewTransform("a");
    Transform* secondA = NewTransform("a");
    Transform* b = NewTransform("b");
    Transform* loose = NewTransform("PathLoose");
    Scoped owners[] = {Scoped(root->GetGameObjectPtr()), Scoped(firstA->GetGameObjectPtr()),
                       Scoped(secondA->GetGameObjectPtr()), Scoped(b->GetGameObjectPtr()),
                       Scoped(loose->GetGameObjectPtr())};
    firstA->SetParent(root);
    secondA->SetParent(root);
    b->SetParent(secondA);
    loose->SetParent(root);

    // Only the first child of a name is followed.
    EXPECT_EQ(FindRelativeTransformWithPath(*root, "a/b"), nullptr);
    EXPECT_EQ(FindRelativeTransformWithPath(*root, "a"), firstA);
    EXPECT_EQ(FindRelativeTransformWithPath(*b, ".."), secondA);
    // Up from b to the second "a", up to the root, then down to the first child named "a".
    EXPECT_EQ(FindRelativeTransformWithPath(*b, "../../a"), firstA);
    // A step above the root ends the lookup with null, also when more of the path follows.
    EXPECT_EQ(FindRelativeTransformWithPath(*root, ".."), nullptr);
    EXPECT_EQ(FindRelativeTransformWithPath(*root, "../a"), nullptr);
    // A name has to match as a whole; starting with a child's name is not enough.
    EXPECT_EQ(FindRelativeTransformWithPath(*root, "ab"), nullptr);

    // Without a leading slash the first name may belong to any active transform, which is why the
    // bare child name below is found as well.
    EXPECT_EQ(FindActiveTransformWithPath("PathRoot/PathLoose"), loose);
    EXPECT_EQ(FindActiveTransformWithPath("/PathRoot"), root);
    EXPECT_EQ(FindActiveTransformWithPath("/PathLoose"), nullptr) << "a rooted path needs a root";
    EXPECT_EQ(FindActiveTransformWithPath("PathLoose"), loose);
    // A leading slash makes the lookup ignore the transform it starts from.
    EXPECT_EQ(FindRelativeTransformWithPath(*b, "/PathRoot"), root);
    EXPECT_EQ(FindActiveTransformWithPath("/"), nullptr);
    EXPECT_EQ(FindActiveTransformWithPath(""), nullptr);

    // The same path was found above, so only the activation can make the difference.
    loose->GetGameObject().Deactivate(Krelo::kDeactivateNormal);
    EXPECT_EQ(FindActiveTransformWithPath("PathRoot/PathLoose"), nullptr) << "inactive results are not taken";
}

TEST(Transform, BroadcastGoesDepthFirst)
{
    Transform* root = NewTransform("Root");
    Transform* first = NewTransform("First");
    Transform* grandchild = NewTransform("Grandchild");
    Transform* second = NewTransform("Second");
    Scoped owners[] = {Scoped(root->GetGameObjectPtr()), Scoped(first->GetGameObjectPtr()),
                       Scoped(grandchild->GetGameObjectPtr()), Scoped(second->GetGameObjectPtr())};
    first->SetParent(root);
    grandchild->SetParent(first);
    second->SetParent(root);
    AddRecorder(*root, "root");
    AddRecorder(*first, "first");
    AddRecorder(*grandchild, "grandchild");
    AddRecorder(*second, "second");

    Events().clear();
    // Left empty, as the recorder's handler for this message takes no argument.
    MessageData data;
    root->BroadcastMessageAny(Krelo::kLayerChanged, data);
    // Each transform comes before its children, and the children go first to last with their
    // subtrees in between, so Grandchild precedes Second. Destruction takes the children the other
    // way round.
    EXPECT_EQ(Events(), (std::vector<std::string>{"layers root", "layers first", "layers grandchild", "layers second"}));
}
