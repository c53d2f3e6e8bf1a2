#pragma once

// The engine's lifecycle from registered classes to a loaded world and back: the two one-time
// initialisation stages, the settings and global managers of the main data file by manager slot and
// file ID, the manager context filled from what is loaded, scene files with their per-scene managers,
// the release of a loaded level into play, the destruction of the world before a new level, and the
// engine's teardown.

#include <set>
#include <string>

class Object;

// Registry, message identifiers, manager classes, default tags and layers, unless the program's
// StartEngine built them (once; always true).
bool InitializeEngineNoGraphics();
// Shaders, class initialisers and message handlers (InitializeEngineClasses), built-in resources, the
// default shader (once; always true; the argument has no effect).
bool InitializeEngineGraphics(bool unused);

// Slots 0, 1, 11, 6, 13 from path before graphics exists. Empty on success, else the reason.
std::string PlayerLoadSettingsAndInput(char const* path);
// Fills manager slots 0 to 16 in order, each with the global manager at file ID slot + 1 of path (a
// new one where the file stores none). Empty on success, else the reason.
std::string PlayerLoadGlobalManagers(char const* path);
// Sets every slot of a registered class to the one live object of that class (null when there is none
// or several); for the global slots the text names what is missing or doubled.
std::string ResetManagerContextFromLoaded();
// A new manager of the class, reset and named after the class.
Object* CreateManager(int classID);

// Fills the manager slots from the scene file's leading managers (or new ones), then loads the file's
// remaining objects. The persistent manager's load result: 0 on success.
int LoadSceneCompletely(std::string const& path);
// Loads a scene file and releases its objects into play; loadedIDs receives the file's instance IDs.
void GameReleaseLoadLevel(std::string const& path, std::set<int>* loadedIDs, bool collectUnused);
// Adds a scene file's objects, but not its managers, to the current world.
void GameReleaseLoadLevelAdditive(std::string const& path);
void CleanupAfterLoad();
// Destroys every scene object that is neither persistent nor kept, and the per-scene managers.
void DestroyWorld();
void CleanupEngine();
void CleanupAllObjects(bool keepKept);

// The kept bit (0x40) of an object's flag byte: kept objects survive DestroyWorld.
bool IsKeptObject(Object const& object);
void SetKeptObject(Object& object, bool kept);
