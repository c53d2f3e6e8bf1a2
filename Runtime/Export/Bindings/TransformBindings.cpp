// The bindings of transforms: local and world position, rotation and scale, the parent link and the
// children, point and direction conversions, looking at a point and turning about an axis. Every call
// resolves the transform first; a dead one raises the null-reference exception.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

#include <string>

namespace
{
template <class Result, class Body> Result WithTransform(MonoObject* self, Body&& body)
{
    return InvokeBinding<Result>([&] { return body(GetReference<Transform>(self)); });
}
} // namespace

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
KRELO_TRANSFORM_GET(Vector3f, GetWorldScaleLossy, GetWorldScaleLossy)
KRELO_TRANSFORM_GET(Matrix4x4f, GetWorldToLocalMatrix, GetWorldToLocalMatrix)
KRELO_TRANSFORM_GET(Matrix4x4f, GetLocalToWorldMatrix, GetLocalToWorldMatrix)
KRELO_TRANSFORM_GET(int, Get_Custom_PropChildCount, GetChildrenCount)
#undef KRELO_TRANSFORM_GET
#undef KRELO_TRANSFORM_SET

// Points and directions arrive by address
#define KRELO_TRANSFORM_CONVERT(Native)                                                             \
    KRELO_BINDING Vector3f Transform_##Native(MonoObject* self, Vector3f const& value)              \
    {                                                                                               \
        return WithTransform<Vector3f>(self, [&](Transform& t) { return t.Native(value); });        \
    }
KRELO_TRANSFORM_CONVERT(TransformDirection)
KRELO_TRANSFORM_CONVERT(InverseTransformDirection)
KRELO_TRANSFORM_CONVERT(TransformPoint)
KRELO_TRANSFORM_CONVERT(InverseTransformPoint)
#undef KRELO_TRANSFORM_CONVERT

KRELO_BINDING MonoObject* Transform_GetParent(MonoObject* self)
{
    return WithTransform<MonoObject*>(self, [](Transform& t) { return ObjectToMonoObjectImpl(t.GetParent()); });
}

// Null, or a dead wrapper, makes the transform a root; world position, rotation and scale stay
KRELO_BINDING void Transform_SetParent(MonoObject* self, MonoObject* parent)
{
    WithTransform<int>(self, [&](Transform& t) { t.SetParent(GetOptionalReference<Transform>(parent)); return 0; });
}

KRELO_BINDING MonoObject* Transform_Get_Custom_PropRoot(MonoObject* self)
{
    return WithTransform<MonoObject*>(self, [](Transform& t) { return ObjectToMonoObjectImpl(&t.GetRoot()); });
}

// True for the parent itself too
KRELO_BINDING MonoBoolean Transform_CUSTOM_IsChildOf(MonoObject* self, MonoObject* parent)
{
    return WithTransform<MonoBoolean>(self, [&](Transform& t) -> MonoBoolean {
        return IsChildOrSameTransform(t, GetReference<Transform>(parent));
    });
}

// Each detached child leaves the list, so the first child is taken until none is left
KRELO_BINDING void Transform_CUSTOM_DetachChildren(MonoObject* self)
{
    WithTransform<int>(self, [](Transform& t) {
        while (t.GetChildrenCount() > 0)
            if (!t.GetChild(0)->SetParent(nullptr))
                break;
        return 0;
    });
}

// A '/'-separated path of child names below this transform; null when nothing matches
KRELO_BINDING MonoObject* Transform_CUSTOM_Find(MonoObject* self, MonoString* name)
{
    return WithTransform<MonoObject*>(self, [&](Transform& t) {
        const std::string path = MonoStringToCpp(name);
        return ObjectToMonoObjectImpl(FindRelativeTransformWithPath(t, path.c_str()));
    });
}

KRELO_BINDING void Transform_CUSTOM_LookAt(MonoObject* self, Vector3f const& target, Vector3f const& up)
{
    WithTransform<int>(self, [&](Transform& t) {
        const Vector3f direction = target - t.GetPosition();
        Quaternionf rotation = Quaternionf::identity();
        if (!LookRotationToQuaternion(direction, up, &rotation))
        {
            // Along the up vector (or degenerate): turn the z axis onto the direction, if there is one.
            const float length = Magnitude(direction);
            if (!(length > Vector3f::epsilon))
                return 0;
            Matrix3x3f m;
            m.SetFromToRotation(Vector3f::zAxis, direction / length);
            MatrixToQuaternion(m, rotation);
        }
        t.SetRotationSafe(rotation);
        return 0;
    });
}

KRELO_BINDING void Transform_CUSTOM_RotateAround(MonoObject* self, Vector3f const& axis, float angle)
{
    WithTransform<int>(self, [&](Transform& t) { t.RotateAroundSafe(axis, angle); return 0; });
}

KRELO_BINDING void Transform_CUSTOM_RotateAroundLocal(MonoObject* self, Vector3f const& axis, float angle)
{
    WithTransform<int>(self, [&](Transform& t) { t.RotateAroundLocalSafe(axis, angle); return 0; });
}
