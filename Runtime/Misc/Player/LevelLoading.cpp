#include "Runtime/Misc/Player/LevelLoading.h"

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/DataFileFailure.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

LevelLoading gLoadLevel;

namespace
{
// Level-request errors name the player as their source.
char const kPlayerSource[] = "Runtime/Misc/Player";

void LevelError(std::string const& message)
{
    DebugStringToFile(message, 0, kPlayerSource, __LINE__, kModeError);
}

// What is true in this player, after the build-settings advice: the bundle's levels by index and name.
std::string BundleLevelsLine()
{
    BuildSettings* settings = GetBuildSettings();
    int const count = settings != nullptr ? settings->GetLevelCount() : 0;
    if (count == 0)
        return "\nThis bundle has no levels.";
    std::string line = "\nThis bundle's levels are";
    for (int i = 0; i < count; i++)
        line += Format("%s %d \"%s\"", i == 0 ? "" : ",", i, settings->GetLevelName(i).c_str());
    return line + " (a level's name is its scene's file name without \".scene\").";
}

std::string LevelPathName(int index)
{
    BuildSettings* settings = GetBuildSettings();
    return settings != nullptr ? settings->GetLevelPathName(index) : std::string();
}

// A level the build names whose file is gone, is no regular file or is past a data file's size: the
// player cannot go on (it would wait for it for ever).
void ReportMissingLevelFile(std::string const& path)
{
    if (!path.empty())
        ReportDataFileFailure(path, "that the build names " + OutsideFileKindProblem(path, kDataFileLimit, "is missing"));
}

// A late-bound level name is one file name: no folder separators, no parent links, no NUL.
bool IsPlainLevelName(std::string const& name)
{
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos && name.find("..") == std::string::npos;
}

// Adds the run-time assets that the visited objects reference (a behaviour's script, a material
// loaded with the level): the kept objects use them, so they must outlive the level they came with.
// Game objects, components and managers are not followed: the kept closure has the ones that stay.
class KeptAssetCollector : public GenerateIDFunctor
{
public:
    explicit KeptAssetCollector(std::set<long>* kept) : m_Kept(kept) {}

    void Visit(Object& object)
    {
        RemapPPtrTransfer transfer(0);
        transfer.SetGenerateIDFunctor(this);
        object.VirtualRedirectTransfer(transfer);
    }

    SInt32 GenerateInstanceID(SInt32 instanceID, int) override
    {
        // Objects not in memory, and those a data file holds, outlive the world anyway.
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr || object->IsPersistent() || object->IsDerivedFrom(ClassID(GameObject)) ||
            object->IsDerivedFrom(ClassID(Component)) || object->IsDerivedFrom(ClassID(GameManager)))
            return instanceID;
        if (m_Kept->insert(instanceID).second)
            Visit(*object);
        return instanceID;
    }

private:
    std::set<long>* m_Kept;
};
} // namespace

LevelLoading::LevelLoading() : requestedLevel(-1), additive(false), loadedLevel(-1) {}

void LevelLoading::SetDelayLoadLevel(int index, bool add)
{
    std::string path = LevelPathName(index);
    OutsideFileStatus const kind = path.empty() ? kOutsideFileMissing : CheckOutsideFile(path, kDataFileLimit);
    // One that is there but is no data file the player may read is named as such.
    if (kind != kOutsideFileRead && kind != kOutsideFileMissing)
    {
        ReportMissingLevelFile(path);
        return;
    }
    if (kind == kOutsideFileMissing)
    {
        LevelError(Format("Level %d couldn't be loaded because it is not added to the build settings.\nTo add a level "
                          "to the build settings use the menu File->Build Settings...",
                          index) +
                   BundleLevelsLine());
        ReportMissingLevelFile(path);
        return;
    }
    requestedPath.clear();
    requestedLevel = index;
    additive = add;
}

void LevelLoading::SetDelayLoadLevel(std::string const& name, bool add)
{
    BuildSettings* settings = GetBuildSettings();
    int index = settings != nullptr ? settings->GetLevelIndex(name) : -1;
    std::string path = LevelPathName(index);
    OutsideFileStatus const kind = path.empty() ? kOutsideFileMissing : CheckOutsideFile(path, kDataFileLimit);
    if (kind == kOutsideFileRead)
    {
        requestedPath.clear();
        requestedLevel = index;
        additive = add;
        return;
    }
    if (kind != kOutsideFileMissing)
    {
        ReportMissingLevelFile(path);
        return;
    }
    if (path.empty() && SetDelayLoadLateBoundLevel(name, add))
        return;
    LevelError(Format("Level %s couldn't be loaded because it is not added to the build settings.\nTo add a level to "
                      "the build settings use the menu File->Build Settings...",
                      name.c_str()) +
               BundleLevelsLine());
    ReportMissingLevelFile(path);
}

std::string LevelLoading::FindLateBoundLevel(std::string const& name)
{
    if (!IsPlainLevelName(name))
    {
        LevelError("The late-bound level name \"" + std::string(name.c_str()) + "\" is refused: it is not a plain file name.");
        return std::string();
    }
    PersistentManager* persistent = GetPersistentManager();
    std::string path = "BuildPlayer-" + name;
    // Only files the persistent manager knows already (registered, for example, from a download).
    if (persistent == nullptr || persistent->InsertPathName(path, false) == -1)
        return std::string();
    return persistent->GetSerializedFileInternal(path) != nullptr ? path : std::string();
}

bool LevelLoading::SetDelayLoadLateBoundLevel(std::string const& name, bool add)
{
    std::string path = FindLateBoundLevel(name);
    if (path.empty())
        return false;
    requestedPath = path;
    requestedLevel = -1;
    additive = add;
    return true;
}

bool LevelLoading::GetHasDelayLoadLateBoundLevel(std::string const& name)
{
    return !FindLateBoundLevel(name).empty();
}

void LevelLoading::LoadLevelIfWanted()
{
    if (requestedLevel == -1 && requestedPath.empty())
        return;
    int index = requestedLevel;
    std::string path = index == -1 ? requestedPath : LevelPathName(index);
    requestedLevel = -1;
    requestedPath.clear();
    if (additive)
        GameReleaseLoadLevelAdditive(path);
    else
        LoadLevel(index, path);
}

void LevelLoading::LoadLevel(int index, std::string const& path)
{
    // The closure of the kept objects, and the run-time assets it uses; a kept object that is gone
    // leaves the set.
    std::set<long> closure;
    for (std::set<PPtr<Object>>::iterator kept = keepAcrossLoads.begin(); kept != keepAcrossLoads.end();)
    {
        if (Object* object = *kept)
        {
            CollectPPtrs(*object, &closure);
            ++kept;
        }
        else
            kept = keepAcrossLoads.erase(kept);
    }
    KeptAssetCollector assets(&closure);
    for (long id : std::set<long>(closure))
        if (Object* object = PPtr<Object>(static_cast<int>(id)))
            assets.Visit(*object);
    // Mark them kept and take their game objects out of play while the world changes.
    std::set<int> newlyKept, deactivated;
    for (long id : closure)
    {
        Object* object = PPtr<Object>(static_cast<int>(id));
        if (object == nullptr)
            continue;
        if (!IsKeptObject(*object))
        {
            newlyKept.insert(object->GetInstanceID());
            SetKeptObject(*object, true);
        }
        Krelo::GameObject* gameObject = dynamic_instanceID_cast<Krelo::GameObject*>(object->GetInstanceID());
        if (gameObject != nullptr && gameObject->IsActive())
        {
            deactivated.insert(gameObject->GetInstanceID());
            gameObject->Deactivate(Krelo::kDeactivateForLevelLoad);
        }
    }
    DestroyWorld();
    for (int id : newlyKept)
        if (Object* object = Object::IDToPointer(id))
            SetKeptObject(*object, false);
    loadedLevel = index;
    std::set<int> loaded;
    GameReleaseLoadLevel(path, &loaded, true);
    for (int id : deactivated)
    {
        Krelo::GameObject* gameObject = dynamic_instanceID_cast<Krelo::GameObject*>(id);
        if (gameObject != nullptr && !gameObject->IsActive())
            gameObject->Activate();
    }
    MessageData data;
    data.SetData(index);
    SendMessageToEveryone(kLevelWasLoaded, data);
    if (TimeManager* time = GetTimeManager())
        time->DidFinishLoadingLevel();
    // What the last scene stored, and the new one's first values, go to disk at every load, on the
    // store's writer thread: the next frame waits for the write before it draws.
    PlayerPrefs::SyncBeforeNextDraw();
}

void LevelLoading::DontDestroyOnLoad(Object& object)
{
    keepAcrossLoads.insert(PPtr<Object>(object.GetInstanceID()));
}

void LevelLoading::ResetLoadLevel(int level)
{
    requestedLevel = -1;
    additive = false;
    keepAcrossLoads.clear();
    requestedPath.clear();
    loadedLevel = level;
}

void PlayerLoadLevel(int index, bool additive)
{
    gLoadLevel.SetDelayLoadLevel(index, additive);
}

void PlayerLoadLevel(std::string const& name, bool additive)
{
    gLoadLevel.SetDelayLoadLevel(name, additive);
}

bool GetHasDelayLoadLateBoundLevel(std::string const& name)
{
    return gLoadLevel.GetHasDelayLoadLateBoundLevel(name);
}

void DontDestroyOnLoad(Object& object)
{
    gLoadLevel.DontDestroyOnLoad(object);
}

void PlayerLoadFirstLevel()
{
    gLoadLevel.ResetLoadLevel(0);
    std::set<int> loaded;
    GameReleaseLoadLevel("mainData", &loaded, false);
    if (TimeManager* time = GetTimeManager())
        time->ResetTime();
}

int PlayerGetLoadedLevel()
{
    return gLoadLevel.loadedLevel;
}

std::string PlayerGetLoadedLevelName()
{
    BuildSettings* settings = GetBuildSettings();
    return settings != nullptr ? settings->GetLevelName(gLoadLevel.loadedLevel) : std::string();
}

int PlayerGetLevelCount()
{
    BuildSettings* settings = GetBuildSettings();
    return settings != nullptr ? settings->GetLevelCount() : 0;
}

bool IsLoadingLevel()
{
    return gLoadLevel.requestedLevel != -1;
}
