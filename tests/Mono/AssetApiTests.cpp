// The resources and assets script API as a script reads it: Resources by path and type, a bundle's
// assets and its unloading, text assets, script objects by name and by `new`, engine objects by class
// name and the objects of a data file, and the equality of reference-counted handles; a data-file game
// object destroyed from a script.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/AssetCollector.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoRefCounted.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "tests/Mono/MonoTestSupport.h"
#include "tests/Serialize/DataFileTestUtility.h"

#include <memory>

namespace
{
// Calls a static method of AssetProbes with its arguments; its text, or the exception's type.
std::string AssetProbe(char const* name, std::vector<void*> arguments = {})
{
    // The method is chosen by name and argument count. A missing method records a failure and
    // gives an empty string; an exception becomes "threw " and its class name without the
    // namespace, so tests can compare it like any other answer.
    MonoClass* probes = GetMonoManager()->GetMonoClass("AssetProbes", "");
    MonoMethod* method = probes != nullptr ? mono_class_get_method_from_name(probes, name, static_cast<int>(arguments.size())) : nullptr;
    EXPECT_NE(nullptr, method) << name;
    if (method == nullptr)
        return std::string();
    MonoObject* exception = nullptr;
    // Object arguments are passed as the object pointers themselves and value types as the address
    // of a variable, which must outlive this call.
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments.empty() ? nullptr : arguments.data(), &exception);
    if (exception != nullptr)
        return std::string("threw ") + mono_class_get_name(mono_object_get_class(exception));
    return MonoStringToCpp(reinterpret_cast<MonoString*>(result));
}

// Gives each test a resource manager with three entries: one text asset under two paths and one
// game object with a script.
class AssetApiTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        resources = static_cast<ResourceManager*>(Object::Produce(ClassID(ResourceManager)));
        // Registered in the manager context, which TearDown clears again so that no later test
        // finds this manager there.
        GetManagerContext().m_Managers[ManagerContext::kResourceManager] = resources;
        m_Objects.push_back(resources);
        notes = static_cast<TextAsset*>(Object::Produce(ClassID(TextAsset)));
        notes->SetName("Notes");
        // The explicit length keeps the zero byte and the b after it; a string built from the
        // literal alone would end after the a.
        notes->SetScriptDontDirty(std::string("a\0b", 3));
        m_Objects.push_back(notes);
        player = Behaviour("Player", "SendTarget");
        Add("texts/notes", notes);
        Add("prefabs/player", player->GetGameObjectPtr());
        // The same asset under a second path. It sorts before prefabs/player, the order in which
        // LoadAll lists the two.
        Add("prefabs/more/notes", notes);
    }
    void TearDown() override
    {
        GetManagerContext().m_Managers[ManagerContext::kResourceManager] = nullptr;
        // Script objects the probes made have no game object.
        std::vector<SInt32> made;
        // Probes create script objects that no test holds a pointer to, so they are searched for
        // here and added to the list before the base class tears down. Behaviours with a game
        // object are left out, since they belong to it.
        Object::FindAllDerivedObjects(ClassID(MonoBehaviour), &made);
        for (SInt32 id : made)
        {
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::IDToPointer(id));
            if (behaviour != nullptr && behaviour->GetGameObjectPtr() == nullptr)
                m_Objects.push_back(behaviour);
        }
        ScriptHostTest::TearDown();
    }
    void Add(char const* path, Object* object)
    {
        // The entry is a PPtr to the object, so the container does not own it; the fixture keeps
        // the object in m_Objects.
        resources->GetContainer().insert(std::make_pair(std::string(path), PPtr<Object>(object)));
    }

    ResourceManager* resources = nullptr;
    TextAsset* notes = nullptr;
    MonoBehaviour* player = nullptr;
};

TEST_F(AssetApiTest, ResourcesLoadByPathAndType)
{
    // One entry can answer for several types: prefabs/player gives the game object, its Transform
    // or its SendTarget, depending on the type asked for.
    EXPECT_EQ("TextAsset:Notes | TextAsset:Notes | null | GameObject:Player | Transform:Player | SendTarget:Player | "
              "null | null | null | NullReferenceException() | null | null | null",
              AssetProbe("Load"));
    // Whole path segments only; each game object followed by its component of the type.
    EXPECT_EQ("Object[][ TextAsset:Notes GameObject:Player Transform:Player ] | Object[][ SendTarget:Player ] | "
              "Object[][ TextAsset:Notes TextAsset:Notes ] | Object[][ ] | NullReferenceException()",
              AssetProbe("LoadAll"));
    // The text stops at the zero byte, the bytes do not.
    EXPECT_EQ("a 3 97,0,98 a", AssetProbe("Text"));
}

TEST_F(AssetApiTest, ABundlesAssetsAndItsUnloading)
{
    AssetBundle* bundle = static_cast<AssetBundle*>(Object::Produce(ClassID(AssetBundle)));
    // The bundle must stay the last entry of m_Objects, because the pop_back further down removes
    // it by position. An object added in between would be dropped from the list in its place.
    m_Objects.push_back(bundle);
    AssetBundle::AssetInfo info;
    info.asset = notes;
    bundle->m_Container.insert(std::make_pair(std::string("notes"), info));
    // The container and the main asset each hold a copy of info, so pointing info at the player
    // afterwards leaves both on the notes.
    bundle->m_MainAsset = info;
    info.asset = player->GetGameObjectPtr();
    bundle->m_Container.insert(std::make_pair(std::string("player"), info));
    // The script's handle is kept for the whole test and used again after the bundle is destroyed,
    // when it has to raise rather than reach the old object.
    void* argument = ObjectToMonoObjectImpl(bundle);
    ASSERT_NE(nullptr, argument);
    EXPECT_EQ("TextAsset:Notes | TextAsset:Notes | Transform:Player | null | "
              "Object[][ TextAsset:Notes GameObject:Player Transform:Player ] | Object[][ TextAsset:Notes ] | "
              "NullReferenceException()",
              AssetProbe("Bundle", {argument}));

    // A bundle without its files refuses the unload and stays; a destroyed bundle raises.
    ScriptLog log;
    EXPECT_EQ("unloaded", AssetProbe("UnloadTwice", {argument}));
    // Both calls report the error, since the first one does not change the bundle's state.
    EXPECT_EQ(2u, log.Find("Resource file has already been unloaded.").size());
    EXPECT_NE(nullptr, Object::IDToPointer(bundle->GetInstanceID()));
    // Taken off the list before it is destroyed by hand, so that the fixture does not handle it a
    // second time.
    m_Objects.pop_back();
    DestroyObject(bundle);
    EXPECT_EQ("threw NullReferenceException", AssetProbe("UnloadTwice", {argument}));
}

TEST_F(AssetApiTest, ScriptObjectsByNameAndByConstructor)
{
    // Registering these two decides which refusal each name meets: SendTarget is found and fails
    // on its base class, while UnlistedAsset is not registered and fails on the lookup by name.
    Script("LevelSettings");
    Script("SendTarget");
    ScriptLog log;
    EXPECT_EQ("LevelSettings 4 True | True 3 True | null | null | True", AssetProbe("Scriptables"));
    EXPECT_EQ(2u, log.Find("LevelSettings awake 3").size()) << "each made object awakes once";
    EXPECT_EQ(1u, log.Find("Instance of NoSuchScript couldn't be created because there is no script with that name.").size());
    // The doubled word belongs to the logged message and has to match as it is.
    EXPECT_EQ(1u, log.Find("Instance of SendTarget couldn't be created. The the script class needs to derive from ScriptableObject.").size());
    EXPECT_EQ(1u, log.Find("Instance of UnlistedAsset couldn't be created because there is no script with that name.").size());

    // The made objects are script objects without a game object, dirty after SetDirty.
    std::vector<SInt32> ids;
    Object::FindAllDerivedObjects(ClassID(MonoBehaviour), &ids);
    int scriptObjects = 0, dirty = 0;
    for (SInt32 id : ids)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::IDToPointer(id));
        // The search also returns the fixture's player, which has a game object and must not be
        // counted.
        if (behaviour == nullptr || behaviour->GetGameObjectPtr() != nullptr)
            continue;
        scriptObjects++;
        // Compared with the whole mark, so that a mark of several bits counts only when all of
        // them are set.
        dirty += (behaviour->GetObjectFlags() & kObjectDirtyMark) == kObjectDirtyMark;
    }
    EXPECT_EQ(2, scriptObjects);
    EXPECT_GE(dirty, 1);
}

TEST_F(AssetApiTest, EngineObjectsByClassNameAndTheObjectsOfADataFile)
{
    TempFolder folder;
    // Declared after the folder and therefore destroyed before it, so the manager is gone by the
    // time the folder is.
    std::unique_ptr<PathNamePersistentManager> persistent(new PathNamePersistentManager(0, 2));
    std::string const path = folder.File("assets");
    // The objects are listed with ID 5 before ID 2, yet First is expected before Second: the
    // answer follows the IDs, not the order in the description.
    BuildFixture(kdata::Json::parse(R"({"objects": [
        {"id": 5, "class": "TextAsset", "fields": {"m_Name": "Second", "m_Script": "2"}},
        {"id": 2, "class": "TextAsset", "fields": {"m_Name": "First", "m_Script": "1"}}]})"),
                 path);
    ScriptLog log;
    std::vector<void*> arguments = {MonoStringNew(path), nullptr};
    int count = 2;
    // Filled in here because count is declared after the list; Mono needs the address of the int.
    arguments[1] = &count;
    EXPECT_EQ("TextAsset: null 2 0 null TextAsset:First TextAsset:Second null", AssetProbe("Utility", arguments));
    EXPECT_EQ(2u, log.Find("SaveAsset is not supported in the player!").size());
    EXPECT_EQ(1u, log.Find("AddAssetToSameFile is not supported in the player!").size());
    // Objects loaded from the file are not in m_Objects, so the test asks the manager for their
    // IDs and destroys them itself.
    std::set<SInt32> loaded;
    persistent->GetLoadedObjectIDsAtPath(path, &loaded);
    for (SInt32 id : loaded)
        DestroyObject(Object::IDToPointer(id));
}

// Adds nothing to the reference count, which is all the handles need from a native object.
class Counted : public RefCounted
{
};

TEST_F(AssetApiTest, HandlesOfOneNativeObjectAreEqual)
{
    // The handles get the managed class of an animation state but hold a Counted, so the probe may
    // compare them but not use them as animation states.
    MonoClass* state = GetMonoManager()->GetCommonClasses().animationState;
    ASSERT_NE(nullptr, state);
    Counted* counted = new Counted;
    MonoObject* first = RefCountedToMonoObjectImpl(counted, state);
    // A second managed object for the same native one: equality has to come from the native
    // object, not from the identity of the handles.
    MonoObject* second = RefCountedToMonoObjectImpl(counted, state);
    Counted* other = new Counted;
    MonoObject* empty = RefCountedToMonoObjectImpl(other, state);
    // Releasing the handle empties it and gives back its reference; the test's own reference keeps
    // the native object alive until the Release below.
    ReleaseRefCountedHandle(empty);
    EXPECT_EQ("True True True False True True True False True", AssetProbe("Handles", {first, second, empty}));
    other->Release();
    // Each reference is given back once: the two handles' here, then the one the test has held
    // since creation.
    ReleaseRefCountedHandle(first);
    ReleaseRefCountedHandle(second);
    counted->Release();
}
} // namespace

namespace
{
// Every behaviour is a root of the collection: an asset that only a behaviour's stored field
// references survives, even when the behaviour and its game object came from a data file.
TEST_F(AssetApiTest, AnAssetReferencedOnlyFromABehavioursStoredFieldSurvivesTheCollection)
{
    MonoBehaviour* holder = Behaviour("Holder", "TextureHolder");
    ASSERT_NE(nullptr, holder->GetInstance());
    Krelo::GameObject* gameObject = holder->GetGameObjectPtr();
    auto makeTexture = [] {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
        texture->SetIsPersistent(true);
        // IDs are returned instead of pointers because the collection destroys some of the
        // textures; looking up such an ID gives null, where a kept pointer would dangle.
        return texture->GetInstanceID();
    };
    SInt32 const kept = makeTexture(), notStored = makeTexture(), unreferenced = makeTexture();
    MonoClass* klass = mono_object_get_class(holder->GetInstance());
    for (auto field : {std::make_pair("kept", kept), std::make_pair("notStored", notStored)})
    {
        MonoObject* wrapper = ObjectToMonoObjectImpl(Object::IDToPointer(field.second));
        ASSERT_NE(nullptr, wrapper);
        // For a field of a reference type Mono takes the object itself, not the address of a
        // variable holding it.
        mono_field_set_value(holder->GetInstance(), mono_class_get_field_from_name(klass, field.first), wrapper);
    }
    // Marks the game object and its components as coming from a data file, so the behaviour cannot
    // survive merely as a scene object.
    gameObject->SetIsPersistent(true);
    for (int i = 0; i < gameObject->GetComponentCount(); i++)
        gameObject->GetComponentAtIndex(i)->SetIsPersistent(true);

    PreloadAndGarbageCollectSharedAssets();
    EXPECT_NE(nullptr, Object::IDToPointer(kept)) << "in a stored field";
    // The script still refers to this texture, but the collection follows stored fields only, so a
    // managed reference alone does not keep an asset.
    EXPECT_EQ(nullptr, Object::IDToPointer(notStored)) << "in a field that is not stored";
    EXPECT_EQ(nullptr, Object::IDToPointer(unreferenced));
    EXPECT_NE(nullptr, Object::IDToPointer(holder->GetInstanceID()));

    // The marks are taken back so that the fixture cleans these up as ordinary scene objects.
    gameObject->SetIsPersistent(false);
    for (int i = 0; i < gameObject->GetComponentCount(); i++)
        gameObject->GetComponentAtIndex(i)->SetIsPersistent(false);
    // The only texture left, and not in m_Objects, so it is destroyed here.
    DestroyObject(Object::IDToPointer(kept));
}
} // namespace

namespace
{
// A script destroys a game object of a data file: its behaviour is disabled and left detached to the
// file (or destroyed first by the script), and later frames neither update it nor meet the freed object.
TEST_F(AssetApiTest, AScriptDestroyingADataFileGameObjectLeavesNoDanglingBehaviour)
{
    struct Case
    {
        bool partFirst;
        char const* answer;
    };
    Case const cases[] = {{false, "True True True"}, {true, "True gone"}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.partFirst ? "behaviour first" : "game object first");
        MonoBehaviour* part = Behaviour("Prefab", "OrderProbe");
        ASSERT_NE(nullptr, part);
        Krelo::GameObject* prefab = part->GetGameObjectPtr();
        prefab->SetIsPersistent(true);
        for (int i = 0; i < prefab->GetComponentCount(); i++)
            prefab->GetComponentAtIndex(i)->SetIsPersistent(true);
        // The IDs are noted while the game object still exists; afterwards there is nothing left
        // to list its components from.
        std::vector<SInt32> components;
        for (int i = 0; i < prefab->GetComponentCount(); i++)
            components.push_back(prefab->GetComponentAtIndex(i)->GetInstanceID());
        // Start-up messages come in this frame, before the log is opened, so that OnDisable can be
        // the only line expected later.
        RunScriptFrame();
        std::vector<void*> arguments = {ObjectToMonoObjectImpl(prefab), ObjectToMonoObjectImpl(part), nullptr};
        MonoBoolean partFirst = c.partFirst;
        arguments[2] = &partFirst;

        ScriptLog log;
        EXPECT_EQ(c.answer, AssetProbe("DestroyDataFileObject", arguments));
        RunScriptFrame();
        // The same single line is expected in both orders: the behaviour is disabled once and the
        // frame after the destruction does not update it.
        EXPECT_EQ(std::vector<std::string>{"Prefab:OnDisable"}, log.ScriptLines());
        for (SInt32 id : components)
        {
            Krelo::Component* left = static_cast<Krelo::Component*>(Object::IDToPointer(id));
            // A component the script destroyed itself is gone, as the behaviour is in the second
            // case; whatever is left must be detached and inactive.
            if (left == nullptr)
                continue;
            EXPECT_EQ(nullptr, left->GetGameObjectPtr());
            EXPECT_FALSE(left->IsActive());
            left->SetIsPersistent(false);
            DestroyObject(left);
        }
        // Removes the entry that Behaviour added for this round, whose object has been destroyed
        // by now.
        m_Objects.pop_back();
        // One more frame after the leftovers are destroyed, which would touch freed memory if a
        // behaviour were still listed for updates.
        RunScriptFrame();
    }
}
} // namespace
