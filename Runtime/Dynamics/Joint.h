#pragma once

// The base of the joint components: ties the rigidbody of its game object to a connected rigidbody, or to
// the world when there is none, through one kit joint that it owns. It keeps the anchor and axis (in the
// game object's local space; the anchor scaled with the Transform), the connected body and the break limits
// (+infinity: unbreakable; the kit is handed the largest finite float instead), computes the joint frame in
// world space and each body's frame for the kit, and makes, updates and releases the kit joint as the
// component loads, activates and deactivates. Each kind fills its own descriptor in Create.
//
// The kit joint goes when the component deactivates or is destroyed, when the kit breaks it (the manager
// then sends "OnJointBreak" and destroys the component after the step) and when either body's actor goes:
// a rigidbody that loses its actor releases the joints on it first.

#include "Platform/PhysicsKit/PhysicsJoint.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Math/Vector3.h"

#include <limits>

class Transform;

class Joint : public Krelo::Component
{
public:
    REGISTER_DERIVED_ABSTRACT_CLASS(Joint, Krelo::Component)

    explicit Joint(ObjectCreationMode mode);
    ~Joint() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Activate() override;
    void Deactivate(Krelo::DeactivateOperation operation) override;

    // Store the value; a live kit joint gets the new frame at once.
    virtual void SetAxis(Vector3f const& axis) = 0;
    virtual void SetAnchor(Vector3f const& anchor) = 0;
    // The joint frame in world space.
    virtual void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;
    // Makes the kit joint, or hands a live one the component's values.
    virtual void Create() = 0;

    void SetConnectedBody(PPtr<Rigidbody> body);
    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }
    Vector3f const& GetAnchor() const { return m_Anchor; }
    Vector3f const& GetAxis() const { return m_Axis; }
    void SetBreakForce(float force);
    void SetBreakTorque(float torque);
    float GetBreakForce() const { return m_BreakForce; }
    float GetBreakTorque() const { return m_BreakTorque; }

    // Mode bit 1: normals and axes; bit 2: anchors.
    enum
    {
        kSetupAxes = 1,
        kSetupAnchors = 2
    };
    void SetupAxes(kit::JointDesc& desc, int mode) const;

    // For physics: the kit joint, its loss to a break, and its release when a body's actor goes.
    kit::Joint* GetKitJoint() const { return m_Joint; }
    void KitJointBroke() { m_Joint = nullptr; }
    void ReleaseKitJoint();
    // Whether the rigidbody is this joint's own or its connected body.
    bool UsesRigidbody(Rigidbody const& body) const;

    // The kit's value of a break limit: +infinity becomes the largest finite float.
    static float KitBreakLimit(float limit)
    {
        return limit == std::numeric_limits<float>::infinity() ? std::numeric_limits<float>::max() : limit;
    }

protected:
    // Fills break limits, user data and the actors (own body in slot 1 when swapped), releases a kit joint
    // whose actors changed and writes the frame when needed. False when there is no own body.
    bool FinalizeCreateImpl(kit::JointDesc& desc, bool swap);
    // The create protocol around the kind's fill step: saved live values, fill, finalise, apply or make.
    template <class Desc, class Fill> void CreateJoint(Fill const& fill, bool swap = false);
    // The frame-update pattern: a live kit joint gets the frame of the given mode.
    template <class Desc> void UpdateFrame(int mode);
    // Stores an axis or the anchor and updates a live kit joint's frame with a descriptor of the kind.
    template <class Desc> void StoreAxis(Vector3f& field, Vector3f const& value)
    {
        field = value;
        SetDirty();
        UpdateFrame<Desc>(kSetupAxes);
    }
    template <class Desc> void StoreAnchor(Vector3f const& anchor)
    {
        m_Anchor = anchor;
        SetDirty();
        UpdateFrame<Desc>(kSetupAnchors);
    }
    // The Transform, the world anchor and the local axis ((1, 0, 0) for a zero axis) of a frame; null
    // without a Transform.
    Transform* BeginGlobalHingeSpace(Vector3f& anchor, Vector3f& localAxis) const;
    // Which descriptor slot holds the own body's frame.
    virtual bool SwapsActors() const { return false; }
    // The connected body when it is a live rigidbody on an active game object.
    Rigidbody* GetActiveConnectedBody() const;

    template <class TransferFunction> void JointTransferPre(TransferFunction& transfer);
    template <class TransferFunction> void JointTransferPreNoAxis(TransferFunction& transfer);
    template <class TransferFunction> void JointTransferPost(TransferFunction& transfer);

    kit::Joint* m_Joint;
    Vector3f m_Anchor;
    Vector3f m_Axis;
    bool m_DidSetupAxes;
    float m_BreakForce;
    float m_BreakTorque;
    PPtr<Rigidbody> m_ConnectedBody;
};

// The local point, relative to the Transform's world pose, without removing scale.
Vector3f GlobalToLocalUnscaledSpace(Transform& transform, Vector3f const& point);

// The kit descriptors of the create protocol, one per joint kind.
template <class Desc, class Fill> void Joint::CreateJoint(Fill const& fill, bool swap)
{
    // 1. The kit's defaults, or the live joint's values while it simulates.
    Desc desc;
    if (m_Joint != nullptr && m_Joint->GetState() == kit::kJointSimulating)
        m_Joint->SaveToDesc(desc);
    // 2. The kind's own fields.
    fill(desc);
    // 3. Actors, limits and frame.
    if (!FinalizeCreateImpl(desc, swap))
        return;
    // 4. Apply to the live joint, or make one.
    if (m_Joint != nullptr)
    {
        m_Joint->LoadFromDesc(desc);
        if (m_Joint->GetState() != kit::kJointBroken)
            return;
        ReleaseKitJoint();
    }
    if (kit::Scene* active = GetDynamicsScene())
        m_Joint = active->CreateJoint(desc);
}

template <class Desc> void Joint::UpdateFrame(int mode)
{
    if (!IsActive() || m_Joint == nullptr)
        return;
    Desc desc;
    if (!m_Joint->SaveToDesc(desc))
        return;
    SetupAxes(desc, mode);
    m_Joint->LoadFromDesc(desc);
}
