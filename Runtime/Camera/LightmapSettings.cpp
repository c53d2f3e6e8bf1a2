// The lightmap list of a level and its resolved texture IDs.

#include "Runtime/Camera/LightmapSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// Keeps a resolved texture ID beside each lightmap reference, so lookups by index need not resolve
// the reference again. Loading and replacing the list both end in Rebuild, which keeps m_Resolved
// the same length and order as m_Lightmaps.
void LightmapSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Rebuild();
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    SetDirty();
    Rebuild();
}

void LightmapSettings::Rebuild()
{
    m_Resolved.assign(m_Lightmaps.size(), 0);
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
        if (Texture2D* texture = m_Lightmaps[i].m_Lightmap)
            m_Resolved[i] = texture->GetInstanceID();
}

SInt32 LightmapSettings::GetLightmapTexture(int index) const
{
    // Reads only the resolved list. With 3 entries, index 2 is the last valid one, and 3, 255 or
    // -1 give 0.
    return index >= 0 && size_t(index) < m_Resolved.size() ? m_Resolved[index] : 0;
}

template <class TransferFunction> void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
}

DEFINE_MANAGER_ACCESSOR(GetLightmapSettings, LightmapSettings, ManagerContext::kLightmapSettings)

IMPLEMENT_CLASS(LightmapSettings)
IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)
