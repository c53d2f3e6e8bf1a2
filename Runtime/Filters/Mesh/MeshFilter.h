#pragma once

// Names the mesh a game object shows and hands it to the object's mesh renderer whenever the mesh or
// the set of components changes.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"

class MeshFilter : public Krelo::Component
{
public:
    REGISTER_DERIVED_CLASS(MeshFilter, Krelo::Component)
    DECLARE_OBJECT_SERIALIZE()

    explicit MeshFilter(ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetInstantiatedMesh(PPtr<Mesh> mesh) { SetSharedMesh(mesh); }
    // A private copy owned by this filter, made on first call.
    Mesh* GetInstantiatedMesh();
    void AssignMeshToRenderer();
    void OnDidAddComponent(Krelo::Component*) { AssignMeshToRenderer(); }

private:
    PPtr<Mesh> m_Mesh;
};
