// The bindings of meshes and mesh filters: every channel copied between the native mesh and new
// managed arrays; the mesh's own refusals are logged by the mesh and change nothing.

#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Export/Bindings/ManagedArrays.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <vector>

namespace
{
// Entry points that let scripts read and change native meshes and mesh filters. Each one resolves
// the script object to its native object inside an InvokeBinding lambda; getters then build a
// fresh managed array from the mesh's vectors, while setters wrap the script's array in a view and
// pass its pointer and count to the mesh. Lambdas with nothing to report return a dummy 0 because
// they run as InvokeBinding<int>. Normals and tangents come out of one interleaved store. The
// index readers share one scratch vector per thread, so its content must become a managed array
// before the next index read on that thread.
CommonMonoClasses const& Classes()
{
    return GetMonoManager()->GetCommonClasses();
}

// A tangent-space channel (normals, or tangents with their handedness) as a managed array.
MonoArray* TangentSpaceArray(Mesh& mesh, size_t offset, MonoClass* klass)
{
    const std::vector<Tangent>& space = mesh.GetTangentSpace();
    // With no elements the data pointer may be null, and no offset may be added to it; the result
    // is an array of length 0, not null.
    if (space.empty())
        return CreateStructArray(nullptr, 0, klass);
    // The stride walks whole Tangent records while the start pointer selects the member: element i
    // is read at data + offset + i * sizeof(Tangent). Normals and tangents differ only in offset
    // and element class.
    return CreateStructArrayStride(reinterpret_cast<const UInt8*>(space.data()) + offset, int(space.size()), klass,
                                   int(sizeof(Tangent)));
}

// Hands unsigned indices to scripts as 32-bit signed integers with the same bits, so 7 stays 7,
// while a value above 0x7FFFFFFF would show as negative.
MonoArray* IndexArray(const std::vector<UInt32>& indices)
{
    return CreateStructArray(indices.data(), int(indices.size()), mono_get_int32_class());
}

// A script's sub-mesh number; a negative one is past every sub-mesh, so the mesh refuses it.
unsigned SubMeshNumber(int subMesh)
{
    // Every negative number becomes the same largest value, so -1 and -5 both give 4294967295,
    // while 0 and up pass unchanged.
    return subMesh < 0 ? ~0u : unsigned(subMesh);
}

// Indices from a script read in place as unsigned 32-bit values; negative ones become too large and are
// refused by the mesh's index check.
class ScriptIndices
{
public:
    // Holds the view for as long as the object lives. The pointer from data() comes from that
    // view, so keep the object alive until the mesh has taken the indices.
    explicit ScriptIndices(MonoArray* array) : m_View(array) {}
    // The signed and unsigned types have the same width and may alias, so nothing is copied: a
    // script's -1 is read here as 4294967295.
    const UInt32* data() const { return reinterpret_cast<const UInt32*>(m_View.data()); }
    size_t size() const { return m_View.size(); }

private:
    ManagedArrayView<SInt32> m_View;
};

// The index readers' scratch, emptied for each read: it keeps its storage, so that reading a mesh's
// indices makes only the managed array.
std::vector<UInt32>& IndexScratch()
{
    // One vector per thread, so readers on different threads don't disturb each other. Two calls
    // on one thread return the same vector, and the second empties what the first had read.
    static thread_local std::vector<UInt32> scratch;
    scratch.clear();
    return scratch;
}
} // namespace

KRELO_BINDING void Mesh_CUSTOM_Internal_Create(MonoObject* mono)
{
    InvokeBinding<int>([&] {
        // The mesh is reset and awakened before SetWrappedPtr ties it to the script object, so the
        // wrapper never points at a half-prepared mesh.
        Mesh& mesh = ProduceForScript<Mesh>();
        mesh.Reset();
        mesh.AwakeFromLoad(kDefaultAwakeFromLoad);
        SetWrappedPtr(mono, &mesh);
        return 0;
    });
}

KRELO_BINDING void Mesh_CUSTOM_Clear(MonoObject* self)
{
    InvokeBinding<int>([&] {
        GetReference<Mesh>(self).Clear();
        return 0;
    });
}

KRELO_BINDING MonoArray* Mesh_Get_Custom_PropVertices(MonoObject* self)
{
    return InvokeBinding<MonoArray*>([&] {
        const std::vector<Vector3f>& v = GetReference<Mesh>(self).GetVertices();
        return CreateStructArray(v.data(), int(v.size()), Classes().vector3);
    });
}

KRELO_BINDING void Mesh_Set_Custom_PropVertices(MonoObject* self, MonoArray* value)
{
    InvokeBinding<int>([&] {
        Mesh& mesh = GetReference<Mesh>(self);
        // A null array raises here, after the mesh itself was resolved; a bad mesh reference is
        // therefore reported first when both are wrong. An empty array isn't null and goes on to
        // the mesh.
        if (value == nullptr)
            RaiseNullException("");
        ManagedArrayView<Vector3f> view(value);
        mesh.SetVertices(view.data(), view.size());
        return 0;
    });
}

KRELO_BINDING MonoArray* Mesh_Get_Custom_PropNormals(MonoObject* self)
{
    return InvokeBinding<MonoArray*>([&] {
        return TangentSpaceArray(GetReference<Mesh>(self), offsetof(Tangent, normal), Classes().vector3);
    });
}

KRELO_BINDING void Mesh_Set_Custom_PropNormals(MonoObject* self, MonoArray* value)
{
    InvokeBinding<int>([&] {
        Mesh& mesh = GetReference<Mesh>(self);
        // Unlike vertices and tangents, normals have no null test: a null array goes into the
        // view, and the mesh receives the pointer and size the view reports for it.
        ManagedArrayView<Vector3f> view(value);
        mesh.SetNormals(view.data(), view.size());
        return 0;
    });
}

KRELO_BINDING MonoArray* Mesh_Get_Custom_PropTangents(MonoObject* self)
{
    return InvokeBinding<MonoArray*>([&] {
        // Each element is read as a Vector4 starting at the tangent member, so the handedness must
        // directly follow the tangent's three components in Tangent.
        return TangentSpaceArray(GetReference<Mesh>(self), offsetof(Tangent, tangent), Classes().vector4);
    });
}

KRELO_BINDING void Mesh_Set_Custom_PropTangents(MonoObject* self, MonoArray* value)
{
    InvokeBinding<int>([&] {
        Mesh& mesh = GetReference<Mesh>(self);
        if (value == nullptr)
            RaiseNullException("");
        ManagedArrayView<Vector4f> view(value);
        // The pointer is to floats but the count is in tangents: 3 tangents are 12 floats and pass
        // size 3. The cast needs Vector4f to be four packed floats.
        mesh.SetTangents(reinterpret_cast<const float*>(view.data()), view.size());
        return 0;
    });
}

KRELO_BINDING MonoArray* Mesh_Get_Custom_PropUv(MonoObject* self)
{
    return InvokeBinding<MonoArray*>([&] {
        const std::vector<Vector2f>& uv = GetReference<Mesh>(self).GetUV();
        return CreateStructArray(uv.data(), int(uv.size()), Classes().vector2);
    });
}

KRELO_BINDING void Mesh_Set_Custom_PropUv(MonoObject* self, MonoArray* value)
{
    InvokeBinding<int>([&] {
        Mesh& mesh = GetReference<Mesh>(self);
        ManagedArrayView<Vector2f> view(value);
        mesh.SetUV(view.data(), view.size());
        return 0;
    });
}

KRELO_BINDING MonoArray* Mesh_Get_Custom_PropUv2(MonoObject* self)
{
    return InvokeBinding<MonoArray*>([&] {
        // The script's uv2 is the native UV1, since the native side counts its channels from zero;
        // the setter below uses the same pairing.
        const std::vector<Vector2f>& uv = GetReference<Mesh>(self).GetUV1();
        return CreateStructArray(uv.data(), int(uv.size()), Classes().vector2);
    });
}

KRELO_BINDING void Mesh_Set_Custom_PropUv2(MonoObject* self, MonoArray* value)
{
    InvokeBinding<int>([&] {
        Mesh& mesh = GetReference<Mesh>(self);
        ManagedArrayView<Vector2f> view(value);
        mesh.SetUV1(view.data(), view.size());
        return 0;
    });
}

KRELO_BINDING MonoArray* Mesh_Get_Custom_PropColors(MonoObject* self)
{
    return InvokeBinding<MonoArray*>([&] {
        const std::vector<ColorRGBA32>& colors = GetReference<Mesh>(self).GetColors();
        // The mesh stores ColorRGBA32 but the managed element is a ColorRGBAf, so each colour is
        // converted into a temporary vector, which must live until the managed array has been
        // built.
        std::vector<ColorRGBAf> out(colors.begin(), colors.end());
        return CreateStructArray(out.data(), int(out.size()), Classes().color);
    });
}

KRELO_BINDING void Mesh_Set_Custom_PropColors(MonoObject* self, MonoArray* value)
{
    InvokeBinding<int>([&] {
        Mesh& mesh = GetReference<Mesh>(self);
        ManagedArrayView<ColorRGBAf> view(value);
        // The script's float colours go to the mesh as they are. The getter reads a ColorRGBA32
        // store, so a colour read back can differ slightly from the one set.
        mesh.SetColors(view.data(), view.size());
        return 0;
    });
}

KRELO_BINDING MonoArray* Mesh_Get_Custom_PropBoneWeights(MonoObject* self)
{
    return InvokeBinding<MonoArray*>([&] {
        const std::vector<BoneInfluence>& skin = GetReference<Mesh>(self).GetSkin();
        // BoneInfluence records are taken over as BoneWeight elements without conversion, so the
        // two types must keep the same field order and size. The class is looked up by name
        // instead of among the common classes.
        return CreateStructArray(skin.data(), int(skin.size()), GetMonoManager()->GetBuiltinMonoClass("BoneWeight"));
    });
}

KRELO_BINDING void Mesh_Set_Custom_PropBoneWeights(MonoObject* self, MonoArray* value)
{
    InvokeBinding<int>([&] {
        Mesh& mesh = GetReference<Mesh>(self);
        ManagedArrayView<BoneInfluence> view(value);
        mesh.SetBoneWeights(view.data(), view.size());
        return 0;
    });
}

KRELO_BINDING MonoArray* Mesh_Get_Custom_PropBindposes(MonoObject* self)
{
    return InvokeBinding<MonoArray*>([&] {
        const std::vector<Matrix4x4f>& poses = GetReference<Mesh>(self).GetBindposes();
        return CreateStructArray(poses.data(), int(poses.size()), Classes().matrix4x4);
    });
}

KRELO_BINDING void Mesh_Set_Custom_PropBindposes(MonoObject* self, MonoArray* value)
{
    InvokeBinding<int>([&] {
        Mesh& mesh = GetReference<Mesh>(self);
        ManagedArrayView<Matrix4x4f> view(value);
        mesh.SetBindposes(view.data(), view.size());
        return 0;
    });
}

KRELO_BINDING AABB Mesh_Get_Custom_PropBounds(MonoObject* self)
{
    return InvokeBinding<AABB>([&] { return GetReference<Mesh>(self).GetBounds(); });
}

KRELO_BINDING void Mesh_Set_Custom_PropBounds(MonoObject* self, AABB value)
{
    InvokeBinding<int>([&] {
        GetReference<Mesh>(self).SetBounds(value);
        return 0;
    });
}

KRELO_BINDING void Mesh_CUSTOM_RecalculateBounds(MonoObject* self)
{
    InvokeBinding<int>([&] {
        GetReference<Mesh>(self).RecalculateBounds();
        return 0;
    });
}

KRELO_BINDING void Mesh_CUSTOM_RecalculateNormals(MonoObject* self)
{
    InvokeBinding<int>([&] {
        GetReference<Mesh>(self).RecalculateNormals();
        return 0;
    });
}

KRELO_BINDING void Mesh_CUSTOM_Optimize(MonoObject* self)
{
    InvokeBinding<int>([&] {
        GetReference<Mesh>(self).Optimize();
        return 0;
    });
}

KRELO_BINDING int Mesh_Get_Custom_PropVertexCount(MonoObject* self)
{
    return InvokeBinding<int>([&] { return int(GetReference<Mesh>(self).GetVertexCount()); });
}

KRELO_BINDING int Mesh_Get_Custom_PropSubMeshCount(MonoObject* self)
{
    return InvokeBinding<int>([&] { return int(GetReference<Mesh>(self).GetSubMeshCount()); });
}

KRELO_BINDING void Mesh_Set_Custom_PropSubMeshCount(MonoObject* self, int value)
{
    InvokeBinding<int>([&] {
        // Zero passes the test and reaches the mesh. Without the test, -1 would turn into
        // 4294967295 sub-meshes in the cast. The refusal is a logged error, so the script
        // continues without an exception.
        Mesh& mesh = GetReference<Mesh>(self);
        // A negative count is no count a mesh can have: refused.
        if (value < 0)
            ErrorStringObject("Mesh.subMeshCount can't be negative.", &mesh);
        else
            mesh.SetSubMeshCount(unsigned(value));
        return 0;
    });
}

KRELO_BINDING MonoArray* Mesh_Get_Custom_PropTriangles(MonoObject* self)
{
    return InvokeBinding<MonoArray*>([&] {
        std::vector<UInt32>& indices = IndexScratch();
        // The overload without a sub-mesh number; GetTriangles below names one sub-mesh instead.
        GetReference<Mesh>(self).GetTriangles(indices);
        return IndexArray(indices);
    });
}

KRELO_BINDING void Mesh_Set_Custom_PropTriangles(MonoObject* self, MonoArray* value)
{
    InvokeBinding<int>([&] {
        Mesh& mesh = GetReference<Mesh>(self);
        const ScriptIndices indices(value);
        // Setting all triangles first reduces the mesh to one sub-mesh, so that number 0 exists
        // and no older sub-mesh remains beside it. This step is not undone here if the mesh then
        // refuses the indices.
        mesh.SetSubMeshCount(1);
        mesh.SetTriangles(indices.data(), indices.size(), 0, false);
        return 0;
    });
}

KRELO_BINDING MonoArray* Mesh_CUSTOM_GetTriangles(MonoObject* self, int subMesh)
{
    return InvokeBinding<MonoArray*>([&] {
        Mesh& mesh = GetReference<Mesh>(self);
        std::vector<UInt32>& indices = IndexScratch();
        mesh.GetTriangles(indices, SubMeshNumber(subMesh));
        return IndexArray(indices);
    });
}

KRELO_BINDING void Mesh_CUSTOM_SetTriangles(MonoObject* self, MonoArray* triangles, int subMesh)
{
    InvokeBinding<int>([&] {
        Mesh& mesh = GetReference<Mesh>(self);
        const ScriptIndices indices(triangles);
        // Only the named sub-mesh is addressed and the sub-mesh count is left alone, so a script
        // must raise the count before filling a further sub-mesh.
        mesh.SetTriangles(indices.data(), indices.size(), SubMeshNumber(subMesh), false);
        return 0;
    });
}

KRELO_BINDING MonoArray* Mesh_CUSTOM_GetTriangleStrip(MonoObject* self, int subMesh)
{
    return InvokeBinding<MonoArray*>([&] {
        Mesh& mesh = GetReference<Mesh>(self);
        std::vector<UInt32>& indices = IndexScratch();
        mesh.GetStrips(indices, SubMeshNumber(subMesh));
        return IndexArray(indices);
    });
}

KRELO_BINDING void Mesh_CUSTOM_SetTriangleStrip(MonoObject* self, MonoArray* triangles, int subMesh)
{
    InvokeBinding<int>([&] {
        Mesh& mesh = GetReference<Mesh>(self);
        const ScriptIndices indices(triangles);
        // The last argument, true, marks the indices as a strip; the triangle setters pass false.
        // Otherwise lists and strips take the same path.
        mesh.SetTriangles(indices.data(), indices.size(), SubMeshNumber(subMesh), true);
        return 0;
    });
}

KRELO_BINDING MonoObject* MeshFilter_Get_Custom_PropSharedMesh(MonoObject* self)
{
    return InvokeBinding<MonoObject*>(
        [&] { return ObjectToMonoObjectImpl(GetReference<MeshFilter>(self).GetSharedMesh()); });
}

KRELO_BINDING void MeshFilter_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* value)
{
    InvokeBinding<int>([&] {
        // The filter goes through GetReference but the mesh through GetOptionalReference, because
        // a filter may be left without a mesh.
        GetReference<MeshFilter>(self).SetSharedMesh(GetOptionalReference<Mesh>(value));
        return 0;
    });
}

KRELO_BINDING MonoObject* MeshFilter_Get_Custom_PropMesh(MonoObject* self)
{
    // Asks the filter for its instantiated mesh, where the sharedMesh getter asks for the shared
    // one; the two properties must not be merged.
    return InvokeBinding<MonoObject*>(
        [&] { return ObjectToMonoObjectImpl(GetReference<MeshFilter>(self).GetInstantiatedMesh()); });
}

KRELO_BINDING void MeshFilter_Set_Custom_PropMesh(MonoObject* self, MonoObject* value)
{
    InvokeBinding<int>([&] {
        GetReference<MeshFilter>(self).SetInstantiatedMesh(GetOptionalReference<Mesh>(value));
        return 0;
    });
}
