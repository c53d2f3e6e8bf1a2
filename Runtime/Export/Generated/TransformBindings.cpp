// The bindings of transforms: local and world position, rotation and scale, looking at a point and
// turning about an axis. Every call resolves the transform first; a dead one raises the null-reference
// exception.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Export/Generated/BindingSupport.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// Resolves the transform and runs the body inside one InvokeBinding call, so an exception from
// either is raised in the same place. Result has to be named by the caller; setters use int and
// return 0.
template <class Result, class Body> Result WithTransform(MonoObject* self, Body&& body)
{
    return InvokeBinding<Result>([&] { return body(GetReference<Transform>(self)); });
}
} // namespace

// GET(Vector3f, GetPosition, GetPosition) defines Transform_GetPosition, which returns
// t.GetPosition() as a Vector3f value. The second argument forms the exported name, the third
// picks the native method.
#define KRELO_TRANSFORM_GET(Type, Native, Getter)                                                   \
    KRELO_BINDING Type Transform_##Native(MonoObject* self)                                         \
    {                                                                                               \
        return WithTransform<Type>(self, [](Transform& t) { return Type(t.Getter()); });            \
    }
#define KRELO_TRANSFORM_SET(Type, Native, Setter)                                                   \
    KRELO_BINDING void Transform_##Native(MonoObject* self, Type value)                             \
    {                                                                                               \
        WithTransform<int>(self, [&](Transform& t) { t.Setter(value); return 0; });                 \
    }

// The rotation setters go to the Safe variants of the native methods, while the getters use the
// plain ones.
KRELO_TRANSFORM_GET(Vector3f, GetPosition, GetPosition)
KRELO_TRANSFORM_SET(Vector3f, SetPosition, SetPosition)
KRELO_TRANSFORM_GET(Vector3f, GetLocalPosition, GetLocalPosition)
KRELO_TRANSFORM_SET(Vector3f, SetLocalPosition, SetLocalPosition)
KRELO_TRANSFORM_GET(Quaternionf, GetRotation, GetRotation)
KRELO_TRANSFORM_SET(Quaternionf, SetRotationSafe, SetRotationSafe)
KRELO_TRANSFORM_GET(Quaternionf, GetLocalRotation, GetLocalRotation)
KRELO_TRANSFORM_SET(Quaternionf, SetLocalRotationSafe, SetLocalRotationSafe)
KRELO_TRANSFORM_GET(Vector3f, GetLocalScale, GetLocalScale)
KRELO_TRANSFORM_SET(Vector3f, SetLocalScale, SetLocalScale)
#undef KRELO_TRANSFORM_GET
#undef KRELO_TRANSFORM_SET

KRELO_BINDING void Transform_CUSTOM_LookAt(MonoObject* self, Vector3f const& target, Vector3f const& up)
{
    WithTransform<int>(self, [&](Transform& t) {
        // Both points are in world space, so the result is applied as a world rotation at the end.
        const Vector3f direction = target - t.GetPosition();
        Quaternionf rotation = Quaternionf::identity();
        if (!LookRotationToQuaternion(direction, up, &rotation))
        {
            // Along the up vector (or degenerate): turn the z axis onto the direction, if there is one.
            const float length = Magnitude(direction);
            // Written as a negated comparison so that a NaN length also ends here. A target at the
            // transform's own position leaves the rotation unchanged.
            if (!(length > Vector3f::epsilon))
                return 0;
            Matrix3x3f m;
            // From the origin with target (0, 5, 0) and up (0, 1, 0), the length is 5 and z is
            // turned onto (0, 1, 0). The up vector plays no part here, so the roll is whatever
            // this rotation gives.
            m.SetFromToRotation(Vector3f::zAxis, direction / length);
            MatrixToQuaternion(m, rotation);
        }
        t.SetRotationSafe(rotation);
        return 0;
    });
}

KRELO_BINDING void Transform_CUSTOM_RotateAround(MonoObject* self, Vector3f const& axis, float angle)
{
    // Axis and angle are forwarded unchanged, with no unit conversion here.
    WithTransform<int>(self, [&](Transform& t) { t.RotateAroundSafe(axis, angle); return 0; });
}

KRELO_BINDING void Transform_CUSTOM_RotateAroundLocal(MonoObject* self, Vector3f const& axis, float angle)
{
    WithTransform<int>(self, [&](Transform& t) { t.RotateAroundLocalSafe(axis, angle); return 0; });
}
