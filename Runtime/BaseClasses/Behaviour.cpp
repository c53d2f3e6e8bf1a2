/*
 * Keeps a behaviour on its manager's list exactly while it is both active and enabled. Loading,
 * activation, deactivation and SetEnabled all lead to UpdateEnabledState, which compares the
 * wanted state with m_IsAdded and adds or removes only on a change. The destructor tells the
 * managers to forget the object.
 */
#include "Runtime/BaseClasses/Behaviour.h"

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

Behaviour::Behaviour(ObjectCreationMode mode) : Super(mode), m_Enabled(true), m_IsAdded(false) {}

Behaviour::~Behaviour()
{
    BaseBehaviourManager::ForgetDestroyed(*this);
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateEnabledState(IsActive());
}

void Behaviour::Activate()
{
    Super::Activate();
    UpdateEnabledState(true);
}

void Behaviour::Deactivate(Krelo::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    UpdateEnabledState(false);
}

void Behaviour::SetEnabled(bool enabled)
{
    // Setting the same value again neither marks the object dirty nor touches the manager.
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    SetDirty();
    UpdateEnabledState(IsActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    bool wanted = active && m_Enabled;
    if (wanted == m_IsAdded)
        return;
    // Recorded before the manager is called, so a nested call with the same state does nothing.
    m_IsAdded = wanted;
    if (wanted)
        AddToManager();
    else
        RemoveFromManager();
}

void Behaviour::AddToManager()
{
    BehaviourManager* manager = GetBehaviourManager();
    if (manager != nullptr)
        manager->AddBehaviour(this);
}

void Behaviour::RemoveFromManager()
{
    BehaviourManager* manager = GetBehaviourManager();
    if (manager != nullptr)
        manager->RemoveBehaviour(this);
}

IMPLEMENT_CLASS(Behaviour)
IMPLEMENT_OBJECT_SERIALIZE(Behaviour)
