/*
 * Two adapters pass effect raycasts on to the physics manager, looked up again on each call, so
 * with no manager a ray simply hits nothing; install and remove publish and withdraw them.
 */
#include "Runtime/Misc/Player/PhysicsEffectQueries.h"

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Effects/FlareManager.h"
#include "Runtime/Filters/Effects/FlareOcclusionQuery.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"

namespace
{
bool ParticleRaycast(const Vector3f& origin, const Vector3f& direction, float distance, UInt32 layerMask,
                     ParticleRayHit& hit)
{
    PhysicsManager* manager = GetPhysicsManager();
    RaycastHit found;
    // A miss or an absent manager returns before hit is written, so the caller's values stay as
    // they were.
    if (manager == nullptr || !manager->Raycast(Ray(origin, direction), distance, found, static_cast<int>(layerMask)))
        return false;
    hit.point = found.point;
    hit.normal = found.normal;
    // A hit without a collider still counts and carries ID 0.
    hit.colliderInstanceID = found.collider != nullptr ? found.collider->GetInstanceID() : 0;
    return true;
}

// An infinite distance is an unbounded ray for the physics manager too.
class PhysicsFlareOcclusion : public FlareOcclusionQuery
{
public:
    bool RaycastTest(const Ray& ray, float distance, UInt32 layerMask) override
    {
        PhysicsManager* manager = GetPhysicsManager();
        return manager != nullptr && manager->RaycastTest(ray, distance, static_cast<int>(layerMask));
    }
};

// The flare manager is given this object's address, hence its static lifetime.
PhysicsFlareOcclusion gFlareOcclusion;
} // namespace

void InstallPhysicsEffectQueries()
{
    WorldParticleCollider::SetRaycastFunction(&ParticleRaycast);
    FlareManager::SetOcclusionQuery(&gFlareOcclusion);
}

void RemovePhysicsEffectQueries()
{
    // Each hook is cleared only while it still holds the answer installed here; a later
    // replacement stays.
    if (WorldParticleCollider::GetRaycastFunction() == &ParticleRaycast)
        WorldParticleCollider::SetRaycastFunction(nullptr);
    if (FlareManager::GetOcclusionQuery() == &gFlareOcclusion)
        FlareManager::SetOcclusionQuery(nullptr);
}
