// The halo component's registration with the level's halo manager.

#include "Runtime/Filters/Effects/Halo.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Effects/HaloManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// Keeps one record in the halo manager in step with this component's colour, size, position and
// layer. Joining the manager yields a handle, and load and transform events then push the current
// values through UpdateHalo under it. Handle 0 means not registered, so those events skip the
// push.
Halo::Halo(ObjectCreationMode mode) : Behaviour(mode), m_Color(128, 128, 128, 255), m_Size(5.0f), m_Handle(0) {}

void Halo::InitializeClass()
{
    REGISTER_MESSAGE(Halo, kTransformChanged, TransformChanged, int);
}

void Halo::Reset()
{
    Super::Reset();
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

void Halo::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & 1) == 0 && m_Handle != 0)
        UpdateHalo();
}

void Halo::AddToManager()
{
    HaloManager* manager = GetHaloManager();
    if (manager == nullptr)
        return;
    m_Handle = manager->AddHalo();
    // The new record holds default values, so the component's own are pushed at once.
    UpdateHalo();
}

void Halo::RemoveFromManager()
{
    if (HaloManager* manager = GetHaloManager())
        manager->DeleteHalo(m_Handle);
    // The manager may hand the freed number out again, so the old handle is dropped.
    m_Handle = 0;
}

void Halo::TransformChanged(int)
{
    if (m_Handle != 0)
        UpdateHalo();
}

void Halo::UpdateHalo()
{
    HaloManager* manager = GetHaloManager();
    Transform* transform = QueryComponent<Transform>();
    // Without a transform the record keeps the values it last had.
    if (manager == nullptr || transform == nullptr)
        return;
    manager->UpdateHalo(m_Handle, transform->GetPosition(), m_Color, m_Size, GetGameObjectLayerMask());
}

template <class TransferFunction> void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Size, "m_Size");
}

IMPLEMENT_CLASS_HAS_INIT(Halo)
IMPLEMENT_OBJECT_SERIALIZE(Halo)
