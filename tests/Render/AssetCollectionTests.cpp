// Collection of unreferenced assets: what the live world reaches through persistent pointers stays,
// unreached assets of data files go, run-time assets stay; unloading an asset bundle;
// the components a destroyed data-file game object leaves behind.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/AssetCollector.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "tests/Render/RenderTestSupport.h"

#include <algorithm>

namespace
{
Texture2D* MakeTexture(bool persistent)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    texture->SetIsPersistent(persistent);
    return texture;
}

bool Alive(SInt32 id)
{
    return Object::IDToPointer(id) != nullptr;
}

TEST_F(RenderTest, UnreferencedAssetsOfDataFilesAreCollected)
{
    // A mesh shown by a live object, a texture in its renderer's material slot.
    Mesh* shown = MakeCube();
    shown->SetIsPersistent(true);
    Krelo::GameObject* rendered = MakeRendered(shown, Vector3f(0, 0, 0));
    Texture2D* used = MakeTexture(true);
    Krelo::Material* material = Krelo::Material::CreateMaterial(
        "Shader \"Test/Collected\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } "
        "SubShader { Pass { SetTexture [_MainTex] } } }",
        0);
    material->SetIsPersistent(true);
    material->SetTexture(Glazewerk::FastPropertyName("_MainTex"), used);
    rendered->QueryComponent<Renderer>()->SetMaterial(PPtr<Krelo::Material>(material->GetInstanceID()), 0);
    // Unreferenced: one from a data file, one made at run time.
    Texture2D* unused = MakeTexture(true);
    Texture2D* runtime = MakeTexture(false);
    // A kept game object from a data file, and one that is neither kept nor run-time (not a root).
    Mesh* keptMesh = MakeCube();
    keptMesh->SetIsPersistent(true);
    Krelo::GameObject* kept = MakeRendered(keptMesh, Vector3f(5, 0, 0));
    Mesh* orphanMesh = MakeCube();
    orphanMesh->SetIsPersistent(true);
    Krelo::GameObject* orphan = MakeRendered(orphanMesh, Vector3f(9, 0, 0));
    for (Krelo::GameObject* go : {kept, orphan})
    {
        go->SetIsPersistent(true);
        for (int i = 0; i < go->GetComponentCount(); i++)
            go->GetComponentAtIndex(i)->SetIsPersistent(true);
    }
    kept->SetHideFlags(kDontDestroyOnLoadHideFlag);

    struct Case
    {
        char const* name;
        SInt32 id;
        bool survives;
    };
    Case const cases[] = {
        {"a mesh a live renderer shows", shown->GetInstanceID(), true},
        {"a material a live renderer uses", material->GetInstanceID(), true},
        {"a texture of that material", used->GetInstanceID(), true},
        {"a texture of a data file that nothing references", unused->GetInstanceID(), false},
        {"a texture made at run time", runtime->GetInstanceID(), true},
        {"a mesh of a kept object", keptMesh->GetInstanceID(), true},
        {"a mesh referenced only from data-file objects", orphanMesh->GetInstanceID(), false},
    };
    m_Objects.push_back(runtime);
    m_Objects.push_back(used);
    m_Objects.push_back(material);
    m_Objects.push_back(shown);
    m_Objects.push_back(keptMesh);
    PreloadAndGarbageCollectSharedAssets();
    for (Case const& c : cases)
        EXPECT_EQ(c.survives, Alive(c.id)) << c.name;
    EXPECT_TRUE(Alive(orphan->GetInstanceID())) << "only textures, materials and meshes are collected";
    EXPECT_FALSE(Alive(orphan->QueryComponent<MeshFilter>()->GetSharedMesh().GetInstanceID()));
    // A second collection finds nothing more.
    PreloadAndGarbageCollectSharedAssets();
    for (Case const& c : cases)
        EXPECT_EQ(c.survives, Alive(c.id)) << c.name;
    EXPECT_TRUE(Errors().empty());
    // Back to run-time objects for the clean-up.
    for (Krelo::GameObject* go : {kept, orphan})
    {
        go->SetHideFlags(0);
        go->SetIsPersistent(false);
        for (int i = 0; i < go->GetComponentCount(); i++)
            go->GetComponentAtIndex(i)->SetIsPersistent(false);
    }
}

TEST_F(RenderTest, UnloadingABundleKeepsWhatItLoaded)
{
    Texture2D* loaded = MakeTexture(true);
    m_Objects.push_back(loaded);
    AssetBundle* bundle = static_cast<AssetBundle*>(Object::Produce(ClassID(AssetBundle)));
    bundle->SetStream(std::make_shared<int>(1), std::vector<std::string>{"bundle-member-0"});
    SInt32 bundleID = bundle->GetInstanceID();
    UnloadAssetBundle(*bundle, false);
    EXPECT_FALSE(Alive(bundleID));
    EXPECT_TRUE(Alive(loaded->GetInstanceID()));
    EXPECT_TRUE(Errors().empty());

    AssetBundle* empty = static_cast<AssetBundle*>(Object::Produce(ClassID(AssetBundle)));
    m_Objects.push_back(empty);
    UnloadAssetBundle(*empty, true);
    EXPECT_TRUE(Alive(empty->GetInstanceID())) << "refused: nothing changes";
    EXPECT_EQ(std::vector<std::string>{"Resource file has already been unloaded."}, Errors());
}
} // namespace


namespace
{
// A game object of a data file leaves its components to whoever unloads the file (at teardown, with no
// persistent manager left, one by one in either order): the frame's renderer update that runs between
// and after must meet no freed game object.
TEST_F(RenderTest, ComponentsOfADestroyedPersistentGameObjectAreDetached)
{
    for (bool rendererFirst : {false, true})
    {
        SCOPED_TRACE(rendererFirst ? "renderer first" : "game object first");
        Mesh* mesh = MakeCube();
        m_Objects.push_back(mesh);
        Krelo::GameObject* go = MakeRendered(mesh, Vector3f(0, 0, 0));
        m_Objects.pop_back();
        go->SetIsPersistent(true);
        std::vector<SInt32> components;
        for (int i = 0; i < go->GetComponentCount(); i++)
        {
            go->GetComponentAtIndex(i)->SetIsPersistent(true);
            components.push_back(go->GetComponentAtIndex(i)->GetInstanceID());
        }
        Renderer::UpdateAllRenderers();
        // A moved transform marks the renderer for the next update.
        go->QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
        if (rendererFirst)
        {
            Renderer* renderer = go->QueryComponent<Renderer>();
            SInt32 rendererID = renderer->GetInstanceID();
            DestroyObject(renderer);
            EXPECT_EQ(nullptr, go->QueryComponent<Renderer>()) << "the destroyed renderer left the list";
            EXPECT_EQ(static_cast<int>(components.size()) - 1, go->GetComponentCount());
            components.erase(std::find(components.begin(), components.end(), rendererID));
            Renderer::UpdateAllRenderers();
            go->QueryComponent<Transform>()->SetPosition(Vector3f(3, 2, 1));
        }
        DestroyObject(go);
        Renderer::UpdateAllRenderers();
        for (SInt32 id : components)
        {
            Krelo::Component* component = static_cast<Krelo::Component*>(Object::IDToPointer(id));
            ASSERT_NE(nullptr, component) << "left to the file's unloading";
            EXPECT_EQ(nullptr, component->GetGameObjectPtr());
            EXPECT_FALSE(component->IsActive());
        }
        for (SInt32 id : components)
            DestroyObject(Object::IDToPointer(id));
        Renderer::UpdateAllRenderers();
    }
    EXPECT_TRUE(Errors().empty());
}
} // namespace
