#pragma once

// The physics kit's value types, flag words, descriptors and report interfaces. The kit is our own layer
// with the shape of a rigid-body SDK: an SDK makes scenes; a scene holds actors (static, or with a body),
// materials addressed by a 16-bit index, and answers ray and overlap queries; an actor holds shapes.
// Objects are made from descriptors that start from the kit's defaults. Flags, events and parameters
// carry fixed numbers that callers store and compare.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Types.h"

#include <memory>
#include <vector>

namespace kit
{
class Actor;
class Shape;
class TriangleMesh;
class ConvexMesh;
class Wheel;

struct Pose
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Quaternionf rotation{0.0f, 0.0f, 0.0f, 1.0f};
};

enum ShapeType
{
    kShapeSphere = 1,
    kShapeBox = 2,
    kShapeCapsule = 3,
    kShapeConvex = 5,
    kShapeMesh = 6,
    kShapeWheel = 7
};

// Shape flags.
enum ShapeFlags
{
    kTriggerOnEnter = 1,
    kTriggerOnLeave = 2,
    kTriggerOnStay = 4,
    kTriggerEnable = 7
};

// Trigger statuses handed to TriggerReport::OnTrigger.
enum TriggerStatus
{
    kTriggerEntered = 1,
    kTriggerLeft = 2,
    kTriggerStays = 4
};

// Body flags.
enum BodyFlags
{
    kBodyDisableGravity = 1,
    kBodyFrozenRotX = 0x10,
    kBodyFrozenRotY = 0x20,
    kBodyFrozenRotZ = 0x40,
    kBodyFrozenRot = 0x70,
    kBodyKinematic = 0x80
};

// Actor flags.
enum ActorFlags
{
    kActorDisableCollision = 1,
    kActorConeFriction = 0x20
};

// Contact pair events and report flags.
enum ContactEvents
{
    kNotifyOnStartTouch = 2,
    kNotifyOnEndTouch = 4,
    kNotifyOnTouch = 8
};

// Shape pair flags.
enum ShapePairFlags
{
    kIgnorePair = 1
};

// Material flags.
enum MaterialFlags
{
    kMaterialAnisotropic = 1,
    kMaterialDisableFriction = 0x10
};

// Combine modes of two materials' values; of two different modes the higher one applies.
enum CombineMode
{
    kCombineAverage = 0,
    kCombineMin = 1,
    kCombineMultiply = 2,
    kCombineMax = 3
};

enum ForceMode
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kSmoothImpulse = 3,
    kSmoothVelocityChange = 4,
    kAcceleration = 5
};

// SDK parameters (one set for every scene).
enum Parameter
{
    kSkinWidth = 1,
    kDefaultSleepLinVelSquared = 2,
    kDefaultSleepAngVelSquared = 3,
    kBounceThreshold = 4,
    kMaxAngularVelocity = 7,
    kParameterCount = 8
};

struct MaterialDesc
{
    float dynamicFriction = 0.0f;
    float staticFriction = 0.0f;
    float restitution = 0.0f;
    float dynamicFrictionV = 0.0f;
    float staticFrictionV = 0.0f;
    Vector3f dirOfAnisotropy{1.0f, 0.0f, 0.0f};
    unsigned flags = 0;
    int frictionCombineMode = kCombineAverage;
    int restitutionCombineMode = kCombineAverage;
};

// A tyre's force (newtons) against its slip: from zero it rises to the extremum, falls or rises to the
// asymptote and stays there; every value is scaled by the stiffness factor.
struct TireFunctionDesc
{
    float extremumSlip = 1.0f;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000.0f;
};

// Wheel flags: slips given as slip velocities (the only form the kit's wheels take).
enum WheelFlags
{
    kWheelLateralSlipVelocity = 2,
    kWheelLongitudalSlipVelocity = 4
};

// A spring and damper about a target: a joint's target angle, or a wheel's rest position as a fraction of
// its suspension travel (0 fully extended, 1 fully compressed) at which the spring pushes with no force.
struct SpringDesc
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetValue = 0.0f;
};

// What a wheel touched in the last step.
struct WheelContactData
{
    Vector3f contactPoint{0.0f, 0.0f, 0.0f};
    Vector3f contactNormal{0.0f, 0.0f, 0.0f};
    Vector3f longitudalDirection{0.0f, 0.0f, 0.0f};
    Vector3f lateralDirection{0.0f, 0.0f, 0.0f};
    float contactForce = 0.0f;
    float longitudalSlip = 0.0f;
    float lateralSlip = 0.0f;
};

struct ShapeDesc
{
    ShapeType type = kShapeBox;
    // Box: half extents. Sphere and capsule: radius. Capsule: the length of the segment between the cap
    // centres, along the shape's local y axis.
    Vector3f dimensions{1.0f, 1.0f, 1.0f};
    float radius = 1.0f;
    float height = 1.0f;
    // Convex: the cooked hull. Mesh: the cooked triangles (static and kinematic actors only). Shared with
    // every shape of the same mesh.
    std::shared_ptr<ConvexMesh> convexMesh;
    std::shared_ptr<TriangleMesh> triangleMesh;
    unsigned meshFlags = 0;
    // Wheel: radius is the wheel's radius; the suspension ray runs down the shape's local y axis from its
    // position over suspensionTravel plus the radius; the wheel rolls along local z.
    float suspensionTravel = 1.0f;
    SpringDesc suspension;
    TireFunctionDesc longitudalTireForceFunction;
    TireFunctionDesc lateralTireForceFunction;
    float inverseWheelMass = 1.0f;
    unsigned wheelFlags = 0;
    Pose localPose;
    unsigned flags = 0;
    int materialIndex = 0;
    int group = 0;
    void* userData = nullptr;
};

struct BodyDesc
{
    float mass = 0.0f;
    Vector3f massSpaceInertia{0.0f, 0.0f, 0.0f}; // zero: computed from the shapes
    Pose massLocalPose;                           // actor frame to centre-of-mass frame
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    Vector3f linearVelocity{0.0f, 0.0f, 0.0f};
    Vector3f angularVelocity{0.0f, 0.0f, 0.0f};
    unsigned flags = 0;
    int solverIterationCount = 4;
    float sleepLinearVelocity = -1.0f;  // negative: the SDK's default
    float sleepAngularVelocity = -1.0f; // negative: the SDK's default
    float maxAngularVelocity = -1.0f;   // negative: the SDK's default
    bool sleeping = false;
};

struct ActorDesc
{
    Pose globalPose;
    std::vector<ShapeDesc> shapes;
    BodyDesc const* body = nullptr; // null: a static actor
    void* userData = nullptr;
    int group = 0;
    unsigned flags = 0;
};

struct RaycastHit
{
    Shape* shape = nullptr;
    Vector3f worldImpact{0.0f, 0.0f, 0.0f};
    Vector3f worldNormal{0.0f, 0.0f, 0.0f};
    unsigned faceID = 0;
    float distance = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};

struct Ray
{
    Vector3f origin;
    Vector3f direction; // unit length
};

// One point of a touching pair: the pair's shapes at that point, world position, and the normal pointing
// from the second actor's surface towards the first actor.
struct ContactPoint
{
    Shape* shape0;
    Shape* shape1;
    Vector3f point;
    Vector3f normal;
};

struct ContactPair
{
    Actor* actors[2];
    Vector3f sumNormalForce;
    Vector3f sumFrictionForce;
    ContactPoint const* points;
    int pointCount;
};

// The scene calls the reports inside Simulate, after the step; they must not change the scene.
class TriggerReport
{
public:
    virtual ~TriggerReport() {}
    virtual void OnTrigger(Shape& triggerShape, Shape& otherShape, unsigned status) = 0;
};

class ContactReport
{
public:
    virtual ~ContactReport() {}
    virtual void OnContactNotify(ContactPair const& pair, unsigned events) = 0;
};

// Receives every hit of a ray; answers false to stop.
class RaycastReport
{
public:
    virtual ~RaycastReport() {}
    virtual bool OnHit(RaycastHit const& hit) = 0;
};

// Receives shapes in batches; answers false to stop.
class ShapesReport
{
public:
    virtual ~ShapesReport() {}
    virtual bool OnEvent(int count, Shape* const* shapes) = 0;
};

// Where the kit's errors, warnings and messages go.
class OutputStream
{
public:
    virtual ~OutputStream() {}
    virtual void ReportError(int code, char const* message, char const* file, int line) = 0;
    virtual void Print(char const* message) = 0;
};

enum ErrorCode
{
    kErrorInvalidParameter = 1,
    kErrorInvalidOperation = 2,
    kErrorWarning = 206
};
} // namespace kit
