// The bindings of renderers (materials shared and instantiated, switches, shadows, lightmap index and
// tiling, bounds, visibility, drawing one pass) and of the frustum-plane geometry helpers.

#include <algorithm>

#include "Runtime/BaseClasses/GameObjectBounds.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Export/Bindings/ManagedArrays.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// The element type is the managed class registered for Material's class ID, so scripts get a typed
// material array. Its elements start as null, and the getters below fill them one slot at a time.
MonoArray* NewMaterialArray(size_t count)
{
    return mono_array_new(mono_domain_get(), GetMonoManager()->ClassIDToMonoClass(Krelo::Material::GetClassIDStatic()),
                          uintptr_t(count));
}

// Slot 0's material; none when the renderer has no slot.
Krelo::Material* FirstMaterial(Renderer& renderer)
{
    return renderer.GetMaterialCount() > 0 ? static_cast<Krelo::Material*>(renderer.GetMaterial(0)) : nullptr;
}

// The renderer's own copy of slot i's material, stored in the slot when it is new.
Krelo::Material* InstantiatedMaterial(Renderer& renderer, int slot)
{
    // A slot at or past the end counts as holding no material, so GetMaterial is not called for
    // it. With no slots at all, asking for slot 0 tests 0 < 0 and hands null to
    // GetInstantiatedMaterial.
    Krelo::Material* material = slot < renderer.GetMaterialCount() ? static_cast<Krelo::Material*>(renderer.GetMaterial(slot))
                                                                    : nullptr;
    Krelo::Material* own = Krelo::Material::GetInstantiatedMaterial(material, renderer);
    // Getting the same pointer back means the slot already holds what the renderer should use, so
    // nothing is written and repeated reads leave the slots alone.
    if (own != material)
    {
        // The slot has to exist before it is written, and the maximum keeps the slots behind it.
        // Slot 0 of three gives max(1, 3) = 3, while slot 0 of none gives max(1, 0) = 1.
        renderer.SetMaterialCount(std::max(slot + 1, renderer.GetMaterialCount()));
        renderer.SetMaterial(own, slot);
    }
    return own;
}

// Both single-material setters end here, so assigning through either one stores the given material
// itself and makes no copy.
void SetFirstMaterial(Renderer& renderer, MonoObject* material)
{
    // Makes sure slot 0 exists without cutting off further slots: a renderer with no slot gets
    // one, a renderer with four keeps four.
    renderer.SetMaterialCount(std::max(1, renderer.GetMaterialCount()));
    renderer.SetMaterial(GetOptionalReference<Krelo::Material>(material), 0);
}

// Replaces the whole slot list. The array's length becomes the slot count, so a shorter array
// drops the slots behind it and an empty one leaves none.
void SetMaterials(Renderer& renderer, MonoArray* materials)
{
    // Tested before the renderer is changed, so a null array raises with the old materials still
    // in place.
    if (materials == nullptr)
        RaiseNullException("");
    const int count = mono_array_length_safe(materials);
    // The count is set first because the loop writes slots 0 to count - 1, which must exist by
    // then.
    renderer.SetMaterialCount(count);
    // Elements go through the optional lookup, so a null element does not stop the loop halfway
    // with only some of the slots replaced.
    for (int i = 0; i < count; ++i)
        renderer.SetMaterial(GetOptionalReference<Krelo::Material>(mono_array_get(materials, MonoObject*, i)), i);
}
} // namespace

KRELO_BINDING MonoObject* Renderer_Get_Custom_PropSharedMaterial(MonoObject* self)
{
    // Hands out the material in slot 0 as it is, without the copying that the material getter
    // does, so changes made through it reach whatever else uses that material.
    return InvokeBinding<MonoObject*>([&] { return ObjectToMonoObjectImpl(FirstMaterial(GetReference<Renderer>(self))); });
}

KRELO_BINDING MonoArray* Renderer_Get_Custom_PropSharedMaterials(MonoObject* self)
{
    return InvokeBinding<MonoArray*>([&] {
        Renderer& renderer = GetReference<Renderer>(self);
        const int count = renderer.GetMaterialCount();
        // Array index i stands for slot i, and a renderer without slots gives an empty array, not
        // null.
        MonoArray* array = NewMaterialArray(size_t(count));
        for (int i = 0; i < count; ++i)
            mono_array_setref(array, i, ObjectToMonoObjectImpl(static_cast<Krelo::Material*>(renderer.GetMaterial(i))));
        return array;
    });
}

KRELO_BINDING void Renderer_Set_Custom_PropSharedMaterial(MonoObject* self, MonoObject* material)
{
    InvokeBinding<int>([&] {
        SetFirstMaterial(GetReference<Renderer>(self), material);
        return 0;
    });
}

// Does the same as the sharedMaterial setter. The two properties differ only when read, since the
// material getter may put a copy in the slot.
KRELO_BINDING void Renderer_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    InvokeBinding<int>([&] {
        SetFirstMaterial(GetReference<Renderer>(self), material);
        return 0;
    });
}

KRELO_BINDING void Renderer_Set_Custom_PropSharedMaterials(MonoObject* self, MonoArray* materials)
{
    InvokeBinding<int>([&] {
        SetMaterials(GetReference<Renderer>(self), materials);
        return 0;
    });
}

// Like the sharedMaterials setter, this stores the given materials uncopied; a later read of
// materials may then replace them with the renderer's own copies.
KRELO_BINDING void Renderer_Set_Custom_PropMaterials(MonoObject* self, MonoArray* materials)
{
    InvokeBinding<int>([&] {
        SetMaterials(GetReference<Renderer>(self), materials);
        return 0;
    });
}

// Reading this property can change the renderer: when slot 0's material is not yet its own, a copy
// is made, stored in the slot and returned. Code that only wants to look should read
// sharedMaterial.
KRELO_BINDING MonoObject* Renderer_Get_Custom_PropMaterial(MonoObject* self)
{
    return InvokeBinding<MonoObject*>(
        [&] { return ObjectToMonoObjectImpl(InstantiatedMaterial(GetReference<Renderer>(self), 0)); });
}

KRELO_BINDING MonoArray* Renderer_Get_Custom_PropMaterials(MonoObject* self)
{
    return InvokeBinding<MonoArray*>([&] {
        Renderer& renderer = GetReference<Renderer>(self);
        const int count = renderer.GetMaterialCount();
        MonoArray* array = NewMaterialArray(size_t(count));
        // Each slot is instantiated in turn, and a new copy is written back to the slot it came
        // from. As i stays below count, the resize inside asks for the count already there, so the
        // array length stays right.
        for (int i = 0; i < count; ++i)
            mono_array_setref(array, i, ObjectToMonoObjectImpl(InstantiatedMaterial(renderer, i)));
        return array;
    });
}

KRELO_BINDING MonoBoolean Renderer_Get_Custom_PropEnabled(MonoObject* self)
{
    return InvokeBinding<MonoBoolean>([&] { return MonoBoolean(GetReference<Renderer>(self).GetEnabled()); });
}

KRELO_BINDING void Renderer_Set_Custom_PropEnabled(MonoObject* self, MonoBoolean value)
{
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
    // The index is passed on as given, with no range test at this level.
    InvokeBinding<int>([&] {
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
        // The box is computed from the game object, not from this renderer alone. A renderer
        // attached to no game object reports a box of zero size at the origin.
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
        Renderer& renderer = GetReference<Renderer>(self);
        GfxDevice& device = GetGfxDevice();
        // Saves the device's current matrix, since the set-up below replaces it; the matching
        // PopMatrix after the draw gives the caller its matrix back.
        device.PushMatrix();
        // The world matrix as the queue sets it: a scaled renderer draws its scaled copy, so the matrix
        // holds position and rotation, the kind only the negative-scale bit.
        if (Transform* transform = renderer.QueryComponent<Transform>())
        {
            // Only filled because CalculateTransformMatrix needs somewhere to write. The draw uses
            // the returned kind and the matrix without scale.
            Matrix4x4f full;
            const TransformType kind = transform->CalculateTransformMatrix(full);
            GLSetupMatrix(transform->GetLocalToWorldMatrixNoScale(), kind & kNegativeScaleTransform);
        }
        // Without a Transform component the set-up above is skipped, and the pass is drawn with
        // the matrix the device already had.
        renderer.Render(pass);
        device.PopMatrix();
        return 0;
    });
}

// Fills the caller's array in place and returns nothing, so a script can reuse one array for many
// calls.
KRELO_BINDING void GeometryUtility_CUSTOM_Internal_ExtractPlanes(MonoArray* planes, Matrix4x4f const& worldToClip)
{
    InvokeBinding<int>([&] {
        if (planes == nullptr)
            RaiseNullException("");
        // The planes are written straight into the array's memory, where no managed bounds check
        // applies, so the length must be tested first. Five elements raise the exception; six or
        // more pass.
        if (mono_array_length_safe(planes) < 6)
            RaiseOutOfRangeException("The planes array must hold at least 6 planes.");
        // The cast treats the managed elements as native Plane values, so both sides must keep the
        // same size and field order.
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
        // Each set bit turns on the test against the plane of that index. Six planes give 63,
        // binary 111111; four give 1 + 2 + 4 + 8 = 15. The limit of 32 keeps the shift within the
        // mask's width, so planes from index 32 on take no part.
        if (view.size() == 6)
            mask = 63;
        else
            for (size_t i = 0; i < view.size() && i < 32; ++i)
                mask |= 1u << i;
        // The intersection call needs a place for its output mask; only its yes-or-no result goes
        // back to the script.
        UInt32 outMask = 0;
        return MonoBoolean(IntersectAABBFrustum(bounds, view.data(), mask, outMask));
    });
}
