#pragma once

// Conversions between the kit's value types and Bullet's, and the tags that tell the kit's collision
// objects apart (an actor's object, or a trigger shape's own object).

#include "Platform/PhysicsKit/KitTypes.h"

#include <btBulletDynamicsCommon.h>

namespace kit
{
enum ObjectKind
{
    kActorObject = 1,
    kTriggerObject = 2
};

inline btVector3 ToBt(Vector3f const& v)
{
    return btVector3(v.x, v.y, v.z);
}
inline btQuaternion ToBt(Quaternionf const& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline btTransform ToBt(Pose const& pose)
{
    return btTransform(ToBt(pose.rotation), ToBt(pose.position));
}
inline Vector3f FromBt(btVector3 const& v)
{
    return Vector3f(v.x(), v.y(), v.z());
}
inline Quaternionf FromBt(btQuaternion const& q)
{
    return Quaternionf(q.x(), q.y(), q.z(), q.w());
}
inline Pose FromBt(btTransform const& t)
{
    Pose pose;
    pose.position = FromBt(t.getOrigin());
    pose.rotation = FromBt(t.getRotation());
    return pose;
}

// The actor that owns a collision object of the kit.
Actor* ActorOfObject(btCollisionObject const* object);
// The shape that a hit or contact on a collision object names: the child of an actor's compound, or the
// trigger shape of a trigger object.
Shape* ShapeOfObject(btCollisionObject const* object, int childIndex);
} // namespace kit
