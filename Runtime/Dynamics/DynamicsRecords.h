#pragma once

// The records physics hands to scripts and messages: ray hits, contact points and collisions. RaycastHit
// and ContactPoint have the field order of their managed value types; a collider or rigidbody field holds
// the engine object, which the script bindings replace by its managed object.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Types.h"

class Collider;
class Rigidbody;

// The smallest radius, height or length, and the smallest mass, handed to the physics kit.
inline constexpr float kMinSize = 0.00001f;
inline constexpr float kMinMass = 0.00001f;

struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    UInt32 faceID;
    float distance;
    Vector2f uv;
    Collider* collider;
};

struct ContactPoint
{
    Vector3f point;
    Vector3f normal;
    Collider* thisCollider;
    Collider* otherCollider;
};

// One contact pair of a step as the collision messages carry it. flipped is false while the record goes to
// the first party (rigidbody A, or collider A) and true while it goes to the second.
struct Collision
{
    UInt32 events; // 2 started touching, 4 stopped touching, 8 touching
    bool flipped;
    Rigidbody* rigidbodyA;
    Rigidbody* rigidbodyB;
    Collider* colliderA;
    Collider* colliderB;
    Vector3f normalForceSum;
    Vector3f frictionForceSum;
    Vector3f relativeVelocity; // A's velocity minus B's; a static side counts zero
    // Each point as seen from A: this collider on A's side, the normal pointing from B towards A.
    ContactPoint const* contacts;
    int contactCount;
};
