/*
 * Maps resource names to objects of the built-in resource file and hands those objects out on
 * request. InitializeResources fills a name index from a constant table, and GetResource searches
 * that index by name and class, then loads the match through the persistent manager. Script assets
 * take another path: they are produced in memory and attached to file IDs under the same path, so
 * they are absent from the index. CheckResourceFile uses the index the other way round, to tell
 * whether a given data file really is the resource file.
 */
#include "Runtime/Misc/BuiltinResourceManager.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/ScriptHost.h"
#include "Runtime/Serialize/NamedObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Both the lookups and the script registration pass this string to the persistent manager, so they
// must keep sharing one spelling. The extern declaration in the header gives the constant external
// linkage; a const pointer at namespace scope would otherwise be private to this source file.
char const* const kResourcePath = "Library/krelo default resources";

namespace
{
BuiltinResourceManager gBuiltinResourceManager;

// One row of the table. The class is kept as text and becomes a class ID only when the row is
// registered.
struct TableEntry
{
    // Has to be unique across the table, while names may repeat: "Arial Rounded Bold.ttf" stands
    // for a Material, a Font and a Texture2D at three file IDs.
    int fileID;
    char const* name;
    char const* className;
};

// File ID, resource name and class of every object of the built-in resource file, in registration
// order.
TableEntry const kResourceTable[] = {
    {6, "Normal-VertexLit.shader", "Shader"},
    {1, "Normal-DiffuseFast.shader", "Shader"},
    {7, "Normal-Diffuse.shader", "Shader"},
    {2, "Normal-Bumped.shader", "Shader"},
    {3, "Normal-Glossy.shader", "Shader"},
    {4, "Normal-BumpSpec.shader", "Shader"},
    {5, "Normal-DiffuseDetail.shader", "Shader"},
    {14, "Illumin-VertexLit.shader", "Shader"},
    {10, "Illumin-Diffuse.shader", "Shader"},
    {11, "Illumin-Bumped.shader", "Shader"},
    {12, "Illumin-Glossy.shader", "Shader"},
    {13, "Illumin-BumpSpec.shader", "Shader"},
    {24, "Reflect-VertexLit.shader", "Shader"},
    {25, "Reflect-BumpNolight.shader", "Shader"},
    {20, "Reflect-Diffuse.shader", "Shader"},
    {21, "Reflect-Bumped.shader", "Shader"},
    {26, "Reflect-BumpVertexLit.shader", "Shader"},
    {22, "Reflect-Glossy.shader", "Shader"},
    {23, "Reflect-BumpSpec.shader", "Shader"},
    {34, "Alpha-VertexLit.shader", "Shader"},
    {30, "Alpha-Diffuse.shader", "Shader"},
    {31, "Alpha-Bumped.shader", "Shader"},
    {32, "Alpha-Glossy.shader", "Shader"},
    {33, "Alpha-BumpSpec.shader", "Shader"},
    {50, "AlphaTest-VertexLit.shader", "Shader"},
    {51, "AlphaTest-Diffuse.shader", "Shader"},
    {52, "AlphaTest-Bumped.shader", "Shader"},
    {53, "AlphaTest-Glossy.shader", "Shader"},
    {54, "AlphaTest-BumpSpec.shader", "Shader"},
    {40, "Lightmap-VertexLit.shader", "Shader"},
    {41, "Lightmap-Diffuse.shader", "Shader"},
    {42, "Lightmap-Bumped.shader", "Shader"},
    {43, "Lightmap-Glossy.shader", "Shader"},
    {44, "Lightmap-BumpSpec.shader", "Shader"},
    {8, "Normal-Parallax.shader", "Shader"},
    {9, "Normal-ParallaxSpec.shader", "Shader"},
    {15, "Illumin-Parallax.shader", "Shader"},
    {16, "Illumin-ParallaxSpec.shader", "Shader"},
    {27, "Reflect-Parallax.shader", "Shader"},
    {28, "Reflect-ParallaxSpec.shader", "Shader"},
    {35, "Alpha-Parallax.shader", "Shader"},
    {36, "Alpha-ParallaxSpec.shader", "Shader"},
    {60, "Shadow-ScreenBlur.shader", "Shader"},
    {100, "Decal.shader", "Shader"},
    {101, "Flare.shader", "Shader"},
    {103, "skybox cubed.shader", "Shader"},
    {104, "skybox.shader", "Shader"},
    {200, "Particle Add.shader", "Shader"},
    {201, "Particle AddMultiply.shader", "Shader"},
    {202, "Particle AddSmooth.shader", "Shader"},
    {203, "Particle Alpha Blend.shader", "Shader"},
    {205, "Particle Multiply.shader", "Shader"},
    {206, "Particle MultiplyDouble.shader", "Shader"},
    {207, "Particle Premultiply Blend.shader", "Shader"},
    {208, "Particle VertexLit Blended.shader", "Shader"},
    {10001, "Soft.psd", "Texture2D"},
    {10100, "Arial Rounded Bold.ttf", "Material"},
    {10101, "Font.shader", "Shader"},
    {10102, "Arial Rounded Bold.ttf", "Font"},
    {10103, "Arial Rounded Bold.ttf", "Texture2D"},
    {10202, "Cube.mb", "Mesh"},
    {10206, "New-Cylinder.mb", "Mesh"},
    {10207, "New-Sphere.mb", "Mesh"},
    {10208, "New-Capsule.mb", "Mesh"},
    {10209, "New-Plane.mb", "Mesh"},
    {10200, "Sphere.mb", "Mesh"},
    {10203, "Cylinder.mb", "Mesh"},
    {10204, "Plane.mb", "Mesh"},
    {10205, "Capsule.mb", "Mesh"},
    {10300, "Default-Particle.psd", "Texture2D"},
    {10301, "Default-Particle.mat", "Material"},
    {10302, "Default-Diffuse.mat", "Material"},
    {10401, "EscToExit_back.png", "Texture2D"},
    {10402, "EscToExit_text.png", "Texture2D"},
    {10500, "TerrainShaders/Details/VertexLit.shader", "Shader"},
    {10501, "TerrainShaders/Details/WavingGrass.shader", "Shader"},
    {10502, "TerrainShaders/Details/WavingGrassBillboard.shader", "Shader"},
    {10503, "TerrainShaders/Splats/AddPassLightmap.shader", "Shader"},
    {10504, "TerrainShaders/Splats/AddPassVertexLit.shader", "Shader"},
    {10505, "TerrainShaders/Splats/FirstPassLightmap.shader", "Shader"},
    {10506, "TerrainShaders/Splats/FirstPassVertexLit.shader", "Shader"},
    {10507, "TerrainShaders/Trees/BillboardTree.shader", "Shader"},
    {10508, "TerrainShaders/Trees/SH-Tree Bark rendertex.shader", "Shader"},
    {10509, "TerrainShaders/Trees/SH-Tree Bark.shader", "Shader"},
    {10510, "TerrainShaders/Trees/SH-Tree Leaves rendertex.shader", "Shader"},
    {10511, "TerrainShaders/Trees/SH-Tree Leaves.shader", "Shader"},
    {10512, "TerrainShaders/Vegetation-TwoPassUnlit.shader", "Shader"},
    {10515, "TerrainShaders/Splats/BaseMapLightmap.shader", "Shader"},
    {10516, "TerrainShaders/Splats/BaseMapVertexLit.shader", "Shader"},
    {10517, "TerrainShaders/Splats/AddPassRealtime.shader", "Shader"},
    {10518, "TerrainShaders/Splats/FirstPassRealtime.shader", "Shader"},
    {10519, "TerrainShaders/Splats/BaseMapRealtime.shader", "Shader"},
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
    {11001, "GameSkin/box.png", "Texture2D"},
    {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"},
    {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"},
    {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"},
    {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
    {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"},
    {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"},
    {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
    {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"},
    {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"},
    {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
};

struct BuiltinScript
{
    int fileID;
    char const* className;
};

// These IDs do not pass through RegisterUsedFileID, so a new one has to be chosen outside the
// table's IDs by hand. CheckResourceFile skips them before it consults the table.
BuiltinScript const kBuiltinScripts[] = {{12000, "Terrain"}, {12001, "GUISkin"}, {13001, "ViewArea"}, {13002, "BoundingVolumeArea"}};
} // namespace

BuiltinResourceManager& GetBuiltinResourceManager()
{
    return gBuiltinResourceManager;
}

// Meant to run once: a second run would report every file ID as registered twice and add every
// entry to the multimap again. Class names are turned into IDs on the way, so the classes must be
// registered by then.
void BuiltinResourceManager::InitializeResources()
{
    for (TableEntry const& entry : kResourceTable)
        RegisterResource(entry.fileID, entry.name, entry.className);
}

void BuiltinResourceManager::RegisterResource(int fileID, char const* name, char const* className)
{
    // A duplicate ID is only reported; the entry is still added below.
    RegisterUsedFileID(fileID, name);
    Resource resource = {Object::StringToClassID(className), fileID};
    // A multimap, because one name can cover several classes. Entries with equal names keep their
    // insertion order, so the table's order decides which of them GetResource tries first.
    m_Resources.insert(std::make_pair(std::string(name), resource));
}

void BuiltinResourceManager::RegisterUsedFileID(int fileID, char const* name)
{
    // The second member of insert's result is false when the ID was already in the set.
    if (!m_UsedFileIDs.insert(fileID).second)
        ErrorString(Format("File ID %d is registered twice (%s)", fileID, name));
}

void BuiltinResourceManager::RegisterBuiltinScripts()
{
    for (BuiltinScript const& script : kBuiltinScripts)
        DoRegisterBuiltinScript(script.fileID, script.className, "Krelo Engine Special", false);
}

// A linear search is enough for a list this short, and it works on the constant array, so it gives
// the right answer even before the scripts are made.
bool BuiltinResourceManager::IsBuiltinScriptFileID(int fileID)
{
    for (BuiltinScript const& script : kBuiltinScripts)
        if (script.fileID == fileID)
            return true;
    return false;
}

void BuiltinResourceManager::DoRegisterBuiltinScript(int fileID, char const* className, char const* nameSpace,
                                                     bool isEditorScript)
{
    // Produce returns a plain Object, or null on failure. The type test below is what makes the
    // later cast to TextAsset valid, and the manager is checked up front so that nothing is half
    // registered. On the failure path delete accepts a null object.
    Object* object = Object::Produce(ClassID(MonoScript), 0, kObjectCreationDefault);
    PersistentManager* manager = GetPersistentManager();
    if (object == nullptr || !object->IsDerivedFrom(ClassID(TextAsset)) || manager == nullptr)
    {
        ErrorString(std::string("Can't make the built-in script ") + className);
        delete object;
        return;
    }
    TextAsset& script = *static_cast<TextAsset*>(object);
    script.Reset();
    // Without a script host this step is skipped, and the asset is still named and registered
    // below.
    if (ScriptHost* host = GetScriptHost())
        host->InitScript(script, std::string(), className, nameSpace, isEditorScript);
    script.SetName(className);
    script.SetPathName(className);
    // Ties the object in memory to a place in the resource file: the script made for "Terrain",
    // for instance, is then what file ID 12000 under kResourcePath stands for.
    manager->MakeObjectPersistentAtFileID(script.GetInstanceID(), fileID, kResourcePath);
    // The asset collection treats objects with this flag as roots and does not delete them.
    script.SetHideFlags(kDontDestroyOnLoadHideFlag);
}

std::string BuiltinResourceManager::CheckResourceFile(SerializedFile const& file) const
{
    // The index is keyed by name, but the file is checked by file ID, so the entries are turned
    // round into file ID to class ID.
    std::map<int, int> classes;
    for (auto const& entry : m_Resources)
        classes[entry.second.fileID] = entry.second.classID;
    std::vector<SInt32> ids;
    file.GetAllFileIDs(&ids);
    // Tells a file with at least one known resource from an empty one, which would otherwise pass
    // the loop without complaint.
    bool holdsResource = false;
    for (SInt32 id : ids)
    {
        if (IsBuiltinScriptFileID(id))
            continue;
        // The object's class must be the table's class or derive from it. The table has a Shader
        // at file ID 1, so a file with a GameObject there is turned down with "holds a GameObject
        // at file ID 1". Table entries that the file lacks are not reported.
        int const classID = file.GetClassID(id);
        auto const known = classes.find(id);
        if (known == classes.end() || !Object::IsDerivedFromClassID(classID, known->second))
            return Format("holds a %s at file ID %d, which is no built-in resource: it is another kind of data file",
                          Object::ClassIDToString(classID).c_str(), id);
        holdsResource = true;
    }
    // Both messages start with a verb, so that a caller can put the file's name in front.
    return holdsResource ? std::string() : "holds no built-in resource";
}

Object* BuiltinResourceManager::GetResource(int classID, std::string const& name, int hideFlags)
{
    PersistentManager* manager = GetPersistentManager();
    if (manager == nullptr)
        return nullptr;
    // Stays null without any message when no entry has the name and a fitting class; an error is
    // logged only when a fitting entry fails to load.
    Object* found = nullptr;
    // Asking for a Font named "Arial Rounded Bold.ttf" walks three entries: the Material at 10100
    // is passed over for its class, then the Font at 10102 is loaded and ends the loop.
    auto range = m_Resources.equal_range(name);
    for (auto it = range.first; it != range.second && found == nullptr; ++it)
    {
        if (!Object::IsDerivedFromClassID(it->second.classID, classID))
            continue;
        // Entries store file IDs, which mean something only together with a path; the manager
        // turns the pair into the instance ID that PPtr needs.
        SInt32 instanceID = manager->GetInstanceIDFromPathAndFileID(kResourcePath, it->second.fileID);
        // The class is tested again on the loaded object, since the typed overload casts the
        // result without a check of its own. After a failure the loop goes on with the next entry.
        Object* object = PPtr<Object>(instanceID);
        if (object != nullptr && object->IsDerivedFrom(classID))
            found = object;
        else
            ErrorString("The resource " + name + " could not be loaded from the resource file!");
    }
    // Applied on every successful lookup, not just the first, so a later call with the default 0
    // replaces flags that an earlier call had set.
    if (found != nullptr)
        found->SetHideFlags(hideFlags);
    return found;
}
