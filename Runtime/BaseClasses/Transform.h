#pragma once

// The component that places a game object: local position, rotation and scale relative to a parent
// transform, and the ordered child transforms. World values are not cached: every world query walks the
// parent chain (while one change is announced, world matrices computed are shared, and inside a
// TransformQueryScope world rotation-and-scale matrices). Every change that moves a transform sends
// kTransformChanged with a change mask to its game object and, recursively, to all its children.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Math/Vector3.h"

#include <vector>

class Transform : public Krelo::Component
{
public:
    REGISTER_DERIVED_CLASS(Transform, Krelo::Component)
    DECLARE_OBJECT_SERIALIZE()

    typedef std::vector<ImmediatePtr<Transform>> TransformComList;
    typedef TransformComList::iterator iterator;

    // Change-mask bits of kTransformChanged; children receive the mask with kPositionChanged added.
    enum
    {
        kPositionChanged = 1,
        kRotationChanged = 2,
        kScaleChanged = 8,
        kAllChanged = kPositionChanged | kRotationChanged | kScaleChanged
    };

    // SetParent option: keep the world position, rotation and scale.
    enum { kWorldPositionStays = 1 };

    explicit Transform(ObjectCreationMode mode);
    // Destroys the game objects of the children, then leaves the parent.
    virtual ~Transform() override;

    // With bit 0 of the mode clear, announces the pose (mask 11).
    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Repairs loaded data: non-finite numbers, the rotation's length, the parent and child lists.
    virtual void CheckConsistency() override;
    // The parent and child lists' part of CheckConsistency: a father chain that loops back here is cut,
    // the father lists this transform, and children that can't be loaded or name another father leave
    // the list (each with an error). A loaded level runs it on every transform.
    void CheckHierarchyConsistency();
    // Identity pose; no message.
    virtual void Reset() override;
    // 8 when the game object takes kTransformChanged.
    virtual int CalculateSupportedMessages() override;
    // Announces the pose (mask 11).
    virtual void Activate() override;

    // World queries.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Vector3f TransformPoint(Vector3f const& point) const;
    Vector3f InverseTransformPoint(Vector3f const& point) const;
    Vector3f TransformDirection(Vector3f const& direction) const;
    Vector3f InverseTransformDirection(Vector3f const& direction) const;

    Matrix4x4f GetLocalToWorldMatrix() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    // Both of the above from one walk up the hierarchy.
    void GetLocalToWorldAndWorldToLocalMatrixNoScale(Matrix4x4f& localToWorld, Matrix4x4f& worldToLocal) const;
    // Fills the local-to-world matrix; returns the chain's combined type (bit 8 only for an odd number of
    // negative world scale factors).
    TransformType CalculateTransformMatrix(Matrix4x4f& matrix) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    // World scale in the transform's own rotated frame.
    Matrix3x3f GetWorldScale() const;
    Vector3f GetWorldScaleLossy() const;

    Transform& GetRoot();
    // Null for a root.
    Transform* GetParent() const { return Krelo::ResolveSceneLink(m_Father); }
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    // Null for an index outside the list or a child that cannot be resolved.
    Transform* GetChild(int index) const;
    // The position of a child in the child list, or the end.
    iterator Find(Transform const* child);
    iterator begin() { return m_Children.begin(); }
    iterator end() { return m_Children.end(); }

    // Local and world changes; each sends the mask of its kind.
    Vector3f const& GetLocalPosition() const { return m_LocalPosition; }
    Quaternionf const& GetLocalRotation() const { return m_LocalRotation; }
    Vector3f const& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(Vector3f const& position);
    void SetPosition(Vector3f const& position);
    void SetPositionWithoutNotification(Vector3f const& position);
    void SetLocalRotationSafe(Quaternionf const& rotation);
    void SetRotation(Quaternionf const& rotation);
    void SetRotationSafe(Quaternionf const& rotation);
    void SetPositionAndRotationSafe(Vector3f const& position, Quaternionf const& rotation);
    void SetPositionAndRotationSafeWithoutNotification(Vector3f const& position, Quaternionf const& rotation);
    // As SetPositionAndRotationSafe, but a pose that leaves the local position and rotation exactly as they
    // were changes nothing and sends no message; false then.
    bool SetPositionAndRotationSafeIfChanged(Vector3f const& position, Quaternionf const& rotation);
    void SetLocalScale(Vector3f const& scale);
    void SetWorldRotationAndScale(Matrix3x3f const& worldRotationAndScale);
    // Angles in radians.
    void RotateAroundLocal(Vector3f const& axis, float angle);
    void RotateAroundLocalSafe(Vector3f const& axis, float angle);
    void RotateAroundSafe(Vector3f const& worldAxis, float angle);

    // False (and nothing changes) when the parent is this transform or one of its descendants, or when
    // either is a data template.
    bool SetParent(Transform* parent, int options = kWorldPositionStays);

    // kTransformChanged with mask to the game object (when it takes it), mask | 1 to every child.
    void SendTransformChanged(int mask);
    // To this transform's game object, then depth first to the children's.
    void BroadcastMessageAny(MessageIdentifier const& message, MessageData& data);
    // Leaves the father's child list; the father link stays.
    void RemoveFromParent();
    void RecalculateTransformType();
    TransformType GetTransformType() const { return m_InternalTransformType; }

    // Written directly by animation, which then sends kTransformChanged itself.
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;

private:
    // Whether the father chain, each father got by fatherOf, loops back to this transform.
    template <typename FatherOf>
    bool LoopsBackHere(FatherOf const& fatherOf) const;
    // Leaves the father's child list and becomes a root, with an error.
    void CutFromLoopingFather();
    // SendTransformChanged's walk of the hierarchy.
    void AnnounceTransformChanged(int mask);
    // The local position and rotation that put the transform at the world pose under its current parent.
    void LocalPositionAndRotationOf(Vector3f const& position, Quaternionf const& rotation, Vector3f& localPosition,
                                    Quaternionf& localRotation) const;

    TransformType m_InternalTransformType;
    mutable TransformComList m_Children;
    mutable ImmediatePtr<Transform> m_Father;
};

// While one lives, world rotation-and-scale matrices computed are shared (the world scale of a deep
// hierarchy's transforms takes its fathers'); any change to a transform forgets them, and so does the
// last scope's end.
class TransformQueryScope
{
public:
    TransformQueryScope();
    ~TransformQueryScope();
    TransformQueryScope(TransformQueryScope const&) = delete;
    TransformQueryScope& operator=(TransformQueryScope const&) = delete;
};

// Number of ancestors; 0 for a root.
int GetTransformDepth(Transform& transform);
// True when parent is transform or one of its ancestors.
bool IsChildOrSameTransform(Transform& transform, Transform& parent);
// The scale part of the local-to-world matrix (identity without scale); returns the chain's type.
TransformType CalculateScaleOnlyTransform(Transform& transform, Matrix4x4f& matrix);
// '/'-separated child names from transform; ".." is the father; a leading '/' searches from the roots
// of the active game objects.
Transform* FindRelativeTransformWithPath(Transform& transform, char const* path);
// The transform of an active game object found by a path whose first name is a game object's; a
// leading '/' requires that game object to be a root.
Transform* FindActiveTransformWithPath(char const* path);
