#pragma once

// The built-in resources: a fixed table naming the objects of the built-in resource file (default
// shaders, textures, meshes, materials, the default font and GUI skin) by name and class, plus four
// script assets made in memory and placed at fixed file IDs of that file. Lookups load the object from
// the file on first use.

#include "Runtime/BaseClasses/Object.h"

#include <map>
#include <set>
#include <string>

class SerializedFile;

// How data files name the built-in resource file; the persistent manager's path remap opens it from
// the data folder.
extern char const* const kResourcePath;

class BuiltinResourceManager
{
public:
    struct Resource
    {
        int classID;
        int fileID;
    };

    // Registers the table; once, during engine graphics start-up.
    void InitializeResources();
    void RegisterResource(int fileID, char const* name, char const* className);
    void RegisterUsedFileID(int fileID, char const* name);
    // Makes the built-in scripts; once, right before the global managers are loaded.
    void RegisterBuiltinScripts();
    void DoRegisterBuiltinScript(int fileID, char const* className, char const* nameSpace, bool isEditorScript);
    // Empty when every object of file (the data file in the built-in resource file's place) is one the
    // table names, of the table's class, and there is one; else what the file holds instead (another kind
    // of data file: a level, the main data).
    std::string CheckResourceFile(SerializedFile const& file) const;
    // True for the file IDs of the built-in scripts: they live in the built-in resource file without
    // being stored in it.
    static bool IsBuiltinScriptFileID(int fileID);

    // The first entry under the exact name whose class derives from classID and that loads as such;
    // null when none. The object found takes hideFlags.
    Object* GetResource(int classID, std::string const& name, int hideFlags = 0);
    template<class T>
    T* GetResource(std::string const& name)
    {
        return static_cast<T*>(GetResource(T::GetClassIDStatic(), name));
    }

private:
    std::multimap<std::string, Resource> m_Resources;
    std::set<int> m_UsedFileIDs;
};

BuiltinResourceManager& GetBuiltinResourceManager();
