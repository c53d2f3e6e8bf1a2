#pragma once

// Mesh collision data: a Mesh's collision triangles cooked into the kit's triangle or convex form through
// a MemoryStream, and the kit meshes that unscaled users share, cached with the Mesh and freed with it.
// A scaled user cooks a mesh of its own with the scale baked into the points (never the translation).

#include "Platform/PhysicsKit/PhysicsMesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/TransformType.h"

#include <memory>

class Mesh;
class MemoryStream;

// A kit mesh of either kind.
struct KitMesh
{
    std::shared_ptr<kit::TriangleMesh> triangles;
    std::shared_ptr<kit::ConvexMesh> convex;
    explicit operator bool() const { return triangles != nullptr || convex != nullptr; }
};

// Cooks into the stream; false when the mesh has no usable collision triangles (logged with the mesh,
// except for a mesh without any) or the cook failed.
bool CreateTriangleMeshStream(Mesh& mesh, bool convex, Matrix4x4f const& matrix, TransformType type,
                              MemoryStream& stream);
// Cooks into a temporary stream and reads the kit mesh back; empty on failure. The caller holds the result.
KitMesh CreateTriangleMesh(Mesh& mesh, bool convex, Matrix4x4f const& matrix, TransformType type);
// The mesh's cached kit mesh of the kind, cooked without scale on the first request; a failed attempt
// caches nothing and is tried again on the next request.
KitMesh GetSharedKitMesh(Mesh& mesh, bool convex);
// The cached kit mesh of the kind without cooking one (empty when none is cached).
KitMesh GetCachedKitMesh(Mesh& mesh, bool convex);
// The mesh's load-time cooking (Mesh::SetLoadCooking): the threaded step cooks the kinds m_MeshUsageFlags
// asks for into streams; the awake after it makes them the cached kit meshes.
void CookMeshAtLoad(Mesh& mesh, bool threaded);
