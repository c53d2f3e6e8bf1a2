// The mesh-drawing bindings of Graphics: meshes drawn at once with the current pass, and one-frame
// draws queued for a camera or for every camera of the frame.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Export/Bindings/PropertyBlockBinding.h"
#include "Runtime/Filters/Mesh/DrawUtil.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
// A one-frame renderer from the request: missing mesh, material or camera pass as none; the block's
// records are copied at the call.
void QueueMeshDraw(MonoObject* mesh, Matrix4x4f const& matrix, MonoObject* material, int layer, MonoObject* camera,
                   int subMesh, MonoObject* properties, MonoBoolean castShadows, MonoBoolean receiveShadows)
{
    Camera* target = GetOptionalReference<Camera>(camera);
    Mesh* drawn = GetOptionalReference<Mesh>(mesh);
    PPtr<Krelo::Material> used(GetOptionalReference<Krelo::Material>(material));
    // Reading the block first: a destroyed block raises before anything was made.
    MaterialPropertyBlock const* block = properties != nullptr ? &GetScriptPropertyBlock(properties) : nullptr;
    IntermediateRenderer* renderer =
        new IntermediateRenderer(matrix, drawn, used, layer, castShadows != 0, receiveShadows != 0, subMesh);
    if (block != nullptr)
        renderer->SetPropertyBlock(*block);
    AddIntermediateRenderer(renderer, target != nullptr ? &target->GetIntermediateRenderers() : nullptr);
}
} // namespace

KRELO_BINDING void Graphics_CUSTOM_Internal_DrawMeshNow1(MonoObject* mesh, Vector3f const& position,
                                                         Quaternionf const& rotation, int subMesh)
{
    InvokeBinding<int>([&] {
        DrawUtil::DrawMesh(GetReference<Mesh>(mesh), position, rotation, subMesh);
        return 0;
    });
}

KRELO_BINDING void Graphics_CUSTOM_Internal_DrawMeshNow2(MonoObject* mesh, Matrix4x4f const& matrix, int subMesh)
{
    InvokeBinding<int>([&] {
        DrawUtil::DrawMesh(GetReference<Mesh>(mesh), matrix, subMesh);
        return 0;
    });
}

KRELO_BINDING void Graphics_CUSTOM_Internal_DrawMeshTR(MonoObject* mesh, Vector3f const& position,
                                                       Quaternionf const& rotation, MonoObject* material, int layer,
                                                       MonoObject* camera, int subMesh, MonoObject* properties,
                                                       MonoBoolean castShadows, MonoBoolean receiveShadows)
{
    InvokeBinding<int>([&] {
        Matrix4x4f matrix;
        matrix.SetTR(position, rotation);
        QueueMeshDraw(mesh, matrix, material, layer, camera, subMesh, properties, castShadows, receiveShadows);
        return 0;
    });
}

KRELO_BINDING void Graphics_CUSTOM_Internal_DrawMeshMatrix(MonoObject* mesh, Matrix4x4f const& matrix,
                                                           MonoObject* material, int layer, MonoObject* camera,
                                                           int subMesh, MonoObject* properties,
                                                           MonoBoolean castShadows, MonoBoolean receiveShadows)
{
    InvokeBinding<int>([&] {
        QueueMeshDraw(mesh, matrix, material, layer, camera, subMesh, properties, castShadows, receiveShadows);
        return 0;
    });
}
