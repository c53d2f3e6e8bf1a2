#pragma once

// A component that can be switched on and off and that may take part in the per-frame updates. A
// behaviour is in its update manager or managers exactly while it is enabled and its game object is
// active; each kind of behaviour chooses its managers through AddToManager and RemoveFromManager.

#include "Runtime/BaseClasses/GameObject.h"

class Behaviour : public Krelo::Component
{
public:
    REGISTER_DERIVED_ABSTRACT_CLASS(Behaviour, Krelo::Component)
    DECLARE_OBJECT_SERIALIZE()

    // Enabled, in no manager.
    explicit Behaviour(ObjectCreationMode mode);
    // Leaves every manager's walk.
    virtual ~Behaviour() override;

    // Re-evaluate the enabled state with the game object's activity.
    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void Activate() override;
    virtual void Deactivate(Krelo::DeactivateOperation operation) override;

    // Called by the managers.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // Stores the switch, marks the object dirty and re-evaluates; nothing when the value is unchanged.
    virtual void SetEnabled(bool enabled);
    virtual bool ShouldDisplayEnabled() { return true; }
    // The default joins and leaves the BehaviourManager.
    virtual void AddToManager();
    virtual void RemoveFromManager();

    bool GetEnabled() const { return m_Enabled; }
    // True while registered with its manager or managers.
    bool IsAddedToManager() const { return m_IsAdded; }
    // Joins (leaves) the managers when enabled and active becomes true (false). The flag changes before
    // the call, so a manager walking its members already sees the new state.
    void UpdateEnabledState(bool active);

private:
    bool m_Enabled;
    bool m_IsAdded;
};

// The Component fields, then the switch, padded to 4 bytes.
template <class TransferFunction> void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
    transfer.Align();
}
