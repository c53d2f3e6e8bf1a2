// One-frame renderers from a fixed-block pool.

#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/DrawUtil.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
// Creates, draws and frees short-lived mesh renderers whose memory comes from one shared pool,
// made on first use with blocks sized for this class. The constructor fills the object's own scene
// node and slot; at draw time BeforeRender applies the property block and Render draws the
// submesh. AddIntermediateRenderer hands ownership to a list, and ClearIntermediateRendererList
// ends it. The renderer also links itself into its mesh's user list, and OnMeshDeleted drops the
// mesh pointer.
MemoryPool& Pool()
{
    static MemoryPool pool(sizeof(IntermediateRenderer), 256, "IntermediateRenderer");
    return pool;
}
} // namespace

void* IntermediateRenderer::operator new(size_t size)
{
    return Pool().Allocate(size);
}

void IntermediateRenderer::operator delete(void* p)
{
    Pool().Deallocate(p);
}

IntermediateRenderer::IntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Krelo::Material> material, int layer,
                                           bool castShadows, bool receiveShadows, int subMeshIndex)
    : m_Matrix(matrix), m_TransformType(0), m_Material(material), m_Mesh(mesh), m_MeshNode(this), m_Layer(layer),
      m_SubMeshIndex(subMeshIndex), m_Properties(nullptr)
{
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    if (mesh != nullptr)
        mesh->AddIntermediateUser(m_MeshNode);

    // Its own node and slot: culling needs no pooled slot for it.
    m_Slot.matrix = m_Matrix;
    // Placeholder only: FillSceneInfo below replaces it with the mesh's local bounds, while the
    // node gets world bounds.
    m_Slot.bounds = AABB(Vector3f::zero, Vector3f::zero);
    m_Slot.node = &m_Node;
    m_Slot.flags = m_Slot.referenceCount = m_Slot.willRender = m_Slot.transformKind = 0;
    GetWorldAABB(m_Node.bounds);
    m_Node.slot = &m_Slot;
    m_Node.renderer = this;
    m_Node.layer = m_Layer;
    FillSceneInfo(&m_Node, &m_Slot, kSceneInfoBounds);
    renderqueue::g_CurrentSlot = nullptr;
}

IntermediateRenderer::~IntermediateRenderer()
{
    delete m_Properties;
    m_MeshNode.RemoveFromList();
}

void IntermediateRenderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    // The copy belongs to this renderer and is freed in its destructor; later calls assign into
    // the same object.
    if (m_Properties == nullptr)
        m_Properties = new MaterialPropertyBlock(block);
    else
        *m_Properties = block;
}

void IntermediateRenderer::BeforeRender(int)
{
    if (m_Properties != nullptr)
        m_Properties->ApplyToMaterial(m_Material);
}

void IntermediateRenderer::Render(int)
{
    // The subset argument is ignored because the submesh was fixed at construction; without a mesh
    // nothing is drawn.
    if (m_Mesh != nullptr)
        DrawUtil::DrawMeshRaw(*m_Mesh, unsigned(m_SubMeshIndex));
}

void IntermediateRenderer::GetRenderData(Matrix4x4f& objectToWorld, Matrix4x4f& worldToObject)
{
    objectToWorld = m_Matrix;
    InvertMatrix4x4_General3D(m_Matrix.GetPtr(), worldToObject.GetPtr());
}

void IntermediateRenderer::GetLocalAABB(AABB& out)
{
    out = m_Mesh != nullptr ? m_Mesh->GetBounds() : AABB(Vector3f::zero, Vector3f::zero);
}

void IntermediateRenderer::GetWorldAABB(AABB& out)
{
    AABB local;
    GetLocalAABB(local);
    TransformAABB(local, m_Matrix, TransformType(m_TransformType), out);
}

void IntermediateRenderer::FillSceneInfo(RendererNode* node, SceneSlot* slot, int flags)
{
    m_SceneNode = node;
    slot->willRender = 0;
    if ((flags & kSceneInfoBounds) != 0)
        GetLocalAABB(slot->bounds);
}

void IntermediateRenderer::OnMeshDeleted()
{
    // From here on Render draws nothing and GetLocalAABB returns an empty box at the origin.
    m_MeshNode.RemoveFromList();
    m_Mesh = nullptr;
}

void AddIntermediateRenderer(IntermediateRenderer* renderer, std::vector<IntermediateRenderer*>* cameraList)
{
    // The list takes ownership. With neither a list nor a scene the renderer is destroyed at once,
    // so a caller can't count on the pointer afterwards.
    if (cameraList != nullptr)
        cameraList->push_back(renderer);
    else if (Krelo::Scene* scene = Krelo::GetScene())
        scene->AddIntermediateRenderer(renderer);
    else
        delete renderer;
}

void ClearIntermediateRendererList(std::vector<IntermediateRenderer*>& list, size_t first)
{
    for (size_t i = first; i < list.size(); ++i)
        delete list[i];
    // Without this test, a first beyond the end would make resize grow the list with null
    // pointers. With 5 entries and first 3, entries 3 and 4 go.
    if (first < list.size())
        list.resize(first);
}
