// The mesh, mesh filter, renderer and frustum-plane script API driven from C# probes.

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/RenderHooks.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "tools/kdata/Kdata.h"

namespace
{
// Runs static methods of the script class MeshProbes and compares the text each returns with one
// expected line, so a single string checks many mesh, filter and renderer calls. The helper looks
// the method up by name and by a count of one or zero parameters, and an exception that escapes
// the probe fails the test and gives empty text. Native objects reach the probes as their script
// wrappers, and errors the engine logs are read separately from a ScriptLog, which has to exist
// before the probe runs.
std::string MeshProbe(char const* name, MonoObject* argument)
{
    MonoClass* probes = GetMonoManager()->GetMonoClass("MeshProbes", "");
    MonoMethod* method = probes != nullptr ? mono_class_get_method_from_name(probes, name, argument != nullptr ? 1 : 0)
                                           : nullptr;
    EXPECT_NE(method, nullptr) << name;
    // EXPECT_NE records the failure but does not leave the function, so a null method has to be
    // turned away here before the invoke.
    if (method == nullptr)
        return "";
    void* arguments[] = {argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, argument != nullptr ? arguments : nullptr, &exception);
    EXPECT_EQ(exception, nullptr) << name;
    return exception == nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)) : "";
}

std::vector<std::string> Errors(ScriptLog& log)
{
    std::vector<std::string> errors;
    // The mode is a set of bits, so the mask finds errors whatever other bits are set, and the
    // messages stay in logged order.
    for (LoggedMessage const& m : log.Messages())
        if (m.mode & kModeError)
            errors.push_back(m.message);
    return errors;
}
} // namespace

TEST_F(ScriptHostTest, MeshChannelsFromScripts)
{
    ScriptLog log;
    EXPECT_EQ(MeshProbe("Channels", nullptr),
              "vertices=3 normals=0 tangents=0 normal=0,1,0 w=-1 afterEmpty=0 uv=3,7 uvNull=0 color=1,0,1"
              " nullVertices=NullReferenceException nullTangents=NullReferenceException subMeshes=1 triangles=3"
              " strip5=0 list0=3 kept=2 strip=4 bounds=0.5,0.5 bone=4 poses=2 cleared=0");
    // Comparing the whole list fixes the order as well as the number: the null arrays above raise
    // exceptions and add no fourth error.
    EXPECT_EQ(Errors(log), std::vector<std::string>(
                               {"Mesh.uv is out of bounds. The supplied array needs to be the same size as the "
                                "Mesh.vertices array.",
                                "Failed getting triangles. Submesh index is out of bounds.",
                                "Failed setting triangles. Some indices are referencing out of bounds vertices."}));
}

TEST_F(ScriptHostTest, MeshFilterCopiesAndRendererProperties)
{
    // Renderer bounds come through the scene graph's bounds hooks, as in the player.
    InstallRenderHooks();
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    kdata::BuildPrimitiveMesh(kdata::PrimitiveMesh::kCube, *mesh);
    m_Objects.push_back(mesh);
    Krelo::GameObject* go = CreateGameObject("Shown", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    m_Objects.push_back(go);
    go->Activate();
    // The 3 in the renderer's expected bounds=3,0.5 comes from this x position.
    go->QueryComponent<Transform>()->SetPosition(Vector3f(3, 0, 0));
    MeshFilter* filter = go->QueryComponent<MeshFilter>();
    filter->SetSharedMesh(mesh);

    ScriptLog log;
    EXPECT_EQ(MeshProbe("Filter", ObjectToMonoObjectImpl(filter)),
              "same=True copy=True name=Cube Instance shared=True none=True");
    MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
    // The probe put a copy named Cube Instance in the filter on the way, so comparing pointers
    // shows that the renderer is back on the original mesh.
    EXPECT_EQ(renderer->GetCachedMesh(), mesh) << "set back to the shared mesh";
    EXPECT_EQ(MeshProbe("Renderer", ObjectToMonoObjectImpl(renderer)),
              "index=-1,7 cast=False enabled=False visible=False tiling=2,0.5 bounds=3,0.5");
    EXPECT_EQ(log.Find("Lightmap index must be less than 256").size(), 1u);

    EXPECT_EQ(MeshProbe("Planes", nullptr), "inside=True right=False far=False farFour=True nullPlanes=NullReferenceException");

    // The wrapper has to be fetched while the mesh is alive. The mesh then leaves m_Objects before
    // it is destroyed, so that the list keeps no dangling pointer.
    MonoObject* dead = ObjectToMonoObjectImpl(mesh);
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), mesh));
    DestroyObject(mesh);
    EXPECT_EQ(MeshProbe("DeadMesh", dead), "dead=NullReferenceException");
}
