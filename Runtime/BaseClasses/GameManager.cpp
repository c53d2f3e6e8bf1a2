/*
 * Base constructors and class registration for the managers, with a destructor that empties the
 * context slots of a dying manager.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

GameManager::GameManager(ObjectCreationMode mode) : EditorExtension(mode) {}
GlobalGameManager::GlobalGameManager(ObjectCreationMode mode) : GameManager(mode) {}
LevelGameManager::LevelGameManager(ObjectCreationMode mode) : GameManager(mode) {}

GameManager::~GameManager()
{
    ManagerContext& context = GetManagerContext();
    for (int i = 0; i < ManagerContext::kManagerCount; ++i)
    {
        // Compared by address, so a slot that already holds another manager is kept; the loop goes
        // on because several slots may hold this one.
        if (context.m_Managers[i] == this)
            context.m_Managers[i] = nullptr;
    }
}

IMPLEMENT_CLASS(GameManager)
IMPLEMENT_CLASS(GlobalGameManager)
IMPLEMENT_CLASS(LevelGameManager)
IMPLEMENT_OBJECT_SERIALIZE(GlobalGameManager)
IMPLEMENT_OBJECT_SERIALIZE(LevelGameManager)
