#pragma once

// The lens-flare asset: a texture holding packed images, how they are packed, and the sprite elements
// drawn on a line from the light through the screen centre.

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/NamedObject.h"

class Flare : public NamedObject
{
public:
    REGISTER_DERIVED_CLASS(Flare, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    struct FlareElement
    {
        UInt32 m_ImageIndex = 0;
        float m_Position = 0.0f; // 0 at the light, 1 at the screen centre, 2 mirrored beyond
        float m_Size = 0.5f;
        ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 0);
        bool m_UseLightColor = true;
        bool m_Rotate = false;
        bool m_Zoom = true;
        bool m_Fade = true;

        DECLARE_SERIALIZE_NO_PPTR
        static char const* GetTypeString() { return "FlareElement"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    explicit Flare(ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The image's rectangle in the texture (minimum and maximum corner), inset by half a texel.
    void GetUVCoords(int image, Vector2f& min, Vector2f& max) const;
    // Draws the elements for a camera-space point with the pass already set.
    void Render(const Vector3f& point, float intensity, const ColorRGBAf& color);

    Texture* GetTexture() const { return m_FlareTexture; }
    void SetTexture(Texture* texture) { m_FlareTexture = texture; m_HalfTexel = Vector2f(-1, -1); SetDirty(); }
    int GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int layout) { m_TextureLayout = layout; SetDirty(); }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool fog) { m_UseFog = fog; SetDirty(); }
    std::vector<FlareElement>& GetElements() { return m_Elements; }

private:
    std::vector<FlareElement> m_Elements;
    PPtr<Texture> m_FlareTexture;
    int m_TextureLayout;
    bool m_UseFog;
    // Half the texture's texel size; (-1, -1) until the first draw computes it.
    Vector2f m_HalfTexel;
};
