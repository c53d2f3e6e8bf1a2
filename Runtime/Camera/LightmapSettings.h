#pragma once

// The level's list of lightmaps. Renderers name an entry by index; the render queue hands the resolved
// texture with the renderer's tiling and offset to the shader runtime.

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture2D.h"

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;

    static char const* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
    }
};

class LightmapSettings : public LevelGameManager
{
public:
    REGISTER_DERIVED_CLASS(LightmapSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()

    explicit LightmapSettings(ObjectCreationMode mode) : LevelGameManager(mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // Resolves every entry again (0 for references that do not resolve).
    void Rebuild();
    const std::vector<SInt32>& GetResolved() const { return m_Resolved; }
    // The lightmap of a renderer's index (255: none); 0 when the index is past the list.
    SInt32 GetLightmapTexture(int index) const;

private:
    std::vector<SInt32> m_Resolved;
    std::vector<LightmapData> m_Lightmaps;
};

LightmapSettings* GetLightmapSettings();
