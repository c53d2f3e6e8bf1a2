// The transform: local position, rotation and scale in a hierarchy, the world-space queries and
// matrices derived from it, its setters and their change notification, re-parenting, the stored form,
// and lookups of transforms by path.
//
// Sections (each marked "[SECTION] name" below):
//   Helpers
//   Life cycle and hierarchy consistency
//   World-space queries and matrices
//   Setters
//   Re-parenting and notification
//   Stored form
//   Hierarchy functions and lookups by path

#include "Runtime/BaseClasses/Transform.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

using Krelo::GameObject;
using Krelo::ResolveSceneLink;

// [SECTION] Helpers

namespace
{
// Meta flags of the child list and of the father link.
const int kChildrenMetaFlags = 0x10061;
// Meta flags of the father link.
const int kFatherMetaFlags = 0x10081;
// Scale components closer than this count as equal, and a scale this close to 1 as no scale.
const float kScaleEpsilon = 1e-6f;

Vector3f ScaleComponents(Vector3f const& v, Vector3f const& scale)
{
    return Vector3f(v.x * scale.x, v.y * scale.y, v.z * scale.z);
}

// The reciprocal, or 0 for a factor too close to zero: 4 gives 0.25 and 0 gives 0. Inverse
// transforms thus stay finite on an axis scaled flat.
float InverseSafe(float f)
{
    return std::fabs(f) > Vector3f::epsilon ? 1.0f / f : 0.0f;
}

Vector3f InverseSafe(Vector3f const& v)
{
    return Vector3f(InverseSafe(v.x), InverseSafe(v.y), InverseSafe(v.z));
}

float FiniteOrZero(float f)
{
    return std::isfinite(f) ? f : 0.0f;
}

// The negative bit is not tested: RecalculateTransformType sets it only together with one of these
// two.
bool HasScale(TransformType type)
{
    return (type & (kUniformScaleTransform | kNonUniformScaleTransform)) != 0;
}

// World matrices computed while a change is announced: the renderers of a moved hierarchy each need
// theirs, and share the fathers'. Kept only while one announcement runs and nothing else changes.
struct KnownWorldMatrix
{
    // Entries are found by address alone, so they must be forgotten before a transform's memory
    // can be used again; the destructor does so.
    Transform const* transform;
    Matrix4x4f matrix;
    TransformType type;
};
const int kKnownWorldMatrices = 16;
KnownWorldMatrix gKnownWorldMatrices[kKnownWorldMatrices];
int gKnownWorldMatrixCount = 0;
int gNextKnownWorldMatrix = 0;
// How many SendTransformChanged calls are running, one inside another; world matrices are
// remembered and looked up only while it isn't 0.
int gAnnouncementDepth = 0;

// World rotation-and-scale matrices computed while a TransformQueryScope lives: the renderers of one
// hierarchy share their fathers'. Any change forgets them with the world matrices above.
struct KnownRotationAndScale
{
    Transform const* transform;
    Matrix3x3f matrix;
};
KnownRotationAndScale gKnownRotationsAndScales[kKnownWorldMatrices];
int gKnownRotationAndScaleCount = 0;
int gNextKnownRotationAndScale = 0;
// How many TransformQueryScope objects are alive; GetWorldRotationAndScale uses its table only
// while it isn't 0.
int gQueryScopeDepth = 0;

// Resetting the counts is enough, since the searches stop at them; the old entries stay in the
// arrays until overwritten. Code that changes a local value or a father link without announcing it
// must call this itself.
void ForgetWorldMatrices()
{
    gKnownWorldMatrixCount = 0;
    gNextKnownWorldMatrix = 0;
    gKnownRotationAndScaleCount = 0;
    gNextKnownRotationAndScale = 0;
}

Matrix3x3f const* FindRotationAndScale(Transform const* transform)
{
    for (int i = 0; i < gKnownRotationAndScaleCount; ++i)
        if (gKnownRotationsAndScales[i].transform == transform)
            return &gKnownRotationsAndScales[i].matrix;
    return nullptr;
}

// The table is a ring: the 17th matrix replaces the one in slot 0, while the count stays at 16.
// The caller checks that a query scope is alive.
void RememberRotationAndScale(Transform const* transform, Matrix3x3f const& matrix)
{
    gKnownRotationsAndScales[gNextKnownRotationAndScale] = {transform, matrix};
    gNextKnownRotationAndScale = (gNextKnownRotationAndScale + 1) % kKnownWorldMatrices;
    gKnownRotationAndScaleCount = std::min(gKnownRotationAndScaleCount + 1, kKnownWorldMatrices);
}

// The pointer returned refers to a table slot that a later RememberWorldMatrix may overwrite, so
// callers copy from it at once.
KnownWorldMatrix const* FindWorldMatrix(Transform const* transform)
{
    for (int i = 0; i < gKnownWorldMatrixCount; ++i)
        if (gKnownWorldMatrices[i].transform == transform)
            return &gKnownWorldMatrices[i];
    return nullptr;
}

void RememberWorldMatrix(Transform const* transform, Matrix4x4f const& matrix, TransformType type)
{
    // Outside an announcement nothing is kept.
    if (gAnnouncementDepth == 0)
        return;
    gKnownWorldMatrices[gNextKnownWorldMatrix] = {transform, matrix, type};
    gNextKnownWorldMatrix = (gNextKnownWorldMatrix + 1) % kKnownWorldMatrices;
    gKnownWorldMatrixCount = std::min(gKnownWorldMatrixCount + 1, kKnownWorldMatrices);
}

// Compares addresses only: it neither resolves the link nor reads through the pointer, so it also
// works for a transform that may already be gone.
bool IsLink(ImmediatePtr<Transform> const& link, Transform const* transform)
{
    return !link.IsUnresolved() && link.GetResolvedPointer() == transform;
}

// The link names the transform: resolved to it, or its instance ID.
bool Names(ImmediatePtr<Transform> const& link, Transform const* transform, SInt32 instanceID)
{
    // An unresolved link has only its ID to compare, a resolved one its pointer.
    return link.IsUnresolved() ? link.GetInstanceID() == instanceID : link.GetResolvedPointer() == transform;
}

// The transform a link names when it is in memory; none is read from its file. A resolved link always
// names a live transform: a destroyed one leaves the links that name it.
Transform* LoadedTransform(ImmediatePtr<Transform> const& link)
{
    if (link.IsResolved())
        return link.GetResolvedPointer();
    // The ID may belong to no object in memory or to one of another class; both give null.
    Object* object = Object::IDToPointer(link.GetInstanceID());
    return object != nullptr && object->IsDerivedFrom(ClassID(Transform)) ? static_cast<Transform*>(object) : nullptr;
}
} // namespace

// [SECTION] Life cycle and hierarchy consistency

Transform::Transform(ObjectCreationMode mode) : Super(mode), m_InternalTransformType(kNoScaleTransform) {}

// Destroys the hierarchy below along with the transform, unless it is persistent: then it only
// unhooks itself. In the other case the child list is emptied from the back, each child's game
// object being destroyed, and the father's list is left last.
Transform::~Transform()
{
    ForgetWorldMatrices();
    // A transform that still belongs to a data file is released with the whole file: it only leaves its
    // father's list and its children's links, so no transform in memory keeps a pointer to it.
    if (IsPersistent())
    {
        SInt32 id = GetInstanceID();
        if (Transform* father = LoadedTransform(m_Father))
        {
            TransformComList& siblings = father->m_Children;
            // Removes every entry that names this transform, resolved or not, so a doubled entry
            // leaves nothing behind.
            siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                          [&](ImmediatePtr<Transform> const& entry) { return Names(entry, this, id); }),
                           siblings.end());
        }
        for (ImmediatePtr<Transform> const& entry : m_Children)
        {
            Transform* child = LoadedTransform(entry);
            // A listed child may name another father; that link is left alone.
            if (child != nullptr && Names(child->m_Father, this, id))
                child->m_Father = nullptr;
        }
        return;
    }

    // Each pass must shorten the list or the loop would not end: the entry is popped here, or the
    // child's own destructor takes it out through RemoveFromParent.
    while (!m_Children.empty())
    {
        Transform* child = ResolveSceneLink(m_Children.back());
        if (child == nullptr)
        {
            // The entry leads to no transform, so there is nothing to destroy.
            m_Children.pop_back();
            continue;
        }
        GameObject* childGameObject = child->GetGameObjectPtr();
        // A child without a game object of its own to destroy (or whose game object is being destroyed
        // already) would never leave the list: detach it.
        if (childGameObject == nullptr || childGameObject->IsDestroying())
        {
            m_Children.pop_back();
            // Only a link to this transform is cleared; a child that names another father keeps
            // it.
            if (IsLink(child->m_Father, this))
                child->m_Father = nullptr;
            continue;
        }

        // Read while the child is certainly alive. After the destruction the child pointer may
        // dangle, and only looking up this ID tells whether it can still be used.
        int childID = child->GetInstanceID();
        DestroyObject(childGameObject);
        // The child's destruction normally takes it out of this list. When it did not (a persistent child,
        // one listing another father), drop the entry without touching what may be gone.
        if (!m_Children.empty() && IsLink(m_Children.back(), child))
        {
            m_Children.pop_back();
            if (Object::IDToPointer(childID) == child && IsLink(child->m_Father, this))
                child->m_Father = nullptr;
        }
    }
    RemoveFromParent();
}

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
    // The type is derived from the scale, which was just written directly.
    RecalculateTransformType();
}

void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // A damaged file may close a father chain into a loop, which every world query would walk forever:
    // the last of its transforms to load cuts it, before anything walks it. Only transforms in memory
    // are followed, so the check reads nothing more from the file.
    if ((mode & kDidLoadFromDisk) != 0 && LoopsBackHere(&LoadedTransform))
        CutFromLoopingFather();
    Super::AwakeFromLoad(mode);
    RecalculateTransformType();
    // A load from disk announces nothing here; Activate sends its own kAllChanged.
    if ((mode & kDidLoadFromDisk) == 0)
        SendTransformChanged(kAllChanged);
}

void Transform::Activate()
{
    Super::Activate();
    SendTransformChanged(kAllChanged);
}

// AnnounceTransformChanged tests this same bit on the game object before it builds a message, so
// objects without a handler cost little when a hierarchy moves.
int Transform::CalculateSupportedMessages()
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->WillHandleMessage(kTransformChanged) ? Krelo::kSupportsTransformChanged
                                                                                       : 0;
}

// Repairs the values first, then the links. Non-finite components are zeroed before the rotation
// is normalized, because one NaN would make the length NaN and spoil the other three: (NaN, 0, 0,
// 1) becomes (0, 0, 0, 1).
void Transform::CheckConsistency()
{
    Super::CheckConsistency();

    for (int i = 0; i < 4; ++i)
        m_LocalRotation[i] = FiniteOrZero(m_LocalRotation[i]);
    for (int i = 0; i < 3; ++i)
    {
        m_LocalPosition[i] = FiniteOrZero(m_LocalPosition[i]);
        m_LocalScale[i] = FiniteOrZero(m_LocalScale[i]);
    }
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    CheckHierarchyConsistency();
}

// Makes father links and child lists agree, with the father link deciding. If A lists C but C
// names B as its father, A's check drops C from its list, and C's own check adds C to B's list
// when it is missing there. The loop check has to come first, since later steps rely on a father
// chain that ends.
void Transform::CheckHierarchyConsistency()
{
    // A father chain that leads back here would make every world query loop: this transform becomes a
    // root. (A loop above that does not pass through here is repaired by its own members.)
    if (LoopsBackHere([](ImmediatePtr<Transform>& father) { return Krelo::ResolveSceneLink(father); }))
        CutFromLoopingFather();

    Transform* father = GetParent();
    if (father != nullptr && father->Find(this) == father->end())
        father->m_Children.push_back(this);

    // The index advances only past an entry that is kept; after an erase the next entry has moved
    // into the same place.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = ResolveSceneLink(m_Children[i]);
        if (child == nullptr)
        {
            ErrorStringObject("CheckConsistency: Transform child cant be loaded", this);
            m_Children.erase(m_Children.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else if (child->GetParent() != this)
        {
            ErrorStringObject("CheckConsistency: Transform child has another father", child);
            m_Children.erase(m_Children.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }
}

// Tells whether following the father links from here leads back here. Two walkers climb the chain,
// one twice as fast; if the fast one reaches the end there is no loop, and if they meet there is
// one, which is then walked once in search of this transform. With D under A, and A and B naming
// each other as father, the answer is true for A and B but false for D. The caller's fatherOf
// decides how a link is followed, and so whether it may load anything.
template <typename FatherOf>
bool Transform::LoopsBackHere(FatherOf const& fatherOf) const
{
    // The parameter is the transform to step from; null must not be passed, which is why each step
    // of the fast walker is checked.
    auto next = [&](Transform const* transform) -> Transform* { return fatherOf(transform->m_Father); };
    Transform const* slow = next(this);
    Transform const* fast = slow != nullptr ? next(slow) : nullptr;
    while (fast != nullptr && slow != fast)
    {
        slow = next(slow);
        fast = next(fast);
        fast = fast != nullptr ? next(fast) : nullptr;
    }
    if (fast == nullptr)
        return false;
    // The meeting point lies on the loop, so walking until it comes round again visits each member
    // once.
    Transform const* walk = slow;
    do
    {
        if (walk == this)
            return true;
        walk = next(walk);
    } while (walk != slow);
    return false;
}

// Turns this transform into a root. The father's list is cleaned while the link still tells who
// the father is, and only a father already in memory is touched. Local values stay as they are, so
// they now place the transform in the world.
void Transform::CutFromLoopingFather()
{
    ErrorStringObject("CheckConsistency: Transform parent chain loops back to itself", this);
    if (Transform* father = LoadedTransform(m_Father))
    {
        SInt32 const id = GetInstanceID();
        TransformComList& siblings = father->m_Children;
        siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                      [&](ImmediatePtr<Transform> const& entry) { return Names(entry, this, id); }),
                       siblings.end());
    }
    m_Father = nullptr;
}

// Sorts the local scale into a type: (1, 1, 1) is no scale, (2, 2, 2) uniform, (-1, -1, -1)
// uniform and negative, (1, 2, 1) non-uniform, (-1, 1, 1) non-uniform and negative. It must run
// after each write to m_LocalScale, because CalculateTransformMatrix and the inverse queries skip
// the scale when the type says there is none.
void Transform::RecalculateTransformType()
{
    ForgetWorldMatrices();
    float x = m_LocalScale.x, y = m_LocalScale.y, z = m_LocalScale.z;
    if (std::fabs(x - y) < kScaleEpsilon && std::fabs(y - z) < kScaleEpsilon)
    {
        if (std::fabs(x - 1.0f) < kScaleEpsilon)
            m_InternalTransformType = kNoScaleTransform;
        else if (x >= 0.0f)
            m_InternalTransformType = kUniformScaleTransform;
        else
            m_InternalTransformType = kUniformScaleTransform | kNegativeScaleTransform;
    }
    else if (x < 0.0f || y < 0.0f || z < 0.0f)
        m_InternalTransformType = kNonUniformScaleTransform | kNegativeScaleTransform;
    else
        m_InternalTransformType = kNonUniformScaleTransform;
}

// [SECTION] World-space queries and matrices

Vector3f Transform::GetPosition() const
{
    // The local position is given in the father's space, so this transform's own rotation and
    // scale play no part. Each ancestor then scales, rotates and shifts the result, in that order:
    // local (1, 0, 0) under an unrotated root at (5, 0, 0) with scale 2 gives (7, 0, 0).
    Vector3f position = m_LocalPosition;
    for (Transform const* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
        position = ancestor->m_LocalRotation * ScaleComponents(position, ancestor->m_LocalScale) +
                   ancestor->m_LocalPosition;
    return position;
}

Quaternionf Transform::GetRotation() const
{
    Quaternionf rotation = m_LocalRotation;
    // Each ancestor's rotation goes on the left, as it acts after those below it; swapping the
    // factors would change the result.
    for (Transform const* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
        rotation = ancestor->m_LocalRotation * rotation;
    return rotation;
}

// Gives the results of GetPosition and GetRotation with a single walk up the chain. Both outputs
// are overwritten.
void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    for (Transform const* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        position = ancestor->m_LocalRotation * ScaleComponents(position, ancestor->m_LocalScale) +
                   ancestor->m_LocalPosition;
        rotation = ancestor->m_LocalRotation * rotation;
    }
}

Vector3f Transform::TransformPoint(Vector3f const& point) const
{
    Vector3f result = point;
    // Starts at this transform, unlike GetPosition, because the point lies in its own space and
    // its own scale and rotation apply too. The zero point therefore yields GetPosition.
    for (Transform const* level = this; level != nullptr; level = level->GetParent())
        result = level->m_LocalRotation * ScaleComponents(result, level->m_LocalScale) + level->m_LocalPosition;
    return result;
}

// Undoes TransformPoint. The recursion reaches the root first, so levels are undone from the top
// down, and within a level the shift goes first, then the rotation, then the scale. For a root at
// (5, 0, 0) with scale 2, the point (7, 0, 0) becomes (2, 0, 0) and then (1, 0, 0). An axis with
// zero scale gives 0.
Vector3f Transform::InverseTransformPoint(Vector3f const& point) const
{
    Transform const* father = GetParent();
    Vector3f result = father != nullptr ? father->InverseTransformPoint(point) : point;
    result = Conjugate(m_LocalRotation) * (result - m_LocalPosition);
    if (m_InternalTransformType != kNoScaleTransform)
        result = ScaleComponents(result, InverseSafe(m_LocalScale));
    return result;
}

// Only rotations are applied: neither scale nor position affects a direction.
Vector3f Transform::TransformDirection(Vector3f const& direction) const
{
    return GetRotation() * direction;
}

Vector3f Transform::InverseTransformDirection(Vector3f const& direction) const
{
    // The conjugate is the inverse only for a rotation of unit length.
    return Conjugate(GetRotation()) * direction;
}

// Builds the local-to-world matrix as the father's matrix times its own, recursing up to the root,
// and returns the scale types of the whole chain combined. During an announcement each level's
// result is remembered, so siblings reuse their father's matrix instead of climbing again.
TransformType Transform::CalculateTransformMatrix(Matrix4x4f& matrix) const
{
    if (gAnnouncementDepth != 0)
        if (KnownWorldMatrix const* known = FindWorldMatrix(this))
        {
            matrix = known->matrix;
            return known->type;
        }

    Matrix4x4f own;
    if (HasScale(m_InternalTransformType))
        own.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    else
        own.SetTR(m_LocalPosition, m_LocalRotation);

    TransformType type = m_InternalTransformType;
    Transform const* father = GetParent();
    if (father != nullptr)
    {
        Matrix4x4f fatherMatrix;
        // Bits add up: one scaled ancestor is enough to mark the result as scaled.
        type |= father->CalculateTransformMatrix(fatherMatrix);
        matrix = fatherMatrix * own;
    }
    else
        matrix = own;

    // Two negative factors cancel: the bit stays only for an odd number of negative world scales.
    if ((type & kNegativeScaleTransform) != 0)
    {
        // A father and a child both scaled (-1, 1, 1), without rotation, give a world scale of (1,
        // 1, 1): no negative factor is left and the bit goes. A single (-2, -2, -2) leaves three,
        // an odd number, and the bit stays.
        Vector3f scale = GetWorldScaleLossy();
        int negative = (scale.x < 0.0f) + (scale.y < 0.0f) + (scale.z < 0.0f);
        if (negative % 2 == 0)
            type = static_cast<TransformType>(type & ~kNegativeScaleTransform);
    }
    // Stored after the type is final, since a later lookup returns both as they are.
    RememberWorldMatrix(this, matrix, type);
    return type;
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f matrix;
    CalculateTransformMatrix(matrix);
    return matrix;
}

// Composed from inverted parts instead of inverting the finished matrix, so a zero scale still
// gives finite numbers. The inverse of a product reverses its order: this level's inverse scale
// stands to the left of its inverse rotation and shift, and the father's inverse goes on the
// right.
Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f matrix;
    matrix.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (HasScale(m_InternalTransformType))
    {
        Matrix4x4f scale;
        scale.SetScale(InverseSafe(m_LocalScale));
        matrix = scale * matrix;
    }
    Transform const* father = GetParent();
    if (father != nullptr)
        matrix = matrix * father->GetWorldToLocalMatrix();
    return matrix;
}

// "No scale" concerns the axes only: the position still includes the effect of the ancestors'
// scales.
Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    return matrix;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f matrix;
    matrix.SetTRInverse(position, rotation);
    return matrix;
}

// Both matrices come from one walk up the hierarchy, so they describe the same position and
// rotation.
void Transform::GetLocalToWorldAndWorldToLocalMatrixNoScale(Matrix4x4f& localToWorld, Matrix4x4f& worldToLocal) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    localToWorld.SetTR(position, rotation);
    worldToLocal.SetTRInverse(position, rotation);
}

// Multiplies rotation and scale of each level from the root down. A 3x3 matrix is needed because a
// rotated child under a non-uniformly scaled father is skewed, which no rotation plus three
// factors can express. While a query scope is alive, each level's result is remembered for the
// transforms below it.
Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    if (gQueryScopeDepth != 0)
        if (Matrix3x3f const* known = FindRotationAndScale(this))
            return *known;

    Matrix3x3f rotation;
    QuaternionToMatrix(m_LocalRotation, rotation);
    Matrix3x3f scale;
    scale.SetScale(m_LocalScale);

    Transform const* father = GetParent();
    // A root starts with its own rotation, so the multiplication below is done only under a
    // father; the scale comes last in both cases.
    Matrix3x3f result = father != nullptr ? father->GetWorldRotationAndScale() : rotation;
    if (father != nullptr)
        result *= rotation;
    result *= scale;
    if (gQueryScopeDepth != 0)
        RememberRotationAndScale(this, result);
    return result;
}

// Takes the world rotation out of the combined matrix. What remains has the scale on its diagonal
// and any skew beside it.
Matrix3x3f Transform::GetWorldScale() const
{
    Matrix3x3f result;
    QuaternionToMatrix(Conjugate(GetRotation()), result);
    result *= GetWorldRotationAndScale();
    return result;
}

// Keeps the diagonal and drops the skew. A child turned 45 degrees about z under a father scaled
// (2, 1, 1) reports (1.5, 1.5, 1), and the -0.5 beside the diagonal is lost.
Vector3f Transform::GetWorldScaleLossy() const
{
    Matrix3x3f scale = GetWorldScale();
    return Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
}

TransformQueryScope::TransformQueryScope()
{
    ++gQueryScopeDepth;
}

TransformQueryScope::~TransformQueryScope()
{
    // Scopes may nest; only the end of the outermost one empties the tables.
    if (--gQueryScopeDepth == 0)
        ForgetWorldMatrices();
}

Transform& Transform::GetRoot()
{
    Transform* root = this;
    for (Transform* father = root->GetParent(); father != nullptr; father = root->GetParent())
        root = father;
    return *root;
}

// Gives null for an index out of range and also for an entry that can't be resolved, so callers
// have to check even within GetChildrenCount.
Transform* Transform::GetChild(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Children.size())
        return nullptr;
    return ResolveSceneLink(m_Children[static_cast<size_t>(index)]);
}

// Resolves the entries one by one until it meets the child, so the cost grows with the list; end()
// means not found.
Transform::iterator Transform::Find(Transform const* child)
{
    for (iterator it = m_Children.begin(); it != m_Children.end(); ++it)
    {
        if (ResolveSceneLink(*it) == child)
            return it;
    }
    return m_Children.end();
}

// [SECTION] Setters

void Transform::SetLocalPosition(Vector3f const& position)
{
    // Stored before the announcement, so that handlers already read the new position.
    m_LocalPosition = position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetPositionWithoutNotification(Vector3f const& position)
{
    // No announcement follows that would drop the remembered matrices, so it is done here.
    ForgetWorldMatrices();
    Transform const* father = GetParent();
    // The world position is taken into the father's space, where the local position is measured.
    m_LocalPosition = father != nullptr ? father->InverseTransformPoint(position) : position;
}

void Transform::SetPosition(Vector3f const& position)
{
    SetPositionWithoutNotification(position);
    SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotationSafe(Quaternionf const& rotation)
{
    m_LocalRotation = NormalizeSafe(rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetRotation(Quaternionf const& rotation)
{
    Transform const* father = GetParent();
    // The world rotation is the father's times the local one, so the local one is the father's
    // inverse times the world one. The result is stored without normalizing; SetRotationSafe adds
    // that step.
    m_LocalRotation = father != nullptr ? Conjugate(father->GetRotation()) * rotation : rotation;
    SendTransformChanged(kRotationChanged);
}

void Transform::SetRotationSafe(Quaternionf const& rotation)
{
    Transform const* father = GetParent();
    m_LocalRotation = NormalizeSafe(father != nullptr ? Conjugate(father->GetRotation()) * rotation : rotation);
    SendTransformChanged(kRotationChanged);
}

// Works out the local values for a world placement without storing them, which lets
// SetPositionAndRotationSafeIfChanged compare before it writes.
void Transform::LocalPositionAndRotationOf(Vector3f const& position, Quaternionf const& rotation,
                                           Vector3f& localPosition, Quaternionf& localRotation) const
{
    Transform const* father = GetParent();
    if (father != nullptr)
    {
        localPosition = father->InverseTransformPoint(position);
        localRotation = NormalizeSafe(Conjugate(father->GetRotation()) * rotation);
    }
    else
    {
        localPosition = position;
        localRotation = NormalizeSafe(rotation);
    }
}

void Transform::SetPositionAndRotationSafeWithoutNotification(Vector3f const& position, Quaternionf const& rotation)
{
    ForgetWorldMatrices();
    LocalPositionAndRotationOf(position, rotation, m_LocalPosition, m_LocalRotation);
}

// Returns false, with nothing stored and no message sent, when the resulting local values equal
// the present ones. The comparison is made on local values, after conversion and normalizing.
bool Transform::SetPositionAndRotationSafeIfChanged(Vector3f const& position, Quaternionf const& rotation)
{
    Vector3f localPosition;
    Quaternionf localRotation;
    LocalPositionAndRotationOf(position, rotation, localPosition, localRotation);
    // Bit for bit: a zero that changed its sign is a change.
    if (std::memcmp(&localPosition, &m_LocalPosition, sizeof localPosition) == 0 &&
        std::memcmp(&localRotation, &m_LocalRotation, sizeof localRotation) == 0)
        return false;
    m_LocalPosition = localPosition;
    m_LocalRotation = localRotation;
    SendTransformChanged(kPositionChanged | kRotationChanged);
    return true;
}

void Transform::SetPositionAndRotationSafe(Vector3f const& position, Quaternionf const& rotation)
{
    SetPositionAndRotationSafeWithoutNotification(position, rotation);
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetLocalScale(Vector3f const& scale)
{
    m_LocalScale = scale;
    // Must precede the announcement: handlers may ask for matrices, which are built according to
    // the type.
    RecalculateTransformType();
    SendTransformChanged(kAllChanged);
}

// Picks the local scale that comes closest to the wanted world matrix while keeping the rotation.
// With the scale set to one, the world matrix holds just the father's part and the local rotation;
// its inverse times the target leaves the scale to apply, of which the diagonal is kept. Under a
// father of scale 2, a wanted world scale of 6 gives 3.
void Transform::SetWorldRotationAndScale(Matrix3x3f const& worldRotationAndScale)
{
    m_LocalScale = Vector3f::one;
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();
    inverse *= worldRotationAndScale;
    m_LocalScale = Vector3f(inverse.Get(0, 0), inverse.Get(1, 1), inverse.Get(2, 2));
    RecalculateTransformType();
    SendTransformChanged(kAllChanged);
}

// The new turn goes on the left of the local rotation, so the axis is taken in the father's space.
// The axis has to be of unit length; RotateAroundLocalSafe normalizes it first.
void Transform::RotateAroundLocal(Vector3f const& axis, float angle)
{
    m_LocalRotation = Normalize(AxisAngleToQuaternion(axis, angle) * m_LocalRotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::RotateAroundLocalSafe(Vector3f const& axis, float angle)
{
    // An axis with almost no length has no direction to normalize: the call then changes nothing
    // and sends no message.
    if (SqrMagnitude(axis) > Vector3f::epsilon)
        RotateAroundLocal(Normalize(axis), angle);
}

void Transform::RotateAroundSafe(Vector3f const& worldAxis, float angle)
{
    Vector3f localAxis = InverseTransformDirection(worldAxis);
    if (SqrMagnitude(localAxis) <= Vector3f::epsilon)
        return;
    // The axis was brought into this transform's own space, so the turn goes on the right here,
    // whereas RotateAroundLocal puts it on the left.
    m_LocalRotation = Normalize(m_LocalRotation * AxisAngleToQuaternion(Normalize(localAxis), angle));
    SendTransformChanged(kRotationChanged);
}

// [SECTION] Re-parenting and notification

bool Transform::SetParent(Transform* parent, int options)
{
    ForgetWorldMatrices();
    // Refuses a parent that is this transform or lies below it, which would close the father chain
    // into a loop. A null parent skips the walk and makes the transform a root.
    for (Transform* walk = parent; walk != nullptr; walk = walk->GetParent())
    {
        if (walk == this)
            return false;
    }
    if (IsDataTemplate() || (parent != nullptr && parent->IsDataTemplate()))
    {
        ErrorStringObject("Setting the parent of a transform which resides in a prefab is disabled to prevent data "
                          "corruption.",
                          this);
        return false;
    }

    // Measured while the old father is still linked; after the re-parenting the same queries would
    // go through the new one.
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix3x3f rotationAndScale = GetWorldRotationAndScale();

    // Finds the old father through m_Father, so it has to run before that link is overwritten.
    RemoveFromParent();
    if (parent != nullptr)
        parent->m_Children.push_back(this);
    m_Father = parent;

    if ((options & kWorldPositionStays) != 0)
    {
        // Rotation goes before scale, because SetWorldRotationAndScale works out the scale from
        // the rotation already in place. Each of the three setters sends its own announcement, so
        // handlers run between the steps. A transform at world (7, 0, 0) put under an unrotated
        // root at (5, 0, 0) with scale 2 gets the local position (1, 0, 0).
        SetRotationSafe(rotation);
        SetPosition(position);
        SetWorldRotationAndScale(rotationAndScale);
    }
    else
        SendTransformChanged(kAllChanged);
    return true;
}

// Entry point for announcing a change. Matrices computed by handlers are shared until the
// outermost announcement ends; a handler that changes a transform comes through here again, which
// drops them and starts afresh.
void Transform::SendTransformChanged(int mask)
{
    // Whatever changed makes the matrices known so far stale, also inside another announcement.
    ForgetWorldMatrices();
    ++gAnnouncementDepth;
    AnnounceTransformChanged(mask);
    if (--gAnnouncementDepth == 0)
        ForgetWorldMatrices();
}

// Tells this game object, then the children, depth first. Children always get kPositionChanged
// added, since turning or scaling a father moves them too: a father sent only kRotationChanged
// passes on rotation and position.
void Transform::AnnounceTransformChanged(int mask)
{
    GameObject* gameObject = GetGameObjectPtr();
    // The message is skipped when nothing handles it, but the walk goes on, as a child may have a
    // handler.
    if (gameObject != nullptr && (gameObject->GetSupportedMessages() & Krelo::kSupportsTransformChanged) != 0)
    {
        MessageData data;
        data.SetData(mask);
        gameObject->SendMessageAny(kTransformChanged, data);
    }
    // By index: a handler may reparent children while the loop runs.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = ResolveSceneLink(m_Children[i]);
        if (child != nullptr)
            child->AnnounceTransformChanged(mask | kPositionChanged);
    }
}

// Sends any message down the hierarchy, this game object first. The same data object is passed by
// reference to every level. As in AnnounceTransformChanged, the list is walked by index and its
// size is read again on each pass.
void Transform::BroadcastMessageAny(MessageIdentifier const& message, MessageData& data)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        gameObject->SendMessageAny(message, data);
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = ResolveSceneLink(m_Children[i]);
        if (child != nullptr)
            child->BroadcastMessageAny(message, data);
    }
}

// Takes this transform out of its father's list but leaves m_Father as it was. SetParent
// overwrites the link right afterwards; another caller that lives on must do the same.
void Transform::RemoveFromParent()
{
    ForgetWorldMatrices();
    Transform* father = GetParent();
    if (father == nullptr)
        return;
    iterator it = father->Find(this);
    if (it != father->end())
        father->m_Children.erase(it);
}

// [SECTION] Stored form

template <class TransferFunction> void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kSimpleEditorMask);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kSimpleEditorMask);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kSimpleEditorMask);
    // The remapper visits the links whatever the flags.
    if ((transfer.GetTransferFlags() & kSkipSceneLinks) == 0 ||
        std::is_same<TransferFunction, RemapPPtrTransfer>::value)
    {
        // When the links are skipped, both members keep the values they had, so list and father
        // link stay a matching pair.
        transfer.Transfer(m_Children, "m_Children", kChildrenMetaFlags);
        transfer.Transfer(m_Father, "m_Father", kFatherMetaFlags);
    }
    // The type is not stored, so it is derived again from the scale that may just have been read.
    RecalculateTransformType();
}

// [SECTION] Hierarchy functions and lookups by path

int GetTransformDepth(Transform& transform)
{
    // A root has depth 0, its children 1.
    int depth = 0;
    for (Transform* father = transform.GetParent(); father != nullptr; father = father->GetParent())
        ++depth;
    return depth;
}

bool IsChildOrSameTransform(Transform& transform, Transform& parent)
{
    for (Transform* walk = &transform; walk != nullptr; walk = walk->GetParent())
    {
        if (walk == &parent)
            return true;
    }
    return false;
}

// Gives the world scale, skew included, as a matrix without rotation or position, and returns the
// type of the whole chain. An unscaled chain gets an exact identity without any multiplication.
TransformType CalculateScaleOnlyTransform(Transform& transform, Matrix4x4f& matrix)
{
    Matrix4x4f localToWorld;
    TransformType type = transform.CalculateTransformMatrix(localToWorld);
    if (!HasScale(type))
    {
        matrix.SetIdentity();
        return type;
    }
    // The inverse of the unscaled world matrix cancels rotation and position, which leaves the
    // scale.
    matrix = transform.GetWorldToLocalMatrixNoScale() * localToWorld;
    // The position cancels only up to rounding, so the translation elements are set to exactly 0.
    matrix[12] = 0.0f;
    matrix[13] = 0.0f;
    matrix[14] = 0.0f;
    return type;
}

// Follows a path one segment at a time, calling itself with the rest. From Body, "../Arm/Hand"
// goes to the father, then to its child Arm, then to Arm's child Hand. A leading slash hands the
// path to the search over all active objects instead.
Transform* FindRelativeTransformWithPath(Transform& transform, char const* path)
{
    if (path == nullptr)
        return nullptr;
    if (path[0] == '/')
        return FindActiveTransformWithPath(path);

    char const* separator = std::strchr(path, '/');
    // The first segment runs up to the slash or the end of the text; it is compared in place
    // without being copied.
    size_t length = separator != nullptr ? static_cast<size_t>(separator - path) : std::strlen(path);
    if (length == 2 && path[0] == '.' && path[1] == '.')
    {
        Transform* father = transform.GetParent();
        // A path ending in ".." gives the father itself, which is null for a root; going further
        // up from a root fails the same way.
        if (separator == nullptr || father == nullptr)
            return father;
        return FindRelativeTransformWithPath(*father, separator + 1);
    }

    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        if (child == nullptr)
            continue;
        std::string const& name = child->GetName();
        if (name.size() != length || std::memcmp(name.data(), path, length) != 0)
            continue;
        if (separator == nullptr)
            return child;
        // The first child with a matching name decides: if the rest is not found below it, later
        // siblings of the same name are not tried.
        return FindRelativeTransformWithPath(*child, separator + 1);
    }
    return nullptr;
}

namespace
{
// Looks for a game object whose whole name starts the path, then follows the rest below it. For
// "Arm/Hand" an object "Arm" fits, since a slash comes next, but "Ar" does not, since an "m" does.
// With rooted set, only transforms without a father can start the path.
Transform* FindActiveTransformInList(List& list, char const* path, size_t pathLength, bool rooted)
{
    for (List::iterator it = list.begin(); it != list.end(); ++it)
    {
        GameObject* gameObject = static_cast<ListNode<GameObject*>&>(*it).GetData();
        std::string const& name = gameObject->GetName();
        // The length is checked first so that the comparison stays within the path.
        if (name.size() > pathLength || std::memcmp(path, name.data(), name.size()) != 0)
            continue;
        // A name as long as the path makes this read the terminating zero, which means the whole
        // path is used up.
        char next = path[name.size()];
        if (next != '/' && next != '\0')
            continue;
        Transform* transform = gameObject->QueryComponent<Transform>();
        if (transform == nullptr || (rooted && transform->GetParent() != nullptr))
            continue;
        Transform* found = next == '\0' ? transform : FindRelativeTransformWithPath(*transform, path + name.size() + 1);
        // Unlike the search among children, a miss or an inactive result moves on to the next
        // object, so a later one of the same name can still match.
        if (found != nullptr && found->IsActive())
            return found;
    }
    return nullptr;
}
} // namespace

Transform* FindActiveTransformWithPath(char const* path)
{
    // A missing path, an empty one and a lone slash name no object.
    if (path == nullptr || path[0] == '\0' || (path[0] == '/' && path[1] == '\0'))
        return nullptr;
    bool rooted = path[0] == '/';
    // The slash is dropped because object names are compared from the first character; rooted
    // remembers that it was there.
    if (rooted)
        ++path;
    Krelo::GameObjectList& lists = Krelo::GetGameObjectManager();
    size_t pathLength = std::strlen(path);
    // The first list takes precedence: the second is searched only when the first yields nothing.
    Transform* found = FindActiveTransformInList(lists.first, path, pathLength, rooted);
    return found != nullptr ? found : FindActiveTransformInList(lists.second, path, pathLength, rooted);
}

IMPLEMENT_CLASS(Transform)
IMPLEMENT_OBJECT_SERIALIZE(Transform)
