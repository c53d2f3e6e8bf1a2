/*
 * Finds a game object's box by asking the installed hooks, first about an enabled renderer and
 * then about the mesh filter's mesh. The renderer supplies a ready box in either space, while mesh
 * bounds are local and go through the transform's matrix to reach world space. When neither source
 * answers, the box is set to zero and the result is false.
 */
#include "Runtime/BaseClasses/GameObjectBounds.h"

#include "Runtime/BaseClasses/Transform.h"

namespace
{
GameObjectBoundsHooks* gHooks = nullptr;

Krelo::Component* FindRendererWithAABB(Krelo::GameObject& gameObject)
{
    Krelo::Component* renderer = gameObject.QueryComponentImplementation(ClassID(Renderer));
    // Only the first renderer is considered: if it is disabled, a later one is not tried and the
    // caller falls back to the mesh.
    return renderer != nullptr && HasAABB(*renderer) ? renderer : nullptr;
}

bool GetMeshBounds(Krelo::GameObject& gameObject, AABB& out)
{
    Krelo::Component* meshFilter = gameObject.QueryComponentImplementation(ClassID(MeshFilter));
    return meshFilter != nullptr && gHooks != nullptr && gHooks->GetMeshFilterBounds(*meshFilter, out);
}

void SetZero(AABB* out)
{
    out->m_Center = Vector3f::zero;
    out->m_Extent = Vector3f::zero;
}
} // namespace

void SetGameObjectBoundsHooks(GameObjectBoundsHooks* hooks)
{
    gHooks = hooks;
}

bool HasAABB(Krelo::Component& renderer)
{
    Krelo::GameObject* gameObject = renderer.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && gHooks != nullptr && gHooks->IsRendererEnabled(renderer);
}

bool CalculateLocalAABB(Krelo::GameObject& gameObject, AABB* out)
{
    if (Krelo::Component* renderer = FindRendererWithAABB(gameObject))
    {
        // gHooks needs no null check here, because HasAABB has already required it.
        gHooks->GetRendererLocalAABB(*renderer, *out);
        return true;
    }
    if (GetMeshBounds(gameObject, *out))
        return true;
    SetZero(out);
    return false;
}

bool CalculateWorldAABB(Krelo::GameObject& gameObject, AABB* out)
{
    if (Krelo::Component* renderer = FindRendererWithAABB(gameObject))
    {
        gHooks->GetRendererWorldAABB(*renderer, *out);
        return true;
    }
    AABB local;
    // Mesh bounds can't be placed in the world without a transform, so a game object lacking one
    // gets the zero box here even though its local box may exist.
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform != nullptr && GetMeshBounds(gameObject, local))
    {
        Matrix4x4f matrix;
        TransformType type = transform->CalculateTransformMatrix(matrix);
        TransformAABB(local, matrix, type, *out);
        return true;
    }
    SetZero(out);
    return false;
}

AABB CalculateWorldAABB(Krelo::GameObject& gameObject)
{
    AABB box;
    // The result can be dropped because the box is written on failure too, as zero.
    CalculateWorldAABB(gameObject, &box);
    return box;
}
