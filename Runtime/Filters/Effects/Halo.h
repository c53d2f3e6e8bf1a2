#pragma once

// The component that glows around its object: a halo of a colour and world size registered with the
// level's halo manager at the object's position.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Color.h"

class Halo : public Behaviour
{
public:
    REGISTER_DERIVED_CLASS(Halo, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    explicit Halo(ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void TransformChanged(int mask);

    // Both reach the manager with the next transform change or registration.
    void SetColor(const ColorRGBA32& color) { m_Color = color; SetDirty(); }
    const ColorRGBA32& GetColor() const { return m_Color; }
    void SetSize(float size) { m_Size = size; SetDirty(); }
    float GetSize() const { return m_Size; }
    int GetHandle() const { return m_Handle; }

private:
    void UpdateHalo();

    ColorRGBA32 m_Color;
    float m_Size;
    int m_Handle;
};
