#pragma once

// A texture's sampling settings (filter, anisotropy, mip bias, wrap), stored as "GLTextureSettings", and the
// global clamp range of the anisotropy level handed to the device.

#include "Runtime/Utilities/Types.h"

enum TextureDimensionKind
{
    kTextureDimension2D = 2,
    kTextureDimension3D = 3,
    kTextureDimensionCube = 4,
    kTextureDimensionRect = 5
};

struct TextureSettings
{
    SInt32 m_FilterMode; // 0 point, 1 bilinear, 2 trilinear
    SInt32 m_Aniso;
    float m_MipBias;
    SInt32 m_WrapMode;   // 0 repeat, 1 clamp

    TextureSettings() { Reset(); }
    void Reset();

    // Hands the settings to the device texture of name, if the device has created it.
    void Apply(UInt32 name, int dimension, bool hasMipMap, bool forcePointSampling) const;

    // The clamp range of the anisotropy level; values out of range are logged and kept.
    static void SetAnisoLimits(int minimum, int maximum);
    static int GetUserMinAniso();
    static int GetUserMaxAniso();

    static char const* GetTypeString() { return "GLTextureSettings"; }
    static constexpr bool kTransferHoldsNoReferences = true;
    static constexpr bool kAllowTransferOptimization = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};
