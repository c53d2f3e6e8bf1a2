// The bindings of renderers (switches, shadows, lightmap index and tiling, bounds, visibility, drawing
// one pass) and of the frustum-plane geometry helpers.

#include "Runtime/BaseClasses/GameObjectBounds.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Export/Generated/BindingSupport.h"
#include "Runtime/Export/Generated/ManagedArrays.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/Plane.h"

KRELO_BINDING MonoBoolean Renderer_Get_Custom_PropEnabled(MonoObject* self)
{
    // The renderer is resolved inside the lambda, so that the null-reference exception for a null
    // or dead one is raised within InvokeBinding. The other accessors follow the same pattern.
    return InvokeBinding<MonoBoolean>([&] { return MonoBoolean(GetReference<Renderer>(self).GetEnabled()); });
}

KRELO_BINDING void Renderer_Set_Custom_PropEnabled(MonoObject* self, MonoBoolean value)
{
    // A setter has nothing to hand back; the int and the return of 0 only give InvokeBinding a
    // result type.
    InvokeBinding<int>([&] {
        GetReference<Renderer>(self).SetEnabled(value != 0);
        return 0;
    });
}

KRELO_BINDING MonoBoolean Renderer_Get_Custom_PropCastShadows(MonoObject* self)
{
    return InvokeBinding<MonoBoolean>([&] { return MonoBoolean(GetReference<Renderer>(self).GetCastShadows()); });
}

KRELO_BINDING void Renderer_Set_Custom_PropCastShadows(MonoObject* self, MonoBoolean value)
{
    InvokeBinding<int>([&] {
        GetReference<Renderer>(self).SetCastShadows(value != 0);
        return 0;
    });
}

KRELO_BINDING MonoBoolean Renderer_Get_Custom_PropReceiveShadows(MonoObject* self)
{
    return InvokeBinding<MonoBoolean>(
        [&] { return MonoBoolean(GetReference<Renderer>(self).GetReceiveShadows()); });
}

KRELO_BINDING void Renderer_Set_Custom_PropReceiveShadows(MonoObject* self, MonoBoolean value)
{
    InvokeBinding<int>([&] {
        GetReference<Renderer>(self).SetReceiveShadows(value != 0);
        return 0;
    });
}

KRELO_BINDING int Renderer_Get_Custom_PropLightmapIndex(MonoObject* self)
{
    return InvokeBinding<int>([&] { return GetReference<Renderer>(self).GetLightmapIndexInt(); });
}

KRELO_BINDING void Renderer_Set_Custom_PropLightmapIndex(MonoObject* self, int value)
{
    InvokeBinding<int>([&] {
        // The index is forwarded as it comes, with no range check at this level.
        GetReference<Renderer>(self).SetLightmapIndexInt(value);
        return 0;
    });
}

KRELO_BINDING Vector4f Renderer_Get_Custom_PropLightmapTilingOffset(MonoObject* self)
{
    return InvokeBinding<Vector4f>([&] { return GetReference<Renderer>(self).GetLightmapTilingOffset(); });
}

KRELO_BINDING void Renderer_Set_Custom_PropLightmapTilingOffset(MonoObject* self, Vector4f value)
{
    InvokeBinding<int>([&] {
        GetReference<Renderer>(self).SetLightmapTilingOffset(value);
        return 0;
    });
}

KRELO_BINDING AABB Renderer_Get_Custom_PropBounds(MonoObject* self)
{
    return InvokeBinding<AABB>([&] {
        Renderer& renderer = GetReference<Renderer>(self);
        // The box is calculated from the game object that owns the renderer. Without a game object
        // the result is a zero-sized box at the origin, not an exception.
        Krelo::GameObject* go = renderer.GetGameObjectPtr();
        return go != nullptr ? CalculateWorldAABB(*go) : AABB(Vector3f::zero, Vector3f::zero);
    });
}

KRELO_BINDING MonoBoolean Renderer_Get_Custom_PropIsVisible(MonoObject* self)
{
    return InvokeBinding<MonoBoolean>([&] { return MonoBoolean(GetReference<Renderer>(self).IsVisibleInScene()); });
}

KRELO_BINDING void Renderer_CUSTOM_Render(MonoObject* self, int pass)
{
    InvokeBinding<int>([&] {
        // Resolved before the matrix push, so raising for a dead renderer leaves the device's
        // matrix stack as it was.
        Renderer& renderer = GetReference<Renderer>(self);
        // The renderer's world matrix onto the current view, one draw, the view back.
        Matrix4x4f objectToWorld, worldToObject;
        // The call fills both matrices, but only objectToWorld is needed for the draw.
        renderer.GetRenderData(objectToWorld, worldToObject);
        GfxDevice& device = GetGfxDevice();
        // Push and pop must stay paired around the draw: MultMatrix changes the current matrix,
        // and without the pop later draws would inherit this renderer's transform.
        device.PushMatrix();
        device.MultMatrix(objectToWorld.GetPtr());
        renderer.Render(pass);
        device.PopMatrix();
        return 0;
    });
}

KRELO_BINDING void GeometryUtility_CUSTOM_Internal_ExtractPlanes(MonoArray* planes, Matrix4x4f const& worldToClip)
{
    InvokeBinding<int>([&] {
        if (planes == nullptr)
            RaiseNullException("");
        // The native code gets only a raw pointer to element 0 and no length, so room for six
        // planes has to be established before it writes. Longer arrays are accepted.
        if (mono_array_length_safe(planes) < 6)
            RaiseOutOfRangeException("The planes array must hold at least 6 planes.");
        // sizeof(Plane) is the element stride, so the managed plane must have the same size and
        // layout as the native one.
        ExtractProjectionPlanes(worldToClip, reinterpret_cast<Plane*>(mono_array_addr_with_size(planes, sizeof(Plane), 0)));
        return 0;
    });
}

KRELO_BINDING MonoBoolean GeometryUtility_CUSTOM_TestPlanesAABB(MonoArray* planes, AABB const& bounds)
{
    return InvokeBinding<MonoBoolean>([&] {
        if (planes == nullptr)
            RaiseNullException("");
        ManagedArrayView<Plane> view(planes);
        // All six of a frustum, else one bit per given plane (the first 32).
        UInt32 mask = 0;
        // 63 is the six low bits, one per plane. For 3 planes the loop builds 1 | 2 | 4 = 7, an
        // empty array leaves 0 and so selects no plane, and of 40 planes only the first 32 get a
        // bit. The bound of 32 also keeps the shift defined, since a 32-bit value must not be
        // shifted by 32.
        if (view.size() == 6)
            mask = 63;
        else
            for (size_t i = 0; i < view.size() && i < 32; ++i)
                mask |= 1u << i;
        // The call needs somewhere to write its resulting mask; the value is dropped here.
        UInt32 outMask = 0;
        return MonoBoolean(IntersectAABBFrustum(bounds, view.data(), mask, outMask));
    });
}
