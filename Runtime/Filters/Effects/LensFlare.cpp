// The lens-flare component's registration with the flare manager, and the flare manager's entries of
// lights (installed as the lights' effect hooks).

#include "Runtime/Filters/Effects/LensFlare.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/LightEffectHooks.h"
#include "Runtime/Filters/Effects/FlareManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
// Feeds the flare manager from two sources, lens-flare components and lights, each holding a
// handle to its own entry. Components add an entry when they join, push all their values through
// UpdateFlare on changes, and delete it when they leave. Lights take the same path through three
// hook functions, which class initialization installs and class cleanup removes.
int AddLightFlare()
{
    return FlareManager::Get().AddFlare();
}

void UpdateLightFlare(int handle, PPtr<Object> flare, const Vector3f& position, bool directional, float brightness,
                      UInt32 layerMask, const ColorRGBAf& color)
{
    Object* object = flare;
    // The hook takes a pointer to any object, so the type is checked before the cast. A missing
    // object or one of another class is passed on as a null flare.
    Flare* asset = object != nullptr && object->IsDerivedFrom(ClassID(Flare)) ? static_cast<Flare*>(object) : nullptr;
    FlareManager::Get().UpdateFlare(handle, asset, position, directional, brightness, layerMask, color);
}

void DeleteLightFlare(int handle)
{
    FlareManager::Get().DeleteFlare(handle);
}
} // namespace

LensFlare::LensFlare(ObjectCreationMode mode)
    : Behaviour(mode), m_Brightness(1.0f), m_Color(1, 1, 1, 0), m_Directional(false), m_Handle(0)
{
}

void LensFlare::InitializeClass()
{
    REGISTER_MESSAGE(LensFlare, kTransformChanged, TransformChanged, int);
    // Lights keep their flares in the same manager.
    LightEffectHooks hooks = GetLightEffectHooks();
    hooks.addFlare = &AddLightFlare;
    hooks.updateFlare = &UpdateLightFlare;
    hooks.deleteFlare = &DeleteLightFlare;
    SetLightEffectHooks(hooks);
}

void LensFlare::CleanupClass()
{
    // Only the three flare hooks are cleared; the halo hooks in the same struct are kept.
    LightEffectHooks hooks = GetLightEffectHooks();
    hooks.addFlare = nullptr;
    hooks.updateFlare = nullptr;
    hooks.deleteFlare = nullptr;
    SetLightEffectHooks(hooks);
}

// Only the settings are restored. The handle and the manager's entry stay as they are until the
// next update.
void LensFlare::Reset()
{
    Super::Reset();
    m_Flare = nullptr;
    m_Brightness = 1.0f;
    m_Color = ColorRGBAf(1, 1, 1, 0);
    m_Directional = false;
}

void LensFlare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & 1) == 0 && m_Handle != 0)
        UpdateFlare();
}

void LensFlare::AddToManager()
{
    m_Handle = FlareManager::Get().AddFlare();
    // A fresh entry has no flare and zero brightness, so it is filled at once.
    UpdateFlare();
}

void LensFlare::RemoveFromManager()
{
    FlareManager::Get().DeleteFlare(m_Handle);
    // 0 marks the component as unregistered, which stops later events and setters from updating an
    // entry it no longer owns.
    m_Handle = 0;
}

void LensFlare::TransformChanged(int)
{
    if (m_Handle != 0)
        UpdateFlare();
}

void LensFlare::SetFlare(Flare* flare)
{
    m_Flare = flare;
    SetDirty();
    // Before registration only the member changes; AddToManager pushes it later.
    if (m_Handle != 0)
        UpdateFlare();
}

void LensFlare::SetBrightness(float brightness)
{
    m_Brightness = brightness;
    SetDirty();
    if (m_Handle != 0)
        UpdateFlare();
}

void LensFlare::UpdateFlare()
{
    Transform* transform = QueryComponent<Transform>();
    Vector3f position(0, 0, 0);
    // A directional flare sends an axis in place of a point: an object turned 90 degrees about y
    // sends (1, 0, 0), wherever it stands. Without a transform the zero vector is sent, and the
    // other values still reach the manager.
    if (transform != nullptr)
        position = m_Directional ? transform->TransformDirection(Vector3f(0, 0, 1)) : transform->GetPosition();
    FlareManager::Get().UpdateFlare(m_Handle, m_Flare, position, m_Directional, m_Brightness,
                                    GetGameObjectLayerMask(), m_Color);
}

// The handle is not stored, as it is valid only for the current registration.
template <class TransferFunction> void LensFlare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_Directional, "m_Directional");
}

IMPLEMENT_CLASS_HAS_INIT(LensFlare)
IMPLEMENT_OBJECT_SERIALIZE(LensFlare)
