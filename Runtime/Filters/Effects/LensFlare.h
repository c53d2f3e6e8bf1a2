#pragma once

// The component that puts a flare asset at its object's position (or, directional, infinitely far
// along its forward axis) with a colour and a brightness, through the flare manager.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Filters/Effects/Flare.h"
#include "Runtime/Math/Color.h"

class LensFlare : public Behaviour
{
public:
    REGISTER_DERIVED_CLASS(LensFlare, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    explicit LensFlare(ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void TransformChanged(int mask);

    Flare* GetFlare() const { return m_Flare; }
    void SetFlare(Flare* flare);
    float GetBrightness() const { return m_Brightness; }
    void SetBrightness(float brightness);
    const ColorRGBAf& GetColor() const { return m_Color; }
    // Reaches the manager with the next update.
    void SetColor(const ColorRGBAf& color) { m_Color = color; SetDirty(); }
    bool GetDirectional() const { return m_Directional; }
    void SetDirectional(bool directional) { m_Directional = directional; SetDirty(); }
    int GetHandle() const { return m_Handle; }

private:
    void UpdateFlare();

    PPtr<Flare> m_Flare;
    float m_Brightness;
    ColorRGBAf m_Color;
    bool m_Directional;
    int m_Handle;
};
