#pragma once

// What the physics benchmarks share: the engine with its physics classes and a physics manager in its
// slot, started once, and components added as the engine adds them.

#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Dynamics/DynamicsClassRegistration.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <string>

inline void StartPhysicsEngine()
{
    static bool const started = [] {
        StartEngine(EngineStart{{&RegisterDynamicsClasses}, {}});
        Object* manager = Object::Produce(ClassID(PhysicsManager));
        GetManagerContext().m_Managers[ManagerContext::kPhysicsManager] = manager;
        manager->Reset();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        return true;
    }();
    (void)started;
}

template <class T> T& AddBenchComponent(Krelo::GameObject& gameObject)
{
    std::string error;
    return *static_cast<T*>(AddComponent(gameObject, T::GetClassIDStatic(), nullptr, &error));
}
