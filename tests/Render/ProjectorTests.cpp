// Projectors: the frustum and texture matrices, the stored form (current, old names, version 1), the
// render manager registration, and on the driver the material drawn onto what stands in the frustum.

#include <algorithm>
#include <cmath>
#include <functional>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/QueueMaterialHooks.h"
#include "Runtime/Camera/RenderMaterialHooks.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Render/CameraTestSupport.h"
#include "tools/kdata/Kdata.h"

namespace
{
// Adds makers for projectors and materials to the camera fixture. What they make goes into
// m_Objects, the list the tests use for every object they create.
class ProjectorTest : public CameraTest
{
protected:
    void TearDown() override
    {
        // The hooks are global and some tests install their own. Putting default ones back keeps
        // them from reaching the next test.
        SetRenderMaterialHooks(RenderMaterialHooks());
        CameraTest::TearDown();
    }

    Projector* MakeProjector(const Vector3f& position)
    {
        // The list of component names ends with nullptr.
        Krelo::GameObject* go = CreateGameObject("projector", "Transform", "Projector", nullptr);
        m_Objects.push_back(go);
        // Placed before it is activated, so the projector never becomes active at the wrong
        // position.
        go->QueryComponent<Transform>()->SetPosition(position);
        go->Activate();
        return go->QueryComponent<Projector>();
    }

    Krelo::Material* MakeMaterial(const char* source)
    {
        Krelo::Material* material = Krelo::Material::CreateMaterial(source, 0);
        m_Objects.push_back(material);
        return material;
    }

    // The point's clip coordinates through the projector's frustum matrix, divided by w.
    static Vector3f ProjectorClip(const Projector& p, const Vector3f& world)
    {
        // The projection matrix looks down -z while a projector throws along +z, so z is negated
        // first. The projector's own transform is not applied, so the result holds only for a
        // projector at the origin and not turned.
        Matrix4x4f flipZ;
        flipZ.SetScale(Vector3f(1, 1, -1));
        Vector3f out;
        (p.CalculateProjectionMatrix() * flipZ).PerspectiveMultiplyPoint3(world, out);
        return out;
    }
};

// Version 1's frustum record as a stored tree gives it.
struct ViewportHolder
{
    // Never filled in: it is here for the tree nodes its type gives, and the version 1 values are
    // written as Json under the same field name.
    CameraViewport m_Viewport;
    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "Holder"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Viewport, "m_Viewport");
    }
};

// Tests a point as a box reaching 0.001 to each side. A point just outside a plane could therefore
// still count as inside, which is why the cases keep at least 0.05 away from the edges. The mask
// 63 has six bits set, one for each plane.
bool Inside(const Plane* planes, const Vector3f& point)
{
    UInt32 mask;
    return IntersectAABBFrustum(AABB(point, Vector3f(0.001f, 0.001f, 0.001f)), planes, 63, mask);
}

TEST_F(ProjectorTest, DefaultsFrustumAndTextureMatrices)
{
    // The older-form test further down relies on some of these defaults too: near 0.1, field of
    // view 60 and aspect 1.
    Projector* p = MakeProjector(Vector3f(0, 0, 0));
    EXPECT_FLOAT_EQ(0.1f, p->GetNearClipPlane());
    EXPECT_FLOAT_EQ(100.0f, p->GetFarClipPlane());
    EXPECT_FLOAT_EQ(60.0f, p->GetFieldOfView());
    EXPECT_FLOAT_EQ(1.0f, p->GetAspectRatio());
    EXPECT_FALSE(p->GetOrthographic());
    EXPECT_FLOAT_EQ(10.0f, p->GetOrthographicSize());
    EXPECT_EQ(0u, p->GetIgnoreLayers());

    // Orthographic size 2, aspect 1.5: x from -3 to 3, y from -2 to 2, along +z.
    p->SetOrthographic(true);
    // The size is half the height: y reaches 2 either way, and x reaches 2 * 1.5 = 3.
    p->SetOrthographicSize(2);
    p->SetAspectRatio(1.5f);
    p->SetNearClipPlane(1);
    p->SetFarClipPlane(11);
    Matrix4x4f projector, distance, clip;
    Plane planes[6];
    p->CalculateMatrices(projector, distance, clip, planes);
    struct PointCase
    {
        Vector3f point;
        bool inside;
    };
    // Each side is tried just within and just beyond its plane, with the other coordinates well
    // inside, so a wrong answer points at one plane. The last point lies behind the projector.
    const PointCase points[] = {
        {{2.9f, 0, 6}, true},   {{-2.9f, 0, 6}, true},  {{3.1f, 0, 6}, false}, {{-3.1f, 0, 6}, false},
        {{0, 1.9f, 6}, true},   {{0, -1.9f, 6}, true},  {{0, 2.1f, 6}, false}, {{0, -2.1f, 6}, false},
        {{0, 0, 0.9f}, false},  {{0, 0, 10.9f}, true},  {{0, 0, 11.1f}, false}, {{0, 0, -6}, false},
    };
    for (const PointCase& c : points)
        EXPECT_EQ(c.inside, Inside(planes, c.point)) << c.point.x << " " << c.point.y << " " << c.point.z;
    EXPECT_NEAR(1.0f, ProjectorClip(*p, Vector3f(3, 0, 6)).x, 1e-5f);
    EXPECT_NEAR(-1.0f, ProjectorClip(*p, Vector3f(0, -2, 6)).y, 1e-5f);

    // Halfway between near 1 and far 11: 0.5 from the clip matrix, 6/11 from the distance matrix; the
    // projection maps the frustum onto 0..1 texture coordinates.
    const Vector3f half(1.5f, -1, 6);
    // The clip matrix measures from the near plane, (6 - 1) / (11 - 1) = 0.5, while the distance
    // matrix measures from the projector itself, 6 / 11.
    EXPECT_NEAR(0.5f, clip.MultiplyPoint3(half).x, 1e-5f);
    EXPECT_NEAR(6.0f / 11.0f, distance.MultiplyPoint3(half).x, 1e-5f);
    // x 1.5 of 3 is 0.5 in clip space, and (0.5 + 1) / 2 = 0.75. y -1 of 2 is -0.5, which gives
    // 0.25.
    EXPECT_NEAR(0.75f, projector.MultiplyPoint3(half).x, 1e-5f);
    EXPECT_NEAR(0.25f, projector.MultiplyPoint3(half).y, 1e-5f);

    // Moved and turned, the matrices follow the transform (scale is left out).
    Transform* t = p->QueryComponent<Transform>();
    t->SetPosition(Vector3f(10, 0, 0));
    // If this scale were applied, depth 6 would count as 2 and the clip matrix would give 0.1 in
    // place of 0.5.
    t->SetLocalScale(Vector3f(3, 3, 3));
    p->CalculateMatrices(projector, distance, clip, planes);
    EXPECT_NEAR(0.5f, clip.MultiplyPoint3(Vector3f(11.5f, -1, 6)).x, 1e-5f);
    // The frustum now spans x from 7 to 13, so 12.9 is inside and 2.9, inside before the move, is
    // not.
    EXPECT_TRUE(Inside(planes, Vector3f(12.9f, 0, 6)));
    EXPECT_FALSE(Inside(planes, Vector3f(2.9f, 0, 6)));

    // Perspective: the 60 degree cone at distance 6 reaches y = 6 tan 30.
    p->SetOrthographic(false);
    // Back to the origin, because ProjectorClip below leaves the position out.
    t->SetPosition(Vector3f(0, 0, 0));
    p->CalculateMatrices(projector, distance, clip, planes);
    // About 3.46. The angle is the full vertical one, so half of it is used, and the aspect of 1.5
    // still set from above does not enter into y.
    const float edge = 6.0f * std::tan(30.0f * 3.14159265f / 180.0f);
    EXPECT_TRUE(Inside(planes, Vector3f(0, edge - 0.05f, 6)));
    EXPECT_FALSE(Inside(planes, Vector3f(0, edge + 0.05f, 6)));
    EXPECT_NEAR(1.0f, ProjectorClip(*p, Vector3f(0, edge, 6)).y, 1e-4f);
}

TEST_F(ProjectorTest, RegistersOnceAtItsQueuePositionWhileEnabled)
{
    Projector* p = MakeProjector(Vector3f(0, 0, 0));
    // Counts the render manager's entries for this projector and checks the queue number of each
    // one it finds.
    auto count = [&] {
        int n = 0;
        for (const auto& entry : m_RenderManager->GetRenderables())
            if (entry.second == p)
            {
                EXPECT_EQ(2501, entry.first);
                ++n;
            }
        return n;
    };
    EXPECT_EQ(1, count());
    // The projector is already registered by its activation, so this second call must change
    // nothing.
    p->AddToManager();
    EXPECT_EQ(1, count()) << "never twice";
    p->SetEnabled(false);
    EXPECT_EQ(0, count());
    p->SetEnabled(true);
    EXPECT_EQ(1, count());
    // Deactivating the game object has to unregister the projector just as disabling the component
    // does.
    p->GetGameObject().Deactivate(Krelo::kDeactivateNormal);
    EXPECT_EQ(0, count());
}

TEST_F(ProjectorTest, StoredFormAndOlderForms)
{
    Projector* p = MakeProjector(Vector3f(0, 0, 0));
    Krelo::Material* material = MakeMaterial("Shader \"Test/A\" { SubShader { Pass { Color (1,1,1,1) } } }");
    p->SetMaterial(material);
    // Layers 8 and 9. The value differs from the default 0, so a lost mask would show in every
    // read below.
    p->SetIgnoreLayers(0x300);
    p->SetOrthographic(true);

    // Field order, types and flags after the behaviour's fields.
    TypeTree tree;
    GenerateTypeTree(*p, &tree);
    kdata::Json json = kdata::TypeTreeToJson(tree);
    EXPECT_EQ(2, json["version"]);
    std::vector<std::string> names;
    for (const kdata::Json& child : json["children"])
        names.push_back(child["name"]);
    // Only the end of the field list is compared, so the fields of the base behaviour may change
    // freely. The order matters again further down, where the last two names are taken to be the
    // material and the layers.
    const std::vector<std::string> tail = {"m_NearClipPlane",   "m_FarClipPlane", "m_FieldOfView",
                                           "m_AspectRatio",     "m_Orthographic", "m_OrthographicSize",
                                           "m_Material",        "m_IgnoreLayers"};
    ASSERT_GE(names.size(), tail.size());
    EXPECT_EQ(tail, std::vector<std::string>(names.end() - long(tail.size()), names.end()));
    const kdata::Json& children = json["children"];
    const size_t base = children.size() - tail.size();
    EXPECT_EQ("float", children[base]["type"]);
    // Only this one bit is checked; the other flags may be anything.
    EXPECT_EQ(2048, children[base]["flags"].get<int>() & 2048);
    // Counted from the start of the tail: 4 is m_Orthographic and 7 is m_IgnoreLayers.
    EXPECT_EQ("bool", children[base + 4]["type"]);
    EXPECT_EQ("BitField", children[base + 7]["type"]);

    // A write and read through the current form keeps every field.
    std::vector<UInt8> bytes;
    WriteObjectToVector(*p, &bytes);
    Projector* copy = static_cast<Projector*>(Object::Produce(ClassID(Projector)));
    m_Objects.push_back(copy);
    ReadObjectFromVector(copy, bytes);
    EXPECT_TRUE(copy->GetOrthographic());
    EXPECT_EQ(0x300u, copy->GetIgnoreLayers());
    // The stored reference leads back to the same live material, not to a copy of it.
    EXPECT_EQ(material, copy->GetMaterial());

    // Older data through its stored tree: the old field names, then version 1's frustum record.
    p->SetMaterial(nullptr);
    // Size 4 and far plane 50 differ from the defaults 10 and 100, so a renamed size that was not
    // recognised would be noticed.
    p->SetOrthographicSize(4);
    p->SetFarClipPlane(50);
    WriteObjectToVector(*p, &bytes);
    TypeTree current = StoredTreeOf(*p);
    kdata::Json value = kdata::DecodeValue(current, bytes.data(), bytes.size(), 0, false, nullptr);
    kdata::Json renamed = kdata::TypeTreeToJson(current);
    for (kdata::Json& child : renamed["children"])
    {
        if (child["name"] == "m_Orthographic")
            child["name"] = "m_IsOrthoGraphic";
        if (child["name"] == "m_OrthographicSize")
            child["name"] = "m_OrthoGraphicSize";
    }
    // The values have to move to the old names as well, because the encoder is given the renamed
    // tree and the value must match it.
    kdata::Json renamedValue = value;
    renamedValue["m_IsOrthoGraphic"] = renamedValue["m_Orthographic"];
    renamedValue["m_OrthoGraphicSize"] = renamedValue["m_OrthographicSize"];
    renamedValue.erase("m_Orthographic");
    renamedValue.erase("m_OrthographicSize");

    ViewportHolder holder;
    TypeTree holderTree;
    // As with the mesh's old field, the holder is only a wrapper and its child 0 is the node
    // wanted.
    ProxyTransfer proxy(holderTree, 0, &holder, int(sizeof holder));
    proxy.Transfer(holder, "Base");
    kdata::Json old = kdata::TypeTreeToJson(current);
    old["version"] = 1;
    kdata::Json kept = kdata::Json::array();
    // Keeps the base behaviour's fields and the last two of the tail, and drops the six frustum
    // fields that version 1 held in one record.
    for (const kdata::Json& child : old["children"])
        if (std::find(tail.begin(), tail.end(), child["name"].get<std::string>()) == tail.end() ||
            child["name"] == "m_Material" || child["name"] == "m_IgnoreLayers")
            kept.push_back(child);
    // Two places before the end is just ahead of m_Material, exactly where the six dropped fields
    // stood.
    kept.insert(kept.end() - 2, kdata::TypeTreeToJson(holderTree)["children"][0]);
    old["children"] = kept;
    kdata::Json oldValue = value;
    for (const char* name : {"m_NearClipPlane", "m_FarClipPlane", "m_FieldOfView", "m_AspectRatio", "m_Orthographic",
                             "m_OrthographicSize"})
        oldValue.erase(name);
    // The keys are the record's stored field names, odd spellings and spaces included, and must
    // not be tidied up. All the values differ from the defaults, so each one has to be converted
    // to pass.
    oldValue["m_Viewport"] = {{"nearClip", 2.0f}, {"farClip", 20.0f}, {"fov", 30.0f}, {"aspect", 2.0f},
                              {"is ortho graphic", true}, {"orthgraphic size", 7.0f}};

    struct OlderForm
    {
        const char* name;
        kdata::Json tree, value;
        float near, far, fov, aspect, size;
    };
    const OlderForm forms[] = {
        {"old names", renamed, renamedValue, 0.1f, 50, 60, 1, 4},
        {"version 1", old, oldValue, 2, 20, 30, 2, 7},
    };
    for (const OlderForm& form : forms)
    {
        SCOPED_TRACE(form.name);
        TypeTree stored;
        kdata::JsonToTypeTree(form.tree, stored);
        std::vector<UInt8> oldBytes;
        kdata::EncodeValue(stored, form.value, false, nullptr, oldBytes, "projector");
        // A new projector for each form, so nothing can be left over from the form before.
        Projector* loaded = static_cast<Projector*>(Object::Produce(ClassID(Projector)));
        m_Objects.push_back(loaded);
        ReadThroughStoredTree(*loaded, stored, oldBytes, false);
        EXPECT_TRUE(Errors().empty());
        EXPECT_TRUE(loaded->GetOrthographic());
        EXPECT_FLOAT_EQ(form.near, loaded->GetNearClipPlane());
        EXPECT_FLOAT_EQ(form.far, loaded->GetFarClipPlane());
        EXPECT_FLOAT_EQ(form.fov, loaded->GetFieldOfView());
        EXPECT_FLOAT_EQ(form.aspect, loaded->GetAspectRatio());
        EXPECT_FLOAT_EQ(form.size, loaded->GetOrthographicSize());
        // The layers are stored after the frustum data, so this also shows that the reader was
        // still at the right place once the old fields were read.
        EXPECT_EQ(0x300u, loaded->GetIgnoreLayers());
    }
}

// Two red cubes seen by a camera, the left one inside an orthographic projector's frustum that throws
// a flat green material; each case changes one thing and says whether the left cube turns green.
TEST_F(ProjectorTest, MaterialAppearsOnlyOnReceiversInsideTheFrustum)
{
    // Has to come before the frames are drawn; TearDown puts the default hooks back.
    InstallQueueMaterialHooks();
    // With lighting off, the colour on screen is the plain colour of the pass, so a pixel shows
    // directly which material was drawn last.
    const char* red = "Shader \"Test/Red\" { SubShader { Pass { Lighting Off Color (1,0,0,1) } } }";
    const char* green = "Shader \"Test/Green\" { SubShader { Pass { Lighting Off Color (0,1,0,1) } } }";
    const char* ignoring =
        "Shader \"Test/Ignoring\" { SubShader { Tags { \"IgnoreProjector\"=\"True\" } Pass { Lighting Off Color (1,0,0,1) } } }";
    Krelo::Material* redMaterial = MakeMaterial(red);
    Krelo::Material* greenMaterial = MakeMaterial(green);
    Krelo::Material* ignoringMaterial = MakeMaterial(ignoring);
    Mesh* cube = MakeCube(0.5f);
    m_Objects.push_back(cube);
    Camera* camera = MakeCamera(Vector3f(0, 0, -6), 0);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    Renderer* left = MakeRendered(cube, Vector3f(-1.5f, 0, 0))->QueryComponent<Renderer>();
    Renderer* right = MakeRendered(cube, Vector3f(1.5f, 0, 0))->QueryComponent<Renderer>();
    Projector* projector = MakeProjector(Vector3f(-1.5f, 0, -3));
    // With size 1 and the default aspect of 1 the frustum spans x from -2.5 to -0.5, so the right
    // cube at 1.5 stays out of it. Along z it starts at -3 and passes through the cubes at 0.
    projector->SetOrthographic(true);
    projector->SetOrthographicSize(1);
    projector->SetFarClipPlane(10);

    // Resets the scene to the starting state.
    auto baseline = [&] {
        // One case raises the count to 2, so it is set back here along with everything else the
        // cases change. That makes the cases independent of their order.
        left->SetMaterialCount(1);
        left->SetMaterial(redMaterial, 0);
        right->SetMaterial(redMaterial, 0);
        left->GetGameObject().SetLayer(0);
        projector->QueryComponent<Transform>()->SetPosition(Vector3f(-1.5f, 0, -3));
        projector->SetMaterial(greenMaterial);
        projector->SetIgnoreLayers(0);
        projector->GetGameObject().SetLayer(0);
        camera->SetCullingMask(0xFFFFFFFFu);
    };
    struct Case
    {
        const char* name;
        std::function<void()> change;
        bool leftGreen, rightGreen;
    };
    const std::vector<Case> cases = {
        {"inside the frustum only", [] {}, true, false},
        {"no material draws nothing", [&] { projector->SetMaterial(nullptr); }, false, false},
        {"camera without the projector's layer", [&] {
             // The cubes stay on layer 0, which the camera still sees, so only the projector is
             // culled.
             projector->GetGameObject().SetLayer(9);
             camera->SetCullingMask(~(1u << 9));
         }, false, false},
        {"receiver on an ignored layer", [&] {
             left->GetGameObject().SetLayer(8);
             projector->SetIgnoreLayers(1u << 8);
         }, false, false},
        {"receiver whose shader ignores projectors", [&] { left->SetMaterial(ignoringMaterial, 0); }, false, false},
        {"its other material indices still receive", [&] {
             // Index 0 turns projectors away and index 1 does not. The cube has a single sub-mesh
             // and higher numbers fall back to the last one, so index 1 draws the whole cube again
             // and the projection lands on it.
             left->SetMaterialCount(2);
             left->SetMaterial(ignoringMaterial, 0);
             left->SetMaterial(redMaterial, 1);
         }, true, false},
        {"projector moved onto the other receiver", [&] {
             // The frustum now spans x from 0.5 to 2.5, so the colours swap sides.
             projector->QueryComponent<Transform>()->SetPosition(Vector3f(1.5f, 0, -3));
         }, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        baseline();
        c.change();
        // Runs after the change and before the cameras draw, so that the renderers are up to date
        // for this frame.
        Renderer::UpdateAllRenderers();
        GetRenderManager()->RenderCameras();
        // One pixel on each cube, 113 to the left and right of the middle column 160.
        const std::vector<int> l = Pixel(47, 240), r = Pixel(273, 240);
        // Red has to vanish where green appears, because the projected material covers the cube's
        // colour and does not add to it.
        EXPECT_NEAR(l[0], c.leftGreen ? 0 : 255, 8);
        EXPECT_NEAR(l[1], c.leftGreen ? 255 : 0, 8);
        EXPECT_NEAR(r[0], c.rightGreen ? 0 : 255, 8);
        EXPECT_NEAR(r[1], c.rightGreen ? 255 : 0, 8);
        EXPECT_TRUE(Errors().empty());
    }
}
} // namespace

TEST_F(ProjectorTest, DataToolWritesProjectors)
{
    // The field of view is left out on purpose, to see the tool fill in the default. 256 is the
    // bit of layer 8.
    kdata::Json description = kdata::Json::parse(R"({"objects": [
        {"id": 1, "class": "Projector", "fields": {"m_NearClipPlane": 0.5, "m_FarClipPlane": 12, "m_Orthographic": true,
         "m_OrthographicSize": 3, "m_IgnoreLayers": {"m_Bits": 256}}}]})");
    std::vector<UInt8> bytes = kdata::BuildDataFile(description);
    // The bytes of the built file are dumped again, so the check covers both writing and reading
    // by the tool, with no live projector involved.
    kdata::Json dump = kdata::DumpDataFile(bytes, "level");
    ASSERT_EQ(1u, dump["objects"].size());
    const kdata::Json& projector = dump["objects"][0];
    EXPECT_EQ("Projector", projector["class"]);
    const kdata::Json& fields = projector["fields"];
    EXPECT_FLOAT_EQ(0.5f, fields["m_NearClipPlane"].get<float>());
    EXPECT_FLOAT_EQ(12.0f, fields["m_FarClipPlane"].get<float>());
    EXPECT_FLOAT_EQ(60.0f, fields["m_FieldOfView"].get<float>()) << "unset fields keep the defaults";
    EXPECT_EQ(true, fields["m_Orthographic"]);
    EXPECT_EQ(256, fields["m_IgnoreLayers"]["m_Bits"]);
}

// One-frame renderers receive projections only from content built by a version from "2.1a1" on.
TEST_F(ProjectorTest, OneFrameReceiversNeedNewerContent)
{
    InstallQueueMaterialHooks();
    Krelo::Material* red = MakeMaterial("Shader \"Test/Red\" { SubShader { Pass { Lighting Off Color (1,0,0,1) } } }");
    Krelo::Material* green = MakeMaterial("Shader \"Test/Green\" { SubShader { Pass { Lighting Off Color (0,1,0,1) } } }");
    Mesh* cube = MakeCube(0.5f);
    m_Objects.push_back(cube);
    Camera* camera = MakeCamera(Vector3f(0, 0, -6), 0);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    Projector* projector = MakeProjector(Vector3f(0, 0, -3));
    projector->SetOrthographic(true);
    projector->SetOrthographicSize(1);
    projector->SetMaterial(green);
    // Created once and changed for each case; the manager slot below decides whether the renderer
    // sees it at all.
    BuildSettings* build = static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings)));
    m_Objects.push_back(build);
    ManagerContext& context = GetManagerContext();

    struct Case
    {
        const char* version;
        bool green;
    };
    // Without build settings the content counts as old. "2.1a1" itself is the first version that
    // receives projections, and "2.1.0f3" stands for any later one.
    const Case cases[] = {{nullptr, false}, {"2.0.2f1", false}, {"2.1a1", true}, {"2.1.0f3", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version != nullptr ? c.version : "no build settings");
        if (c.version != nullptr)
        {
            // The text and the number are set together so that both name the same version.
            build->m_Version = c.version;
            build->numericVersion = GetNumericVersion(c.version);
        }
        // The slot is written directly, and nullptr stands for content without build settings.
        context.m_Managers[ManagerContext::kBuildSettings] = c.version != nullptr ? build : nullptr;
        Matrix4x4f at;
        at.SetIdentity();
        // Such a renderer lasts one frame, so each case adds its own. The test keeps no pointer to
        // it once it is on the camera's list.
        AddIntermediateRenderer(new IntermediateRenderer(at, cube, red, 0, false, false, 0), &camera->GetIntermediateRenderers());
        GetRenderManager()->RenderCameras();
        const std::vector<int> centre = Pixel(160, 240);
        EXPECT_NEAR(centre[0], c.green ? 0 : 255, 8);
        EXPECT_NEAR(centre[1], c.green ? 255 : 0, 8);
    }
    // Clears the slot before the fixture destroys the build settings with its other objects, so
    // the global context is not left pointing at a dead one.
    context.m_Managers[ManagerContext::kBuildSettings] = nullptr;
    EXPECT_TRUE(Errors().empty());
}
