// Sampling settings and the anisotropy clamp range.

#include "Runtime/Graphics/TextureSettings.h"

#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
int gUserMinAniso = 1;
int gUserMaxAniso = 16;
} // namespace

void TextureSettings::Reset()
{
    m_FilterMode = 1;
    m_Aniso = 1;
    m_MipBias = 0.0f;
    m_WrapMode = 0;
}

void TextureSettings::Apply(UInt32 name, int dimension, bool hasMipMap, bool forcePointSampling) const
{
    GfxDevice& device = GetGfxDevice();
    // Until the device texture exists the settings stay only in these fields, so they must be
    // applied again after it is created.
    if (!device.IsTextureCreated(name))
        return;
    // Point filtering keeps level 1 whatever the limits are. Otherwise the level is clamped: with
    // limits 2 and 8, a level of 1 becomes 2 and 12 becomes 8.
    int aniso = 1;
    if (!forcePointSampling && m_FilterMode != 0)
        aniso = m_Aniso < gUserMinAniso ? gUserMinAniso : std::min(m_Aniso, gUserMaxAniso);
    device.SetTextureParams(name, dimension, m_FilterMode, m_WrapMode, aniso, hasMipMap);
}

void TextureSettings::SetAnisoLimits(int minimum, int maximum)
{
    // New limits take effect at the next Apply; textures already set up keep their level until
    // then.
    gUserMinAniso = minimum;
    gUserMaxAniso = maximum;
    if (minimum <= 0)
        DebugStringToFile("gUserMinAniso < 1", 0, "Runtime/Graphics/TextureSettings", __LINE__, kModeError);
    if (maximum > 16)
        DebugStringToFile("gUserMaxAniso > 16", 0, "Runtime/Graphics/TextureSettings", __LINE__, kModeError);
}

int TextureSettings::GetUserMinAniso()
{
    return gUserMinAniso;
}

int TextureSettings::GetUserMaxAniso()
{
    return gUserMaxAniso;
}
