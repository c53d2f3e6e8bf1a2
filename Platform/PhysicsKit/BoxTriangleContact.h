#pragma once

// The contact of a box with one triangle of a mesh: the separating-axis test over the box's faces, the
// triangle's face and their edges' crossings, then the touching feature clipped into up to eight points
// at once. Bullet's own path runs a closest-point search with a penetration fallback per triangle and
// finds one point a step; a scene's dispatcher takes this one for every box against a mesh's triangle.

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>

#include <LinearMath/btTransform.h>

class btBoxShape;
class btCollisionObjectWrapper;
class btManifoldResult;

namespace kit
{
// A contact found between a box and a triangle: the point on the triangle, the normal from the triangle
// toward the box and the signed distance along it (negative where they overlap), all in world space.
struct BoxTriangleContactPoint
{
    btVector3 pointOnTriangle;
    btVector3 normal;
    btScalar distance;
};

// The contacts of a box (half extents, world pose) with a triangle (world corners) that lie within
// threshold: at most eight, written to out; the count is returned.
int FindBoxTriangleContacts(btVector3 const& halfExtents, btTransform const& boxPose, btVector3 const triangle[3],
                            btScalar threshold, BoxTriangleContactPoint out[8]);

class BoxTriangleContact : public btCollisionAlgorithm
{
public:
    explicit BoxTriangleContact(btCollisionAlgorithmConstructionInfo const& info) : btCollisionAlgorithm(info) {}

    void processCollision(btCollisionObjectWrapper const* box, btCollisionObjectWrapper const* triangle,
                          btDispatcherInfo const& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, btDispatcherInfo const&,
                                   btManifoldResult*) override
    {
        return 1.0f;
    }
    // The points go to the mesh pair's manifold: the algorithm keeps none of its own.
    void getAllContactManifolds(btManifoldArray&) override {}

    struct CreateFunc : public btCollisionAlgorithmCreateFunc
    {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                       btCollisionObjectWrapper const* body0,
                                                       btCollisionObjectWrapper const* body1) override;
    };
};
} // namespace kit
