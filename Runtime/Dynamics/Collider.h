#pragma once

// The base of the shape components. A collider owns at most one kit shape, on the actor of the nearest
// active rigidbody found on its game object or up the hierarchy (posed relative to that body), or else on a
// static actor of its own posed from its Transform. It carries the physic material, the trigger flag and
// the collision group (the game object's layer), and answers per-collider queries. The concrete classes
// build the shape description (their geometry, scaled by the Transform) and hand it to FinalizeCreate.

#include "Platform/PhysicsKit/PhysicsShape.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/DynamicsRecords.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

class PhysicMaterial;
class Rigidbody;
struct Ray;
class Transform;

class Collider : public Krelo::Component
{
public:
    REGISTER_DERIVED_ABSTRACT_CLASS(Collider, Krelo::Component)
    DECLARE_OBJECT_SERIALIZE()

    explicit Collider(ObjectCreationMode mode);
    ~Collider() override;
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Activate() override;
    void Deactivate(Krelo::DeactivateOperation operation) override;
    void SupportedMessagesDidChange(int supported) override;

    // Releases any old shape and builds the shape again.
    virtual void Create() = 0;
    // The Transform's scale changed: the geometry follows.
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    // Pose of the shape relative to the body's unscaled frame; false for a non-finite pose.
    virtual bool GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Matrix4x4f& matrix);
    // Static shapes: the world pose from the Transform.
    virtual void FetchPoseFromTransform();

    kit::Shape* GetShape() const { return m_Shape; }
    Rigidbody* GetRigidbody() const;
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<PhysicMaterial> material);
    void SetupLayer();
    AABB GetBounds() const;
    void ClosestPointOnBounds(Vector3f const& position, Vector3f& point, float& sqrDistance) const;
    bool Raycast(Ray const& ray, float distance, RaycastHit& hit) const;

    // The kit shape goes with its body's actor.
    void WillDestroyRigidbodyActor(Rigidbody* body);
    void DidDestroyRigidbodyActor(Rigidbody* body);

    Rigidbody* FindNewAttachedRigidbody();

protected:
    // Ends every concrete Create: places the shape on a body or a static actor of its own.
    void FinalizeCreate(kit::ShapeDesc& desc, bool keepMaterial);
    void FetchPoseFromTransformUtility(Vector3f const& centre);
    // Static shapes posed by a world matrix of their own: the static actor moves there (what names the
    // collider in the error of a non-finite pose).
    void FetchPoseFromMatrixUtility(Matrix4x4f const& world, char const* what);
    bool GetRelativeToParentPositionAndRotationUtility(Transform& own, Transform& body, Vector3f const& centre,
                                                       Matrix4x4f& matrix);
    // Stores the relative pose; false, with the error, when it is not finite.
    bool CheckRelativePose(Matrix4x4f const& pose, Matrix4x4f& matrix);
    // The shared handler of the transform-changed message for classes with a centre offset.
    void UpdateShapePose(int mask);
    // Only after CanMakeShape: a shape is posed and sized from the Transform.
    Transform& GetTransform() const;
    // Every concrete Create starts here: false, after releasing any shape and one error, when the game object
    // has no Transform (data may store one without it; a component needs one only when added in code).
    bool CanMakeShape();

    PPtr<PhysicMaterial> m_Material;
    kit::Shape* m_Shape;
    bool m_IsTrigger;
};

// The kit pose of a rotation and translation matrix (no scale).
kit::Pose PoseFromMatrix(Matrix4x4f const& matrix);
// True when no element of the matrix is NaN or infinite.
bool IsFinite(Matrix4x4f const& matrix);
