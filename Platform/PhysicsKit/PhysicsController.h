#pragma once

// Kit character controllers: upright capsules that move by sweep and slide instead of being simulated.
// A move runs three passes: up by the step offset (when there is sideways motion) and any upward motion,
// sideways with sliding along what it meets as walls, and down by the step taken plus any downward motion,
// sliding off surfaces steeper than the limit (judged by the face touched, not the contact normal). A step
// that lands higher than the step offset or meets a steep surface on its way down is undone and the move
// made without it. The
// capsule keeps the skin width from everything it touches. Each touched shape is reported once per move;
// the report can ask for a push of the touched body. A controller has a kinematic actor with its capsule,
// so bodies collide with it and queries see it.

#include "Platform/PhysicsKit/KitTypes.h"

#include <memory>
#include <vector>

class btCapsuleShape;

namespace kit
{
class Controller;
class ControllerManager;
class Scene;

// Collision flags of a move.
enum ControllerFlags
{
    kControllerCollisionSides = 1,
    kControllerCollisionUp = 2,
    kControllerCollisionDown = 4
};

// Answers of a hit report.
enum ControllerAction
{
    kControllerNoAction = 0,
    kControllerPush = 1
};

struct ControllerShapeHit
{
    Controller* controller;
    Shape* shape;
    Vector3f worldPos;
    Vector3f worldNormal;
    Vector3f dir;  // direction of the move that hit
    float length;  // length of that move
};

class ControllerHitReport
{
public:
    virtual ~ControllerHitReport() {}
    virtual int OnShapeHit(ControllerShapeHit const& hit) = 0;
};

struct CapsuleControllerDesc
{
    Vector3f position{0.0f, 0.0f, 0.0f}; // centre of the capsule
    float radius = 0.5f;
    float height = 1.0f;     // between the cap centres
    float slopeLimit = 0.707f; // cosine of the steepest walkable slope
    float skinWidth = 0.1f;
    float stepOffset = 0.5f;
    ControllerHitReport* callback = nullptr;
    void* userData = nullptr;
};

class Controller
{
public:
    ~Controller();

    // Moves by the displacement; returns ControllerFlags. Shapes whose group bit is not in activeGroups,
    // triggers and shapes whose group does not collide with the controller's are passed through. A move
    // shorter than minDistance does nothing. The hit report runs inside the move and may release this
    // controller: the move then ends at once and the controller goes when its outermost move returns.
    unsigned Move(Vector3f const& displacement, unsigned activeGroups, float minDistance);

    Vector3f GetPosition() const { return m_Position; }
    void SetPosition(Vector3f const& position);
    // The position as of the last UpdateControllers.
    Vector3f GetFilteredPosition() const { return m_Filtered; }
    Actor* GetActor() const { return m_Actor; }
    void SetStepOffset(float offset) { m_StepOffset = offset; }
    float GetStepOffset() const { return m_StepOffset; }
    // Whether other objects collide with the controller's actor.
    void SetCollision(bool enabled);
    void SetRadius(float radius);
    void SetHeight(float height);
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    float GetSlopeLimit() const { return m_SlopeLimit; }
    float GetSkinWidth() const { return m_SkinWidth; }
    void* userData = nullptr;

private:
    friend class ControllerManager;
    Controller(ControllerManager& manager, Scene& scene, CapsuleControllerDesc const& desc);
    enum Pass
    {
        kPassUp,
        kPassSide,
        kPassDown
    };
    // Sweeps along the motion with up to four slides; returns the distance covered along the motion's
    // first direction and adds the pass's flags.
    float SweepAndSlide(Vector3f const& motion, Pass pass, unsigned groups, unsigned& flags, Vector3f const& moveDir,
                        float moveLength);
    // The up, side and down passes of a move with the given step.
    unsigned Passes(Vector3f const& displacement, Vector3f const& side, float step, unsigned groups,
                    Vector3f const& dir, float length);
    void Report(Shape& shape, Vector3f const& point, Vector3f const& normal, Vector3f const& dir, float length);
    // Whether the face of the shape that the capsule touches at the point is walkable; the point's height
    // becomes that face's there.
    bool Walkable(Shape const& shape, Vector3f& point, Vector3f const& normal) const;
    void RebuildShape();

    ControllerManager* m_Manager;
    Scene* m_Scene;
    Actor* m_Actor = nullptr;
    std::unique_ptr<btCapsuleShape> m_Sweep;
    Vector3f m_Position;
    Vector3f m_Filtered;
    float m_Radius;
    float m_Height;
    float m_SlopeLimit;
    float m_SkinWidth;
    float m_StepOffset;
    ControllerHitReport* m_Callback;
    std::vector<Shape*> m_Reported;
    // Moves in progress (a hit report may move again), and whether the controller was released in one.
    int m_MoveDepth = 0;
    bool m_Released = false;
    // Where the last down pass stood on walkable ground, and whether it met a steeper surface.
    Vector3f m_Landing{0.0f, 0.0f, 0.0f};
    bool m_SteepBelow = false;
};

// Makes and releases controllers and filters their positions once per frame.
class ControllerManager
{
public:
    ~ControllerManager();
    Controller* CreateController(Scene& scene, CapsuleControllerDesc const& desc);
    // A controller released inside its own move reports nothing more and goes when that move returns.
    void ReleaseController(Controller& controller);
    // Releases every controller of the scene, before the scene goes.
    void ReleaseControllersOf(Scene& scene);
    void UpdateControllers();
    bool IsControllerActor(Actor const* actor) const;
    int GetNbControllers() const { return int(m_Controllers.size()); }

private:
    friend class Controller;
    void Erase(Controller& controller);
    std::vector<std::unique_ptr<Controller>> m_Controllers;
};
} // namespace kit
