// The bindings of skinned mesh renderers: mesh, bones per vertex, normal skinning, skinning while off
// screen, and the bone transforms in the order of the mesh's bone indices.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Mono/MonoManager.h"

#include <vector>

namespace
{
// Each binding below resolves its object here, so a body gets a native SkinnedMeshRenderer
// reference and never handles the managed wrapper. Setters have nothing to answer, so they use int
// as Result and return a dummy 0.
template <class Result, class Body> Result WithSkin(MonoObject* self, Body&& body)
{
    return With<SkinnedMeshRenderer, Result>(self, std::forward<Body>(body));
}
} // namespace

KRELO_BINDING MonoObject* SkinnedMeshRenderer_Get_Custom_PropSharedMesh(MonoObject* self)
{
    return WithSkin<MonoObject*>(self, [](SkinnedMeshRenderer& renderer) { return ObjectToMonoObjectImpl(renderer.GetMesh()); });
}

KRELO_BINDING void SkinnedMeshRenderer_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* mesh)
{
    WithSkin<int>(self, [&](SkinnedMeshRenderer& renderer) {
        // The mesh is an optional reference, unlike self: a null mesh is passed on as an empty
        // PPtr instead of raising.
        renderer.SetMesh(PPtr<Mesh>(GetOptionalReference<Mesh>(mesh)));
        return 0;
    });
}

KRELO_BINDING int SkinnedMeshRenderer_Get_Custom_PropQuality(MonoObject* self)
{
    return WithSkin<int>(self, [](SkinnedMeshRenderer& renderer) { return renderer.GetQuality(); });
}

KRELO_BINDING void SkinnedMeshRenderer_Set_Custom_PropQuality(MonoObject* self, int quality)
{
    WithSkin<int>(self, [&](SkinnedMeshRenderer& renderer) {
        // The script's number goes on as it came; this binding applies no range of its own.
        renderer.SetQuality(quality);
        return 0;
    });
}

KRELO_BINDING bool SkinnedMeshRenderer_Get_Custom_PropSkinNormals(MonoObject* self)
{
    return WithSkin<bool>(self, [](SkinnedMeshRenderer& renderer) { return renderer.GetSkinNormals(); });
}

KRELO_BINDING void SkinnedMeshRenderer_Set_Custom_PropSkinNormals(MonoObject* self, bool skin)
{
    WithSkin<int>(self, [&](SkinnedMeshRenderer& renderer) {
        renderer.SetSkinNormals(skin);
        return 0;
    });
}

KRELO_BINDING bool SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen(MonoObject* self)
{
    return WithSkin<bool>(self, [](SkinnedMeshRenderer& renderer) { return renderer.GetUpdateWhenOffscreen(); });
}

KRELO_BINDING void SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen(MonoObject* self, bool update)
{
    WithSkin<int>(self, [&](SkinnedMeshRenderer& renderer) {
        renderer.SetUpdateWhenOffscreen(update);
        return 0;
    });
}

KRELO_BINDING MonoArray* SkinnedMeshRenderer_Get_Custom_PropBones(MonoObject* self)
{
    return WithSkin<MonoArray*>(self, [](SkinnedMeshRenderer& renderer) {
        std::vector<PPtr<Transform>> const& bones = renderer.GetBones();
        // The array is typed as Transform and has one slot per bone, so the mesh's bone index i
        // finds its transform in slot i.
        MonoArray* array = mono_array_new(mono_domain_get(), GetMonoManager()->ClassIDToMonoClass(ClassID(Transform)),
                                          bones.size());
        // The store goes through mono_array_setref because the garbage collector has to be told of
        // references written into a managed array.
        for (size_t i = 0; i < bones.size(); i++)
            mono_array_setref(array, i, ObjectToMonoObjectImpl(static_cast<Transform*>(bones[i])));
        return array;
    });
}

KRELO_BINDING void SkinnedMeshRenderer_Set_Custom_PropBones(MonoObject* self, MonoArray* bones)
{
    WithSkin<int>(self, [&](SkinnedMeshRenderer& renderer) {
        // Sized to the whole array up front, so empty entries keep their slot. {A, null, B} stays
        // three long with B at index 2; dropping the null would move B to 1 and bind its vertices
        // to the wrong bone.
        std::vector<PPtr<Transform>> references(static_cast<size_t>(mono_array_length_safe(bones)));
        for (size_t i = 0; i < references.size(); i++)
            references[i] = GetOptionalReference<Transform>(mono_array_get(bones, MonoObject*, i));
        // The list replaces the old one in a single call, after every entry has been resolved, so
        // an exception on the way leaves the renderer's bones as they were.
        renderer.SetBones(references);
        return 0;
    });
}
