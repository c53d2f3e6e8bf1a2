#include "Runtime/Misc/SaveAndLoadHelper.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Word.h"

std::string PlayerLoadGlobalManagers(char const* path)
{
    ManagerContext& context = GetManagerContext();
    PersistentManager* manager = GetPersistentManager();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; slot++)
    {
        int classID = context.m_ManagerClassIDs[slot];
        if (classID == -1)
            continue;
        Object* object = nullptr;
        if (manager != nullptr)
            object = PPtr<Object>(manager->GetInstanceIDFromPathAndFileID(path, slot + 1));
        if (object == nullptr || !object->IsDerivedFrom(classID))
            return Format("Could not load global game manager #%i\n", slot);
        context.m_Managers[slot] = object;
    }
    std::string problems = ResetManagerContextFromLoaded();
    if (!problems.empty())
        return Format("PlayerLoadGlobalManagers: %s\n", problems.c_str());
    return std::string();
}

std::string ResetManagerContextFromLoaded()
{
    ManagerContext& context = GetManagerContext();
    std::string problems;
    for (int slot = 0; slot < ManagerContext::kManagerCount; slot++)
    {
        int classID = context.m_ManagerClassIDs[slot];
        if (classID == -1)
            continue;
        std::vector<int> objects;
        Object::FindAllDerivedObjects(classID, &objects);
        context.m_Managers[slot] = objects.size() == 1 ? Object::IDToPointer(objects[0]) : nullptr;
        if (slot < ManagerContext::kGlobalManagerCount && objects.size() != 1)
            problems += (objects.empty() ? " Missing " : " Too many instances of ") + Object::ClassIDToString(classID);
    }
    return problems;
}
