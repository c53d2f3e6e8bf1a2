// The mesh filter: its stored mesh reference and the hand-over to the renderer.

#include "Runtime/Filters/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

MeshFilter::MeshFilter(ObjectCreationMode mode) : Component(mode) {}

// Runs the base class first, then hands the loaded reference over, because a renderer does not
// store the mesh itself.
void MeshFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    // The new reference is stored before the hand-over, so the renderer and later calls to
    // GetSharedMesh agree on the mesh.
    m_Mesh = mesh;
    if (MeshRenderer* renderer = QueryComponent<MeshRenderer>())
        renderer->SetSharedMesh(m_Mesh);
    SetDirty();
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* mesh = Mesh::GetInstantiatedMesh(m_Mesh, *this);
    // If the instantiated mesh is not the stored one, it replaces it here, so the renderer draws
    // the copy and the next call starts from it.
    if (PPtr<Mesh>(mesh) != m_Mesh)
        SetSharedMesh(mesh);
    return mesh;
}

void MeshFilter::AssignMeshToRenderer()
{
    // Without a game object there are no sibling components to ask.
    if (GetGameObjectPtr() == nullptr)
        return;
    MeshRenderer* renderer = QueryComponent<MeshRenderer>();
    // A renderer that already refers to this mesh is left alone.
    if (renderer != nullptr && renderer->GetSharedMesh() != m_Mesh)
        renderer->SetSharedMesh(m_Mesh);
}

template <class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}

void MeshFilter::InitializeClass()
{
    // Data saved under the older field and type names still loads into m_Mesh.
    SafeBinaryRead::RegisterAllowNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    SafeBinaryRead::RegisterAllowTypeNameConversion("PPtr<LodMesh>", "PPtr<Mesh>");
    REGISTER_MESSAGE(MeshFilter, Krelo::kDidAddComponent, OnDidAddComponent, Krelo::Component*);
}

IMPLEMENT_CLASS_HAS_INIT(MeshFilter)
IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)
