#pragma once

// A game object's local and world box, taken from its renderer, else from its mesh filter's mesh.
// Renderers, mesh filters and meshes live in the rendering layer above this one, which installs the
// hooks below at start-up; without hooks no game object has a box.

#include "Runtime/Math/AABB.h"

namespace Krelo
{
class Component;
class GameObject;
} // namespace Krelo

class GameObjectBoundsHooks
{
public:
    virtual ~GameObjectBoundsHooks() {}
    // The renderer's own enabled flag (m_Enabled).
    virtual bool IsRendererEnabled(Krelo::Component& renderer) = 0;
    // The local-space box of what the renderer draws.
    virtual void GetRendererLocalAABB(Krelo::Component& renderer, AABB& out) = 0;
    virtual void GetRendererWorldAABB(Krelo::Component& renderer, AABB& out) = 0;
    // The local bounds of the mesh filter's shared mesh; false when it holds none.
    virtual bool GetMeshFilterBounds(Krelo::Component& meshFilter, AABB& out) = 0;
};

// Null uninstalls; the hooks are not owned.
void SetGameObjectBoundsHooks(GameObjectBoundsHooks* hooks);

// The renderer's game object exists and is active, and the renderer is enabled.
bool HasAABB(Krelo::Component& renderer);
// False, and a zero box, when the game object has neither an enabled renderer nor a mesh.
bool CalculateLocalAABB(Krelo::GameObject& gameObject, AABB* out);
bool CalculateWorldAABB(Krelo::GameObject& gameObject, AABB* out);
AABB CalculateWorldAABB(Krelo::GameObject& gameObject);
