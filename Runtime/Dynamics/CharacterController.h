#pragma once

// A character controller: the game object moves as an upright kit capsule controller that collides and
// slides, climbs steps up to m_StepOffset and refuses slopes steeper than m_SlopeLimit, without being a
// rigidbody. Move writes the kit's position to the Transform silently; UpdateControllers (once per frame,
// after the scripts' update) writes the filtered positions with notification. SimpleMove adds gravity and
// keeps the last grounded horizontal speed in the air. Each shape the capsule touches during a move is
// reported once through the hit sender, which the script layer installs to deliver
// "OnControllerColliderHit"; a receiver can ask for a push of the touched body. A receiver may change the
// controller: sizes, centre and slope limit then rebuild the kit controller after the move, and a release
// (deactivation, destruction) ends the kit move at once.

#include "Platform/PhysicsKit/PhysicsController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Utilities/LinkedList.h"

#include <utility>

class CharacterController;

// A shape hit of a move, as the script record carries it.
struct ControllerColliderHit
{
    CharacterController* controller;
    Collider* collider;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

// Delivers a hit to the controller's game object; returns whether a receiver asked for a push.
using ControllerHitSender = bool (*)(CharacterController& controller, ControllerColliderHit const& hit);
void SetControllerHitSender(ControllerHitSender sender);

class CharacterController : public Collider
{
public:
    REGISTER_DERIVED_CLASS(CharacterController, Collider)
    DECLARE_OBJECT_SERIALIZE()

    explicit CharacterController(ObjectCreationMode mode);
    ~CharacterController() override;
    static void InitializeClass();

    void Reset() override;
    void Create() override;
    void ScaleChanged() override;
    void Cleanup() override;

    // Collision flags of the move (1 sides, 2 above, 4 below); 0 without a kit controller or for a
    // non-finite motion, which is refused with an error.
    int Move(Vector3f const& motion);
    bool SimpleMove(Vector3f const& speed);
    bool IsGrounded() const { return (m_CollisionFlags & kit::kControllerCollisionDown) != 0; }
    int GetCollisionFlags() const { return m_CollisionFlags; }
    Vector3f GetVelocity() const { return m_Velocity; }
    Vector3f GetWorldCenterPosition() const;
    // (radius, segment height) handed to the kit.
    std::pair<float, float> GetGlobalExtents() const;

    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetSlopeLimit(float degrees);
    float GetStepOffset() const { return m_StepOffset; }
    void SetStepOffset(float offset);
    Vector3f const& GetCenter() const { return m_Center; }
    void SetCenter(Vector3f const& centre);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetDetectCollisions(bool detect);
    float GetSkinWidth() const { return m_SkinWidth; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    kit::Controller* GetKitController() const { return m_Controller; }
    void TransformChanged(int mask);

    // Once per frame: the kit filters the positions, and the Transforms follow with notification.
    static void UpdateControllers();
    // Before the kit goes: every kit controller is released.
    static void ReleaseAllControllers();

private:
    void ApplyExtents();
    Vector3f ScaledCenter() const;

    kit::Controller* m_Controller;
    float m_MinMoveDistance;
    float m_SkinWidth;
    float m_SlopeLimit;
    float m_StepOffset;
    float m_Height;
    float m_Radius;
    Vector3f m_Center;
    bool m_DetectCollisions;
    float m_VerticalSpeed;
    Vector3f m_Velocity;
    Vector3f m_SimpleMoveVelocity;
    int m_CollisionFlags;
    ListNode<CharacterController*> m_ControllerNode;
    // Moves in progress: hit receivers run inside them, so a rebuild they ask for waits for the move's end.
    int m_MoveDepth;
    bool m_RebuildPending;
};
