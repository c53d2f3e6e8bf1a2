/*
 * Each test describes small data files as JSON, writes them with Build and then loads objects back
 * by instance ID, comparing IDs, names, hide flags and logged messages. Lookups go through three
 * containers: the built-in resource manager, a ResourceManager's path map and an AssetBundle's
 * path map. Build has to come before the first dereference of a PPtr into that file, because the
 * dereference is what loads the object.
 */
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "tests/Misc/MiscTestSupport.h"

#include <gtest/gtest.h>

using kdata::Json;

namespace
{
// The built-in resource file: objects named by their file ID, one stored under the wrong class.
Json BuiltinResourceFile()
{
    // 10100, 10102 and 10103 are all reached through the one name "Arial Rounded Bold.ttf", so the
    // requested class decides which of them is returned.
    return Json::parse(R"({"objects": [
        {"id": 10100, "class": "Material", "fields": {"m_Name": "font material"}},
        {"id": 10102, "class": "Font", "fields": {"m_Name": "font"}},
        {"id": 10103, "class": "Texture2D", "fields": {"m_Name": "font texture"}},
        {"id": 10202, "class": "Mesh", "fields": {"m_Name": "cube"}},
        {"id": 10302, "class": "Material", "fields": {"m_Name": "diffuse"}},
        {"id": 10001, "class": "Mesh", "fields": {"m_Name": "not a texture"}}]})");
}

class ResourcesTest : public DataFolderTest
{
protected:
    void SetUp() override
    {
        // The file is written after the base fixture's setup and before any test body runs, since
        // the lookups read it.
        DataFolderTest::SetUp();
        Build("krelo default resources", BuiltinResourceFile());
    }
    // Bound while the fixture is constructed, which is before SetUp has written the resource file,
    // so nothing may be looked up here.
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
};

TEST_F(ResourcesTest, BuiltinResourcesLoadByNameAndClass)
{
    struct Case
    {
        int classID;
        char const* name;
        SInt32 fileID;
    };
    // In the NamedObject row a base class is requested, which the font's material, texture and
    // font could all satisfy; the expected answer is 10100, the lowest of the three IDs.
    Case const cases[] = {{ClassID(Font), "Arial Rounded Bold.ttf", 10102},
                          {ClassID(Texture2D), "Arial Rounded Bold.ttf", 10103},
                          {ClassID(Material), "Arial Rounded Bold.ttf", 10100},
                          {ClassID(NamedObject), "Arial Rounded Bold.ttf", 10100},
                          {ClassID(Mesh), "Cube.mb", 10202}};
    MiscLog log;
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object* object = resources.GetResource(c.classID, c.name, 0);
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(ID(kResourcePath, c.fileID), object->GetInstanceID());
        // Derivation is tested rather than equality because the NamedObject row gets a Material
        // back.
        EXPECT_TRUE(object->IsDerivedFrom(c.classID));
    }
    EXPECT_EQ("font", resources.GetResource<Font>("Arial Rounded Bold.ttf")->GetName());
    // The third argument becomes the object's hide flags. The loop already fetched this mesh with
    // 0, so the value must also take effect on a repeated request.
    EXPECT_EQ(4, resources.GetResource(ClassID(Mesh), "Cube.mb", 4)->GetHideFlags());

    EXPECT_EQ(nullptr, resources.GetResource(ClassID(Font), "Comic Sans.ttf", 0));
    EXPECT_EQ(nullptr, resources.GetResource(ClassID(Font), "arial rounded bold.ttf", 0)) << "names keep their case";
    EXPECT_EQ(nullptr, resources.GetResource(ClassID(Mesh), "Arial Rounded Bold.ttf", 0));
    // A name or class that matches no registered resource yields null silently. Only a registered
    // resource whose object fails to load logs a message, as the next two cases do.
    EXPECT_EQ(0u, log.Count());

    EXPECT_EQ(nullptr, resources.GetResource(ClassID(Texture2D), "Soft.psd", 0));
    EXPECT_EQ(1u, log.Count("The resource Soft.psd could not be loaded from the resource file!"));
    EXPECT_EQ(nullptr, resources.GetResource(ClassID(Material), "Default-Particle.mat", 0)) << "not in the file";
    EXPECT_EQ(1u, log.Count("The resource Default-Particle.mat could not be loaded"));

    // 10102 already belongs to the font, so a second registration is reported under the new name.
    resources.RegisterUsedFileID(10102, "again");
    EXPECT_EQ(1u, log.Count("File ID 10102 is registered twice (again)"));
}

TEST_F(ResourcesTest, BuiltinScriptsAnswerReferencesWithoutReading)
{
    FakeScriptHost host;
    // The resource file from SetUp holds no object 12001, so the reference in level0 can only be
    // answered by a script object registered here, before the reference is followed.
    resources.RegisterBuiltinScripts();
    Build("level0", Json::parse(R"({"objects": [{"id": 1, "class": "ResourceManager", "fields": {"m_Container": [
        {"first": "skin", "second": {"file": "library/krelo default resources", "id": 12001}}]}}]})"));

    ResourceManager* loaded = PPtr<ResourceManager>(ID("level0", 1));
    ASSERT_NE(nullptr, loaded);
    ASSERT_EQ(1, std::distance(loaded->GetAll().first, loaded->GetAll().second));
    standin::MonoScript* script = PPtr<standin::MonoScript>(loaded->GetAll().first->second.GetInstanceID());
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("GUISkin", script->GetName());
    EXPECT_EQ("GUISkin", script->className);
    EXPECT_EQ("Krelo Engine Special", script->nameSpace);
    EXPECT_EQ("GUISkin", script->GetPathName());
    EXPECT_EQ(4, script->GetHideFlags());
    EXPECT_TRUE(script->IsPersistent());
    EXPECT_FALSE(manager->IsObjectAvailable(script->GetInstanceID())) << "the file holds no such object";
    // These objects were made in memory, so the test deletes them itself while the script host is
    // still in scope. Deleting a null pointer does nothing, so an ID without an object is
    // harmless.
    for (SInt32 fileID : {12000, 12001, 13001, 13002})
        delete Object::IDToPointer(ID(kResourcePath, fileID));
}

TEST_F(ResourcesTest, PrimitivesTakeTheBuiltinMeshAndMaterial)
{
    // Static, so that the lambdas can write to them without capturing. They keep their values
    // between runs in one process, hence the reset below.
    static SInt32 mesh, material;
    mesh = material = 0;
    PrimitiveHooks hooks;
    hooks.setSharedMesh = [](Krelo::Component&, PPtr<Object> target) { mesh = target.GetInstanceID(); };
    hooks.setMaterial = [](Krelo::Component&, PPtr<Object> target, int) { material = target.GetInstanceID(); };
    SetPrimitiveHooks(hooks);
    Krelo::GameObject* cube = CreatePrimitive(3);
    // The hooks are cleared before the checks, so later tests never call these lambdas; the IDs
    // they recorded stay in the statics.
    SetPrimitiveHooks(PrimitiveHooks());
    EXPECT_EQ(ID(kResourcePath, 10202), mesh);
    EXPECT_EQ(ID(kResourcePath, 10302), material);
    DestroyObject(cube);
}

TEST_F(DataFolderTest, ResourcePathsAreLowerCased)
{
    // The stored keys are already lower case and "balls/red" appears twice, once pointing into
    // this file and once into level0.
    Build("mainData", Json::parse(R"({"objects": [
        {"id": 15, "class": "ResourceManager", "fields": {"m_Container": [
            {"first": "balls/red", "second": {"id": 20}}, {"first": "balls/red", "second": {"file": "level0", "id": 4}},
            {"first": "notes", "second": {"id": 21}}]}},
        {"id": 20, "class": "TextAsset", "fields": {"m_Name": "red one"}},
        {"id": 21, "class": "TextAsset", "fields": {"m_Name": "notes"}}]})"));
    Build("level0", Json::parse(R"({"objects": [{"id": 4, "class": "TextAsset", "fields": {"m_Name": "red two"}}]})"));

    ResourceManager* resources = PPtr<ResourceManager>(ID("mainData", 15));
    ASSERT_NE(nullptr, resources);
    // The query is lowered before the search, so "Balls/RED" finds both "balls/red" entries, in
    // stored order.
    ResourceManager::range range = resources->GetPathRange("Balls/RED");
    ASSERT_EQ(2, std::distance(range.first, range.second));
    EXPECT_EQ("red one", PPtr<TextAsset>(range.first->second.GetInstanceID())->GetName());
    EXPECT_EQ("red two", PPtr<TextAsset>((++range.first)->second.GetInstanceID())->GetName()) << "loaded from level0 on demand";
    // An unknown path gives an empty range, with both ends equal, rather than an error.
    range = resources->GetPathRange("balls/blue");
    EXPECT_EQ(range.first, range.second);
    // Duplicates count separately: two for "balls/red" and one for "notes".
    EXPECT_EQ(3, std::distance(resources->GetAll().first, resources->GetAll().second));
}

// A version 1 bundle stored plain references; they become assets without a preload range.
TEST_F(DataFolderTest, VersionOneAssetBundlesLoad)
{
    Json pair = Json::parse(R"({"type": "pair", "name": "data", "size": -1, "children": [
        {"type": "string", "name": "first", "size": -1, "children": [{"type": "Array", "name": "Array", "size": -1,
          "isArray": 1, "flags": 16384, "children": [{"type": "SInt32", "name": "size", "size": 4},
                                                      {"type": "char", "name": "data", "size": 1}]}]},
        {"type": "PPtr<Object>", "name": "second", "size": 8, "children": [
          {"type": "SInt32", "name": "m_FileID", "size": 4}, {"type": "SInt32", "name": "m_PathID", "size": 4}]}]})");
    Json tree = Json::parse(R"({"type": "AssetBundle", "name": "Base", "size": -1, "version": 1, "children": [
        {"type": "map", "name": "m_Container", "size": -1, "children": [{"type": "Array", "name": "Array", "size": -1,
          "isArray": 1, "children": [{"type": "SInt32", "name": "size", "size": 4}]}]},
        {"type": "PPtr<Object>", "name": "m_MainAsset", "size": 8, "children": [
          {"type": "SInt32", "name": "m_FileID", "size": 4}, {"type": "SInt32", "name": "m_PathID", "size": 4}]}]})");
    // The path leads to m_Container and then its Array, which so far has only its size child; the
    // pair becomes the element type after it.
    tree["children"][0]["children"][0]["children"].push_back(pair);
    Json description = Json::object();
    // The file carries this type tree, so the bundle's fields are read in the old layout, where a
    // map value is just an 8-byte reference.
    description["types"] = Json::array({Json::object({{"id", 142}, {"tree", tree}})});
    description["objects"] = Json::parse(R"([
        {"id": 1, "class": "AssetBundle", "fields": {"m_Container": [{"first": "ball", "second": {"id": 2}},
                                                                     {"first": "pin", "second": {"id": 3}}],
                                                   "m_MainAsset": {"id": 2}}},
        {"id": 2, "class": "TextAsset"}, {"id": 3, "class": "TextAsset"}])");
    Build("bundle", description);

    AssetBundle* bundle = PPtr<AssetBundle>(ID("bundle", 1));
    ASSERT_NE(nullptr, bundle);
    ASSERT_EQ(2, std::distance(bundle->GetAll().first, bundle->GetAll().second));
    AssetBundle::range ball = bundle->GetPathRange("BALL");
    // Checked before ball.first is dereferenced, which would be invalid on an empty range.
    ASSERT_NE(ball.first, ball.second);
    EXPECT_EQ(ID("bundle", 2), ball.first->second.asset.GetInstanceID());
    EXPECT_EQ(0, ball.first->second.preloadIndex);
    EXPECT_EQ(0, ball.first->second.preloadSize);
    EXPECT_EQ(ID("bundle", 3), bundle->GetPathRange("pin").first->second.asset.GetInstanceID());
    EXPECT_EQ(ID("bundle", 2), bundle->m_MainAsset.asset.GetInstanceID());
    EXPECT_TRUE(bundle->m_PreloadTable.empty());
}
} // namespace
